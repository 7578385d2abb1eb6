/*
 * Exports the chosen records to a workbook and carries the flow on to its end. exportTask()
 * collects records and options, awaits the exporter and stores the written path; then it either
 * finishes at once or stays busy until the view calls saveTo() or cancelSave(). The busy flag
 * spans all of this and keeps a second export from starting, so each way out after it is set has
 * to clear it, through finish(), fail() or cancelSave(). The one exception is a controller
 * destroyed during the wait.
 */
#include "statistics_export_controller.h"

#include "sync/icon_store.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStatisticsExport, "stockmere.warehouse.export")

namespace {

void showFolderOnDesktop(const QString& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace

// The flag has no default in the class, so the platform decides it here: Android and iOS keep the
// written file as the result, other systems ask for a place.
StatisticsExportController::StatisticsExportController(QObject* parent)
    : QObject(parent),
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
      m_askForLocation(false),
#else
      m_askForLocation(true),
#endif
      m_revealHandler(&showFolderOnDesktop)
{
}

StatisticsExportController::~StatisticsExportController() = default;

// Like the other setters, this signals only on a real change; the inputs share one notification.
void StatisticsExportController::setDashboard(DashboardController* dashboard)
{
    if (m_dashboard == dashboard)
        return;
    m_dashboard = dashboard;
    emit inputsChanged();
}

void StatisticsExportController::setSource(const QString& source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit inputsChanged();
}

void StatisticsExportController::setGoodsModel(InventoryGroupModel* model)
{
    if (m_goodsModel == model)
        return;
    m_goodsModel = model;
    emit inputsChanged();
}

void StatisticsExportController::setTitle(const QString& title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit inputsChanged();
}

void StatisticsExportController::setAskForLocation(bool ask)
{
    if (m_askForLocation == ask)
        return;
    m_askForLocation = ask;
    emit inputsChanged();
}

QString StatisticsExportController::suggestedFileName() const
{
    return m_writtenPath.isEmpty() ? QString() : QFileInfo(m_writtenPath).fileName();
}

// The suggestions all derive from the written path and are empty until an export has succeeded.
QUrl StatisticsExportController::suggestedFileUrl() const
{
    return m_writtenPath.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_writtenPath);
}

QUrl StatisticsExportController::suggestedFolderUrl() const
{
    return m_writtenPath.isEmpty() ? QUrl() : QUrl::fromLocalFile(QFileInfo(m_writtenPath).absolutePath());
}

// Returns copies, so the export works on a fixed list while the dashboard goes on changing. A
// stock source without a dashboard gives an empty list, which exportTask() reports as nothing to
// export. A source matching none of the three names falls through to the records handed over by
// C++.
QList<WarehouseRecord> StatisticsExportController::recordsToExport() const
{
    if (m_source == QLatin1String("stockIn"))
        return m_dashboard ? m_dashboard->stockInRecords() : QList<WarehouseRecord>();
    if (m_source == QLatin1String("stockOut"))
        return m_dashboard ? m_dashboard->stockOutRecords() : QList<WarehouseRecord>();
    if (m_source == QLatin1String("inventory")) {
        QList<WarehouseRecord> goods;
        if (m_goodsModel) {
            // The rows on screen, in their order; kind headers hold no goods.
            for (int row = 0; row < m_goodsModel->rowCount(); ++row) {
                if (const WarehouseRecord* record = m_goodsModel->goodsAt(row))
                    goods.append(*record);
            }
        } else if (m_dashboard) {
            for (const WarehouseRecord& record : m_dashboard->inventory()) {
                if (record.statsVisible)
                    goods.append(record);
            }
        }
        return goods;
    }
    return m_records;
}

// Starts from the options set by C++. Dashboard settings, when there are any, override the unit
// column and the weight unit, while a picture lookup already set is kept.
StatisticsExcelExporter::Options StatisticsExportController::exportOptions() const
{
    StatisticsExcelExporter::Options options = m_options;
    if (const AppSettingsModel* settings = m_dashboard ? m_dashboard->settings() : nullptr) {
        options.unitColumn = settings->toggle(QStringLiteral("showExcelUnit"));
        options.weightUnit = settings->weightUnit();
    }
    if (!options.localImage && m_dashboard && m_dashboard->database()) {
        // The synced goods icons, indexed as they are now.
        IconStore icons;
        icons.init(m_dashboard->database()->database().supportDirectory());
        if (icons.size() > 0) {
            // The icon index is captured by value, because the lookup is called after this
            // function and its local store are gone.
            options.localImage = [icons](const WarehouseRecord& record) {
                return icons.pathFor(record.goodsKind, record.goodsName);
            };
        }
    }
    return options;
}

QCoro::Task<> StatisticsExportController::exportTask()
{
    if (m_busy)
        co_return;
    // Collected before the busy flag is set, so an empty list can return without having to clear
    // it.
    QList<WarehouseRecord> records = recordsToExport();
    if (records.isEmpty()) {
        emit toastRequested(QStringLiteral("暂无可导出的统计数据"), QStringLiteral("No statistics to export"));
        co_return;
    }
    setBusy(true);
    // The controller may be destroyed while the exporter works. The guard is tested right after
    // the wait, before any member is touched.
    QPointer<StatisticsExportController> self(this);
    const StatisticsExcelExporter exporter(exportOptions());
    const StatisticsExportResult result = co_await exporter.exportRecords(std::move(records), m_title);
    if (!self)
        co_return;
    if (!result.ok()) {
        fail(result.error);
        co_return;
    }
    // The path is stored and announced before the dialog is requested, so that the suggested name
    // and folder already describe this file.
    m_writtenPath = result.path;
    emit writtenChanged();
    if (m_askForLocation) {
        // Busy until the dialog answers through saveTo() or cancelSave().
        emit saveLocationRequested();
        co_return;
    }
    finish(m_writtenPath);
}

// Accepted only while a written file awaits its place; a late or repeated answer after the flow
// has ended does nothing.
void StatisticsExportController::saveTo(const QUrl& file)
{
    if (!m_busy || m_writtenPath.isEmpty())
        return;
    // A URL that is not a local file is passed on as its full text. An empty URL counts as a
    // cancelled dialog.
    const QString target = file.isLocalFile() ? file.toLocalFile() : file.toString();
    if (target.isEmpty())
        return cancelSave();
    // When the user picks the place where the file already lies, nothing is moved; otherwise the
    // removal below would delete the export itself.
    if (QFileInfo(target).absoluteFilePath() != QFileInfo(m_writtenPath).absoluteFilePath()) {
        QFile written(m_writtenPath);
        if (!written.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("无法读取 %1").arg(QDir::toNativeSeparators(m_writtenPath)));
        // The written file is removed only after this succeeds, so a failed write leaves the
        // export where it was.
        if (const auto failure = StatisticsExcelExporter::writeFileTo(written.readAll(), target))
            return fail(*failure);
        // Moved, not copied: the first place was only where it waited for the choice.
        written.close();
        QFile::remove(m_writtenPath);
        m_writtenPath = target;
        emit writtenChanged();
    }
    finish(m_writtenPath);
}

// Cancelling keeps the workbook: the file stays in its first place and the message tells where.
void StatisticsExportController::cancelSave()
{
    if (!m_busy || m_writtenPath.isEmpty())
        return;
    const QString where = QDir::toNativeSeparators(m_writtenPath);
    emit toastRequested(QStringLiteral("Excel 已保存到 %1").arg(where), QStringLiteral("Excel kept at %1").arg(where));
    setBusy(false);
}

// Opens the folder holding the file, not the file itself, and clears the busy flag last.
void StatisticsExportController::finish(const QString& path)
{
    if (m_reveal && m_revealHandler)
        m_revealHandler(QFileInfo(path).absolutePath());
    emit toastRequested(QStringLiteral("Excel 已生成，可在分享面板中发送到 WPS 或其他应用"),
                        QStringLiteral("Excel created; send it to WPS or another app from the share panel"));
    setBusy(false);
}

// The common end for a failed export, read or write: it logs, tells the user and frees the button
// for another try.
void StatisticsExportController::fail(const QString& error)
{
    qCWarning(lcStatisticsExport).noquote() << "Excel export error: " + error;
    emit toastRequested(QStringLiteral("Excel 导出失败：") + error, QStringLiteral("Excel export failed: ") + error);
    setBusy(false);
}

void StatisticsExportController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}
