import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// "进销关系": suppliers and customers with their ratings and record counts,
// the special customer prices, and the records of one party on a page of its own.
Item {
    id: root
    objectName: "purchaseSalesView"
    readonly property alias controller: controller
    readonly property alias starDialog: starDialog
    readonly property alias addDialog: addDialog
    property int tab: 0
    property bool partyPageShown: false

    PurchaseSalesController {
        id: controller
        objectName: "purchaseSalesController"
        database: AppDatabase
        onMessage: (text, durationMs) => AppToast.show(text, durationMs)
    }
    Component.onCompleted: controller.load()

    AppSpinner {
        anchors.centerIn: parent
        width: 36
        height: 36
        running: controller.loading && !controller.loaded
    }
    Text {
        objectName: "purchaseSalesError"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: !controller.loaded && !controller.loading && controller.error.length > 0
        text: "加载失败: " + controller.error
        color: AppTheme.error
        font.pixelSize: 15
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12
        visible: controller.loaded && !root.partyPageShown

        ExtensionViewHeader {
            Layout.fillWidth: true
            title: "进销关系"
            description: "出入库时可选择供应商或客户，列表右侧显示出入库单数，点击查看明细。"
            AppButton {
                objectName: "addPartyButton"
                text: "新增关系"
                onClicked: addDialog.open()
            }
            AppButton {
                objectName: "exportPartiesButton"
                text: "导出 Excel"
                fillColor: AppTheme.secondary
                enabled: !controller.exporting
                onClicked: controller.exportWorkbook()
            }
        }

        TabBar {
            id: tabs
            objectName: "purchaseSalesTabs"
            Layout.fillWidth: true
            currentIndex: root.tab
            onCurrentIndexChanged: root.tab = currentIndex
            TabButton { objectName: "tabSuppliers"; font.capitalization: Font.MixedCase; text: "供应商 (" + controller.suppliers.total + ")" }
            TabButton { objectName: "tabCustomers"; font.capitalization: Font.MixedCase; text: "客户 (" + controller.customers.total + ")" }
            TabButton { objectName: "tabSpecialPrices"; font.capitalization: Font.MixedCase; text: "一客一价 (" + controller.specialPrices.count + ")" }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: root.tab
            PartyList {
                parties: controller.suppliers
                supplier: true
                emptyText: "暂无供应商"
                badgeWord: "入库"
            }
            PartyList {
                parties: controller.customers
                supplier: false
                emptyText: "暂无客户"
                badgeWord: "出库"
            }
            Item {
                Text {
                    objectName: "specialPricesEmpty"
                    anchors.centerIn: parent
                    visible: controller.specialPrices.count === 0
                    text: "暂无一客一价数据"
                    color: AppTheme.secondaryText
                    font.pixelSize: 15
                }
                ListView {
                    id: priceList
                    objectName: "specialPriceList"
                    anchors.fill: parent
                    clip: true
                    spacing: 8
                    model: controller.specialPrices
                    reuseItems: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    delegate: AppCard {
                        required property string customer
                        required property string goods
                        required property string price
                        width: priceList.width
                        height: 60
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 16
                            anchors.rightMargin: 16
                            spacing: 12
                            InitialBadge { letter: customer.charAt(0) }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Text { text: customer; color: AppTheme.text; font.pixelSize: 15; font.bold: true; elide: Text.ElideRight; Layout.fillWidth: true }
                                Text { text: goods; color: AppTheme.secondaryText; font.pixelSize: 13; elide: Text.ElideRight; Layout.fillWidth: true }
                            }
                            Text { text: price; color: AppTheme.secondary; font.pixelSize: 16; font.bold: true }
                        }
                    }
                }
            }
        }
    }

    // The record page of one party.
    ColumnLayout {
        objectName: "partyPage"
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12
        visible: root.partyPageShown

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ToolButton {
                objectName: "partyPageBack"
                contentItem: AppIcon { name: "arrow_back"; color: AppTheme.text }
                onClicked: root.partyPageShown = false
            }
            InitialBadge { letter: controller.recordParty.length > 0 ? controller.recordParty.charAt(0) : "?" }
            ColumnLayout {
                spacing: 2
                Text {
                    objectName: "partyPageName"
                    text: controller.recordParty
                    color: AppTheme.text
                    font.pixelSize: 18
                    font.bold: true
                }
                Text {
                    objectName: "partyPageTitle"
                    text: controller.recordSupplier ? "入库记录" : "出库记录"
                    color: AppTheme.secondaryText
                    font.pixelSize: 13
                }
            }
            Item { Layout.fillWidth: true }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            AppSpinner {
                anchors.centerIn: parent
                width: 32
                height: 32
                running: controller.recordsLoading
            }
            Text {
                objectName: "partyRecordsEmpty"
                anchors.centerIn: parent
                visible: !controller.recordsLoading && controller.records.count === 0
                text: "暂无相关记录"
                color: AppTheme.secondaryText
                font.pixelSize: 15
            }
            ListView {
                id: recordList
                objectName: "partyRecordList"
                anchors.fill: parent
                clip: true
                spacing: 8
                model: controller.records
                reuseItems: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: AppCard {
                    required property int index
                    required property bool incoming
                    required property string title
                    required property string detail
                    required property string quantity
                    required property string amount
                    objectName: "partyRecord_" + index
                    width: recordList.width
                    height: 64
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        spacing: 12
                        AppIcon {
                            name: incoming ? "south_west" : "north_east"
                            color: incoming ? AppTheme.primary : AppTheme.secondary
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text { text: title; color: AppTheme.text; font.pixelSize: 15; font.bold: true; elide: Text.ElideRight; Layout.fillWidth: true }
                            Text { text: detail; color: AppTheme.secondaryText; font.pixelSize: 12; elide: Text.ElideRight; Layout.fillWidth: true }
                        }
                        ColumnLayout {
                            spacing: 2
                            Text { Layout.alignment: Qt.AlignRight; text: quantity; color: AppTheme.text; font.pixelSize: 13 }
                            Text { Layout.alignment: Qt.AlignRight; text: amount; color: AppTheme.secondary; font.pixelSize: 15; font.bold: true }
                        }
                    }
                }
            }
        }
    }

    // Suppliers or customers with their search.
    component PartyList: Item {
        id: list
        required property var parties
        required property bool supplier
        required property string emptyText
        required property string badgeWord

        ColumnLayout {
            anchors.fill: parent
            spacing: 10
            SearchField {
                objectName: "partySearch"
                Layout.fillWidth: true
                Layout.maximumWidth: 480
                placeholderText: "搜索名称/备注"
                text: list.parties.searchText
                onTextEdited: list.parties.searchText = text
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Text {
                    objectName: "partiesEmpty"
                    anchors.centerIn: parent
                    visible: list.parties.count === 0
                    text: list.emptyText
                    color: AppTheme.secondaryText
                    font.pixelSize: 15
                }
                ListView {
                    id: partyView
                    anchors.fill: parent
                    clip: true
                    spacing: 8
                    model: list.parties
                    reuseItems: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    delegate: ItemDelegate {
                        id: partyRow
                        required property int index
                        required property string name
                        required property string initial
                        required property string detail
                        required property int stars
                        required property int records
                        objectName: "partyRow_" + name
                        width: partyView.width
                        height: 72
                        padding: 0
                        background: AppCard {}
                        onClicked: {
                            controller.openParty(list.supplier, partyRow.index)
                            root.partyPageShown = true
                        }
                        contentItem: RowLayout {
                            spacing: 12
                            Item { Layout.preferredWidth: 4 }
                            InitialBadge { letter: partyRow.initial }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Text { text: partyRow.name; color: AppTheme.text; font.pixelSize: 15; font.bold: true; elide: Text.ElideRight; Layout.fillWidth: true }
                                Text {
                                    visible: partyRow.detail.length > 0
                                    text: partyRow.detail
                                    color: AppTheme.secondaryText
                                    font.pixelSize: 12
                                    elide: Text.ElideRight
                                    Layout.fillWidth: true
                                }
                            }
                            Row {
                                objectName: "starBar"
                                spacing: 0
                                Repeater {
                                    model: 5
                                    ToolButton {
                                        required property int index
                                        objectName: "star_" + (index + 1)
                                        implicitWidth: 32
                                        implicitHeight: 36
                                        padding: 2
                                        contentItem: AppIcon {
                                            name: index < partyRow.stars ? "star" : "star_border"
                                            size: 22
                                            color: index < partyRow.stars ? "#F5B400" : AppTheme.secondaryText
                                        }
                                        onClicked: {
                                            const question = controller.askStars(list.supplier, partyRow.index, index + 1)
                                            if (question.length > 0) {
                                                starDialog.message = question
                                                starDialog.open()
                                            }
                                        }
                                    }
                                }
                            }
                            Rectangle {
                                objectName: "recordBadge"
                                Layout.preferredWidth: badgeText.implicitWidth + 20
                                Layout.preferredHeight: 28
                                radius: 14
                                color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                                Text {
                                    id: badgeText
                                    anchors.centerIn: parent
                                    text: list.badgeWord + " " + partyRow.records
                                    color: AppTheme.primary
                                    font.pixelSize: 13
                                    font.bold: true
                                }
                            }
                            Item { Layout.preferredWidth: 8 }
                        }
                    }
                }
            }
        }
    }

    AppConfirmDialog {
        id: starDialog
        objectName: "starDialog"
        title: "设置等级"
        cancelText: "取消"
        confirmText: "确定"
        onConfirmed: controller.confirmStars()
    }

    TextInputDialog {
        id: addDialog
        objectName: "addPartyDialog"
        readonly property bool supplier: root.tab === 0
        title: addDialog.supplier ? "新增供应商" : "新增客户"
        label: "名称"
        hint: addDialog.supplier ? "请输入供应商名称" : "请输入客户名称"
        onSubmitted: (text) => controller.addParty(root.tab, text)
    }
}
