import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import Stockmere
import Stockmere.State

// The backup's dialogs around a BackupController: the clerk notice, where to
// save an export, which backup to restore and the confirmation. A screen
// places one and calls exportBackup() or importBackup().
Item {
    id: root
    readonly property alias controller: backup
    readonly property alias busy: backup.busy
    property string exportTitle: AppStrings.text("导出仓库数据", "Export Warehouse Data")

    function exportBackup() { backup.exportBackup() }
    function importBackup() { backup.importBackup() }

    BackupController {
        id: backup
        objectName: "backupController"
        database: AppDatabase
        authModel: AuthModel
        dataSync: DataSyncService
        // The outcome of a backup or restore, and where the previous database went: never covered.
        onToastRequested: (zh, en) => AppToast.showNotice(AppStrings.text(zh, en), 3000)
        onClerkRefused: clerkNotice.open()
        onClerkRestoreRefused: clerkRestoreNotice.open()
        onSaveLocationRequested: saveDialog.open()
        onRestoreFileRequested: openDialog.open()
        onRestoreConfirmationRequested: restoreConfirm.open()
    }

    AppNoticeDialog {
        id: clerkNotice
        objectName: "backupClerkNotice"
        parent: Overlay.overlay
        title: AppStrings.text("提示", "Notice")
        message: AppStrings.text("店员账号没有权限私自导出仓库数据！", "Staff accounts cannot export warehouse data.")
        buttonText: AppStrings.text("确定", "OK")
    }

    AppNoticeDialog {
        id: clerkRestoreNotice
        objectName: "backupClerkRestoreNotice"
        parent: Overlay.overlay
        title: AppStrings.text("提示", "Notice")
        message: AppStrings.text("店员账号没有权限恢复仓库数据！", "Staff accounts cannot restore warehouse data.")
        buttonText: AppStrings.text("确定", "OK")
    }

    FileDialog {
        id: saveDialog
        objectName: "backupSaveDialog"
        title: root.exportTitle
        fileMode: FileDialog.SaveFile
        nameFilters: [AppStrings.text("仓库备份 (*.hzt)", "Warehouse backup (*.hzt)")]
        defaultSuffix: "hzt"
        acceptLabel: AppStrings.text("保存", "Save")
        rejectLabel: AppStrings.text("取消", "Cancel")
        currentFolder: backup.suggestedFolderUrl
        selectedFile: backup.suggestedFileUrl
        onAccepted: backup.saveTo(saveDialog.selectedFile)
        onRejected: backup.cancelSave()
    }

    FileDialog {
        id: openDialog
        objectName: "backupOpenDialog"
        title: AppStrings.text("恢复数据库备份", "Restore Database Backup")
        fileMode: FileDialog.OpenFile
        nameFilters: [AppStrings.text("仓库备份 (*.hzt)", "Warehouse backup (*.hzt)")]
        onAccepted: backup.chooseRestoreFile(openDialog.selectedFile)
        onRejected: backup.cancelRestore()
    }

    AppConfirmDialog {
        id: restoreConfirm
        objectName: "backupRestoreConfirm"
        parent: Overlay.overlay
        title: AppStrings.text("恢复备份", "Restore Backup")
        message: AppStrings.text("恢复备份将替换本机数据库，当前数据库会另存。确定恢复？",
                                 "Restoring replaces this device's database; the current one is kept aside. Restore?")
        destructive: true
        onConfirmed: backup.confirmRestore()
        // After confirmed(): a confirmed restore has taken its file, so this only ends a refusal.
        onClosed: Qt.callLater(backup.cancelRestore)
    }
}
