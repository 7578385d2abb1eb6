/*
 * Leads the user through building a warehouse from a spreadsheet: a file is read into a preview,
 * and confirming the preview books its rows. Reading goes through the database's read pool, while
 * booking uses the main connection after a short pause. The busy flag keeps these steps from
 * overlapping, and each task carries a ticket and checks it before it acts on its result. The
 * controller also writes an empty template, which on desktop waits in the temporary folder until
 * saveTemplateTo or cancelTemplateSave is called. Results and failures are reported through
 * messageRequested.
 */
#include "xls_build_controller.h"

#include "export/statistics_excel_exporter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

Q_LOGGING_CATEGORY(lcXlsBuild, "stockmere.xls")

namespace {

QString localPath(const QString& pathOrUrl)
{
    const QString text = pathOrUrl.trimmed();
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(text).toLocalFile();
    return text;
}

} // namespace

XlsBuildController::XlsBuildController(QObject* parent)
    : QObject(parent),
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
      m_askForLocation(false),
#else
      m_askForLocation(true),
#endif
      m_temporaryFolder(QDir::tempPath()),
      m_revealHandler([](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); })
{
}

void XlsBuildController::setDatabase(AppDatabase* database)
{
    if (m_database == database)
        return;
    m_database = database;
    emit changed();
}

void XlsBuildController::setWarehouseId(int warehouseId)
{
    if (m_warehouseId == warehouseId)
        return;
    m_warehouseId = warehouseId;
    // A preview read for another warehouse would be booked against the wrong goods.
    if (m_hasPreview && m_previewWarehouse != warehouseId)
        clearPreview();
    emit changed();
}

QUrl XlsBuildController::templateFileUrl() const
{
    // Empty until a template has been written, so that the interface can tell whether there is a
    // file to offer.
    return m_templatePath.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_templatePath);
}

QUrl XlsBuildController::templateFolderUrl() const
{
    return m_templatePath.isEmpty() ? QUrl() : QUrl::fromLocalFile(QFileInfo(m_templatePath).absolutePath());
}

void XlsBuildController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit changed();
}

// Remembers the warehouse the rows were read for. Booking uses this stored id, not whichever one
// is selected at that moment.
void XlsBuildController::setPreview(QList<XlsRow> rows)
{
    m_rows.setRows(std::move(rows));
    m_hasPreview = true;
    m_previewWarehouse = m_warehouseId;
    emit changed();
}

void XlsBuildController::clearPreview()
{
    m_rows.setRows({});
    m_hasPreview = false;
    emit changed();
}

// Ignored while busy, so the rows cannot be withdrawn between confirming and booking.
void XlsBuildController::cancel()
{
    if (m_busy)
        return;
    clearPreview();
}

void XlsBuildController::previewFile(const QString& pathOrUrl)
{
    const QString path = localPath(pathOrUrl);
    if (m_busy || path.isEmpty() || !m_database)
        return;
    // Set before the task starts, so a second call arriving while the file is read stops at the
    // check above.
    setBusy(true);
    try {
        // Readers cannot create the file: on a new device the writer does, first.
        m_database->database().open();
    } catch (const std::exception& error) {
        // A failure here is only logged; the read still goes ahead and reports its own outcome to
        // the user.
        qCWarning(lcXlsBuild) << "opening the database failed:" << error.what();
    }
    // A new number is drawn for each task; finishPreview drops a result whose number is no longer
    // current.
    previewTask(path, m_warehouseId, ++m_ticket);
}

// The parameters are taken by value because the coroutine goes on after its caller has returned,
// when references could dangle.
QCoro::Task<> XlsBuildController::previewTask(QString path, int warehouseId, quint64 ticket)
{
    // The controller may be destroyed while the read is pending. The pointer then turns null, and
    // the result is dropped without touching any member.
    const QPointer<XlsBuildController> self(this);
    // Copied so that the reading lambda does not have to reach into the controller.
    const XlsImportRepository::Limits limits = m_limits;
    // Made before the await: g++ 12 destroys a lambda temporary inside a
    // co_await expression twice, and this one holds a string.
    auto reading = m_database->readPool().run([path, warehouseId, limits](LocalDatabase& db) {
        XlsImportRepository repository(db);
        repository.setLimits(limits);
        return repository.parsePreviewFile(path, warehouseId);
    });
    auto outcome = co_await reading;
    if (self)
        finishPreview(std::move(outcome), warehouseId, ticket);
}

void XlsBuildController::finishPreview(ReadOutcome<QList<XlsRow>> outcome, int warehouseId, quint64 ticket)
{
    // Comes before the checks, so the busy state also ends for an answer that is dropped or
    // failed.
    setBusy(false);
    // The warehouse changed while the file was read: the answer is for another one.
    if (ticket != m_ticket || warehouseId != m_warehouseId)
        return;
    if (!outcome.ok()) {
        qCWarning(lcXlsBuild).noquote() << "preview failed:" << outcome.error;
        emit messageRequested(QStringLiteral("解析失败：") + outcome.error + QStringLiteral("（请使用 .xlsx 模板）"));
        // Leaves here before setPreview, so a failed read keeps whatever preview was there before.
        return;
    }
    setPreview(std::move(*outcome.value));
    // An empty result still replaces the old preview, and confirm refuses to book one without
    // rows.
    if (m_rows.rowCount() == 0)
        emit messageRequested(QStringLiteral("未解析到数据行，请检查模板格式"));
}

void XlsBuildController::confirm()
{
    if (m_busy || !m_hasPreview || m_rows.rowCount() == 0 || !m_database)
        return;
    setBusy(true);
    confirmTask(++m_ticket);
}

QCoro::Task<> XlsBuildController::confirmTask(quint64 ticket)
{
    const QPointer<XlsBuildController> self(this);
    // One frame with the busy bar before the booking holds the thread.
    QTimer frame;
    frame.setSingleShot(true);
    frame.start(30);
    // Control returns to the event loop for about 30 ms, which lets the interface repaint. Other
    // calls can run in that time, so book checks its conditions again.
    co_await frame;
    if (self)
        book(ticket);
}

void XlsBuildController::book(quint64 ticket)
{
    // Switching to another warehouse during the pause clears the preview; nothing is booked then,
    // and the busy state is released.
    if (ticket != m_ticket || !m_hasPreview || !m_database)
        return setBusy(false);
    const int warehouseId = m_previewWarehouse;
    try {
        XlsImportRepository repository(m_database->database(), m_clock);
        const XlsImportSummary summary = repository.applyImport(m_rows.rows(), warehouseId);
        // Reached only when the import did not throw, so after a failure the rows stay and can be
        // confirmed again.
        clearPreview();
        emit messageRequested(QStringLiteral("建库完成：新增 %1，入库 %2，冲突跳过 %3")
                                  .arg(summary.created)
                                  .arg(summary.stockedIn)
                                  .arg(summary.skipped));
        // Still busy at this point: a handler that calls previewFile or confirm directly from this
        // signal is turned away.
        emit imported(warehouseId);
    } catch (const XlsImportError& error) {
        qCWarning(lcXlsBuild).noquote() << "import failed:" << error.message();
        emit messageRequested(QStringLiteral("建库失败：") + error.message());
    } catch (const std::exception& error) {
        qCWarning(lcXlsBuild) << "import failed:" << error.what();
        emit messageRequested(QStringLiteral("建库失败：") + QString::fromUtf8(error.what()));
    }
    // Placed after the handlers so that success and both kinds of caught failure end the busy
    // state.
    setBusy(false);
}

void XlsBuildController::downloadTemplate()
{
    if (m_busy)
        return;
    QByteArray bytes;
    try {
        bytes = XlsImportRepository::buildTemplate();
    } catch (const XlsImportError& error) {
        emit messageRequested(QStringLiteral("模板生成失败：") + error.message());
        return;
    }
    const QString path = QDir(m_temporaryFolder).filePath(XlsImportRepository::kTemplateFileName);
    if (const auto failure = StatisticsExcelExporter::writeFileTo(bytes, path)) {
        emit messageRequested(QStringLiteral("模板生成失败：") + *failure);
        return;
    }
    // Stored only once the file has been written, since the template URLs and both save methods
    // depend on it.
    m_templatePath = path;
    emit changed();
    if (!m_askForLocation) {
        emit messageRequested(QStringLiteral("模板已保存到 ") + QDir::toNativeSeparators(path));
        return;
    }
    // Busy until the dialog answers.
    setBusy(true);
    // Whoever handles this must answer with saveTemplateTo or cancelTemplateSave, or the
    // controller stays busy. The flag is set before the signal because both methods ignore calls
    // while not busy, even one made directly from the handler.
    emit saveLocationRequested();
}

void XlsBuildController::saveTemplateTo(const QUrl& file)
{
    if (!m_busy || m_templatePath.isEmpty())
        return;
    const QString target = file.isLocalFile() ? file.toLocalFile() : file.toString();
    if (target.isEmpty())
        return cancelTemplateSave();
    // If the user picks the temporary file itself, there is nothing to copy, and removing it
    // afterwards would delete the only copy. Absolute paths are compared so that a relative
    // spelling is recognised too.
    if (QFileInfo(target).absoluteFilePath() != QFileInfo(m_templatePath).absoluteFilePath()) {
        QFile written(m_templatePath);
        const QByteArray bytes = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
        // A file that cannot be opened and one that is empty both count as a failed read, since a
        // template always has content.
        if (bytes.isEmpty()) {
            emit messageRequested(QStringLiteral("模板生成失败：无法读取临时文件"));
            return setBusy(false);
        }
        if (const auto failure = StatisticsExcelExporter::writeFileTo(bytes, target)) {
            emit messageRequested(QStringLiteral("模板保存失败：") + *failure);
            // The temporary copy is kept when writing to the target fails.
            return setBusy(false);
        }
        // Closed before removal, as Windows does not delete a file that is still open.
        written.close();
        // The temporary copy was only where it waited for the choice.
        QFile::remove(m_templatePath);
    }
    if (m_revealHandler)
        m_revealHandler(QFileInfo(target).absolutePath());
    emit messageRequested(QStringLiteral("模板已保存到 ") + QDir::toNativeSeparators(target));
    setBusy(false);
}

// Also reached from saveTemplateTo when the chosen location is empty. It ends the wait without a
// message, as the user chose to stop.
void XlsBuildController::cancelTemplateSave()
{
    if (!m_busy || m_templatePath.isEmpty())
        return;
    QFile::remove(m_templatePath);
    setBusy(false);
}
