import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// "商品规格" of the extension hub: the colour and size options offered when
// goods with specifications are booked in.
Item {
    id: root
    objectName: "goodsSpecsView"
    readonly property alias controller: specs
    property int pendingGroup: -1
    property string pendingOption

    GoodsSpecsController {
        id: specs
        database: AppDatabase
        colorTab: tabs.currentIndex === 0
        onMessage: (text) => AppToast.show(text)
    }
    Component.onCompleted: specs.reload()

    TextInputDialog {
        id: addDialog
        objectName: "specOptionAddDialog"
        title: "新增" + specs.word + "选项"
        label: specs.word
        hint: specs.colorTab ? "如：黑色 / 玫红" : "如：M / XL / 42码"
        onSubmitted: (text) => specs.addOption(root.pendingGroup, text)
    }
    AppConfirmDialog {
        id: removeDialog
        objectName: "specOptionRemoveDialog"
        title: "提示"
        cancelText: "取消"
        confirmText: "确定"
        message: "确定删除" + specs.word + "「" + root.pendingOption + "」吗？删除后新增规格商品时将不可选。"
        onConfirmed: specs.removeOption(root.pendingGroup, root.pendingOption)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        ExtensionViewHeader {
            Layout.fillWidth: true
            title: "商品规格"
            description: "维护颜色、尺码等规格选项，新增商品时可直接选择。"
        }
        TabBar {
            id: tabs
            objectName: "specTabs"
            Layout.fillWidth: true
            TabButton { objectName: "specColorTab"; font.capitalization: Font.MixedCase; text: "颜色" }
            TabButton { objectName: "specSizeTab"; font.capitalization: Font.MixedCase; text: "尺码" }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            ListView {
                id: groupList
                objectName: "specGroupList"
                anchors.fill: parent
                clip: true
                spacing: 12
                model: specs.groups
                visible: !specs.loading
                ScrollBar.vertical: ScrollBar {}
                delegate: AppCard {
                    id: groupCard
                    required property int index
                    required property string title
                    required property string countText
                    required property var options
                    objectName: "specGroup_" + index
                    width: ListView.view.width
                    height: cardColumn.implicitHeight + 32
                    ColumnLayout {
                        id: cardColumn
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 16
                        spacing: 12
                        RowLayout {
                            spacing: 10
                            Text { text: groupCard.title; color: AppTheme.text; font.pixelSize: 16; font.bold: true }
                            Text { text: groupCard.countText; color: AppTheme.secondaryText; font.pixelSize: 13 }
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 8
                            Repeater {
                                model: groupCard.options
                                OptionChip {
                                    required property string modelData
                                    text: modelData
                                    onRemoveClicked: {
                                        root.pendingGroup = groupCard.index
                                        root.pendingOption = modelData
                                        removeDialog.open()
                                    }
                                }
                            }
                            OptionChip {
                                objectName: "specOptionAdd_" + groupCard.index
                                adding: true
                                onAddClicked: {
                                    root.pendingGroup = groupCard.index
                                    addDialog.open()
                                }
                            }
                        }
                    }
                }
            }
            Text {
                objectName: "specEmpty"
                anchors.centerIn: parent
                visible: !specs.loading && specs.groups.count === 0
                text: specs.colorTab ? "暂无颜色规格" : "暂无尺码规格"
                color: AppTheme.secondaryText
                font.pixelSize: 14
            }
            AppSpinner {
                anchors.centerIn: parent
                running: specs.loading
            }
        }
    }
}
