/*
 * Turns orders, stock records, goods labels and drawer commands into printer bytes and sends them
 * to one configured printer, one job at a time. A print call encodes its data at once and hands
 * the bytes to enqueue; startNext sends the head of the queue, and its completion callback removes
 * that job, reports through finished and starts the next. Saving labels as a PDF runs on a worker
 * thread outside this queue, so the busy state covers both routes. Printer settings are held in
 * memory, and a change to them is stored and announced through save.
 */
#include "receipt_printer.h"

#include "database/local_database.h"
#include "features/auth/data/auth_model.h"
#include "models/app_locale_model.h"
#include "models/app_settings_model.h"
#include "models/warehouse_model.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

Q_LOGGING_CATEGORY(lcReceiptPrinter, "stockmere.printer")

namespace {

// The answer to a rejected printer address or path: ok is false and both language texts are
// present. An accepted one carries ok alone, so callers must test ok before reading the texts.
QVariantMap refusal(const SendResult& result)
{
    return {{QStringLiteral("ok"), false}, {QStringLiteral("zh"), result.zh}, {QStringLiteral("en"), result.en}};
}

QVariantMap accepted()
{
    return {{QStringLiteral("ok"), true}};
}

} // namespace

// Members are initialised in declaration order, not in the order listed here, so m_store has to be
// declared before m_settings, which is loaded from it. The folder opener is held as a callable,
// which saveLabelsPdf skips when it is empty.
ReceiptPrinter::ReceiptPrinter(const QString& supportDirectory, LocalDatabase& database, AuthModel& auth,
                               WarehouseModel& warehouses, AppSettingsModel& settings, AppLocaleModel& locale,
                               QObject* parent)
    : QObject(parent),
      m_database(database),
      m_auth(auth),
      m_warehouses(warehouses),
      m_appSettings(settings),
      m_locale(locale),
      m_store(supportDirectory),
      m_settings(m_store.load()),
      m_reveal([](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); })
{
}

ReceiptPrinter::~ReceiptPrinter() = default;

bool ReceiptPrinter::configured() const
{
    return m_settings.configured();
}

void ReceiptPrinter::setPrintAfterSale(bool on)
{
    if (m_settings.printAfterSale == on)
        return;
    m_settings.printAfterSale = on;
    save();
}

void ReceiptPrinter::setDrawerAttached(bool on)
{
    if (m_settings.drawerAttached == on)
        return;
    m_settings.drawerAttached = on;
    save();
}

void ReceiptPrinter::setConnection(const QString& connection)
{
    // An empty string is allowed and means no printer is chosen; an unknown name is ignored
    // without a signal.
    if (connection != QLatin1String("network") && connection != QLatin1String("device") && !connection.isEmpty())
        return;
    if (m_settings.connection == connection)
        return;
    m_settings.connection = connection;
    save();
}

void ReceiptPrinter::setPaperWidth(int width)
{
    // Only two widths are kept: 80 stays 80 and everything else becomes 58, so a request for 72
    // stores 58.
    const int paper = width == 80 ? 80 : 58;
    if (m_settings.paperWidth == paper)
        return;
    m_settings.paperWidth = paper;
    save();
}

QString ReceiptPrinter::printerText() const
{
    if (!configured())
        return {};
    if (m_settings.connection == QLatin1String("network")) {
        // A colon in the host marks an IPv6 address, which needs brackets to keep its own colons
        // apart from the port's: "::1" with port 9100 is shown as "[::1]:9100".
        const bool v6 = m_settings.host.contains(QLatin1Char(':'));
        return (v6 ? QLatin1Char('[') + m_settings.host + QLatin1Char(']') : m_settings.host) + QLatin1Char(':')
            + QString::number(m_settings.port);
    }
    return m_settings.devicePath;
}

QVariantMap ReceiptPrinter::setNetworkPrinter(const QString& address)
{
    // The address is parsed into locals, so a refused one leaves the stored printer as it was. The
    // port starts at the default and keeps it unless the parser sets another.
    QString host;
    int port = PrinterSettings::kDefaultPort;
    if (const auto bad = PrinterTransport::parseNetworkAddress(address, &host, &port))
        return refusal(*bad);
    m_settings.connection = QStringLiteral("network");
    m_settings.host = host;
    m_settings.port = port;
    save();
    return accepted();
}

QVariantMap ReceiptPrinter::setDevicePrinter(const QString& path)
{
    if (const auto bad = PrinterTransport::checkDevicePath(path.trimmed()))
        return refusal(*bad);
    m_settings.connection = QStringLiteral("device");
    m_settings.devicePath = path.trimmed();
    save();
    return accepted();
}

void ReceiptPrinter::clearPrinter()
{
    // Only the choice of connection is cleared. The host, port and device path stay stored, so
    // setConnection can bring the earlier printer back.
    m_settings.connection.clear();
    save();
}

void ReceiptPrinter::save()
{
    m_store.save(m_settings);
    emit changed();
}

// The gate for actions the user asked for directly: without a printer it emits notConnected and
// the caller stops. afterSale tests configured itself, so a sale without a printer passes
// silently.
bool ReceiptPrinter::ready()
{
    if (configured())
        return true;
    emit notConnected();
    return false;
}

// Built anew for each receipt, so a changed shop name, language or code style applies from the
// next receipt, while jobs already queued keep their encoded bytes.
ReceiptContext ReceiptPrinter::receiptContext() const
{
    ReceiptContext context;
    context.shopName = m_auth.shopName();
    context.english = !AppStrings::of(m_locale.locale()).isZh();
    context.codeAsQr = m_appSettings.toggle(QStringLiteral("defaultQRCode"));
    return context;
}

PaperWidth ReceiptPrinter::paper() const
{
    return PaperWidth::forMillimetres(m_settings.paperWidth);
}

// Returns the encoded receipt, or empty bytes after the failure has already been reported through
// fail, so callers must not report it again.
QByteArray ReceiptPrinter::orderReceipt(const QString& orderId, double tendered, bool combinationFirst)
{
    const int warehouse = m_warehouses.activeId();
    try {
        // Both kinds of order are tried, and combinationFirst decides which wins if an id exists
        // as both. With true the order is combination, then ordinary. An exception in the first
        // read also ends the search.
        for (const bool combination : {combinationFirst, !combinationFirst}) {
            if (const auto order = Receipts::readOrder(m_database, orderId, warehouse, combination))
                return encodeReceipt(Receipts::forOrder(*order, combination, tendered, receiptContext()), paper());
        }
    } catch (const std::exception& error) {
        qCWarning(lcReceiptPrinter) << "reading the order failed:" << error.what();
        const QString reason = QString::fromUtf8(error.what());
        fail(QStringLiteral("读取订单失败：%1").arg(reason), QStringLiteral("Could not read the order: %1").arg(reason));
        return {};
    }
    fail(QStringLiteral("找不到订单 %1").arg(orderId), QStringLiteral("Order %1 not found").arg(orderId));
    return {};
}

void ReceiptPrinter::printCheckoutOrder(const QString& orderId, double tendered)
{
    if (!ready())
        return;
    const QByteArray bytes = orderReceipt(orderId, tendered, false);
    if (!bytes.isEmpty())
        enqueue(bytes, QStringLiteral("小票已打印"), QStringLiteral("Receipt printed"));
}

void ReceiptPrinter::printCombinationOrder(const QString& orderId)
{
    if (!ready())
        return;
    // A combination order passes -1 in place of a tendered amount, as afterSale does for a sale
    // not paid in cash.
    const QByteArray bytes = orderReceipt(orderId, -1, true);
    if (!bytes.isEmpty())
        enqueue(bytes, QStringLiteral("小票已打印"), QStringLiteral("Receipt printed"));
}

void ReceiptPrinter::afterSale(const QString& orderId, bool cash, double tendered)
{
    if (!configured())
        return;
    const bool print = m_settings.printAfterSale;
    // The drawer opens only for cash. A card sale with printAfterSale off therefore queues
    // nothing, even with a drawer attached.
    const bool kick = cash && m_settings.drawerAttached;
    if (!print && !kick)
        return;
    // The drawer command and the receipt share one job, command first, so the drawer does not wait
    // for the printing and a single message reports both.
    EscPosEncoder out;
    if (kick)
        out.init().drawerKick();
    // A receipt that cannot be made has been reported; the drawer still opens.
    const QByteArray receipt = print ? orderReceipt(orderId, cash ? tendered : -1, false) : QByteArray();
    if (receipt.isEmpty() && !kick)
        return;
    out.raw(receipt);
    if (!receipt.isEmpty() && kick)
        enqueue(out.bytes(), QStringLiteral("小票已打印，钱箱已打开"), QStringLiteral("Receipt printed, cash drawer opened"));
    else if (!receipt.isEmpty())
        enqueue(out.bytes(), QStringLiteral("小票已打印"), QStringLiteral("Receipt printed"));
    else
        enqueue(out.bytes(), QStringLiteral("钱箱已打开"), QStringLiteral("Cash drawer opened"));
}

void ReceiptPrinter::openDrawer()
{
    if (!ready())
        return;
    EscPosEncoder out;
    out.init().drawerKick();
    enqueue(out.bytes(), QStringLiteral("钱箱已打开"), QStringLiteral("Cash drawer opened"));
}

void ReceiptPrinter::printRecord(const QVariantMap& record, bool stockOut)
{
    if (!ready())
        return;
    enqueue(encodeReceipt(Receipts::forRecord(record, stockOut, receiptContext()), paper()),
            QStringLiteral("单据已打印"), QStringLiteral("Slip printed"));
}

void ReceiptPrinter::printTestPage()
{
    if (!ready())
        return;
    const QString when = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    enqueue(Receipts::testPage(receiptContext(), paper(), when), QStringLiteral("测试页已发送到打印机"),
            QStringLiteral("Test page sent to the printer"));
}

QList<GoodsLabel> ReceiptPrinter::labels(const QVariantList& goods, int copies) const
{
    return GoodsLabels::labelsFor(goods, copies, m_appSettings.toggle(QStringLiteral("defaultQRCode")),
                                  m_appSettings.currency());
}

void ReceiptPrinter::printLabels(const QVariantList& goods, int copies)
{
    if (!ready())
        return;
    const QList<GoodsLabel> list = labels(goods, copies);
    if (list.isEmpty())
        return fail(QStringLiteral("没有可打印的标签"), QStringLiteral("There are no labels to print"));
    enqueue(GoodsLabels::escPos(list, paper()), QStringLiteral("标签已打印"), QStringLiteral("Labels printed"));
}

void ReceiptPrinter::saveLabelsPdf(const QVariantList& goods, int copies, const QUrl& fileUrl)
{
    // A URL that is not a local file counts as no choice, because the writer needs a file system
    // path.
    const QString path = fileUrl.isLocalFile() ? fileUrl.toLocalFile() : QString();
    if (path.isEmpty())
        return fail(QStringLiteral("请选择保存位置"), QStringLiteral("Choose where to save the labels"));
    const QList<GoodsLabel> list = labels(goods, copies);
    // One PDF is written at a time; a second request during that time is dropped without a
    // message.
    if (m_savingPdf)
        return;
    m_savingPdf = true;
    setBusy(true);
    auto* watcher = new QFutureWatcher<std::optional<LabelError>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, path] {
        watcher->deleteLater();
        m_savingPdf = false;
        // Print jobs may still be waiting when the PDF is done, so busy ends here only if the
        // queue is empty. startNext makes the mirrored check with m_savingPdf.
        setBusy(!m_jobs.isEmpty());
        if (const std::optional<LabelError> error = watcher->result())
            return fail(error->zh, error->en);
        if (m_reveal)
            m_reveal(QFileInfo(path).absolutePath());
        const QString where = QDir::toNativeSeparators(path);
        emit labelsSaved(path);
        emit finished(true, QStringLiteral("标签已保存到 %1").arg(where), QStringLiteral("Labels saved to %1").arg(where));
    });
    // The list and path are captured by value because the worker outlives this call.
    watcher->setFuture(QtConcurrent::run([list, path] { return GoodsLabels::writePdf(list, path); }));
}

QUrl ReceiptPrinter::suggestedLabelsFileUrl() const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    // The name is precise to the minute, so two suggestions within the same minute are identical.
    const QString stem = QStringLiteral("labels-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm"));
    return QUrl::fromLocalFile(QDir(folder).filePath(stem + QStringLiteral(".pdf")));
}

void ReceiptPrinter::enqueue(QByteArray bytes, QString doneZh, QString doneEn)
{
    m_jobs.enqueue(Job{std::move(bytes), std::move(doneZh), std::move(doneEn)});
    // The job being sent stays at the head, so a size of one normally means the queue was idle.
    // m_sending covers a slot that queues a job while finished is being emitted: the old job is
    // already gone, but the callback itself will call startNext.
    if (m_jobs.size() == 1 && !m_sending)
        startNext();
    setBusy(true);
}

void ReceiptPrinter::startNext()
{
    if (m_jobs.isEmpty()) {
        m_sending = false;
        setBusy(m_savingPdf);
        return;
    }
    m_sending = true;
    const Job job = m_jobs.head();
    // The target is read when a job starts, not when it is queued, so waiting jobs follow a
    // changed printer but keep the paper width they were encoded for.
    PrintTarget target;
    if (m_settings.connection == QLatin1String("network")) {
        target.kind = PrintTarget::Kind::Network;
        target.host = m_settings.host;
        target.port = m_settings.port;
    } else {
        target.kind = PrintTarget::Kind::Device;
        target.devicePath = m_settings.devicePath;
    }
    auto* watcher = new QFutureWatcher<SendResult>(this);
    // The job is captured by copy since dequeue removes the queued one before its texts are used.
    // Connecting before setFuture ensures that a quickly finished send is not missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, job] {
        watcher->deleteLater();
        const SendResult result = watcher->result();
        m_jobs.dequeue();
        if (result.ok)
            emit finished(true, job.doneZh, job.doneEn);
        else
            emit finished(false, result.zh, result.en);
        // The next job starts after a failure too, so one failed send does not hold up the rest.
        startNext();
    });
    watcher->setFuture(PrinterTransport::send(target, job.bytes, m_timeoutMs));
}

void ReceiptPrinter::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

// Reports through the same signal as finished jobs, leaving the queue and the busy state
// untouched.
void ReceiptPrinter::fail(const QString& zh, const QString& en)
{
    emit finished(false, zh, en);
}
