import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere

// The scan dialog every barcode entry opens: a USB or Bluetooth scanner types
// the code into the focused field and ends it with Enter, which confirms, as
// "确定" does; a typed code is treated alike. Confirming trims the text; a blank
// text keeps the dialog open. `scanned` carries the code; cancel or Esc closes
// without one.
Dialog {
    id: root
    objectName: "barcodeScanDialog"
    signal scanned(string code)
    // The user chose the camera instead; the caller opens the camera page.
    signal cameraRequested()

    modal: true
    anchors.centerIn: Overlay.overlay
    width: 420
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function confirm() {
        const code = BarcodeInput.confirmed(field.text)
        if (code.length === 0) {
            field.forceActiveFocus()
            return
        }
        root.close()
        root.scanned(code)
    }

    onAboutToShow: field.text = ""
    onOpened: field.forceActiveFocus()

    header: RowLayout {
        spacing: 10
        Item { Layout.preferredWidth: 14 }
        AppIcon {
            name: "qr_code_scanner"
            size: 24
            color: AppTheme.primary
            Layout.topMargin: 20
        }
        Text {
            text: AppStrings.text("扫码 / 输入条码", "Scan / Enter barcode")
            color: AppTheme.text
            font.pixelSize: 18
            font.bold: true
            Layout.fillWidth: true
            Layout.topMargin: 20
        }
    }

    contentItem: ColumnLayout {
        spacing: 12
        Text {
            Layout.fillWidth: true
            text: AppStrings.text("外接 USB / 蓝牙扫码枪会自动填入，或手动输入条码后点确定。",
                                  "Connect a USB/Bluetooth scanner to auto-fill, or type the barcode manually.")
            color: AppTheme.secondaryText
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
        TextField {
            id: field
            objectName: "barcodeScanField"
            Layout.fillWidth: true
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
    }

    footer: DialogButtonBox {
        Button {
            objectName: "barcodeScanCamera"
            flat: true
            font.capitalization: Font.MixedCase
            text: AppStrings.text("摄像头扫码", "Use Camera")
            icon.name: ""
            DialogButtonBox.buttonRole: DialogButtonBox.HelpRole
            onClicked: {
                root.close()
                root.cameraRequested()
            }
        }
        Button {
            objectName: "barcodeScanCancel"
            flat: true
            font.capitalization: Font.MixedCase
            text: AppStrings.text("取消", "Cancel")
            onClicked: root.close()
        }
        Button {
            objectName: "barcodeScanConfirm"
            flat: true
            font.capitalization: Font.MixedCase
            text: AppStrings.text("确定", "OK")
            onClicked: root.confirm()
        }
    }
}
