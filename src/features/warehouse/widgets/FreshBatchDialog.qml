import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere

// The expiry batches of one dated goods, with each batch's state.
Dialog {
    id: root
    objectName: "freshBatchDialog"
    property var batches: []

    function openWith(batches) {
        root.batches = batches
        root.open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 520
    height: Math.min(implicitHeight, parent ? parent.height * 0.8 : 600)
    modal: true
    focus: true
    title: "保质期批次（共 " + root.batches.length + " 批）"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    contentItem: ListView {
        id: list
        implicitHeight: Math.min(contentHeight, 420)
        clip: true
        model: root.batches
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: Item {
            id: batch
            required property var modelData
            required property int index
            objectName: "batch_" + index
            width: list.width
            height: 58
            RowLayout {
                anchors.fill: parent
                anchors.rightMargin: 8
                spacing: 12
                AppIcon {
                    name: batch.modelData.expired ? "event_busy" : "event_available"
                    size: 22
                    color: batch.modelData.expired ? AppTheme.error : AppTheme.primary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        text: "到期：" + batch.modelData.expiry
                        color: AppTheme.text
                        font.pixelSize: 14
                    }
                    Text {
                        objectName: "batchStorage"
                        text: "入库：" + batch.modelData.storageTime
                              + (batch.modelData.status.length > 0 ? "   " + batch.modelData.status : "")
                        color: batch.modelData.expired ? AppTheme.error : AppTheme.secondaryText
                        font.pixelSize: 12
                    }
                }
                Text {
                    text: "×" + batch.modelData.count
                    color: AppTheme.text
                    font.pixelSize: 16
                    font.bold: true
                }
            }
            Rectangle {
                visible: batch.index < list.count - 1
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: AppTheme.cardBorder
            }
        }
    }
    footer: DialogButtonBox {
        Button { objectName: "batchClose"; text: "关闭"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
    }
}
