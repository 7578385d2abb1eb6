import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// "库存预警" of the extension hub: thresholds per kind, goods and
// specification on the first tab, the goods outside them on the second.
Item {
    id: root
    objectName: "inventoryWarningView"
    readonly property alias controller: warnings

    InventoryWarningController {
        id: warnings
        database: AppDatabase
        onMessage: (text, durationMs) => AppToast.show(text, durationMs)
    }
    Component.onCompleted: warnings.reload()

    ThresholdDialog {
        id: thresholdDialog
        onChosen: (maxText, minText) => warnings.saveThreshold(maxText, minText)
    }
    SpecWarningDialog {
        id: specDialog
        controller: warnings
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        ExtensionViewHeader {
            Layout.fillWidth: true
            title: "库存预警"
            description: "选择种类 → 商品，设置库存上下限；列表标签查看触发预警的商品。"
            AppButton {
                objectName: "warningExport"
                text: "导出"
                enabled: !warnings.exporting && !warnings.warningsLoading
                onClicked: warnings.exportWarnings()
            }
        }

        TabBar {
            id: tabs
            objectName: "warningTabs"
            Layout.fillWidth: true
            TabButton { objectName: "warningSettingsTab"; font.capitalization: Font.MixedCase; text: "预警设置" }
            TabButton { objectName: "warningListTab"; font.capitalization: Font.MixedCase; text: "库存预警列表" }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            // Settings: kinds on the left, the chosen kind's goods on the right.
            RowLayout {
                spacing: 16
                AppCard {
                    Layout.preferredWidth: 260
                    Layout.fillHeight: true
                    ListView {
                        id: kindList
                        objectName: "warningKindList"
                        anchors.fill: parent
                        anchors.margins: 8
                        clip: true
                        spacing: 2
                        model: warnings.kinds
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: ScrollBar {}
                        delegate: SelectableKindRow {
                            required property string kind
                            required property int total
                            required badge
                            required selected
                            objectName: "warningKind_" + kind
                            width: ListView.view.width
                            label: kind
                            note: String(total)
                            onClicked: warnings.selectKind(kind)
                        }
                    }
                    Text {
                        anchors.centerIn: parent
                        visible: warnings.kindsLoaded && kindList.count === 0
                        text: "暂无商品种类"
                        color: AppTheme.secondaryText
                        font.pixelSize: 14
                    }
                    AppSpinner {
                        anchors.centerIn: parent
                        running: !warnings.kindsLoaded
                    }
                }

                AppCard {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Text {
                        anchors.centerIn: parent
                        visible: warnings.selectedKind.length === 0
                        text: "请选择左侧商品种类"
                        color: AppTheme.secondaryText
                        font.pixelSize: 14
                    }
                    ColumnLayout {
                        anchors.fill: parent
                        anchors.margins: 16
                        visible: warnings.selectedKind.length > 0
                        spacing: 8
                        RowLayout {
                            Layout.fillWidth: true
                            Text {
                                Layout.fillWidth: true
                                text: warnings.selectedKind
                                color: AppTheme.text
                                font.pixelSize: 17
                                font.bold: true
                                elide: Text.ElideRight
                            }
                            Button {
                                objectName: "warningBatchSet"
                                visible: goodsList.count > 0
                                flat: true
                                font.capitalization: Font.MixedCase
                                text: "批量设置"
                                onClicked: thresholdDialog.start(warnings.openKindThreshold())
                            }
                        }
                        ListView {
                            id: goodsList
                            objectName: "warningGoodsList"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            clip: true
                            model: warnings.goods
                            boundsBehavior: Flickable.StopAtBounds
                            ScrollBar.vertical: ScrollBar {}
                            delegate: Rectangle {
                                id: goodsRow
                                required property int index
                                required property string name
                                required property string description
                                required property bool accent
                                required property string quantity
                                required property bool hasGoodsThreshold
                                required property bool isSpec
                                objectName: "warningGoods_" + name
                                width: ListView.view.width
                                height: 60
                                color: rowMouse.containsMouse ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.05) : "transparent"
                                MouseArea {
                                    id: rowMouse
                                    objectName: "warningGoodsOpen_" + goodsRow.name
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    onClicked: {
                                        if (goodsRow.isSpec) {
                                            if (warnings.openSpecDialog(goodsRow.index))
                                                specDialog.open()
                                        } else {
                                            thresholdDialog.start(warnings.openGoodsThreshold(goodsRow.index))
                                        }
                                    }
                                }
                                RowLayout {
                                    anchors.fill: parent
                                    anchors.leftMargin: 8
                                    spacing: 10
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 3
                                        Text {
                                            Layout.fillWidth: true
                                            text: goodsRow.name
                                            color: AppTheme.text
                                            font.pixelSize: 15
                                            elide: Text.ElideRight
                                        }
                                        Text {
                                            objectName: "warningGoodsDescription"
                                            Layout.fillWidth: true
                                            text: goodsRow.description
                                            color: goodsRow.accent ? AppTheme.primary : AppTheme.secondaryText
                                            font.pixelSize: 12
                                            elide: Text.ElideRight
                                        }
                                    }
                                    Text {
                                        text: goodsRow.quantity
                                        color: AppTheme.text
                                        font.pixelSize: 15
                                        font.bold: true
                                    }
                                    // The same place on every row, so the quantities line up.
                                    Item {
                                        Layout.preferredWidth: 72
                                        Layout.fillHeight: true
                                        Button {
                                            objectName: "warningGoodsClear_" + goodsRow.name
                                            anchors.centerIn: parent
                                            visible: goodsRow.hasGoodsThreshold
                                            flat: true
                                            font.capitalization: Font.MixedCase
                                            text: "清除"
                                            Material.foreground: AppTheme.destructive
                                            onClicked: warnings.clearGoodsThreshold(goodsRow.index)
                                        }
                                    }
                                    AppIcon { name: "chevron_right"; color: AppTheme.secondaryText }
                                }
                                Rectangle {
                                    anchors.bottom: parent.bottom
                                    width: parent.width
                                    height: 1
                                    color: AppTheme.cardBorder
                                }
                            }
                        }
                        Text {
                            Layout.alignment: Qt.AlignHCenter
                            visible: warnings.goodsLoaded && goodsList.count === 0
                            text: "该种类下暂无商品"
                            color: AppTheme.secondaryText
                            font.pixelSize: 14
                        }
                        Item { Layout.fillHeight: goodsList.count === 0 }
                    }
                    AppSpinner {
                        anchors.centerIn: parent
                        running: warnings.selectedKind.length > 0 && !warnings.goodsLoaded
                    }
                }
            }

            // The goods outside their thresholds.
            ColumnLayout {
                spacing: 10
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    TextField {
                        id: search
                        objectName: "warningSearch"
                        Layout.preferredWidth: 320
                        placeholderText: "请输入商品名称/种类"
                        selectByMouse: true
                        onTextChanged: warnings.warnings.search = text
                    }
                    Item { Layout.fillWidth: true }
                    WarningBadge { tone: "#00BFFF"; text: "低库存 " + warnings.warnings.lowCount }
                    WarningBadge { tone: "#FF920F"; text: "超上限 " + warnings.warnings.highCount }
                    WarningBadge { tone: AppTheme.secondaryText; text: "共 " + warnings.warnings.totalCount + " 条预警" }
                }
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    ListView {
                        id: warningList
                        objectName: "warningList"
                        anchors.fill: parent
                        clip: true
                        spacing: 8
                        model: warnings.warnings
                        ScrollBar.vertical: ScrollBar {}
                        delegate: AppCard {
                            id: warningCard
                            required property bool isOver
                            required property string title
                            required property string detail
                            required property string quantity
                            readonly property color tone: isOver ? "#FF920F" : "#00BFFF"
                            width: ListView.view.width
                            height: 66
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 16
                                anchors.rightMargin: 16
                                spacing: 12
                                AppIcon {
                                    name: warningCard.isOver ? "arrow_upward" : "arrow_downward"
                                    color: warningCard.tone
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 3
                                    Text {
                                        Layout.fillWidth: true
                                        text: warningCard.title
                                        color: AppTheme.text
                                        font.pixelSize: 15
                                        elide: Text.ElideRight
                                    }
                                    Text {
                                        Layout.fillWidth: true
                                        text: warningCard.detail
                                        color: AppTheme.secondaryText
                                        font.pixelSize: 12
                                        elide: Text.ElideRight
                                    }
                                }
                                Text {
                                    text: warningCard.quantity
                                    color: warningCard.tone
                                    font.pixelSize: 16
                                    font.bold: true
                                }
                            }
                        }
                    }
                    Text {
                        objectName: "warningListEmpty"
                        anchors.centerIn: parent
                        visible: !warnings.warningsLoading && warningList.count === 0
                        text: "暂无预警商品"
                        color: AppTheme.secondaryText
                        font.pixelSize: 14
                    }
                    AppSpinner {
                        anchors.centerIn: parent
                        running: warnings.warningsLoading
                    }
                }
            }
        }
    }

    component WarningBadge: Rectangle {
        id: badge
        property color tone
        property alias text: label.text
        radius: 13
        implicitWidth: label.implicitWidth + 20
        implicitHeight: 26
        color: Qt.rgba(tone.r, tone.g, tone.b, 0.14)
        Text {
            id: label
            anchors.centerIn: parent
            color: badge.tone
            font.pixelSize: 13
            font.bold: true
        }
    }
}
