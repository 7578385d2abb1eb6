import QtQuick
import QtQuick.Controls.Material
import QtQuick.Dialogs
import Stockmere
import Stockmere.State

// The round "export to Excel" action over a statistics view. The controller
// does the work; this shows its state and asks where the file goes.
RoundButton {
    id: root
    property alias title: exporter.title
    property alias dashboard: exporter.dashboard
    // "inventory", "stockIn" or "stockOut".
    property alias source: exporter.source
    // The inventory's goods on screen (an InventoryGroupModel); optional.
    property alias goodsModel: exporter.goodsModel
    readonly property alias busy: exporter.busy
    readonly property alias controller: exporter

    objectName: "statisticsExportButton"
    implicitWidth: 56
    implicitHeight: 56
    padding: 0
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0

    ToolTip.visible: hovered
    ToolTip.delay: 500
    ToolTip.text: AppStrings.text("导出 Excel", "Export Excel")
    Accessible.name: ToolTip.text

    onClicked: exporter.exportRecords()

    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            name: "table_chart"
            size: 26
            color: "#FFFFFF"
            visible: !exporter.busy
        }
        AppSpinner {
            anchors.centerIn: parent
            width: 28
            height: 28
            color: "#FFFFFF"
            running: exporter.busy
        }
    }
    // Drawn here: the offscreen platform leaves the style's round background out.
    background: Rectangle {
        radius: width / 2
        color: root.down ? Qt.darker(AppTheme.primary, 1.15)
                         : root.hovered ? Qt.lighter(AppTheme.primary, 1.08) : AppTheme.primary
        border.width: AppTheme.isDark ? 0 : 1
        border.color: Qt.darker(AppTheme.primary, 1.1)
    }

    StatisticsExportController {
        id: exporter
        onToastRequested: (zh, en) => AppToast.show(AppStrings.text(zh, en), 3000)
        onSaveLocationRequested: saveDialog.open()
    }

    FileDialog {
        id: saveDialog
        objectName: "statisticsSaveDialog"
        title: AppStrings.text("导出 Excel", "Export Excel")
        fileMode: FileDialog.SaveFile
        nameFilters: ["Excel (*.xlsx)"]
        defaultSuffix: "xlsx"
        acceptLabel: AppStrings.text("保存", "Save")
        rejectLabel: AppStrings.text("取消", "Cancel")
        currentFolder: exporter.suggestedFolderUrl
        selectedFile: exporter.suggestedFileUrl
        onAccepted: exporter.saveTo(saveDialog.selectedFile)
        onRejected: exporter.cancelSave()
    }
}
