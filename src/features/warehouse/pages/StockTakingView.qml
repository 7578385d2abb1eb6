import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// "库存盘点": count the goods of warehouse 1 and book the differences; the
// log page opens inside the view. Counts live here until they are submitted.
Item {
    id: root
    objectName: "stockTakingView"
    readonly property alias controller: taking
    readonly property alias stack: pages

    readonly property color gainColor: AppTheme.isDark ? "#6FD08C" : "#1E8E4E"
    readonly property color lossColor: AppTheme.isDark ? "#FFB48A" : "#D0541B"

    StockTakingController {
        id: taking
        objectName: "stockTakingController"
        database: AppDatabase
        onFinished: (message) => AppToast.show(message)
        Component.onCompleted: load()
    }

    function openLog() {
        pages.push(logPage)
    }

    StackView {
        id: pages
        anchors.fill: parent
        initialItem: mainPage
    }

    Component {
        id: logPage
        StockTakingLogPage {
            onBack: pages.pop()
        }
    }

    AppConfirmDialog {
        id: submitDialog
        objectName: "stockTakingSubmitDialog"
        parent: Overlay.overlay
        title: "提交盘点"
        cancelText: "取消"
        confirmText: "确定"
        onConfirmed: taking.submit()
    }

    Component {
        id: mainPage
        ProfileFeaturePage {
            embedded: true
            icon: "inventory"
            label: "库存盘点"

            actions: [
                Button {
                    objectName: "stockTakingLogButton"
                    flat: true
                    font.capitalization: Font.MixedCase
                    text: "盘点记录"
                    icon.source: ""
                    onClicked: root.openLog()
                },
                Button {
                    objectName: "stockTakingResetButton"
                    flat: true
                    font.capitalization: Font.MixedCase
                    text: "重置"
                    enabled: !taking.submitting && !taking.loading
                    onClicked: taking.reset()
                },
                AppButton {
                    objectName: "stockTakingSubmitButton"
                    text: taking.submitting ? "" : "提交盘点"
                    enabled: taking.canSubmit && !submitDialog.visible
                    onClicked: {
                        submitDialog.message = taking.submitQuestion()
                        submitDialog.open()
                    }
                    AppSpinner {
                        anchors.centerIn: parent
                        width: 22
                        height: 22
                        color: "#FFFFFF"
                        running: taking.submitting
                    }
                }
            ]

            ColumnLayout {
                anchors.fill: parent
                spacing: 12

                Text {
                    Layout.fillWidth: true
                    text: "录入实际数量与系统库存对比：盘盈记入库流水，盘亏记出库流水，并更新库存。"
                    color: AppTheme.secondaryText
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    TallyBadge {
                        objectName: "stockTakingGainBadge"
                        label: "盘盈"
                        value: taking.gains + " 项"
                        tint: root.gainColor
                    }
                    TallyBadge {
                        objectName: "stockTakingLossBadge"
                        label: "盘亏"
                        value: taking.losses + " 项"
                        tint: root.lossColor
                    }
                    Button {
                        id: onlyDifferences
                        objectName: "stockTakingOnlyDifferences"
                        checked: taking.onlyDifferences
                        flat: true
                        implicitHeight: 36
                        topInset: 0
                        bottomInset: 0
                        font.pixelSize: 13
                        font.capitalization: Font.MixedCase
                        text: "只看差异"
                        onClicked: taking.onlyDifferences = !taking.onlyDifferences
                        contentItem: Text {
                            text: onlyDifferences.text
                            font: onlyDifferences.font
                            color: onlyDifferences.checked ? AppTheme.primary : AppTheme.text
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle {
                            radius: 18
                            color: onlyDifferences.checked ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.10) : "transparent"
                            border.width: 1
                            border.color: onlyDifferences.checked ? AppTheme.primary
                                                                  : Qt.rgba(AppTheme.outline.r, AppTheme.outline.g, AppTheme.outline.b, 0.45)
                        }
                    }
                    Item { Layout.fillWidth: true }
                    TextField {
                        objectName: "stockTakingSearch"
                        Layout.preferredWidth: 300
                        placeholderText: "搜索商品种类/名称"
                        selectByMouse: true
                        font.pixelSize: 14
                        onTextChanged: taking.searchText = text
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    ListView {
                        id: list
                        objectName: "stockTakingList"
                        anchors.fill: parent
                        clip: true
                        spacing: 8
                        model: taking.items
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: ScrollBar {}
                        delegate: CountTile {}
                    }
                    Text {
                        objectName: "stockTakingEmpty"
                        anchors.centerIn: parent
                        visible: !taking.loading && list.count === 0
                        text: "暂无盘点数据"
                        color: AppTheme.secondaryText
                        font.pixelSize: 15
                    }
                    AppSpinner {
                        anchors.centerIn: parent
                        running: taking.loading
                    }
                }
            }
        }
    }

    component TallyBadge: Rectangle {
        id: badge
        property string label
        property string value
        property color tint
        radius: 14
        implicitWidth: badgeRow.implicitWidth + 24
        implicitHeight: 30
        color: Qt.rgba(badge.tint.r, badge.tint.g, badge.tint.b, 0.12)
        RowLayout {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 6
            Text { text: badge.label; color: AppTheme.secondaryText; font.pixelSize: 13 }
            Text { objectName: badge.objectName + "Value"; text: badge.value; color: badge.tint; font.pixelSize: 14; font.bold: true }
        }
    }

    component CountTile: AppCard {
        id: tile
        required property int index
        required property string title
        required property string bookText
        required property string unit
        required property real counted
        required property string countedText
        required property int state
        required property string stateText
        objectName: "stockTakingTile_" + index
        width: ListView.view.width - 12
        height: 72

        // The field follows the item only when they differ, so typing "9." is kept.
        property bool built: false
        Component.onCompleted: built = true
        onCountedChanged: {
            // The model, not this delegate's copy: that may not have caught up yet.
            if (built && !taking.fieldMatches(tile.index, field.text))
                field.text = taking.countedTextAt(tile.index)
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 14
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    Layout.fillWidth: true
                    text: tile.title
                    color: AppTheme.text
                    font.pixelSize: 15
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "stockTakingBook_" + tile.index
                    text: tile.bookText
                    color: AppTheme.secondaryText
                    font.pixelSize: 13
                }
            }
            Text {
                text: "实际数量"
                color: AppTheme.secondaryText
                font.pixelSize: 13
            }
            TextField {
                id: field
                objectName: "stockTakingField_" + tile.index
                Layout.preferredWidth: 120
                text: tile.countedText
                selectByMouse: true
                horizontalAlignment: Text.AlignRight
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                font.pixelSize: 15
                enabled: !taking.submitting
                onTextEdited: taking.setCounted(tile.index, text)
            }
            Text {
                Layout.preferredWidth: 36
                text: tile.unit
                color: AppTheme.secondaryText
                font.pixelSize: 13
                elide: Text.ElideRight
            }
            Text {
                objectName: "stockTakingState_" + tile.index
                Layout.preferredWidth: 110
                horizontalAlignment: Text.AlignRight
                text: tile.stateText
                color: tile.state === 1 ? root.gainColor : tile.state === 2 ? root.lossColor : AppTheme.secondaryText
                font.pixelSize: 14
                font.bold: tile.state !== 0
            }
        }
    }
}
