import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// One stock-in or stock-out record (or a goods of the inventory statistics
// read as a stock-in record): picture, title, its label/value card and the
// specification entries it carries.
Popup {
    id: root
    objectName: "statisticsDetailPage"
    property var detail: ({})
    readonly property bool stockOut: root.detail.stockOut === true
    readonly property var rows: root.detail.rows ? root.detail.rows : []
    readonly property var specs: root.detail.specs ? root.detail.specs : []

    function openDetail(detail) {
        root.detail = detail
        root.open()
    }

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 1280
    height: parent ? parent.height : 800
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape

    background: Rectangle { color: AppTheme.pageBackground }

    contentItem: ColumnLayout {
        spacing: 0
        AppCard {
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            radius: 0
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 12
                spacing: 10
                ToolButton {
                    objectName: "statisticsDetailBack"
                    contentItem: AppIcon { name: "arrow_back"; color: AppTheme.text }
                    onClicked: root.close()
                }
                Text {
                    objectName: "statisticsDetailTitle"
                    Layout.fillWidth: true
                    text: root.stockOut ? AppStrings.text("出库详情", "Stock-Out Detail")
                                        : AppStrings.text("入库详情", "Stock-In Detail")
                    color: AppTheme.text
                    font.pixelSize: 20
                    font.bold: true
                }
                ToolButton {
                    objectName: "statisticsDetailLabels"
                    visible: !root.stockOut && root.detail.print !== undefined
                    ToolTip.visible: hovered
                    ToolTip.text: AppStrings.text("打印商品标签", "Print Goods Labels")
                    contentItem: AppIcon { name: "qr_code"; color: AppTheme.primary }
                    // One label per unit taken in.
                    onClicked: labelDialog.openFor([root.detail.print], root.detail.print.count)
                }
                ToolButton {
                    objectName: "statisticsDetailPrint"
                    enabled: !ReceiptPrinter.busy
                    ToolTip.visible: hovered
                    ToolTip.text: AppStrings.text("打印订单", "Print Order")
                    contentItem: AppIcon { name: "print"; color: AppTheme.primary }
                    onClicked: {
                        if (ReceiptPrinter.configured)
                            ReceiptPrinter.printRecord(root.detail.print, root.stockOut)
                        else
                            printerDialog.open()
                    }
                }
            }
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: cards.implicitHeight + 40
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: cards
                y: 20
                width: Math.min(parent.width - 40, 900)
                x: (parent.width - width) / 2
                spacing: 14

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 18
                    GoodsImage {
                        Layout.preferredWidth: 120
                        Layout.preferredHeight: 152.7
                        imageUrl: root.detail.imageUrl || ""
                        kind: root.detail.goodsKind || ""
                        name: root.detail.goodsName || ""
                        decodeSize: 300
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Text {
                            objectName: "statisticsDetailGoods"
                            Layout.fillWidth: true
                            text: root.detail.title || ""
                            color: AppTheme.text
                            font.pixelSize: 22
                            font.bold: true
                            wrapMode: Text.Wrap
                        }
                        Text {
                            objectName: "statisticsDetailCountLine"
                            text: root.detail.countLine || ""
                            color: AppTheme.secondary
                            font.pixelSize: 17
                            font.bold: true
                        }
                    }
                }

                AppCard {
                    Layout.fillWidth: true
                    implicitHeight: fields.implicitHeight + 24
                    ColumnLayout {
                        id: fields
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 12
                        spacing: 0
                        Repeater {
                            model: root.rows
                            RowLayout {
                                required property var modelData
                                required property int index
                                objectName: "detailRow_" + index
                                Layout.fillWidth: true
                                Layout.preferredHeight: 40
                                spacing: 12
                                Text {
                                    Layout.preferredWidth: 96
                                    text: AppStrings.text(modelData.zh, modelData.en)
                                    color: AppTheme.secondaryText
                                    font.pixelSize: 14
                                }
                                Text {
                                    objectName: "detailValue"
                                    Layout.fillWidth: true
                                    text: AppStrings.text(modelData.value, modelData.valueEn)
                                    color: AppTheme.text
                                    font.pixelSize: 15
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                }

                AppCard {
                    objectName: "statisticsDetailSpecs"
                    visible: root.specs.length > 0
                    Layout.fillWidth: true
                    implicitHeight: specList.implicitHeight + 24
                    ColumnLayout {
                        id: specList
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 12
                        spacing: 6
                        Text {
                            text: AppStrings.text("规格明细", "Spec Details") + "  "
                                  + AppStrings.text("共 " + root.specs.length + " 项", root.specs.length + " items")
                            color: AppTheme.text
                            font.pixelSize: 16
                            font.bold: true
                        }
                        Repeater {
                            model: root.specs
                            RowLayout {
                                required property var modelData
                                Layout.fillWidth: true
                                Layout.preferredHeight: 34
                                spacing: 12
                                Text {
                                    Layout.fillWidth: true
                                    text: modelData.unnamed ? AppStrings.text("未命名规格", "Unnamed") : modelData.label
                                    color: AppTheme.text
                                    font.pixelSize: 14
                                    elide: Text.ElideRight
                                }
                                Text {
                                    visible: modelData.cost.length > 0
                                    text: AppStrings.text("进价", "Cost") + " " + modelData.cost
                                    color: AppTheme.secondaryText
                                    font.pixelSize: 13
                                }
                                Text {
                                    text: modelData.count
                                    color: AppTheme.primary
                                    font.pixelSize: 15
                                    font.bold: true
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    PrinterNotConnectedDialog {
        id: printerDialog
        onAccepted: { root.close(); AppRouter.push("/printer") }
    }

    GoodsLabelDialog {
        id: labelDialog
        onConnectRequested: printerDialog.open()
    }
}
