import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The sign-in location: branding on the left, the sign-in or registration form on the right.
AuthBackdrop {
    id: root
    property var routeExtra
    property alias controller: controller

    LoginController {
        id: controller
        authModel: AuthModel
        loading: AppLoading
        account: accountField.text
        password: passwordField.text
        security: securityField.text
        email: emailField.text

        onSucceeded: message => {
            if (message.length > 0)
                AppToast.show(message)
            AppRouter.go("/")
        }
        onFailed: message => AppToast.show(message)
        onNoticeRequested: (zhText, enText) => {
            notice.message = AppStrings.text(zhText, enText)
            notice.open()
        }
    }

    Component.onCompleted: controller.start()

    AppNoticeDialog {
        id: notice
        objectName: "deviceNotice"
        title: AppStrings.text("温馨提示", "Notice")
    }

    Component {
        id: recoveryPage
        PasswordRecoveryPage {}
    }

    AuthHeaderButtons {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        z: 1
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
            }

            AppCard {
                id: card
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
                        Layout.bottomMargin: 8
                        Text {
                            objectName: "loginTitle"
                            text: controller.registering ? AppStrings.text("注册账号", "Create Account")
                                                         : AppStrings.text("登录货栈通", "Sign In")
                            color: AppTheme.text
                            font.pixelSize: 26
                            font.bold: true
                        }
                        Text {
                            text: controller.registering
                                  ? AppStrings.text("创建您的货栈通账号", "Set up your warehouse account")
                                  : AppStrings.text("欢迎回来，请输入您的账号信息", "Welcome back")
                            color: AppTheme.secondaryText
                            font.pixelSize: 15
                        }
                    }

                    AuthTextField {
                        id: accountField
                        objectName: "accountField"
                        Layout.fillWidth: true
                        label: AppStrings.text("手机号 / 账号", "Phone / Account")
                        hint: AppStrings.text("请输入11位数字/手机号", "Enter 11-digit phone number")
                        icon: "person"
                        inputHints: Qt.ImhDigitsOnly
                    }
                    AuthTextField {
                        id: emailField
                        objectName: "emailField"
                        visible: controller.registering
                        Layout.fillWidth: true
                        label: AppStrings.text("常用邮箱", "Email")
                        hint: AppStrings.text("请输入您的常用邮箱", "Enter your email")
                        icon: "mail"
                        inputHints: Qt.ImhEmailCharactersOnly
                    }
                    AuthTextField {
                        id: passwordField
                        objectName: "passwordField"
                        Layout.fillWidth: true
                        label: AppStrings.text("密码", "Password")
                        hint: AppStrings.text("请输入密码（至少6位）", "At least 6 characters")
                        icon: "lock"
                        password: true
                        obscured: controller.passwordObscured
                        onObscuredToggled: controller.passwordObscured = !controller.passwordObscured
                        onAccepted: if (!controller.registering) controller.submit()
                    }
                    AuthTextField {
                        id: securityField
                        objectName: "securityField"
                        visible: controller.registering
                        Layout.fillWidth: true
                        label: AppStrings.text("设置密保", "Security Answer")
                        hint: AppStrings.text("请设置密保答案", "Set your security answer")
                        icon: "verified_user"
                        onAccepted: controller.submit()
                    }

                    Rectangle {
                        objectName: "errorBox"
                        visible: controller.errorText.length > 0
                        Layout.fillWidth: true
                        implicitHeight: errorRow.implicitHeight + 20
                        radius: 8
                        color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.10)
                        border.color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.4)
                        RowLayout {
                            id: errorRow
                            anchors.fill: parent
                            anchors.margins: 10
                            spacing: 8
                            AppIcon { name: "error_outline"; size: 20; color: AppTheme.error }
                            Text {
                                Layout.fillWidth: true
                                text: controller.errorText
                                color: AppTheme.error
                                font.pixelSize: 14
                                wrapMode: Text.Wrap
                            }
                        }
                    }

                    AppButton {
                        id: submitButton
                        objectName: "submitButton"
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        enabled: !controller.busy
                        text: controller.busy ? ""
                              : controller.registering ? AppStrings.text("立即注册", "Create Account")
                                                       : AppStrings.text("登录", "Sign In")
                        onClicked: controller.submit()
                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 24; height: 24
                            running: controller.busy
                            visible: running
                            Material.accent: "#FFFFFF"
                        }
                    }

                    RowLayout {
                        visible: !controller.registering
                        Layout.fillWidth: true
                        Button {
                            objectName: "registerLink"
                            flat: true
                            font.capitalization: Font.MixedCase
                            Material.foreground: AppTheme.primary
                            text: AppStrings.text("立即注册", "Register")
                            onClicked: controller.toggleMode()
                        }
                        Item { Layout.fillWidth: true }
                        Button {
                            objectName: "forgotLink"
                            flat: true
                            font.capitalization: Font.MixedCase
                            Material.foreground: AppTheme.primary
                            text: AppStrings.text("忘记密码", "Forgot password")
                            onClicked: root.StackView.view.push(recoveryPage)
                        }
                    }
                    Row {
                        visible: controller.registering
                        Layout.alignment: Qt.AlignHCenter
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: AppStrings.text("已有账号？", "Already have an account? ")
                            color: AppTheme.secondaryText
                            font.pixelSize: 14
                        }
                        Button {
                            objectName: "signInLink"
                            flat: true
                            font.capitalization: Font.MixedCase
                            Material.foreground: AppTheme.primary
                            text: AppStrings.text("立即登录", "Sign In")
                            onClicked: controller.toggleMode()
                        }
                    }

                    Text {
                        visible: !controller.registering
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        textFormat: Text.StyledText
                        color: AppTheme.secondaryText
                        font.pixelSize: 13
                        linkColor: AppTheme.primary
                        text: AppStrings.text("登录即表示您同意", "By signing in you agree to our ")
                              + "<a href=\"/html/privacy_new.html\">" + AppStrings.text("《用户协议》", "Terms of Service") + "</a>"
                              + AppStrings.text("和", " and ")
                              + "<a href=\"/html/privacy_person.html\">" + AppStrings.text("《隐私政策》", "Privacy Policy") + "</a>"
                        onLinkActivated: link => {
                            if (!SystemBrowser.openWebPage(link))
                                AppToast.show("无法打开链接", 4000)
                        }
                        HoverHandler { cursorShape: parent.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor }
                    }
                }
            }
        }
    }
}
