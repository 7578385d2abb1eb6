import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// "赊账管理": open receivables and payables, settled in whole or in part, and
// the settled ones on a page of their own.
Item {
    id: root
    objectName: "creditManagementView"
    readonly property alias controller: credit
    property int tab: 0
    property bool settledPageShown: false
    property int settledTab: 0
    // The texts of the settlement begun.
    property var settleTexts: ({})

    CreditController {
        id: credit
        objectName: "creditController"
        database: AppDatabase
    }
    Component.onCompleted: credit.load()

    function beginSettle(tab, row) {
        const texts = credit.beginSettle(tab, row)
        if (texts.title === undefined)
            return
        root.settleTexts = texts
        settleDialog.open()
    }
    function showOutcome(outcome) {
        if (outcome.message.length > 0)
            AppToast.show(outcome.message)
    }
    function openSettledPage() {
        root.settledTab = root.tab
        root.settledPageShown = true
        credit.loadSettled()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12
        visible: !root.settledPageShown

        ExtensionViewHeader {
            Layout.fillWidth: true
            title: "赊账管理"
            description: "待收款为客户欠款，待付款为需向供应商付款的记录；点击「收款 / 还款」可全部或部分结算。"
            AppButton {
                objectName: "settledRecordsButton"
                text: "结清记录"
                onClicked: root.openSettledPage()
            }
        }

        TabBar {
            objectName: "creditTabs"
            Layout.fillWidth: true
            currentIndex: root.tab
            onCurrentIndexChanged: root.tab = currentIndex
            TabButton { objectName: "tabReceivables"; font.capitalization: Font.MixedCase; text: "待收款" }
            TabButton { objectName: "tabPayables"; font.capitalization: Font.MixedCase; text: "待付款" }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: root.tab
            OpenCredits {
                credits: credit.receivables
                tabIndex: 0
                hint: "请输入商品名称/种类/客户"
                totalLabel: "待收款总额"
                emptyText: "暂无待收款记录"
                action: "收款"
            }
            OpenCredits {
                credits: credit.payables
                tabIndex: 1
                hint: "请输入商品名称/种类/供应商"
                totalLabel: "待付款总额"
                emptyText: "暂无待付款记录"
                action: "还款"
            }
        }
    }

    // The settled credits.
    ColumnLayout {
        objectName: "settledPage"
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12
        visible: root.settledPageShown

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ToolButton {
                objectName: "settledPageBack"
                contentItem: AppIcon { name: "arrow_back"; color: AppTheme.text }
                onClicked: root.settledPageShown = false
            }
            Text {
                text: "结清记录"
                color: AppTheme.text
                font.pixelSize: 20
                font.bold: true
            }
            Item { Layout.fillWidth: true }
        }
        TabBar {
            objectName: "settledTabs"
            Layout.fillWidth: true
            currentIndex: root.settledTab
            onCurrentIndexChanged: root.settledTab = currentIndex
            TabButton { objectName: "tabSettledReceivables"; font.capitalization: Font.MixedCase; text: "已收款" }
            TabButton { objectName: "tabSettledPayables"; font.capitalization: Font.MixedCase; text: "已付款" }
        }
        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: root.settledTab
            SettledCredits { settled: credit.settledReceivables; action: "收款"; emptyText: "暂无已收款记录" }
            SettledCredits { settled: credit.settledPayables; action: "还款"; emptyText: "暂无已付款记录" }
        }
    }

    component OpenCredits: Item {
        id: open
        required property var credits
        required property int tabIndex
        required property string hint
        required property string totalLabel
        required property string emptyText
        required property string action

        ColumnLayout {
            anchors.fill: parent
            spacing: 10
            SearchField {
                objectName: "creditSearch"
                Layout.fillWidth: true
                Layout.maximumWidth: 480
                placeholderText: open.hint
                text: open.credits.searchText
                onTextEdited: open.credits.searchText = text
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                radius: 10
                color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.08)
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    anchors.rightMargin: 14
                    Text {
                        objectName: "creditTotal"
                        Layout.fillWidth: true
                        text: open.totalLabel + "：" + open.credits.totalText
                        color: AppTheme.text
                        font.pixelSize: 14
                        font.bold: true
                    }
                    Text {
                        objectName: "creditOpenCount"
                        text: "未结清 " + open.credits.openCount + " 笔"
                        color: AppTheme.secondary
                        font.pixelSize: 14
                        font.bold: true
                    }
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                AppSpinner {
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                    running: credit.loading && open.credits.count === 0
                }
                Text {
                    objectName: "creditsEmpty"
                    anchors.centerIn: parent
                    visible: open.credits.count === 0 && !credit.loading
                    text: open.emptyText
                    color: AppTheme.secondaryText
                    font.pixelSize: 15
                }
                ListView {
                    id: creditList
                    anchors.fill: parent
                    clip: true
                    spacing: 8
                    model: open.credits
                    reuseItems: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    delegate: AppCard {
                        id: tile
                        required property int index
                        required property string title
                        required property string detail
                        required property string rest
                        objectName: "creditTile_" + index
                        width: creditList.width
                        height: 76
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 16
                            anchors.rightMargin: 12
                            spacing: 12
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                Text { text: tile.title; color: AppTheme.text; font.pixelSize: 15; font.bold: true; elide: Text.ElideRight; Layout.fillWidth: true }
                                Text { text: tile.detail; color: AppTheme.secondaryText; font.pixelSize: 12; elide: Text.ElideRight; Layout.fillWidth: true }
                            }
                            Text {
                                objectName: "creditRest"
                                text: tile.rest
                                color: AppTheme.secondary
                                font.pixelSize: 16
                                font.bold: true
                            }
                            AppButton {
                                objectName: "settleButton"
                                text: open.action
                                onClicked: root.beginSettle(open.tabIndex, tile.index)
                            }
                        }
                    }
                }
            }
        }
    }

    component SettledCredits: Item {
        id: done
        required property var settled
        required property string action
        required property string emptyText

        ColumnLayout {
            anchors.fill: parent
            spacing: 10
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                radius: 10
                color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.08)
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    anchors.rightMargin: 14
                    Text {
                        objectName: "settledTotal"
                        Layout.fillWidth: true
                        text: "已" + done.action + "总额：" + done.settled.totalText
                        color: AppTheme.text
                        font.pixelSize: 14
                        font.bold: true
                    }
                    Text {
                        objectName: "settledCount"
                        text: "共 " + done.settled.count + " 笔"
                        color: AppTheme.secondary
                        font.pixelSize: 14
                        font.bold: true
                    }
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                AppSpinner {
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                    running: credit.settledLoading && done.settled.count === 0
                }
                Text {
                    objectName: "settledEmpty"
                    anchors.centerIn: parent
                    visible: done.settled.count === 0 && !credit.settledLoading
                    text: done.emptyText
                    color: AppTheme.secondaryText
                    font.pixelSize: 15
                }
                ListView {
                    id: settledList
                    anchors.fill: parent
                    clip: true
                    spacing: 8
                    model: done.settled
                    reuseItems: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    delegate: AppCard {
                        id: row
                        required property int index
                        required property string goodsKind
                        required property string goodsName
                        required property string imageUrl
                        required property string title
                        required property string detail
                        required property string timeLine
                        required property string amount
                        objectName: "settledRow_" + index
                        width: settledList.width
                        height: 84
                        RowLayout {
                            anchors.fill: parent
                            anchors.margins: 10
                            spacing: 12
                            GoodsImage {
                                Layout.preferredWidth: 64
                                Layout.preferredHeight: 64
                                imageUrl: row.imageUrl
                                kind: row.goodsKind
                                name: row.goodsName
                                decodeSize: 128
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 3
                                RowLayout {
                                    spacing: 8
                                    Text { text: row.title; color: AppTheme.text; font.pixelSize: 15; font.bold: true; elide: Text.ElideRight; Layout.maximumWidth: 360 }
                                    Rectangle {
                                        Layout.preferredWidth: tagText.implicitWidth + 12
                                        Layout.preferredHeight: 20
                                        radius: 10
                                        color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.14)
                                        Text { id: tagText; anchors.centerIn: parent; text: "已" + done.action; color: AppTheme.primary; font.pixelSize: 11 }
                                    }
                                }
                                Text { text: row.detail; color: AppTheme.secondaryText; font.pixelSize: 12; elide: Text.ElideRight; Layout.fillWidth: true }
                                Text { text: row.timeLine; color: AppTheme.secondaryText; font.pixelSize: 12; elide: Text.ElideRight; Layout.fillWidth: true }
                            }
                            Text { text: row.amount; color: AppTheme.secondary; font.pixelSize: 16; font.bold: true }
                        }
                    }
                }
            }
        }
    }

    CreditSettleDialog {
        id: settleDialog
        texts: root.settleTexts
        onWholeChosen: wholeDialog.open()
        onPartChosen: partDialog.open()
        onCancelled: credit.cancelSettle()
    }
    AppConfirmDialog {
        id: wholeDialog
        objectName: "settleWholeDialog"
        message: root.settleTexts.wholeQuestion || ""
        cancelText: "取消"
        confirmText: "确定"
        onConfirmed: root.showOutcome(credit.settleWhole())
        onRejected: credit.cancelSettle()
    }
    TextInputDialog {
        id: partDialog
        objectName: "settlePartDialog"
        keepOpen: true
        title: root.settleTexts.partTitle || ""
        label: "金额"
        hint: root.settleTexts.partHint || ""
        numeric: true
        onSubmitted: (text) => {
            const outcome = credit.settlePart(text)
            if (outcome.ok)
                partDialog.close()
            root.showOutcome(outcome)
        }
        onRejected: credit.cancelSettle()
    }
}
