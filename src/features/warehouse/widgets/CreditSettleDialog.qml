import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere

// "收款操作" / "还款操作": what is still due, and the whole or a part of it.
Dialog {
    id: root
    objectName: "creditSettleDialog"
    // title, line, whole, part: the texts of the settlement begun.
    property var texts: ({})
    signal wholeChosen()
    signal partChosen()
    signal cancelled()

    title: root.texts.title || ""
    modal: true
    anchors.centerIn: Overlay.overlay
    width: 400
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onRejected: root.cancelled()

    contentItem: ColumnLayout {
        spacing: 14
        Text {
            objectName: "settleLine"
            Layout.fillWidth: true
            text: root.texts.line || ""
            color: AppTheme.text
            font.pixelSize: 15
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AppButton {
                objectName: "settleWholeChoice"
                Layout.fillWidth: true
                text: root.texts.whole || ""
                onClicked: { root.close(); root.wholeChosen() }
            }
            AppButton {
                objectName: "settlePartChoice"
                Layout.fillWidth: true
                fillColor: AppTheme.secondary
                text: root.texts.part || ""
                onClicked: { root.close(); root.partChosen() }
            }
        }
    }
    footer: DialogButtonBox {
        Button {
            objectName: "settleCancel"
            flat: true
            font.capitalization: Font.MixedCase
            text: "取消"
            onClicked: { root.close(); root.cancelled() }
        }
    }
}
