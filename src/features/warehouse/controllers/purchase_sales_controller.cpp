/*
 * Loads suppliers, customers and special prices into three list models and carries out the view's
 * actions on them: rating, adding a party, showing its records and exporting. Reads are coroutines
 * that query on the read pool and fill the models when they resume, while writes go directly
 * through the database object. The party load and the records load count their calls separately,
 * and a result whose number is no longer the latest is dropped. A rating takes two calls: askStars
 * stores the choice, confirmStars saves it. The export uses the data of the last successful load.
 */
#include "purchase_sales_controller.h"

#include "database/database_read_pool.h"
#include "export/purchase_sales_excel_exporter.h"
#include "features/warehouse/data/extension_repository.h"

#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

Q_LOGGING_CATEGORY(lcPurchaseSales, "stockmere.parties")

namespace {
// Twice the 2000 ms of the other messages here; the text can carry a full path.
constexpr int kExportMessageMs = 4000;
}

PurchaseSalesController::PurchaseSalesController(QObject* parent) : QObject(parent) {}

QCoro::Task<> PurchaseSalesController::read()
{
    // The controller can be destroyed while the coroutine waits, so after each wait this pointer
    // is tested before any member is touched.
    const QPointer<PurchaseSalesController> self(this);
    if (!m_database)
        co_return;
    const quint64 ticket = ++m_ticket;
    m_loading = true;
    emit stateChanged();
    try {
        // Readers cannot create the file: on a new device the writer does, first.
        m_database->database().open();
    } catch (const std::exception& error) {
        // A failed open is only logged: both reads still run, and their outcome decides what the
        // view shows.
        qCWarning(lcPurchaseSales) << "opening the database failed:" << error.what();
    }
    // The customers' record counts on a second reader: on a big shop they take as long as the rest.
    auto reading = m_database->readPool().run([](LocalDatabase& db) {
        ExtensionRepository repository(db);
        PurchaseSalesData data = repository.fetchPurchaseSales(false);
        data.supplierRecordCounts = repository.fetchRecordCounts(true);
        return data;
    });
    auto counting =
        m_database->readPool().run([](LocalDatabase& db) { return ExtensionRepository(db).fetchRecordCounts(false); });
    // Both reads were started before this first wait, so they can overlap.
    auto outcome = co_await reading;
    auto counted = co_await counting;
    // A newer read() has raised m_ticket and now owns m_loading, so an outdated one leaves without
    // clearing it.
    if (!self || ticket != m_ticket)
        co_return;
    m_loading = false;
    // Failed customer counts fail the whole load; past this point a good outcome means
    // counted.value is filled too.
    if (outcome.ok() && !counted.ok())
        outcome = {std::nullopt, counted.error};
    if (outcome.ok()) {
        outcome.value->customerRecordCounts = std::move(*counted.value);
        m_error.clear();
        m_loaded = true;
        m_data = std::move(*outcome.value);
        m_suppliers.setParties(m_data.suppliers, m_data.supplierRecordCounts);
        m_customers.setParties(m_data.customers, m_data.customerRecordCounts);
        m_specialPrices.setItems(m_data.specialPrices);
    } else {
        // The models, m_data and m_loaded keep what the previous load left; only the error text
        // changes.
        qCWarning(lcPurchaseSales).noquote() << "load failed:" << outcome.error;
        m_error = outcome.error;
    }
    emit stateChanged();
}

QString PurchaseSalesController::askStars(bool supplier, int row, int star)
{
    const PartyEntry* party = (supplier ? m_suppliers : m_customers).partyAt(row);
    if (!party || star < 1 || star > 5) {
        // An invalid tap also drops an earlier question, so confirmStars() cannot save a stale
        // choice.
        m_pendingStars.reset();
        return {};
    }
    // With a rating of 3, a tap on star 3 gives 0 (clear) and a tap on star 4 gives 4.
    const int stars = star == party->stars ? 0 : star;
    // The name is kept rather than the row, because a search or reload can renumber rows before
    // the answer comes.
    m_pendingStars = PendingStars{supplier, party->contact.name, stars};
    if (stars == 0)
        return QStringLiteral("确定清除「") + party->contact.name + QStringLiteral("」的等级吗？");
    return QStringLiteral("确定把「") + party->contact.name + QStringLiteral("」的等级设为 ") + QString::number(stars)
        + QStringLiteral(" 星吗？");
}

bool PurchaseSalesController::confirmStars()
{
    if (!m_pendingStars || !m_database)
        return false;
    // Emptied before the write, so a second press finds nothing and a failed save has to be asked
    // again.
    const PendingStars pending = *std::exchange(m_pendingStars, std::nullopt);
    try {
        ExtensionRepository(m_database->database()).setContactStar(pending.supplier, pending.name, pending.stars);
    } catch (const std::exception& error) {
        qCWarning(lcPurchaseSales) << "rating failed:" << error.what();
        emit message(QStringLiteral("保存失败：") + QString::fromUtf8(error.what()), 2000);
        return false;
    }
    (pending.supplier ? m_suppliers : m_customers).setStars(pending.name, pending.stars);
    return true;
}

void PurchaseSalesController::addParty(int tab, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || !m_database)
        return;
    const bool supplier = addsSupplier(tab);
    try {
        ExtensionRepository(m_database->database()).addContact(supplier, trimmed);
    } catch (const std::exception& error) {
        qCWarning(lcPurchaseSales) << "adding failed:" << error.what();
        emit message(QStringLiteral("保存失败：") + QString::fromUtf8(error.what()), 2000);
        return;
    }
    emit message(QStringLiteral("已新增") + (supplier ? QStringLiteral("供应商") : QStringLiteral("客户"))
                     + QStringLiteral(": ") + trimmed,
                 2000);
    // Reads everything again, which puts the new party in its sorted place with its counts.
    read();
}

void PurchaseSalesController::openParty(bool supplier, int row)
{
    const PartyEntry* party = (supplier ? m_suppliers : m_customers).partyAt(row);
    if (party)
        readRecords(supplier, party->contact.name);
}

// The name is taken by value because it must outlive the wait, during which a reload may rebuild
// the list it came from.
QCoro::Task<> PurchaseSalesController::readRecords(bool supplier, QString name)
{
    const QPointer<PurchaseSalesController> self(this);
    if (!m_database)
        co_return;
    // Separate from m_ticket, so reloading the lists does not discard a records read under way.
    const quint64 ticket = ++m_recordsTicket;
    m_recordParty = name;
    m_recordSupplier = supplier;
    m_recordsLoading = true;
    // Emptied before the wait, or the former party's rows would stand under the new name.
    m_records.setRecords({});
    emit recordsChanged();
    // No temporaries inside the co_await: g++ 12 destroys those twice.
    auto reading = m_database->readPool().run([supplier, name](LocalDatabase& db) {
        ExtensionRepository repository(db);
        return supplier ? repository.fetchSupplierRecords(name) : repository.fetchCustomerRecords(name);
    });
    auto outcome = co_await reading;
    if (!self || ticket != m_recordsTicket)
        co_return;
    if (!outcome.ok()) {
        qCWarning(lcPurchaseSales).noquote() << "records failed:" << outcome.error;
        emit message(QStringLiteral("加载失败: ") + outcome.error, 2000);
    }
    // After a failure the list stays empty and loading still ends.
    m_records.setRecords(outcome.ok() ? std::move(*outcome.value) : QList<ContactRecord>());
    m_recordsLoading = false;
    emit recordsChanged();
}

QCoro::Task<> PurchaseSalesController::exportTask()
{
    const QPointer<PurchaseSalesController> self(this);
    if (m_exporting)
        co_return;
    m_exporting = true;
    emit exportingChanged();
    const QStringList folders = m_exportFolders.isEmpty() ? StatisticsExcelExporter::defaultFolders() : m_exportFolders;
    const QDateTime time = m_clock ? m_clock() : QDateTime::currentDateTime();
    // The worker gets its own copy, since a load that finishes meanwhile replaces m_data.
    const PurchaseSalesData data = m_data;
    // Off the UI thread: a shop may have thousands of parties.
    auto writing = QtConcurrent::run([data, folders, time] { return PurchaseSalesExcel::exportTo(data, folders, time); });
    const StatisticsExportResult result = co_await writing;
    if (!self)
        co_return;
    m_exporting = false;
    emit exportingChanged();
    if (!result.ok()) {
        emit message(result.error, kExportMessageMs);
        co_return;
    }
    m_lastExportPath = result.path;
    // The first folder is the downloads folder; the others stand in when it cannot be written.
    const bool inDownloads = !folders.isEmpty() && result.path.startsWith(folders.first());
    emit message(inDownloads ? QStringLiteral("进销关系已导出到下载目录") : QStringLiteral("进销关系已导出：") + result.path,
                 kExportMessageMs);
}
