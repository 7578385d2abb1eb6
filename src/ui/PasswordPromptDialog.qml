import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere

// The operation-password prompt of an OperationGuard: opens while the guard
// asks and answers through it; closing any other way answers no.
Dialog {
    id: root
    required property OperationGuard guard

    modal: true
    anchors.centerIn: Overlay.overlay
    width: 360
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: AppStrings.text("请输入操作密码", "Enter Operation Password")

    Connections {
        target: root.guard
        function onPromptChanged() {
            if (root.guard.promptOpen && !root.visible)
                root.open()
            else if (!root.guard.promptOpen && root.visible)
                root.close()
        }
    }

    onAboutToShow: {
        field.text = ""
        field.forceActiveFocus()
    }
    onClosed: root.guard.cancel()

    contentItem: ColumnLayout {
        spacing: 12
        Text {
            Layout.fillWidth: true
            text: AppStrings.text("「" + root.guard.action + "」需要验证操作密码",
                                  "Verify operation password to " + root.guard.action)
            color: AppTheme.secondaryText
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
        TextField {
            id: field
            objectName: "operationPasswordField"
            Layout.fillWidth: true
            placeholderText: AppStrings.text("操作密码", "Operation password")
            echoMode: TextInput.Password
            passwordCharacter: "•"
            inputMethodHints: Qt.ImhDigitsOnly
            validator: RegularExpressionValidator { regularExpression: /[0-9 ]*/ }
            font.pixelSize: 15
            onAccepted: root.guard.submit(text)
        }
        Text {
            objectName: "operationPasswordError"
            visible: root.guard.wrongPassword
            text: AppStrings.text("操作密码错误", "Wrong password")
            color: AppTheme.error
            font.pixelSize: 12
        }
    }
    footer: DialogButtonBox {
        Button {
            flat: true
            font.capitalization: Font.MixedCase
            text: AppStrings.text("取消", "Cancel")
            onClicked: root.guard.cancel()
        }
        Button {
            objectName: "operationPasswordConfirm"
            flat: true
            font.capitalization: Font.MixedCase
            enabled: !root.guard.busy
            text: AppStrings.text("确定", "Confirm")
            onClicked: root.guard.submit(field.text)
        }
    }
}
