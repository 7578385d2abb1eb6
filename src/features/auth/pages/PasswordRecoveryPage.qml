import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// Resets a forgotten password by an e-mail code (method 1) or by the security answer (method 2).
AuthBackdrop {
    id: root
    property alias controller: controller

    PasswordRecoveryController {
        id: controller
        authModel: AuthModel
        phone: phoneField.text
        email: emailField.text
        code: codeField.text
        newPassword: newPasswordField.text
        answer: answerField.text
        confirmPassword: confirmField.text

        onMessage: text => messageHost.show(text)
        onCloseRequested: root.close()
        onMethodChanged: {
            for (const field of [phoneField, emailField, codeField, newPasswordField, answerField, confirmField])
                field.text = ""
            fade.restart()
        }
    }

    function close() {
        if (root.StackView.view)
            root.StackView.view.pop()
    }

    ToolButton {
        objectName: "backButton"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 16
        z: 1
        contentItem: AppIcon { name: "arrow_back"; color: AppTheme.text }
        ToolTip.visible: hovered
        ToolTip.text: AppStrings.text("返回", "Back")
        onClicked: root.close()
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds

        RowLayout {
            id: content
            anchors.centerIn: parent
            width: Math.min(1100, root.width - 64)
            spacing: 48

            AuthBrandingColumn {
                Layout.fillWidth: true
                showBadges: false
            }

            AppCard {
                Layout.preferredWidth: 440
                Layout.preferredHeight: form.implicitHeight + 64
                radius: 16

                ColumnLayout {
                    id: form
                    anchors.fill: parent
                    anchors.margins: 32
                    spacing: 12

                    ColumnLayout {
                        spacing: 4
                        Text {
                            objectName: "recoveryTitle"
                            text: AppStrings.text("重置密码", "Reset Password")
                            color: AppTheme.text
                            font.pixelSize: 26
                            font.bold: true
                        }
                        Text {
                            text: AppStrings.text("选择一种方式找回您的账号", "Choose a method to recover your account")
                            color: AppTheme.secondaryText
                            font.pixelSize: 15
                        }
                    }

                    TabBar {
                        id: tabs
                        objectName: "methodTabs"
                        Layout.fillWidth: true
                        currentIndex: controller.method
                        onCurrentIndexChanged: controller.method = currentIndex
                        TabButton { text: AppStrings.text("方式一", "Method 1"); font.capitalization: Font.MixedCase }
                        TabButton { text: AppStrings.text("方式二", "Method 2"); font.capitalization: Font.MixedCase }
                    }

                    ColumnLayout {
                        id: fields
                        Layout.fillWidth: true
                        spacing: 12

                        NumberAnimation {
                            id: fade
                            target: fields
                            property: "opacity"
                            from: 0; to: 1
                            duration: 180
                        }

                        AuthTextField {
                            id: phoneField
                            objectName: "phoneField"
                            Layout.fillWidth: true
                            label: AppStrings.text("手机号", "Phone")
                            hint: AppStrings.text("输入手机号", "Enter phone number")
                            icon: "phone_iphone"
                            inputHints: Qt.ImhDigitsOnly
                        }
                        AuthTextField {
                            id: emailField
                            objectName: "emailField"
                            visible: controller.method === 0
                            Layout.fillWidth: true
                            label: AppStrings.text("常用邮箱", "Email")
                            hint: AppStrings.text("请输入常用邮箱", "Enter email")
                            icon: "mail"
                            inputHints: Qt.ImhEmailCharactersOnly
                        }
                        RowLayout {
                            visible: controller.method === 0
                            Layout.fillWidth: true
                            spacing: 8
                            AuthTextField {
                                id: codeField
                                objectName: "codeField"
                                Layout.fillWidth: true
                                label: AppStrings.text("验证码", "Verification Code")
                                hint: AppStrings.text("输入验证码", "Enter code")
                                icon: "pin"
                                inputHints: Qt.ImhDigitsOnly
                            }
                            Button {
                                objectName: "sendCodeButton"
                                Layout.alignment: Qt.AlignBottom
                                Layout.preferredWidth: 130
                                font.capitalization: Font.MixedCase
                                enabled: controller.canSendCode
                                text: controller.countdown > 0 ? controller.countdown + "s"
                                                               : AppStrings.text("邮箱验证码", "Send Code")
                                onClicked: controller.sendCode()
                            }
                        }
                        AuthTextField {
                            id: answerField
                            objectName: "answerField"
                            visible: controller.method === 1
                            Layout.fillWidth: true
                            label: AppStrings.text("密保答案", "Security Answer")
                            hint: AppStrings.text("请设置密保", "Enter security answer")
                            icon: "verified_user"
                        }
                        AuthTextField {
                            id: newPasswordField
                            objectName: "newPasswordField"
                            Layout.fillWidth: true
                            label: AppStrings.text("新密码", "New Password")
                            hint: AppStrings.text("请输入新密码（至少6位）", "At least 6 characters")
                            icon: "lock"
                            password: true
                            obscured: controller.passwordObscured
                            onObscuredToggled: controller.passwordObscured = !controller.passwordObscured
                        }
                        AuthTextField {
                            id: confirmField
                            objectName: "confirmField"
                            visible: controller.method === 1
                            Layout.fillWidth: true
                            label: AppStrings.text("确认新密码", "Confirm Password")
                            hint: AppStrings.text("再次输入新密码", "Repeat new password")
                            icon: "lock"
                            password: true
                            obscured: controller.passwordObscured
                        }
                    }

                    AppButton {
                        objectName: "resetButton"
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        enabled: !controller.busy
                        text: controller.busy ? "" : AppStrings.text("重置", "Reset")
                        onClicked: controller.reset()
                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 24; height: 24
                            running: controller.busy
                            visible: running
                            Material.accent: "#FFFFFF"
                        }
                    }
                }
            }
        }
    }

    // The page's own message host, at the bottom of the screen.
    Rectangle {
        id: messageHost
        objectName: "messageHost"
        property string text
        function show(message) {
            text = message
            opacity = 1
            hideTimer.restart()
        }
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32
        width: Math.min(messageText.implicitWidth + 40, root.width - 48)
        height: messageText.implicitHeight + 24
        radius: 8
        color: AppTheme.toastBackground
        opacity: 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        Text {
            id: messageText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, root.width - 88)
            text: messageHost.text
            color: AppTheme.toastText
            font.pixelSize: 14
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Timer {
            id: hideTimer
            interval: 2000
            onTriggered: messageHost.opacity = 0
        }
    }
}
