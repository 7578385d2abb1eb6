#include "backup_controller.h"

#include "export/statistics_excel_exporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBackupUi, "stockmere.profile.backup")

namespace {

const QString kExportFailedEn = QStringLiteral("Export failed, please retry");

} // namespace

BackupController::BackupController(QObject* parent)
    : QObject(parent),
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
      m_askForLocation(false)
#else
      m_askForLocation(true)
#endif
{
}

BackupController::~BackupController()
{
    dropWritten();
}

QUrl BackupController::suggestedFileUrl() const
{
    return m_writtenPath.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_writtenPath);
}

QUrl BackupController::suggestedFolderUrl() const
{
    return m_writtenPath.isEmpty() ? QUrl() : QUrl::fromLocalFile(QFileInfo(m_writtenPath).absolutePath());
}

void BackupController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void BackupController::dropWritten()
{
    if (m_writtenPath.isEmpty())
        return;
    QFile::remove(m_writtenPath);
    m_writtenPath.clear();
    emit writtenChanged();
}

void BackupController::failExport()
{
    dropWritten();
    emit toastRequested(WarehouseExportService::kExportFailed, kExportFailedEn);
    setBusy(false);
}

QCoro::Task<> BackupController::exportTask()
{
    if (m_busy)
        co_return;
    // The right is checked where the export starts, not only where the entry is drawn.
    if (!m_authModel || m_authModel->isClerkAccount()) {
        emit clerkRefused();
        co_return;
    }
    if (!m_database)
        co_return;
    setBusy(true);
    QPointer<BackupController> self(this);
    QString written;
    try {
        WarehouseExportService service(m_database->database(), keyText(), m_exportFolder);
        written = co_await service.exportHzt();
    } catch (const std::exception& error) {
        qCWarning(lcBackupUi) << "backup export failed:" << error.what();
    }
    if (!self) {
        if (!written.isEmpty())
            QFile::remove(written);
        co_return;
    }
    if (written.isEmpty())
        co_return failExport();
    m_writtenPath = written;
    emit writtenChanged();
    if (m_askForLocation) {
        emit saveLocationRequested();
        co_return;
    }
    const QString where = QDir::toNativeSeparators(m_writtenPath);
    emit toastRequested(QStringLiteral("备份已保存到 %1").arg(where), QStringLiteral("Backup saved to %1").arg(where));
    m_writtenPath.clear();
    setBusy(false);
}

void BackupController::saveTo(const QUrl& file)
{
    if (!m_busy || m_writtenPath.isEmpty())
        return;
    const QString target = file.isLocalFile() ? file.toLocalFile() : file.toString();
    if (target.isEmpty())
        return cancelSave();
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(m_writtenPath).absoluteFilePath()) {
        // Saved where it waited: it stays.
        m_writtenPath.clear();
    } else {
        QFile written(m_writtenPath);
        if (!written.open(QIODevice::ReadOnly) || StatisticsExcelExporter::writeFileTo(written.readAll(), target))
            return failExport();
        written.close();
        dropWritten();
    }
    const QString where = QDir::toNativeSeparators(target);
    emit toastRequested(QStringLiteral("备份已保存到 %1").arg(where), QStringLiteral("Backup saved to %1").arg(where));
    setBusy(false);
}

void BackupController::cancelSave()
{
    if (!m_busy || m_writtenPath.isEmpty())
        return;
    dropWritten();
    setBusy(false);
}

void BackupController::importBackup()
{
    if (m_busy)
        return;
    // Replacing the shop's data is the manager's decision, as taking it away is.
    if (!m_authModel || m_authModel->isClerkAccount()) {
        emit clerkRestoreRefused();
        return;
    }
    setBusy(true);
    emit restoreFileRequested();
}

void BackupController::chooseRestoreFile(const QUrl& file)
{
    if (!m_busy)
        return;
    m_restoreFile = file.isLocalFile() ? file.toLocalFile() : file.toString();
    if (m_restoreFile.isEmpty())
        return cancelRestore();
    emit restoreConfirmationRequested();
}

void BackupController::cancelRestore()
{
    // Only while a chosen file waits for the confirmation (or the file dialog is open).
    if (!m_busy || m_restoring)
        return;
    m_restoreFile.clear();
    setBusy(false);
}

QString BackupController::keyText() const
{
    if (!m_keyText.isEmpty())
        return m_keyText;
    return m_database ? WarehouseExportService::keyTextFor(m_database->database().supportDirectory())
                      : WarehouseExportService::kDefaultKeyText;
}

QCoro::Task<> BackupController::restoreTask()
{
    if (!m_busy || m_restoreFile.isEmpty() || !m_database)
        co_return;
    const QString file = std::exchange(m_restoreFile, QString());
    m_restoring = true;
    QPointer<BackupController> self(this);
    WarehouseExportService service(m_database->database(), keyText());
    const WarehouseExportService::RestoreResult result = co_await service.restoreHzt(file);
    if (!self)
        co_return;
    if (!result.ok()) {
        emit toastRequested(result.error, result.errorEn);
    } else {
        if (m_dataSync)
            m_dataSync->announceDatabaseReplaced();
        const QString kept = QDir::toNativeSeparators(result.keptPath);
        emit toastRequested(QStringLiteral("备份已恢复，原数据库已另存为 %1").arg(kept),
                            QStringLiteral("Backup restored; the previous database was kept as %1").arg(kept));
    }
    m_restoring = false;
    setBusy(false);
}
