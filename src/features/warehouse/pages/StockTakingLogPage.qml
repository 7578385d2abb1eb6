import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// "盘点记录": the rows of the stock-taking log, newest first; a row is deleted
// after the question and the operation password. The goods and their records stay.
ProfileFeaturePage {
    id: root
    objectName: "stockTakingLogPage"
    readonly property alias controller: log
    embedded: true
    backInside: true
    backObjectName: "stockTakingLogBack"
    icon: "history"
    label: "盘点记录"
    note: log.loaded ? "共 " + log.records.count + " 条" : ""

    property int pendingRow: -1

    StockTakingLogController {
        id: log
        objectName: "stockTakingLogController"
        database: AppDatabase
        guard: logGuard
        onFinished: (message) => AppToast.show(message)
        Component.onCompleted: load()
    }
    OperationGuard {
        id: logGuard
        store: OperationPasswordStore
        active: root.visible
    }
    PasswordPromptDialog {
        objectName: "stockTakingPasswordPrompt"
        parent: Overlay.overlay
        guard: logGuard
    }

    AppConfirmDialog {
        id: deleteDialog
        objectName: "stockTakingDeleteDialog"
        parent: Overlay.overlay
        title: "提示"
        cancelText: "取消"
        confirmText: "确定"
        destructive: true
        onConfirmed: log.remove(root.pendingRow)
    }

    function askDelete(row) {
        const question = log.deleteQuestion(row)
        if (question.length === 0)
            return
        root.pendingRow = row
        deleteDialog.message = question
        deleteDialog.open()
    }

    ListView {
        id: list
        objectName: "stockTakingRecords"
        anchors.fill: parent
        clip: true
        spacing: 10
        model: log.records
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: AppCard {
            id: card
            required property int index
            required property string goodsKind
            required property string goodsName
            required property string title
            required property string mark
            required property bool isGain
            required property string detail
            required property string timeText
            required property string imageUrl
            readonly property color tint: card.isGain ? (AppTheme.isDark ? "#6FD08C" : "#1E8E4E")
                                                      : (AppTheme.isDark ? "#FFB48A" : "#D0541B")
            width: ListView.view.width - 12
            height: 96

            RowLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 14
                GoodsImage {
                    Layout.preferredWidth: 72
                    Layout.preferredHeight: 72
                    imageUrl: card.imageUrl
                    kind: card.goodsKind
                    name: card.goodsName
                    decodeSize: 144
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    RowLayout {
                        spacing: 8
                        Text {
                            Layout.maximumWidth: card.width - 260
                            text: card.title
                            color: AppTheme.text
                            font.pixelSize: 15
                            font.weight: Font.Medium
                            elide: Text.ElideRight
                        }
                        Rectangle {
                            visible: card.mark.length > 0
                            radius: 4
                            implicitWidth: markText.implicitWidth + 12
                            implicitHeight: 22
                            color: Qt.rgba(card.tint.r, card.tint.g, card.tint.b, 0.14)
                            Text {
                                id: markText
                                anchors.centerIn: parent
                                text: card.mark
                                color: card.tint
                                font.pixelSize: 12
                                font.bold: true
                            }
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: card.detail
                        color: AppTheme.text
                        font.pixelSize: 13
                        elide: Text.ElideRight
                    }
                    Text {
                        text: card.timeText
                        color: AppTheme.secondaryText
                        font.pixelSize: 12
                    }
                }
                ToolButton {
                    objectName: "stockTakingDelete_" + card.index
                    enabled: !log.deleting
                    contentItem: AppIcon { name: "delete"; color: AppTheme.error }
                    ToolTip.visible: hovered
                    ToolTip.text: "删除该盘点记录"
                    onClicked: root.askDelete(card.index)
                }
            }
        }
    }
    Text {
        objectName: "stockTakingRecordsEmpty"
        anchors.centerIn: parent
        visible: log.loaded && !log.loading && list.count === 0
        text: "暂无相关数据，请先添加~"
        color: AppTheme.secondaryText
        font.pixelSize: 15
    }
    AppSpinner {
        anchors.centerIn: parent
        running: log.loading && !log.loaded
    }
}
