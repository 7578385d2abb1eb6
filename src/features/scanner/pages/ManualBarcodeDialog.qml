import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere

// "手动输入条码": a typed code, trimmed; a blank one keeps the dialog open.
Dialog {
    id: root
    objectName: "manualBarcodeDialog"
    signal entered(string code)

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: 400
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: AppStrings.text("手动输入条码", "Enter barcode")

    function confirm() {
        const code = BarcodeInput.confirmed(field.text)
        if (code.length === 0) {
            field.forceActiveFocus()
            return
        }
        root.close()
        root.entered(code)
    }

    onAboutToShow: field.text = ""
    onOpened: field.forceActiveFocus()

    contentItem: TextField {
        id: field
        objectName: "manualBarcodeField"
        placeholderText: AppStrings.text("条码内容", "Barcode value")
        leftPadding: 40
        selectByMouse: true
        font.pixelSize: 15
        inputMethodHints: Qt.ImhNoPredictiveText
        onAccepted: root.confirm()
        AppIcon {
            name: "qr_code"
            size: 20
            color: AppTheme.secondaryText
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "manualBarcodeCancel"
            flat: true
            font.capitalization: Font.MixedCase
            text: AppStrings.text("取消", "Cancel")
            onClicked: root.close()
        }
        Button {
            objectName: "manualBarcodeConfirm"
            flat: true
            font.capitalization: Font.MixedCase
            text: AppStrings.text("确定", "OK")
            onClicked: root.confirm()
        }
    }
}
