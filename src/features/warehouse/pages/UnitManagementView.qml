import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// "单位管理" of the extension hub: the unit pair of each goods, and the two
// lists of unit names the unit dialogs offer.
Item {
    id: root
    objectName: "unitManagementView"
    readonly property alias controller: units
    property bool pendingFirst: true
    property string pendingUnit

    UnitManagementController {
        id: units
        database: AppDatabase
        onMessage: (text) => AppToast.show(text)
    }
    Component.onCompleted: units.reload()

    GoodsUnitDialog {
        id: unitDialog
        addUnit: (firstLevel, name) => units.addDialogUnit(firstLevel, name)
        onUnitChosen: (first, second, factor) => units.saveGoodsUnit(first, second, factor)
    }
    TextInputDialog {
        id: addDialog
        objectName: "unitAddDialog"
        title: root.pendingFirst ? "新增一级单位" : "新增二级单位"
        label: "单位"
        hint: root.pendingFirst ? "如：箱 / 件 / 桶" : "如：个 / 瓶 / 包"
        onSubmitted: (text) => units.addUnit(root.pendingFirst, text)
    }
    AppConfirmDialog {
        id: removeDialog
        objectName: "unitRemoveDialog"
        title: "提示"
        cancelText: "取消"
        confirmText: "确定"
        message: "确定删除" + (root.pendingFirst ? "一级" : "二级") + "单位「" + root.pendingUnit + "」吗？删除后设置商品单位时将不可选。"
        onConfirmed: units.removeUnit(root.pendingFirst, root.pendingUnit)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        ExtensionViewHeader {
            Layout.fillWidth: true
            title: "单位管理"
            description: "「商品单位」设置每个商品的一二级单位换算；「单位数据」维护可选单位列表。"
        }
        TabBar {
            id: tabs
            objectName: "unitTabs"
            Layout.fillWidth: true
            TabButton { objectName: "unitGoodsTab"; font.capitalization: Font.MixedCase; text: "商品单位" }
            TabButton { objectName: "unitDataTab"; font.capitalization: Font.MixedCase; text: "单位数据" }
        }
        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            // Goods units: kinds on the left, the chosen kind's goods on the right.
            RowLayout {
                spacing: 16
                AppCard {
                    Layout.preferredWidth: 260
                    Layout.fillHeight: true
                    ListView {
                        id: kindList
                        objectName: "unitKindList"
                        anchors.fill: parent
                        anchors.margins: 8
                        clip: true
                        spacing: 2
                        model: units.kinds
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: ScrollBar {}
                        delegate: SelectableKindRow {
                            required property string kind
                            required property string countText
                            required label
                            required selected
                            objectName: "unitKind_" + label
                            width: ListView.view.width
                            note: countText
                            onClicked: units.selectKind(kind)
                        }
                    }
                    AppSpinner {
                        anchors.centerIn: parent
                        running: !units.kindsLoaded
                    }
                }
                AppCard {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Text {
                        anchors.centerIn: parent
                        visible: !units.kindSelected
                        text: "请选择左侧商品种类"
                        color: AppTheme.secondaryText
                        font.pixelSize: 14
                    }
                    ListView {
                        id: goodsList
                        objectName: "unitGoodsList"
                        anchors.fill: parent
                        anchors.margins: 8
                        visible: units.kindSelected
                        clip: true
                        model: units.goods
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: ScrollBar {}
                        delegate: Rectangle {
                            id: goodsRow
                            required property int index
                            required property string name
                            required property string unitText
                            objectName: "unitGoods_" + name
                            width: ListView.view.width
                            height: 58
                            color: rowMouse.containsMouse ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.05) : "transparent"
                            MouseArea {
                                id: rowMouse
                                objectName: "unitGoodsOpen_" + goodsRow.name
                                anchors.fill: parent
                                hoverEnabled: true
                                onClicked: {
                                    unitDialog.current = units.openGoods(goodsRow.index)
                                    unitDialog.goodsName = goodsRow.name
                                    unitDialog.firstUnits = units.storedFirstUnits
                                    unitDialog.secondUnits = units.storedSecondUnits
                                    unitDialog.open()
                                }
                            }
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 10
                                anchors.rightMargin: 6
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
                                        objectName: "unitGoodsText"
                                        text: goodsRow.unitText
                                        color: AppTheme.secondaryText
                                        font.pixelSize: 12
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
                        anchors.centerIn: parent
                        visible: units.kindSelected && units.goodsLoaded && goodsList.count === 0
                        text: "该种类暂无商品"
                        color: AppTheme.secondaryText
                        font.pixelSize: 14
                    }
                    AppSpinner {
                        anchors.centerIn: parent
                        running: units.kindSelected && !units.goodsLoaded
                    }
                }
            }

            // Unit data: the two lists of names.
            Item {
                AppSpinner {
                    anchors.centerIn: parent
                    running: !units.unitsLoaded
                }
                ColumnLayout {
                    anchors.fill: parent
                    visible: units.unitsLoaded
                    spacing: 12
                    RowLayout {
                        Layout.fillWidth: true
                        Item { Layout.fillWidth: true }
                        AppButton {
                            objectName: "unitSave"
                            text: "保存"
                            enabled: units.unitsEdited
                            onClicked: units.saveUnits()
                        }
                    }
                    UnitSection {
                        objectName: "firstUnitSection"
                        title: "一级单位"
                        first: true
                        names: units.firstUnits
                    }
                    UnitSection {
                        objectName: "secondUnitSection"
                        title: "二级单位"
                        first: false
                        names: units.secondUnits
                    }
                    Item { Layout.fillHeight: true }
                }
            }
        }
    }

    component UnitSection: AppCard {
        id: section
        property string title
        property bool first
        property var names: []
        Layout.fillWidth: true
        implicitHeight: sectionColumn.implicitHeight + 32
        ColumnLayout {
            id: sectionColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 12
            RowLayout {
                spacing: 10
                Text { text: section.title; color: AppTheme.text; font.pixelSize: 16; font.bold: true }
                Text { text: section.names.length + " 个"; color: AppTheme.secondaryText; font.pixelSize: 13 }
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: section.names
                    OptionChip {
                        required property string modelData
                        text: modelData
                        onRemoveClicked: {
                            root.pendingFirst = section.first
                            root.pendingUnit = modelData
                            removeDialog.open()
                        }
                    }
                }
                OptionChip {
                    objectName: section.first ? "firstUnitAdd" : "secondUnitAdd"
                    adding: true
                    onAddClicked: {
                        root.pendingFirst = section.first
                        addDialog.open()
                    }
                }
            }
        }
    }
}
