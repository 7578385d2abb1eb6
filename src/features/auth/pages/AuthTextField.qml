import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere

// A labelled field of the sign-in forms, with an optional leading icon and,
// for passwords, an eye button that shows or hides the text.
ColumnLayout {
    id: root
    property string label
    property string hint
    property string icon
    property bool password: false
    property bool obscured: true
    property int inputHints: Qt.ImhNone
    property alias text: field.text
    property alias field: field
    signal accepted()
    signal obscuredToggled()

    spacing: 4

    Text {
        text: root.label
        color: AppTheme.text
        font.pixelSize: 14
        font.weight: Font.Medium
    }
    TextField {
        id: field
        Layout.fillWidth: true
        placeholderText: root.hint
        inputMethodHints: root.inputHints
        echoMode: root.password && root.obscured ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        leftPadding: root.icon.length > 0 ? 40 : 12
        rightPadding: root.password ? 44 : 12
        font.pixelSize: 15
        selectByMouse: true
        onAccepted: root.accepted()

        AppIcon {
            visible: root.icon.length > 0
            name: root.icon.length > 0 ? root.icon : "person"
            size: 20
            color: AppTheme.secondaryText
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
        }
        ToolButton {
            visible: root.password
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.NoFocus
            contentItem: AppIcon {
                name: root.obscured ? "visibility_off" : "visibility"
                size: 20
                color: AppTheme.secondaryText
            }
            onClicked: root.obscuredToggled()
        }
    }
}
