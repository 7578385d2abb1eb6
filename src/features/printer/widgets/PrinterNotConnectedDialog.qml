import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Stockmere
import Stockmere.State

// Asked when a print action finds no printer set; accepting means "open the printer page".
Dialog {
    id: root
    objectName: "printerNotConnected"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 48 : 420)
    modal: true
    title: AppStrings.text("未连接打印机", "Printer Not Connected")
    closePolicy: Popup.CloseOnEscape
    contentItem: Text {
        text: AppStrings.text("尚未连接蓝牙打印机，是否前往连接？", "No Bluetooth printer connected. Connect now?")
        color: AppTheme.text
        font.pixelSize: 15
        wrapMode: Text.Wrap
    }
    footer: DialogButtonBox {
        Button { objectName: "printerCancel"; text: AppStrings.text("取消", "Cancel"); flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        Button {
            objectName: "printerConnect"
            text: AppStrings.text("去连接", "Connect")
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
