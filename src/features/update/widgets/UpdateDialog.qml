import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// A newer version: its size and change notes, skip / later / update. Its texts
// are the same in every language. While the installer downloads or starts,
// and for a mandatory update, it cannot be dismissed.
Dialog {
    id: root
    objectName: "updateDialog"
    property alias offer: controller.offer
    property alias service: controller.service
    readonly property UpdateDialogController controller: controller

    parent: Overlay.overlay
    anchors.centerIn: Overlay.overlay
    modal: true
    focus: true
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    padding: 20
    closePolicy: controller.dismissable ? (Popup.CloseOnEscape | Popup.CloseOnPressOutside) : Popup.NoAutoClose

    UpdateDialogController {
        id: controller
        service: UpdateService
        onCloseRequested: root.close()
        onToast: (text) => AppToast.show(text)
    }

    function mainAction() {
        if (!root.offer || controller.busy)
            return
        if (root.offer.fromStore)
            controller.openStore()
        else
            controller.update()
    }

    header: RowLayout {
        spacing: 10
        AppIcon {
            Layout.leftMargin: 20
            Layout.topMargin: 20
            name: "system_update"
            color: AppTheme.primary
        }
        Text {
            objectName: "updateDialogTitle"
            Layout.fillWidth: true
            Layout.topMargin: 20
            Layout.rightMargin: 20
            text: "发现新版本 " + (root.offer ? root.offer.versionName : "")
            color: AppTheme.text
            font.pixelSize: 20
            font.bold: true
            elide: Text.ElideRight
        }
    }

    contentItem: ColumnLayout {
        spacing: 12
        focus: true
        Keys.onReturnPressed: root.mainAction()
        Keys.onEnterPressed: root.mainAction()

        Text {
            objectName: "updateDialogSize"
            visible: text.length > 0
            text: root.offer && root.offer.fileSizeText.length > 0 ? "安装包大小：" + root.offer.fileSizeText : ""
            color: AppTheme.secondaryText
            font.pixelSize: 14
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(notes.implicitHeight, 240)
            clip: true
            contentWidth: availableWidth
            Column {
                id: notes
                width: parent.width
                spacing: 6
                Repeater {
                    model: root.offer ? root.offer.modifyLines : []
                    Text {
                        required property string modelData
                        width: notes.width
                        text: modelData
                        color: AppTheme.text
                        font.pixelSize: 15
                        wrapMode: Text.Wrap
                        lineHeight: 1.2
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: controller.busy
            spacing: 6
            ProgressBar {
                objectName: "updateDialogProgress"
                Layout.fillWidth: true
                from: 0
                to: 1
                indeterminate: controller.installing
                value: controller.downloading ? controller.progress : 0
            }
            Text {
                objectName: "updateDialogStatus"
                text: controller.statusText
                color: AppTheme.secondaryText
                font.pixelSize: 13
            }
        }

        Text {
            objectName: "updateDialogMandatory"
            Layout.fillWidth: true
            visible: root.offer ? root.offer.mandatory : false
            text: "本次为必须更新的版本，请更新后继续使用。"
            color: AppTheme.error
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
    }

    footer: DialogButtonBox {
        visible: !controller.busy
        Button {
            objectName: "updateSkipButton"
            visible: root.offer ? !root.offer.mandatory : false
            flat: true
            font.capitalization: Font.MixedCase
            text: "跳过此版本"
            Material.foreground: AppTheme.secondaryText
            onClicked: controller.skip()
        }
        Button {
            objectName: "updateLaterButton"
            visible: root.offer ? !root.offer.mandatory : false
            flat: true
            font.capitalization: Font.MixedCase
            text: "以后再说"
            onClicked: root.close()
        }
        Button {
            objectName: "updateNowButton"
            flat: true
            font.capitalization: Font.MixedCase
            text: root.offer && root.offer.fromStore ? "去 App Store 更新" : "立即更新"
            Material.foreground: AppTheme.primary
            enabled: !controller.busy
            onClicked: root.mainAction()
        }
    }
}
