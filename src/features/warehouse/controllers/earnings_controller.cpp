/*
 * Loads earnings page by page for the current filter and shows them with running sums of income
 * and profit. reload() reads the first page and replaces the rows, while loadMore() appends the
 * next one; both go through readPage, where a ticket discards pages belonging to an older filter.
 * Each page that arrives also widens the choices offered for kinds, goods and customers. Typing in
 * the search waits on a timer before it reloads.
 */
#include "earnings_controller.h"

#include "database/database_read_pool.h"
#include "features/warehouse/data/extension_repository.h"
#include "utils/number_text.h"

#include <QLoggingCategory>
#include <QSet>
#include <qcoro/qcorofuture.h>

#include <algorithm>

Q_LOGGING_CATEGORY(lcEarnings, "stockmere.earnings")

using NumberText::fixedText;

namespace {

// The sorted union of `known` and the non-blank `values`.
QStringList unite(const QStringList& known, const QStringList& values)
{
    // Known entries are taken over untrimmed, as they are; only the new values are trimmed. The
    // set folds duplicates, and since its order is arbitrary the list is sorted afterwards.
    QSet<QString> all(known.cbegin(), known.cend());
    for (const QString& value : values) {
        const QString trimmed = value.trimmed();
        if (!trimmed.isEmpty())
            all.insert(trimmed);
    }
    QStringList list(all.cbegin(), all.cend());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

// ---------------------------------------------------------------- rows

EarningsListModel::EarningsListModel(QObject* parent) : QAbstractListModel(parent) {}

int EarningsListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant EarningsListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const EarningsItem& item = m_items.at(index.row());
    switch (role) {
    case UpRole:
        return item.earnings >= 0;
    case TitleRole:
        return item.goodsKind + QStringLiteral(" / ") + item.goodsName;
    case DetailRole:
        return QStringLiteral("客户: ") + (item.customerName.isEmpty() ? QStringLiteral("未填写") : item.customerName)
            + QStringLiteral("   数量: ") + NumberText::formattedQuantity(item.count) + QStringLiteral("   时间: ")
            + item.time;
    case IncomeRole:
        return QStringLiteral("收入 ") + fixedText(item.amount, 2) + m_currency;
    case ProfitRole:
        // Zero counts as a gain here as in UpRole and shows "+0.00". A loss needs no sign added,
        // as the number brings its own minus.
        return QStringLiteral("利润 ") + (item.earnings >= 0 ? QStringLiteral("+") : QString())
            + fixedText(item.earnings, 2) + m_currency;
    }
    return {};
}

QHash<int, QByteArray> EarningsListModel::roleNames() const
{
    return {{UpRole, "up"}, {TitleRole, "title"}, {DetailRole, "detail"}, {IncomeRole, "income"},
            {ProfitRole, "profit"}};
}

void EarningsListModel::setCurrency(const QString& currency)
{
    if (currency == m_currency)
        return;
    m_currency = currency;
    // Only these two texts contain the currency, so the rows are refreshed without a reset.
    if (count() > 0)
        emit dataChanged(index(0), index(count() - 1), {IncomeRole, ProfitRole});
}

void EarningsListModel::reset(QList<EarningsItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
    sum();
}

void EarningsListModel::append(QList<EarningsItem> items)
{
    if (items.isEmpty())
        return;
    // The last row is named inclusively: 20 items after 50 present rows announce 50 to 69. An
    // empty page would announce a range ending before it starts, hence the return above.
    beginInsertRows({}, count(), count() + int(items.size()) - 1);
    m_items.append(std::move(items));
    endInsertRows();
    sum();
}

void EarningsListModel::sum()
{
    // Summed afresh over all loaded rows, so the figures cover the pages read so far and grow with
    // each further one.
    double income = 0;
    double profit = 0;
    for (const EarningsItem& item : std::as_const(m_items)) {
        income += item.amount;
        profit += item.earnings;
    }
    m_income = income;
    m_profit = profit;
    emit changed();
}

// ---------------------------------------------------------------- controller

EarningsController::EarningsController(QObject* parent) : StatisticsFilterPanel(parent)
{
    // Every change of the search text restarts this timer, so the reload comes once, 350 ms after
    // the last change.
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(350);
    connect(&m_searchTimer, &QTimer::timeout, this, &EarningsController::reload);
}

void EarningsController::setDatabase(AppDatabase* database)
{
    if (database == m_database)
        return;
    // Setting the database only announces it; this setter starts no read, unlike a change of
    // warehouse.
    m_database = database;
    emit databaseChanged();
}

void EarningsController::setWarehouseId(int id)
{
    if (id == m_warehouseId)
        return;
    m_warehouseId = id;
    emit warehouseIdChanged();
    if (m_database)
        reload();
}

void EarningsController::setCurrency(const QString& currency)
{
    if (currency == m_currency)
        return;
    m_currency = currency;
    m_model.setCurrency(currency);
    emit currencyChanged();
    emit stateChanged();
}

void EarningsController::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
    m_searchTimer.start();
}

QString EarningsController::incomeText() const
{
    return fixedText(m_model.income(), 2) + m_currency;
}

QString EarningsController::profitText() const
{
    return fixedText(m_model.profit(), 2) + m_currency;
}

QString EarningsController::countText() const
{
    const QString n = QString::number(m_model.count());
    // While more pages may follow, the count is called loaded; only after the last page is it
    // given as the total.
    return m_hasMore ? QStringLiteral("已加载 ") + n + QStringLiteral(" 笔") : QStringLiteral("共 ") + n + QStringLiteral(" 笔记录");
}

QString EarningsController::footerText() const
{
    if (m_hasMore)
        return QStringLiteral("上拉加载更多");
    return QStringLiteral("已全部加载，共 ") + QString::number(m_model.count()) + QStringLiteral(" 笔");
}

QStringList EarningsController::partyOptions() const
{
    // Chosen parties are added so that a choice stays visible even when no loaded row carries it.
    return unite(m_customerOptions, chosenParties());
}

void EarningsController::reload()
{
    // A reload asked for directly already uses the new search text, so a timer still running would
    // only read the same page again.
    m_searchTimer.stop();
    readPage(0);
}

void EarningsController::loadMore()
{
    // One page at a time: a second call during a read would fetch the same offset and append its
    // rows twice.
    if (m_loading || m_loadingMore || !m_hasMore)
        return;
    // Pages count from zero, so the number of pages loaded is also the index of the next one.
    readPage(m_pages);
}

QCoro::Task<> EarningsController::readPage(int page)
{
    const QPointer<EarningsController> self(this);
    if (!m_database)
        co_return;
    // A new first page supersedes every page still loading: those follow the old filter.
    const quint64 ticket = page == 0 ? ++m_ticket : m_ticket;
    if (page == 0) {
        m_loading = true;
        // A further page still under way is superseded now and will return at the ticket check
        // without clearing its flag, so it is cleared here; otherwise loadMore would stay blocked.
        m_loadingMore = false;
    } else {
        m_loadingMore = true;
    }
    emit stateChanged();
    // Filter, warehouse and offset are copied before the read, so changes made while it runs
    // cannot mix into this page.
    const StatisticsFilter filter = currentFilter();
    const int warehouseId = m_warehouseId;
    const int offset = page * kPageSize;
    try {
        // Readers cannot create the file: on a new device the writer does, first.
        m_database->database().open();
    } catch (const std::exception& error) {
        // Only logged: the read below still runs and reports its own failure to the user.
        qCWarning(lcEarnings) << "opening the database failed:" << error.what();
    }
    // No temporaries inside the co_await: g++ 12 destroys those twice.
    auto reading = m_database->readPool().run([filter, offset, warehouseId](LocalDatabase& db) {
        return ExtensionRepository(db).fetchEarnings(filter, offset, warehouseId);
    });
    auto outcome = co_await reading;
    // A superseded page leaves the flags alone, because they belong to the newer read by now.
    if (!self || ticket != m_ticket)
        co_return;
    (page == 0 ? m_loading : m_loadingMore) = false;
    if (!outcome.ok()) {
        qCWarning(lcEarnings).noquote() << "earnings page" << page << "failed:" << outcome.error;
        // The rows and m_pages stay as they were, so after a failed further page loadMore asks for
        // the same page again.
        emit stateChanged();
        emit message(QStringLiteral("加载失败: ") + outcome.error);
        co_return;
    }
    QList<EarningsItem> items = std::move(outcome.value->items);
    // A full page is taken as a sign of more. If the rows end exactly on a page border, one more
    // read brings an empty page, which adds nothing and turns this false.
    m_hasMore = items.size() > kPageSize - 1;
    m_pages = page + 1;
    // The choices are gathered before the items are moved into the model, which leaves this list
    // without them.
    takeOptions(items);
    if (page == 0)
        m_model.reset(std::move(items));
    else
        m_model.append(std::move(items));
    emit stateChanged();
}

void EarningsController::takeOptions(const QList<EarningsItem>& items)
{
    QStringList kinds;
    QStringList names;
    QStringList customers;
    for (const EarningsItem& item : items) {
        kinds << item.goodsKind;
        names << item.goodsName;
        customers << item.customerName;
    }
    // Choices only accumulate here: those found under an earlier filter remain on offer after a
    // reload, so a narrowed filter can be widened again.
    m_kindOptions = unite(m_kindOptions, kinds);
    m_goodsOptions = unite(m_goodsOptions, names);
    m_customerOptions = unite(m_customerOptions, customers);
    emit optionsChanged();
}
