import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// A route whose screen is not part of this version yet: a back button, the
// title, and a plain note, so the way in never ends in nothing.
Rectangle {
    id: root
    property var routeExtra
    property string functionId
    property string titleZh
    property string titleEn
    readonly property var definition: HomeFunctionsModel.definition(root.functionId)

    color: AppTheme.pageBackground

    AppCard {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64
        radius: 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 20
            spacing: 10
            ToolButton {
                objectName: "pendingBack"
                contentItem: AppIcon { name: "arrow_back"; color: AppTheme.text }
                onClicked: AppRouter.pop()
            }
            Text {
                text: AppStrings.text(root.titleZh, root.titleEn)
                color: AppTheme.text
                font.pixelSize: 20
                font.bold: true
            }
        }
    }

    Item {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 28
        PendingPanel {
            anchors.fill: parent
            visible: root.functionId.length > 0
            functionId: root.functionId
        }
        Text {
            anchors.centerIn: parent
            visible: root.functionId.length === 0
            text: AppStrings.text("此页面将在后续版本中提供", "This screen arrives in a later version")
            color: AppTheme.secondaryText
            font.pixelSize: 16
        }
    }
}
