import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The warehouse's checkout orders, normal and cancelled, newest first; it
// follows the history as it is read again. A card opens the order.
Popup {
    id: root
    objectName: "cashierHistoryPage"
    required property var controller
    readonly property alias detail: detail
    // The combination-sale history uses the same page.
    property bool isCombination: false
    property string titleText: root.isCombination ? AppStrings.text("组合销售历史", "Combo Sales History")
                                                  : AppStrings.text("收银历史", "Checkout History")
    property string emptyText: root.isCombination ? AppStrings.text("暂无销售记录", "No records")
                                                  : AppStrings.text("暂无收银记录", "No records")

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 1280
    height: parent ? parent.height : 800
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape

    Binding {
        target: root.controller ? root.controller.history : null
        property: "ascending"
        value: AppSettingsModel.toggles["positiveOrder"] === true
    }

    function openHistory() {
        tabs.currentIndex = 0
        root.controller.showCancelled(false)
        // The combination sales are read when the page opens.
        if (root.isCombination)
            root.controller.loadHistory()
        root.open()
    }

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
                anchors.rightMargin: 20
                spacing: 10
                ToolButton {
                    objectName: "historyBack"
                    contentItem: AppIcon { name: "arrow_back"; color: AppTheme.text }
                    onClicked: root.close()
                }
                Text {
                    Layout.fillWidth: true
                    text: root.titleText
                    color: AppTheme.text
                    font.pixelSize: 20
                    font.bold: true
                }
            }
        }
        TabBar {
            id: tabs
            objectName: "historyTabs"
            Layout.fillWidth: true
            TabButton {
                objectName: "historyNormalTab"
                font.capitalization: Font.MixedCase
                text: AppStrings.text("正常", "Normal")
                onClicked: root.controller.showCancelled(false)
            }
            TabButton {
                objectName: "historyCancelledTab"
                font.capitalization: Font.MixedCase
                text: AppStrings.text("已撤销", "Cancelled")
                onClicked: root.controller.showCancelled(true)
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            AppSpinner {
                anchors.centerIn: parent
                width: 32
                height: 32
                running: root.controller.loadingHistory && orders.count === 0
                visible: running
            }
            Text {
                objectName: "historyEmpty"
                anchors.centerIn: parent
                visible: !root.controller.loadingHistory && orders.count === 0
                text: root.emptyText
                color: AppTheme.secondaryText
                font.pixelSize: 15
            }
            ListView {
                id: orders
                objectName: "historyList"
                anchors.fill: parent
                anchors.margins: 20
                clip: true
                spacing: 10
                model: root.controller.history
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: AppCard {
                    id: card
                    required property int index
                    required property string title
                    required property string subtitle
                    required property string orderId
                    required property bool cancelled
                    objectName: "historyOrder_" + index
                    width: orders.width
                    implicitHeight: 68
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Text {
                                objectName: "historyTitle"
                                Layout.fillWidth: true
                                text: card.title
                                color: card.cancelled ? AppTheme.error : AppTheme.text
                                font.pixelSize: 15
                                font.bold: true
                                elide: Text.ElideRight
                            }
                            Text {
                                objectName: "historySubtitle"
                                Layout.fillWidth: true
                                text: card.subtitle
                                color: AppTheme.secondaryText
                                font.pixelSize: 13
                                elide: Text.ElideRight
                            }
                        }
                        Text {
                            text: card.orderId
                            color: AppTheme.secondaryText
                            font.pixelSize: 11
                        }
                        AppIcon { name: "chevron_right"; size: 20; color: AppTheme.secondaryText }
                    }
                    TapHandler {
                        onTapped: detail.openOrder(root.controller.orderAt(card.index))
                    }
                }
            }
        }
    }

    CheckoutDetailPage {
        id: detail
        isCombination: root.isCombination
    }
}
