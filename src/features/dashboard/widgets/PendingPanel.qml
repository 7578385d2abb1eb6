import QtQuick
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The workspace slot of a function whose panel is not part of this version
// yet: it names the function and says so, instead of showing dead controls.
Rectangle {
    id: root
    required property string functionId
    property string note
    readonly property var definition: HomeFunctionsModel.definition(root.functionId)
    readonly property color accent: root.definition.accent ? root.definition.accent : AppTheme.primary

    radius: 18
    color: AppTheme.card
    border.width: AppTheme.cardBorderWidth
    border.color: AppTheme.cardBorder

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 12
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 72
            height: 72
            radius: 20
            color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.14)
            AppIcon {
                anchors.centerIn: parent
                name: root.definition.icon ? root.definition.icon : "apps"
                size: 40
                color: AppTheme.iconInk(root.accent)
            }
        }
        Text {
            objectName: "pendingTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.definition.labelZh ? AppStrings.text(root.definition.labelZh, root.definition.labelEn) : ""
            color: AppTheme.text
            font.pixelSize: 22
            font.bold: true
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.definition.descriptionZh ? AppStrings.text(root.definition.descriptionZh, root.definition.descriptionEn) : ""
            color: AppTheme.secondaryText
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        Text {
            visible: root.note.length > 0
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.note
            color: AppTheme.text
            font.pixelSize: 15
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: AppStrings.text("此功能的操作界面将在后续版本中提供", "This function's screen arrives in a later version")
            color: AppTheme.secondaryText
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
    }
}
