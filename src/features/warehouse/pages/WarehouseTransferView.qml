import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// "多仓库调拨": tick goods of the source warehouse, type their quantities and
// move them to the target warehouse, each goods in its own booking.
ProfileFeaturePage {
    id: root
    objectName: "warehouseTransferView"
    readonly property alias controller: transfer
    embedded: true
    icon: "swap_horiz"
    label: "多仓库调拨"

    readonly property var warehouseNames: {
        const names = []
        for (let id = 1; id <= 10; ++id)
            names.push(WarehouseModel.nameOf(id))
        return names
    }

    TransferController {
        id: transfer
        objectName: "transferController"
        database: AppDatabase
        onFinished: (message) => AppToast.show(message)
        Component.onCompleted: load()
    }

    function askConfirm() {
        const refusal = transfer.check()
        if (refusal.length > 0) {
            AppToast.show(refusal)
            return
        }
        confirmDialog.message = transfer.confirmQuestion()
        confirmDialog.open()
    }

    AppConfirmDialog {
        id: confirmDialog
        objectName: "transferConfirmDialog"
        parent: Overlay.overlay
        title: "确认调拨"
        cancelText: "取消"
        confirmText: "确认调拨"
        onConfirmed: transfer.confirm()
    }

    actions: [
        Text {
            objectName: "transferTickedCount"
            text: "已选 " + transfer.tickedCount + " / " + transfer.totalCount
            color: AppTheme.secondaryText
            font.pixelSize: 14
        },
        Button {
            objectName: "transferToggleAll"
            flat: true
            font.capitalization: Font.MixedCase
            text: transfer.allTicked ? "取消全选" : "全选"
            enabled: transfer.totalCount > 0 && !transfer.running
            onClicked: transfer.toggleAll()
        },
        AppButton {
            objectName: "transferConfirmButton"
            text: transfer.running ? "" : "确认调拨 (" + transfer.tickedCount + ")"
            enabled: !transfer.running && !transfer.loading && transfer.tickedCount > 0 && !confirmDialog.visible
            onClicked: root.askConfirm()
            AppSpinner {
                anchors.centerIn: parent
                width: 22
                height: 22
                color: "#FFFFFF"
                running: transfer.running
            }
        }
    ]

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        Text {
            Layout.fillWidth: true
            text: "勾选源仓库商品并填写调拨数量，点击「确认调拨」批量转入目标仓库。"
            color: AppTheme.secondaryText
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }

        AppCard {
            Layout.fillWidth: true
            implicitHeight: 64
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 12
                Text { text: "源仓库"; color: AppTheme.secondaryText; font.pixelSize: 14 }
                WarehouseCombo {
                    objectName: "transferSource"
                    Layout.preferredWidth: 200
                    currentIndex: transfer.sourceId - 1
                    enabled: !transfer.running
                    onActivated: (index) => transfer.sourceId = index + 1
                }
                AppIcon { name: "arrow_forward"; color: AppTheme.primary }
                Text { text: "目标仓库"; color: AppTheme.secondaryText; font.pixelSize: 14 }
                WarehouseCombo {
                    objectName: "transferTarget"
                    Layout.preferredWidth: 200
                    currentIndex: transfer.targetId - 1
                    enabled: !transfer.running
                    onActivated: (index) => transfer.targetId = index + 1
                }
                Item { Layout.fillWidth: true }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "transferList"
                anchors.fill: parent
                clip: true
                spacing: 8
                model: transfer.products
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                delegate: AppCard {
                    id: card
                    required property int index
                    required property string displayName
                    required property string stockText
                    required property string unit
                    required property bool ticked
                    required property string quantityText
                    objectName: "transferRow_" + index
                    width: ListView.view.width - 12
                    height: 68
                    border.width: card.ticked ? 1 : AppTheme.cardBorderWidth
                    border.color: card.ticked ? AppTheme.primary : AppTheme.cardBorder

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 16
                        spacing: 10
                        CheckBox {
                            id: tick
                            objectName: "transferTick_" + card.index
                            checked: card.ticked
                            enabled: !transfer.running
                            onToggled: transfer.setTicked(card.index, checked)
                            // Drawn here rather than the style's check image, so it follows the theme's colours.
                            indicator: Rectangle {
                                implicitWidth: 20
                                implicitHeight: 20
                                x: tick.leftPadding
                                y: (tick.height - height) / 2
                                radius: 4
                                color: tick.checked ? AppTheme.primary : "transparent"
                                border.width: 2
                                border.color: tick.checked ? AppTheme.primary : AppTheme.outline
                                opacity: tick.enabled ? 1 : 0.5
                                AppIcon {
                                    anchors.centerIn: parent
                                    visible: tick.checked
                                    name: "check"
                                    size: 16
                                    color: "#FFFFFF"
                                }
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 3
                            Text {
                                Layout.fillWidth: true
                                text: card.displayName
                                color: AppTheme.text
                                font.pixelSize: 15
                                font.weight: Font.Medium
                                elide: Text.ElideRight
                            }
                            Text {
                                text: card.stockText
                                color: AppTheme.secondaryText
                                font.pixelSize: 13
                            }
                        }
                        Text { text: "调拨数量"; color: AppTheme.secondaryText; font.pixelSize: 13; opacity: card.ticked ? 1 : 0.5 }
                        TextField {
                            objectName: "transferQuantity_" + card.index
                            Layout.preferredWidth: 120
                            text: card.quantityText
                            enabled: card.ticked && !transfer.running
                            selectByMouse: true
                            horizontalAlignment: Text.AlignRight
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            font.pixelSize: 15
                            onTextEdited: transfer.setQuantity(card.index, text)
                        }
                        Text {
                            Layout.preferredWidth: 36
                            text: card.unit
                            color: AppTheme.secondaryText
                            font.pixelSize: 13
                            elide: Text.ElideRight
                        }
                    }
                }
            }
            Text {
                objectName: "transferEmpty"
                anchors.centerIn: parent
                visible: !transfer.loading && list.count === 0
                text: "源仓库暂无可调拨的库存商品"
                color: AppTheme.secondaryText
                font.pixelSize: 15
            }
            AppSpinner {
                anchors.centerIn: parent
                running: transfer.loading
            }
        }
    }

    // The style's drop-down arrow is a tinted image that is made anew whenever
    // the box is enabled or disabled; an icon of the font does the same job.
    component WarehouseCombo: ComboBox {
        id: combo
        model: root.warehouseNames
        indicator: AppIcon {
            x: combo.width - width - 10
            y: (combo.height - height) / 2
            name: "arrow_drop_down"
            color: combo.enabled ? AppTheme.text : AppTheme.secondaryText
        }
    }
}
