import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere

// A question with a cancel and a confirm button; `destructive` paints the
// confirm button in the error colour. Enter confirms, Esc cancels.
Dialog {
    id: root
    property string message
    property string cancelText: AppStrings.text("取消", "Cancel")
    property string confirmText: AppStrings.text("确定", "Confirm")
    property bool destructive: false
    signal confirmed()

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 48)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    focus: true

    function confirm() {
        root.close()
        root.confirmed()
    }

    contentItem: Text {
        focus: true
        Keys.onReturnPressed: root.confirm()
        Keys.onEnterPressed: root.confirm()
        text: root.message
        color: AppTheme.text
        font.pixelSize: 15
        wrapMode: Text.Wrap
        lineHeight: 1.2
    }
    footer: DialogButtonBox {
        Button {
            objectName: "confirmDialogCancel"
            flat: true
            font.capitalization: Font.MixedCase
            text: root.cancelText
            onClicked: root.close()
        }
        Button {
            objectName: "confirmDialogConfirm"
            flat: true
            font.capitalization: Font.MixedCase
            text: root.confirmText
            Material.foreground: root.destructive ? AppTheme.error : AppTheme.primary
            onClicked: root.confirm()
        }
    }
}
