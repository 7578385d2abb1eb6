import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere

// Sets, changes or clears the operation password. With a password set, the
// current one is asked first; a refused answer keeps the dialog and what was typed.
Dialog {
    id: root
    required property OperationPasswordController controller
    property string label
    property string helperText
    property string currentLabel
    property string confirmText: "确定"
    property string cancelText: "取消"

    modal: true
    anchors.centerIn: Overlay.overlay
    width: 400
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    readonly property bool asksCurrent: root.controller.hasPassword

    function submit() {
        if (root.controller.submit(root.asksCurrent ? currentField.text : "", nextField.text))
            root.close()
    }

    onAboutToShow: {
        currentField.text = ""
        nextField.text = ""
        if (root.asksCurrent)
            currentField.forceActiveFocus()
        else
            nextField.forceActiveFocus()
    }

    contentItem: ColumnLayout {
        spacing: 6
        Text {
            visible: root.asksCurrent
            text: root.currentLabel
            color: AppTheme.secondaryText
            font.pixelSize: 13
        }
        TextField {
            id: currentField
            objectName: "currentPasswordField"
            visible: root.asksCurrent
            Layout.fillWidth: true
            Layout.bottomMargin: 6
            echoMode: TextInput.Password
            passwordCharacter: "•"
            inputMethodHints: Qt.ImhDigitsOnly
            selectByMouse: true
            font.pixelSize: 15
            onAccepted: nextField.forceActiveFocus()
        }
        Text {
            text: root.label
            color: AppTheme.secondaryText
            font.pixelSize: 13
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }
        TextField {
            id: nextField
            objectName: "newPasswordField"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            passwordCharacter: "•"
            inputMethodHints: Qt.ImhDigitsOnly
            selectByMouse: true
            font.pixelSize: 15
            onAccepted: root.submit()
        }
        Text {
            visible: root.helperText.length > 0
            text: root.helperText
            color: AppTheme.secondaryText
            font.pixelSize: 12
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "passwordDialogCancel"
            flat: true
            font.capitalization: Font.MixedCase
            text: root.cancelText
            onClicked: root.close()
        }
        Button {
            objectName: "passwordDialogConfirm"
            flat: true
            font.capitalization: Font.MixedCase
            text: root.confirmText
            onClicked: root.submit()
        }
    }
}
