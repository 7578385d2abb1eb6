/*
 * Keeps the dashboard's figures, stock list, record pages and selection, and refreshes them from
 * the local database after bookings, setting changes and team syncs. start() connects the services
 * and calls followState(), which leads to a first sync and then to load(). load() reads the goods
 * first and hands the slower figures to follow-up coroutines, with changed() sent after each
 * stage. Reads run in a pool while bookings write on the calling thread, so answers can arrive
 * late or out of order. Tickets and m_dataEpoch tell a resumed coroutine that its answer has been
 * overtaken, and a QPointer tells it that the controller is gone.
 */
#include "features/dashboard/controllers/dashboard_controller.h"

#include "features/auth/data/auth_model.h"
#include "features/dashboard/models/donut_geometry.h"
#include "features/profile/controllers/profile_quick_target.h"
#include "features/profile/data/profile_data_model.h"
#include "features/warehouse/data/extension_repository.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "models/app_settings_model.h"
#include "models/warehouse_model.h"
#include "utils/number_text.h"
#include "ui/app_database.h"
#include "ui/app_router.h"

#include <QLoggingCategory>
#include <QElapsedTimer>
#include <QTimer>

#include <qcoro/qcorofuture.h>

#include <cmath>

Q_LOGGING_CATEGORY(lcDashboard, "stockmere.dashboard")

namespace {

// Values nearer to zero than half a cent are set to 0 before formatting: -0.004 gives "0.00" here,
// while QString::number alone would keep the minus sign. -1.5 passes through and gives "-1.50".
QString twoDecimals(double value)
{
    // No "-0.00" for a sum that rounds to nothing.
    if (std::abs(value) < 0.005)
        value = 0;
    return QString::number(value, 'f', 2);
}

struct LoadAnswer {
    WarehouseSummary summary;
    QList<WarehouseRecord> inventory;
};

} // namespace

DashboardController::DashboardController(QObject* parent) : QObject(parent) {}

DashboardController::~DashboardController() = default;

// Drops the link to the former service before making the new one, so a replaced service can no
// longer discard this controller's reads. Null is accepted and leaves no connection. Setting the
// same service again does nothing, which keeps databaseReplaced from being connected twice.
void DashboardController::setDataSync(DataSyncService* service)
{
    if (m_dataSync == service)
        return;
    if (m_replacedConnection)
        disconnect(m_replacedConnection);
    m_dataSync = service;
    if (service)
        m_replacedConnection = connect(service, &DataSyncService::databaseReplaced, this,
                                       &DashboardController::discardPendingReads);
    emit dependenciesChanged();
}

QString DashboardController::sectionName() const
{
    // The leading :: picks the free function; without it the member of the same name would hide it
    // and the call would not compile.
    return ::sectionName(m_section);
}

QString DashboardController::panelFunctionName() const
{
    return m_panelFunction ? homeFunctionName(*m_panelFunction) : QString();
}

// Builds the cards from its arguments alone, in display order. The amounts go through twoDecimals,
// but the near-expiry figure is a count and stays a plain number. With nearExpiryDays 7 the last
// title reads "Near-Expiry (7d)".
QList<SummaryCardData> DashboardController::summaryCards(const WarehouseSummary& summary, int nearExpiryDays)
{
    const QString days = QString::number(nearExpiryDays);
    return {
        {QStringLiteral("库存商品"), QStringLiteral("Inventory Goods"), twoDecimals(summary.stockQuantity),
         QStringLiteral("inventory_2"), QStringLiteral("#1E88E5")},
        {QStringLiteral("入库记录"), QStringLiteral("Stock-In Records"), twoDecimals(summary.monthInQuantity),
         QStringLiteral("move_to_inbox"), QStringLiteral("#43A047")},
        {QStringLiteral("出库记录"), QStringLiteral("Stock-Out Records"), twoDecimals(summary.monthOutQuantity),
         QStringLiteral("outbox"), QStringLiteral("#FB8C00")},
        {QStringLiteral("库存总成本"), QStringLiteral("Inventory Cost"), twoDecimals(summary.inventoryCost),
         QStringLiteral("account_balance_wallet"), QStringLiteral("#8E24AA")},
        {QStringLiteral("出库总价"), QStringLiteral("Stock-Out Total"), twoDecimals(summary.monthOutAmount),
         QStringLiteral("payments"), QStringLiteral("#F4511E")},
        {QStringLiteral("入库总价"), QStringLiteral("Stock-In Total"), twoDecimals(summary.monthInAmount),
         QStringLiteral("receipt_long"), QStringLiteral("#00897B")},
        {QStringLiteral("出库收益"), QStringLiteral("Stock-Out Earnings"), twoDecimals(summary.monthEarnings),
         QStringLiteral("trending_up"), QStringLiteral("#3949AB")},
        {QStringLiteral("临期商品 (") + days + QStringLiteral("天内)"),
         QStringLiteral("Near-Expiry (") + days + QStringLiteral("d)"), QString::number(summary.nearExpiryCount),
         QStringLiteral("hourglass_bottom"), QStringLiteral("#E53935")},
    };
}

QVariantList DashboardController::summaryCardList() const
{
    QVariantList cards;
    // Uses the day count of the latest load, not the current setting, so that the title changes
    // along with a reload and not ahead of it.
    for (const SummaryCardData& card : summaryCards(m_summary, m_nearExpiryDays))
        cards.append(QVariantMap{{QStringLiteral("titleZh"), card.titleZh},
                                 {QStringLiteral("titleEn"), card.titleEn},
                                 {QStringLiteral("value"), card.value},
                                 {QStringLiteral("icon"), card.icon},
                                 {QStringLiteral("color"), card.color}});
    return cards;
}

// Without a warehouse model the id of the latest load stays in force, so reloadActive() then reads
// the same warehouse again.
int DashboardController::activeWarehouse() const
{
    return m_warehouses ? m_warehouses->activeId() : m_warehouseId;
}

int DashboardController::nearExpiryDays() const
{
    return m_settings ? m_settings->nearExpiryDays() : 7;
}

// Loads in stages: the goods list, then the figures, then warnings and best sellers. No
// warehouseId means the one already loaded. With untilGoods the task ends once the goods are in,
// and the rest goes on by itself; a booking can thus close early. A newer load makes this one stop
// at its next check without touching the members.
QCoro::Task<> DashboardController::load(std::optional<int> warehouseId, int nearExpiryDays, bool untilGoods)
{
    const QPointer<DashboardController> self(this);
    if (!m_database)
        co_return;
    if (warehouseId && *warehouseId != m_warehouseId)
        ++m_dataEpoch; // record pages of the old warehouse must not land in the new one
    m_warehouseId = warehouseId.value_or(m_warehouseId);
    m_nearExpiryDays = nearExpiryDays;
    // Each load takes a higher ticket. If load 5 starts while load 4 waits, load 4 finds 4 != 5
    // when it resumes and leaves, so old data cannot overwrite new.
    const quint64 ticket = ++m_loadTicket;
    const int id = m_warehouseId;
    // Noted before the reads start, so a write that happens during them still makes followReturn()
    // see a difference and reload. Noted afterwards, such a write would go unnoticed.
    m_loadedChangeCount = m_database->database().changeCount();
    m_loading = true;
    // The flags are set and announced before the first wait, so the view can show the loading
    // state at once. The old lists stay in place until their replacements arrive.
    m_goodsReady = false;
    m_topSellingLoading = true;
    m_warningsLoading = true;
    m_error.reset();
    m_statisticsLoaded = false;
    emit changed();

    DatabaseReadPool& pool = m_database->readPool();
    try {
        // Readers cannot create the file: on a new device the writer does, first.
        m_database->database().open();
    } catch (const std::exception& error) {
        // A failed open is logged and the load goes on; the outcomes of the reads below decide
        // what ends up in m_error.
        qCWarning(lcDashboard) << "opening the database failed:" << error.what();
    }
    // Captures plain values and not this, because the function runs in the read pool, where
    // members must not be touched and the controller may already be gone.
    const auto readSummary = [id, nearExpiryDays](LocalDatabase& db) {
        return WarehouseRepository(db).fetchSummary(nearExpiryDays, id);
    };
    // The goods list first and alone: the stock screens wait for it, and on two
    // cores the figures' heavy reads beside it would double its wait. Missing
    // kinds are added on the UI thread's writing connection once known; the
    // figures count only goods of listed kinds, so they are read again after such a write.
    auto inventoryFuture = pool.run([id](LocalDatabase& db) { return WarehouseRepository(db).fetchInventory(id); });
    QElapsedTimer clock;
    clock.start();
    auto inventory = co_await inventoryFuture;
    // The self test has to come first: after a wait the controller may have been destroyed, and
    // reading m_loadTicket would then touch freed memory. The same pair of tests follows the other
    // waits of a load.
    if (!self || ticket != m_loadTicket)
        co_return;
    qCDebug(lcDashboard) << "goods read after" << clock.elapsed() << "ms";
    auto missingFuture = pool.run([id](LocalDatabase& db) { return WarehouseRepository(db).missingGoodsKinds(id); });
    auto summaryFuture = pool.run(readSummary);
    // Best sellers and warnings are read without a warehouse id, unlike the goods, the missing
    // kinds and the summary.
    auto topFuture = pool.run([](LocalDatabase& db) { return WarehouseRepository(db).fetchTopSellingProducts(); });
    auto warningFuture = pool.run([](LocalDatabase& db) { return ExtensionRepository(db).fetchInventoryWarnings(); });
    // The goods list goes out at once: a booking's screen does not wait for the figures.
    QString failure;
    const bool goodsRead = inventory.ok();
    // On failure m_inventory keeps its former content and m_goodsReady stays false for now; the
    // error text travels on to finishFigures(), which publishes it.
    if (goodsRead) {
        m_inventory = std::move(*inventory.value);
        m_goodsReady = true;
        emit changed();
    } else {
        failure = inventory.error;
    }
    // A QCoro task starts running when it is called, so the figures are under way even if nobody
    // awaits the result. The arguments are passed by value because the coroutine can outlive
    // load() and needs its own copies.
    auto rest = finishFigures(ticket, id, std::move(missingFuture), std::move(summaryFuture), goodsRead, failure,
                              std::move(topFuture), std::move(warningFuture), clock);
    if (!untilGoods)
        co_await std::move(rest);
}

// Second stage of a load: adds missing goods kinds, stores the summary and ends the loading state.
// The futures are already running when it is called. The first error is kept, so a failed goods
// read is reported even if the kinds read fails too.
QCoro::Task<> DashboardController::finishFigures(quint64 ticket, int id, QFuture<ReadOutcome<QStringList>> missingFuture,
                                                 QFuture<ReadOutcome<WarehouseSummary>> summaryFuture,
                                                 bool goodsRead, QString failure,
                                                 QFuture<ReadOutcome<QList<TopSellingProduct>>> topFuture,
                                                 QFuture<ReadOutcome<QList<InventoryWarningItem>>> warningFuture,
                                                 QElapsedTimer clock)
{
    const QPointer<DashboardController> self(this);
    DatabaseReadPool& pool = m_database->readPool();
    const int nearExpiryDays = m_nearExpiryDays;
    const auto readSummary = [id, nearExpiryDays](LocalDatabase& db) {
        return WarehouseRepository(db).fetchSummary(nearExpiryDays, id);
    };
    auto missing = co_await missingFuture;
    qCDebug(lcDashboard) << "kinds read after" << clock.elapsed() << "ms";
    if (!self || ticket != m_loadTicket)
        co_return;
    if (failure.isEmpty())
        failure = missing.error;
    // The write happens on the controller's thread through the writing database, while the pool
    // connections do the reading. An empty list skips it, which is the case once the kinds have
    // been added.
    if (missing.ok() && !missing.value->isEmpty()) {
        try {
            if (WarehouseRepository(m_database->database()).addMissingGoodsKinds(*missing.value, id)) {
                qCDebug(lcDashboard) << "已把库存中缺失的商品种类补进种类列表";
                // Replaces the summary future started in load(), whose figures may have been read
                // before the new kinds existed. The wait below then takes the second answer and
                // the first is dropped.
                summaryFuture = pool.run(readSummary);
                // The goods were read before their kinds joined the list: they count in statistics now.
                const QSet<QString> added(missing.value->cbegin(), missing.value->cend());
                for (WarehouseRecord& goods : m_inventory) {
                    // Brings the loaded list in line with the new kinds without reading it again.
                    // A line with count 3 of an added kind becomes visible to statistics; one with
                    // count 0 stays as it was.
                    if (!goods.statsVisible && goods.count > 0 && added.contains(goods.goodsKind))
                        goods.statsVisible = true;
                }
            }
        } catch (const std::exception& error) {
            // The exception becomes an ordinary failure: the summary is then not taken over, but
            // the loading state still ends below.
            failure = QString::fromUtf8(error.what());
        }
    }
    auto summary = co_await summaryFuture;
    if (!self || ticket != m_loadTicket)
        co_return;
    qCDebug(lcDashboard) << "figures read after" << clock.elapsed() << "ms";
    // After an earlier failure the new summary is ignored, so the cards keep the figures of the
    // last good load while m_error carries the reason.
    if (failure.isEmpty()) {
        if (summary.ok() && goodsRead)
            m_summary = *summary.value;
        else
            failure = summary.error;
    }
    if (!failure.isEmpty()) {
        qCWarning(lcDashboard).noquote() << "Dashboard load error: " + failure;
        m_error = failure;
    }
    m_loading = false;
    // Set after a failed goods read as well, otherwise a screen waiting for the goods would wait
    // forever. The list is then the previous one.
    m_goodsReady = true;
    emit changed();
    co_await finishOverviewExtras(ticket, std::move(topFuture), std::move(warningFuture));
    if (self)
        qCDebug(lcDashboard) << "overview complete after" << clock.elapsed() << "ms";
}

// Last stage of a load. The warnings are awaited first and the best sellers after them, each with
// its own changed(). Both were started in load(), so the order here decides when they are shown
// and not when they are read.
QCoro::Task<> DashboardController::finishOverviewExtras(quint64 ticket, QFuture<ReadOutcome<QList<TopSellingProduct>>> top,
                                                        QFuture<ReadOutcome<QList<InventoryWarningItem>>> alerts)
{
    const QPointer<DashboardController> self(this);
    auto warnings = co_await alerts;
    if (!self || ticket != m_loadTicket)
        co_return;
    if (!warnings.ok())
        qCWarning(lcDashboard).noquote() << "inventory alerts:" << warnings.error;
    // A failed read empties the list instead of keeping the old rows, in contrast to the summary.
    // The error goes to the log and not to m_error, so the dashboard as a whole does not count as
    // failed.
    m_warnings.setItems(warnings.ok() ? std::move(*warnings.value) : QList<InventoryWarningItem>());
    m_warningsLoading = false;
    emit changed();
    auto sellers = co_await top;
    if (!self || ticket != m_loadTicket)
        co_return;
    if (!sellers.ok())
        qCWarning(lcDashboard).noquote() << "best sellers:" << sellers.error;
    m_topSelling = sellers.ok() ? std::move(*sellers.value) : QList<TopSellingProduct>();
    m_topSellingLoading = false;
    emit changed();
}

// Keeps the order of m_topSelling. The arcs and the hit test are both computed from this list, so
// position i means the same product in each.
QList<double> DashboardController::topSellingTotals() const
{
    QList<double> totals;
    for (const TopSellingProduct& product : m_topSelling)
        totals.append(product.total);
    return totals;
}

QVariantList DashboardController::topSellingList() const
{
    // Angles in degrees for the view's arcs (0 at three o'clock, clockwise).
    const QList<double> totals = topSellingTotals();
    const QList<DonutGeometry::Arc> arcs = DonutGeometry::arcs(totals);
    // DonutGeometry's angles are multiplied by this to get degrees: a sweep of 1.5708 becomes
    // about 90.
    constexpr double degrees = 180.0 / 3.14159265358979323846;
    QVariantList list;
    for (qsizetype i = 0; i < m_topSelling.size(); ++i) {
        const TopSellingProduct& product = m_topSelling.at(i);
        list.append(QVariantMap{{QStringLiteral("name"), product.name},
                                {QStringLiteral("total"), NumberText::formattedNumber(product.total)},
                                {QStringLiteral("share"), DonutGeometry::shareText(product.total, totals)},
                                {QStringLiteral("startAngle"), i < arcs.size() ? arcs.at(i).start * degrees : 0.0},
                                {QStringLiteral("sweepAngle"), i < arcs.size() ? arcs.at(i).sweep * degrees : 0.0}});
    }
    return list;
}

// Tests the point against the same totals that topSellingList() draws from, so a hit refers to
// that list's rows.
int DashboardController::topSellingIndexAt(double x, double y, double side) const
{
    return DonutGeometry::indexAt(x, y, side, topSellingTotals());
}

// Reads one page of stock-in or stock-out records for the current warehouse. Page 0 replaces the
// list and later pages are appended, so pages must be asked for in order, each after the one
// before has arrived. A failed read throws to the awaiting caller and leaves the records
// unchanged.
QCoro::Task<> DashboardController::loadPage(bool stockOut, int page, StatisticsFilter filter)
{
    const QPointer<DashboardController> self(this);
    if (!m_database)
        co_return;
    // The sort order comes from the settings and overrides the caller's. The filter is kept so
    // that ensureStatisticsLoaded() can repeat it after a reload.
    filter.ascending = recordsAscending();
    (stockOut ? m_stockOutFilter : m_stockInFilter) = filter;
    // Negative pages count as page 0; a negative offset would otherwise reach the query.
    page = std::max(0, page);
    (stockOut ? m_stockOutPage : m_stockInPage) = page;
    // The bool serves as index: 0 for stock-in, 1 for stock-out. A new stock-out request therefore
    // overtakes an older stock-out one, but leaves a stock-in page under way alone.
    const quint64 ticket = ++m_pageTicket[stockOut];
    // The ticket covers a newer request for the same list; the epoch covers a change of warehouse
    // or a replaced database, where no new page need have been requested.
    const quint64 epoch = m_dataEpoch;
    const int id = m_warehouseId;
    // The read is started outside the co_await: a lambda holding the filter
    // made inside that expression would be destroyed twice by g++ 12.
    auto reading = m_database->readPool().run([=](LocalDatabase& db) {
        WarehouseRepository repository(db);
        // The offset counts records: page 0 starts at 0, and page 2 skips two full pages.
        const int offset = page * WarehouseRepository::kPageSize;
        return stockOut ? repository.fetchStockOut(filter, id, offset) : repository.fetchStockIn(filter, id, offset);
    });
    auto answer = co_await reading;
    if (!self || ticket != m_pageTicket[stockOut] || epoch != m_dataEpoch)
        co_return;
    if (!answer.ok())
        throw std::runtime_error(answer.error.toStdString());
    QList<WarehouseRecord>& list = stockOut ? m_stockOutRecords : m_stockInRecords;
    (stockOut ? m_hasMoreStockOut : m_hasMoreStockIn) = pageIsFull(answer.value->size());
    if (page == 0)
        list = std::move(*answer.value);
    else
        list.append(*answer.value);
    emit changed();
}

// Not coroutines themselves: g++ 12 destroys a by-value argument made inside
// a co_await expression twice.
QCoro::Task<> DashboardController::loadStockInPage(int page, StatisticsFilter filter)
{
    return loadPage(false, page, std::move(filter));
}

QCoro::Task<> DashboardController::loadStockOutPage(int page, StatisticsFilter filter)
{
    return loadPage(true, page, std::move(filter));
}

// Reads the first page of both record lists unless they are current. Both lists are replaced
// together or not at all, and the page counters return to 0. Failures are logged and not thrown,
// since handleFunction() starts this without awaiting it.
QCoro::Task<> DashboardController::ensureStatisticsLoaded()
{
    const QPointer<DashboardController> self(this);
    if (!m_database || m_statisticsLoaded)
        co_return;
    // A second call while the first is reading waits for that one.
    const quint64 loadTicket = m_loadTicket;
    // The mark is the load ticket plus one, which keeps 0 free for "nothing running". During load
    // 4 it is 5; a second call then returns at once, and the first call's changed() brings the
    // records. After load 5 has begun the expected mark is 6, so a fresh read may start although
    // the old one is unfinished.
    if (m_statisticsTicket == loadTicket + 1)
        co_return;
    m_statisticsTicket = loadTicket + 1;
    const quint64 epoch = m_dataEpoch;
    const int id = m_warehouseId;
    StatisticsFilter inFilter = m_stockInFilter;
    StatisticsFilter outFilter = m_stockOutFilter;
    // The stored filters may date from before a change of the order setting, so the order is taken
    // afresh.
    inFilter.ascending = outFilter.ascending = recordsAscending();
    DatabaseReadPool& pool = m_database->readPool();
    auto inFuture = pool.run([=](LocalDatabase& db) { return WarehouseRepository(db).fetchStockIn(inFilter, id, 0); });
    // Both reads are queued before the first wait, so the second need not wait for the first to be
    // answered.
    auto outFuture = pool.run([=](LocalDatabase& db) { return WarehouseRepository(db).fetchStockOut(outFilter, id, 0); });
    auto in = co_await inFuture;
    auto out = co_await outFuture;
    if (!self || epoch != m_dataEpoch || loadTicket != m_loadTicket) {
        // A read that was overtaken takes back its own mark. If a call during a later load has set
        // a higher one, that mark stays.
        if (self && m_statisticsTicket == loadTicket + 1)
            m_statisticsTicket = 0;
        co_return;
    }
    m_statisticsTicket = 0;
    if (!in.ok() || !out.ok()) {
        qCWarning(lcDashboard).noquote() << "statistics records:" << (in.ok() ? out.error : in.error);
        // m_statisticsLoaded is still false here, so the next call tries again.
        co_return;
    }
    m_stockInRecords = std::move(*in.value);
    m_stockOutRecords = std::move(*out.value);
    m_stockInPage = 0;
    m_stockOutPage = 0;
    m_hasMoreStockIn = pageIsFull(m_stockInRecords.size());
    m_hasMoreStockOut = pageIsFull(m_stockOutRecords.size());
    m_statisticsLoaded = true;
    emit changed();
}

// Books new stock, then its unit if there is one, and reloads. The writes run before the first
// wait, and an exception from them reaches the awaiting caller without a reload. m_database must
// be set.
QCoro::Task<> DashboardController::addStockInFull(StockInInput input)
{
    const QPointer<DashboardController> self(this);
    LocalDatabase& db = m_database->database();
    WarehouseRepository(db).addStockInFull(input, m_warehouseId);
    if (input.hasUnit())
        ExtensionRepository(db).saveProductUnit(input.firstUnit, input.goodsKind, input.goodsName, input.secondUnit,
                                                input.unitNum, m_warehouseId);
    // Keeps the warehouse and day count of the latest load and returns once the goods list is
    // read; the figures follow in the background.
    co_await load(std::nullopt, m_nearExpiryDays, true);
}

// Adds stock to goods by way of the repository call for their type, since each type needs other
// data: the spec case passes specEntries in place of a count and purchase price, the date case
// adds the expiry time, and the serial case passes the codes with their own purchase prices.
QCoro::Task<> DashboardController::addRestockFull(StockInInput input)
{
    WarehouseRepository repository(m_database->database());
    // Taken once, so all cases book into the warehouse that is loaded, which is also the one
    // reloaded below.
    const int id = m_warehouseId;
    switch (input.goodsType) {
    case GoodsType::normal:
        repository.addStockIn(input.goodsKind, input.goodsName, input.supplierName, id, input.count,
                              input.purchasePrice, input.salePrice, false, input.mark);
        break;
    case GoodsType::spec:
        repository.addSpecRestock(input.specEntries, input.goodsKind, input.goodsName, input.mark,
                                  input.supplierName, input.salePrice, id);
        break;
    case GoodsType::date:
        repository.addFreshStockIn(input.expirationTime, input.goodsKind, input.goodsName, input.mark,
                                   input.supplierName, input.count, input.purchasePrice, input.salePrice, id,
                                   input.qrCode, input.allowDecimal);
        break;
    case GoodsType::serial:
        repository.addSnStockIn(input.goodsKind, input.goodsName, input.mark, input.snCodes, input.snPurchasePrice,
                                input.salePrice, input.supplierName, id, input.snEntries);
        break;
    }
    co_await load(std::nullopt, m_nearExpiryDays, true);
}

QCoro::Task<> DashboardController::addStockOut(QString customerName, QString goodsKind, QString goodsName,
                                               double count, double totalPrice, QString mark)
{
    WarehouseRepository(m_database->database())
        .addStockOut(customerName, goodsKind, goodsName, m_warehouseId, count, totalPrice, mark);
    co_await load(std::nullopt, m_nearExpiryDays, true);
}

QCoro::Task<> DashboardController::addStockOutFull(StockOutInput input)
{
    WarehouseRepository(m_database->database()).addStockOutFull(input, m_warehouseId);
    co_await load(std::nullopt, m_nearExpiryDays, true);
}

QCoro::Task<> DashboardController::onStockIn(StockInInput input)
{
    if (input.isRestock)
        co_await addRestockFull(std::move(input));
    else
        co_await addStockInFull(std::move(input));
}

// Input with attributes goes to the repository whole. Without them the six plain values are
// enough, and addStockOut() adds the warehouse id.
QCoro::Task<> DashboardController::onStockOut(StockOutInput input)
{
    if (input.hasAttributes())
        co_await addStockOutFull(std::move(input));
    else
        co_await addStockOut(input.customerName, input.goodsKind, input.goodsName, input.count, input.totalPrice,
                             input.mark);
}

// Takes the warehouse and day count from the models as they are now, whereas the booking methods
// repeat the values of the latest load.
QCoro::Task<> DashboardController::reloadActive()
{
    co_await load(activeWarehouse(), nearExpiryDays());
}

// Runs when the database has been replaced. Raising the epoch and both page tickets makes record
// reads under way drop their answers, and clearing the statistics mark lets a new read start at
// once.
void DashboardController::discardPendingReads()
{
    ++m_dataEpoch;
    m_pageTicket[0]++;
    m_pageTicket[1]++;
    m_statisticsTicket = 0;
    m_statisticsLoaded = false;
    // The new load takes a higher ticket, which is what stops the running one. With no load
    // running, the lists shown stay until the next reload.
    if (m_loading) {
        // The running load read the old file: read again, on the new one.
        load(std::nullopt, m_nearExpiryDays);
    }
}

// Must be called after the services are set: connections are made here once, to those present, and
// a second call returns at once.
void DashboardController::start()
{
    if (m_started)
        return;
    m_started = true;
    if (m_warehouses)
        connect(m_warehouses, &WarehouseModel::changed, this, &DashboardController::followState);
    if (m_settings)
        connect(m_settings, &AppSettingsModel::changed, this, &DashboardController::followState);
    if (m_dataSync)
        connect(m_dataSync, &DataSyncService::changed, this, &DashboardController::followState);
    // The present generation is noted before followState() runs, so that it is not mistaken for
    // new data and does not cause a reload beside the first display.
    if (m_dataSync)
        m_seenSyncGeneration = m_dataSync->dataGeneration();
    if (m_router)
        connect(m_router, &AppRouter::locationChanged, this, &DashboardController::followReturn);
    // The signals report later changes; this call takes in the state that already exists.
    followState();
    refreshUserInfo();
}

void DashboardController::followReturn()
{
    // Stock taken, transferred or imported on another page: the lists show it on return.
    if (!m_router || m_router->location() != AppRouter::kDashboard || !m_database)
        return;
    // The count is compared with the one noted when the latest load began. If both are 120,
    // nothing was written since and the page returns without a reload.
    if (m_database->database().changeCount() != m_loadedChangeCount)
        reloadActive();
}

bool DashboardController::recordsAscending() const
{
    return m_settings && m_settings->toggle(QStringLiteral("positiveOrder"));
}

// The common handler for changes in warehouse, settings and sync. It compares each value with the
// one last seen, since the signals do not say what changed, and it acts on differences alone. If
// it starts two loads in one run, the later ticket wins.
void DashboardController::followState()
{
    // The settings' "低库存提醒" hides the rows below their lower limit, without a reload.
    m_warnings.setShowLow(!(m_settings && m_settings->toggle(QStringLiteral("lowStockAlertOff"))));
    // The first record pages read in the other order are read again when next shown.
    if (recordsAscending() != m_seenAscending) {
        m_seenAscending = recordsAscending();
        m_statisticsLoaded = false;
    }
    if (m_dataSync && m_dataSync->dataGeneration() != m_seenSyncGeneration) {
        // Stored before the reload is started, so that a further signal with the same generation
        // does not start another.
        m_seenSyncGeneration = m_dataSync->dataGeneration();
        reloadActive();
    }
    const int warehouse = activeWarehouse();
    const int days = nearExpiryDays();
    if (m_seenWarehouseId == warehouse && m_seenNearExpiryDays == days)
        return;
    m_seenWarehouseId = warehouse;
    m_seenNearExpiryDays = days;
    if (!m_initialSyncDone) {
        // Set before the sync is started, so a change that arrives while it runs goes to
        // reloadActive() and does not begin a second first display.
        m_initialSyncDone = true;
        firstShow();
    } else {
        reloadActive();
    }
}

QCoro::Task<> DashboardController::firstShow()
{
    const QPointer<DashboardController> self(this);
    // The first display takes the team's newest data before it reads.
    co_await syncFromServer();
    if (!self)
        co_return;
    // The sync may have raised the generation. Taking it over here means a later changed signal
    // does not reload the data that is about to be read.
    if (m_dataSync)
        m_seenSyncGeneration = m_dataSync->dataGeneration();
    co_await reloadActive();
}

// Needs a signed-in account with a manager id and a sync service; otherwise the answer is Skipped.
// An exception is logged and also becomes Skipped, so callers carry on with the local data.
QCoro::Task<DbSyncResult> DashboardController::syncFromServer()
{
    const QPointer<DashboardController> self(this);
    const QString managerId = m_auth && m_auth->signedIn() ? m_auth->managerId() : QString();
    if (managerId.isEmpty() || !m_dataSync)
        co_return DbSyncResult::Skipped;
    try {
        const DbSyncResult result = co_await m_dataSync->refreshAll(managerId);
        co_return self ? result : DbSyncResult::Skipped;
    } catch (const std::exception& error) {
        qCWarning(lcDashboard) << "server sync failed:" << error.what();
        co_return DbSyncResult::Skipped;
    }
}

// Refreshes the account, then loads the clerks for a signed-in account that is not itself a
// clerk's. A failure is logged, and the ban state is still checked afterwards with what m_auth
// holds.
QCoro::Task<> DashboardController::refreshUserInfo()
{
    const QPointer<DashboardController> self(this);
    if (!m_auth)
        co_return;
    try {
        co_await m_auth->refreshUserInfo();
        if (!self || !m_auth)
            co_return;
        if (!m_auth->isClerkAccount() && m_auth->signedIn() && m_profile)
            co_await m_profile->loadClerks();
    } catch (const std::exception& error) {
        qCWarning(lcDashboard) << "refreshing the user failed:" << error.what();
    }
    if (!self || !m_auth)
        co_return;
    if (m_auth->forbidden()) {
        // m_banShown remembers that the dialog was requested, so repeated refreshes do not open it
        // again. It is cleared when the ban ends, which lets a later ban request it anew.
        if (!m_banShown) {
            m_banShown = true;
            emit changed();
            emit banDialogRequested();
        }
    } else if (m_banShown) {
        m_banShown = false;
        emit changed();
    }
}

// The order matters: the user refresh comes first because the sync takes the manager id from the
// account, and the reload comes last so that it reads what the sync brought.
QCoro::Task<> DashboardController::refreshAllTask()
{
    const QPointer<DashboardController> self(this);
    // A second request during a refresh is dropped. The flag stays set across all three waits and
    // is cleared before the toast goes out.
    if (m_refreshing)
        co_return;
    m_refreshing = true;
    emit refreshingChanged();
    co_await refreshUserInfo();
    if (!self)
        co_return;
    const DbSyncResult result = co_await syncFromServer();
    if (!self)
        co_return;
    co_await reloadActive();
    if (!self)
        co_return;
    m_refreshing = false;
    emit refreshingChanged();
    if (result == DbSyncResult::Updated)
        emit toastRequested(QStringLiteral("团队数据已更新！"), QStringLiteral("Team data updated!"));
    else if (result == DbSyncResult::Failed)
        emit toastRequested(QStringLiteral("团队数据更新失败"), QStringLiteral("Update failed"));
    else
        emit toastRequested(QStringLiteral("已刷新"), QStringLiteral("Refreshed"));
}

// Gives the target that goes with "/profile" for functions living there; nullopt means the
// function has none.
std::optional<int> DashboardController::profileTargetFor(HomeFunctionId id)
{
    using namespace ProfileQuickTarget;
    switch (id) {
    case HomeFunctionId::stocktaking: return StockTaking;
    case HomeFunctionId::revenue: return Earnings;
    case HomeFunctionId::sorting: return GoodsSorting;
    case HomeFunctionId::warehouse: return WarehouseManagement;
    case HomeFunctionId::transfer: return WarehouseTransfer;
    case HomeFunctionId::purchaseSales: return PurchaseSales;
    case HomeFunctionId::productSpecs: return ProductSpecs;
    case HomeFunctionId::unitManagement: return UnitManagement;
    case HomeFunctionId::creditManagement: return CreditManagement;
    case HomeFunctionId::inventoryWarning: return InventoryWarning;
    case HomeFunctionId::xlsBuild: return XlsBuild;
    default: return std::nullopt;
    }
}

// An empty text means the function has no page of its own, and handleFunction() then looks for a
// profile target.
QString DashboardController::routeFor(HomeFunctionId id)
{
    switch (id) {
    case HomeFunctionId::cashier: return QStringLiteral("/cashier");
    case HomeFunctionId::combo: return QStringLiteral("/combination");
    case HomeFunctionId::replenishment: return QStringLiteral("/prestock");
    default: return {};
    }
}

// Both parts change before the one signal, so a listener does not see a new section with an old
// panel. An unchanged selection sends nothing.
void DashboardController::setSelection(DashboardSection section, std::optional<HomeFunctionId> panel)
{
    if (m_section == section && m_panelFunction == panel)
        return;
    m_section = section;
    m_panelFunction = panel;
    emit selectionChanged();
}

// Tries the destinations in a fixed order: a dashboard section, then a page route, then a profile
// target; the first match wins. Unknown names are ignored. A banned account gets the dialog on
// each attempt, whatever m_banShown says.
void DashboardController::handleFunction(const QString& name, bool fromMoreSheet)
{
    if (m_auth && m_auth->forbidden()) {
        emit banDialogRequested();
        return;
    }
    const auto id = homeFunctionFromName(name);
    if (!id)
        return;
    const HomeFunctionDef& def = homeFnDef(*id);
    if (def.section) {
        setSelection(*def.section, std::nullopt);
        // Records are read when the section is opened, as load() marks them outdated but does not
        // read them. The call returns at its first wait and changed() follows later.
        if (*def.section == DashboardSection::statistics)
            ensureStatisticsLoaded();
        return;
    }
    if (const QString route = routeFor(*id); !route.isEmpty()) {
        // With no section of its own, HomeFunctionId::cashier pushes "/cashier" when chosen in the
        // sheet; elsewhere it becomes the panel of the current section, with no page change.
        if (fromMoreSheet) {
            if (m_router)
                m_router->push(route);
        } else {
            setSelection(m_section, *id);
        }
        return;
    }
    if (const auto target = profileTargetFor(*id); target && m_router)
        m_router->push(QStringLiteral("/profile"), *target);
}
