#pragma once

#include "export/warehouse_export_service.h"
#include "features/auth/data/auth_model.h"
#include "sync/data_sync_service.h"
#include "ui/app_database.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

// The encrypted backup of the whole database ("Stockmere.hzt") and its
// restore. Export: the file is written to the temporary folder, a save dialog
// (desktops) says where it goes, and the temporary file is removed whether it
// was saved or not. Restore: a chosen backup replaces this device's database
// after a confirmation; the current one is kept aside. Messages go out as
// zh/en pairs through toastRequested.
class BackupController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppDatabase* database MEMBER m_database NOTIFY inputsChanged)
    Q_PROPERTY(AuthModel* authModel MEMBER m_authModel NOTIFY inputsChanged)
    Q_PROPERTY(DataSyncService* dataSync MEMBER m_dataSync NOTIFY inputsChanged)
    // The text whose first 16 bytes are the key; the shared default unless changed.
    Q_PROPERTY(QString keyText MEMBER m_keyText NOTIFY inputsChanged)
    // From a press until its flow ends, dialogs included.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool askForLocation MEMBER m_askForLocation NOTIFY inputsChanged)
    Q_PROPERTY(QUrl suggestedFileUrl READ suggestedFileUrl NOTIFY writtenChanged)
    Q_PROPERTY(QUrl suggestedFolderUrl READ suggestedFolderUrl NOTIFY writtenChanged)

public:
    explicit BackupController(QObject* parent = nullptr);
    ~BackupController() override;

    bool busy() const { return m_busy; }
    QString writtenPath() const { return m_writtenPath; }
    QUrl suggestedFileUrl() const;
    QUrl suggestedFolderUrl() const;
    // Where the backup waits for the save dialog; the system's temporary folder by default.
    void setExportFolder(const QString& folder) { m_exportFolder = folder; }

    Q_INVOKABLE void exportBackup() { exportTask(); }
    QCoro::Task<> exportTask();
    // The save dialog's answers after saveLocationRequested().
    Q_INVOKABLE void saveTo(const QUrl& file);
    Q_INVOKABLE void cancelSave();

    // Asks the view for a backup file (restoreFileRequested), then
    // chooseRestoreFile() asks for the confirmation, and confirmRestore() restores.
    Q_INVOKABLE void importBackup();
    Q_INVOKABLE void chooseRestoreFile(const QUrl& file);
    Q_INVOKABLE void confirmRestore() { restoreTask(); }
    Q_INVOKABLE void cancelRestore();
    QCoro::Task<> restoreTask();

signals:
    void inputsChanged();
    void busyChanged();
    void writtenChanged();
    // A clerk pressed export: the view shows the notice, nothing is written.
    void clerkRefused();
    // A clerk pressed restore: the view shows its notice, nothing is replaced.
    void clerkRestoreRefused();
    void saveLocationRequested();
    void restoreFileRequested();
    void restoreConfirmationRequested();
    void toastRequested(const QString& zh, const QString& en);

private:
    QString keyText() const;
    void setBusy(bool busy);
    void dropWritten();
    void failExport();

    QPointer<AppDatabase> m_database;
    QPointer<AuthModel> m_authModel;
    QPointer<DataSyncService> m_dataSync;
    // Empty: the support directory's own key text (its setting or the shared one).
    QString m_keyText;
    QString m_exportFolder;
    bool m_busy = false;
    bool m_restoring = false;
    bool m_askForLocation;
    QString m_writtenPath;
    QString m_restoreFile;
};
