/*
 * Drives two screens: the stock taking, where counted quantities are typed against the book and
 * the differences booked, and the log of past stock takings. Each controller fills a list model
 * from the database's reader pool, while booking and deleting go through the main database object.
 * The item model keeps the full item list apart from the rows that pass the filter and holds
 * running gain and loss tallies. Long work runs as coroutines that check after waiting that the
 * controller still exists. A ticket number lets only the newest read fill its list.
 */
#include "stock_taking_controller.h"

#include "database/database_read_pool.h"
#include "features/warehouse/data/extension_repository.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "sync/icon_store.h"
#include "utils/input_kit.h"
#include "utils/number_text.h"

#include <QLoggingCategory>
#include <QTimer>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <cmath>

Q_LOGGING_CATEGORY(lcStockTaking, "stockmere.stocktaking")

using NumberText::fixedText;

namespace {

// Absorbs floating-point residue: 0.3 - 0.1 is not exactly 0.2, but the error is far below 0.001,
// so the two count as equal. It decides both the gain or loss state and whether a typed field
// still matches its item.
constexpr double kTolerance = 0.001;

// Kind and name are joined by a space and lowercased, so one search can span both: "Fruit" and
// "Apple" give "fruit apple", which "it ap" finds. The search text is lowercased too, in
// setFilter.
QString searchKey(const StockTakingItem& item)
{
    return (item.goodsKind + QLatin1Char(' ') + item.goodsName).toLower();
}

// Two decimals, or three where the third is not 0, so 4.235 kg stays what was weighed.
QString decimalsText(double value)
{
    const QString three = fixedText(value, 3);
    // The test looks at the rounded text and not at the number: 4.2 becomes "4.200", ends in 0 and
    // is shown as "4.20".
    return three.endsWith(QLatin1Char('0')) ? fixedText(value, 2) : three;
}

// Lets a "busy" state reach the screen before work that holds the UI thread.
QCoro::Task<> yieldToEventLoop()
{
    // The timer lives in the coroutine frame until it fires. With an interval of 0 it fires from
    // the event loop, so the caller resumes only after control has gone back there.
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(0);
    co_await pause;
}

} // namespace

// ---------------------------------------------------------------- items

int StockTakingItemModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent, which would be a row, has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> StockTakingItemModel::roleNames() const
{
    return {{TitleRole, "title"},           {BookTextRole, "bookText"}, {UnitRole, "unit"},
            {CountedRole, "counted"},       {CountedTextRole, "countedText"},
            {StateRole, "state"},           {StateTextRole, "stateText"}, {WeighedRole, "weighed"}};
}

QVariant StockTakingItemModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1, for which itemAt returns null, so it ends in the empty value
    // below.
    const StockTakingItem* item = itemAt(index.row());
    if (!item || index.parent().isValid())
        return {};
    switch (role) {
    case TitleRole: return item->goodsKind + QStringLiteral(" / ") + item->goodsName;
    case BookTextRole:
        return QStringLiteral("系统库存: ") + quantityText(*item, item->count) + QLatin1Char(' ') + item->firstUnit;
    case UnitRole: return item->firstUnit;
    case CountedRole: return item->countedQuantity;
    // The text follows what would be booked, while CountedRole gives the number as entered. For a
    // piece-counted item, 12.4 is shown as "12".
    case CountedTextRole:
        return holdsDecimals(*item) ? decimalsText(item->countedQuantity)
                                    : fixedText(NumberText::roundDecimals(item->countedQuantity, 0), 0);
    case StateRole: return int(stateOf(*item));
    case StateTextRole: return stateText(*item);
    case WeighedRole: return item->isWeighed;
    }
    return {};
}

const StockTakingItem* StockTakingItemModel::itemAt(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return nullptr;
    // Rows are positions in the filtered list; m_rows translates them to positions in m_items. The
    // pointer is valid only until the items are replaced.
    return &m_items.at(m_rows[std::size_t(row)]);
}

bool StockTakingItemModel::holdsDecimals(const StockTakingItem& item)
{
    // An unweighed item whose book stock already has a fraction, such as 2.5, is also treated as
    // decimal. Rounding it to whole pieces would otherwise show a difference nobody counted.
    return item.isWeighed || item.count != std::trunc(item.count);
}

// The quantity the comparison uses, which can differ from countedQuantity. With a book stock of 12
// pieces, a count of 12.4 becomes 12 and is no difference, while 12.6 becomes 13 and is a gain of
// 1.
double StockTakingItemModel::bookedCount(const StockTakingItem& item)
{
    return holdsDecimals(item) ? NumberText::roundQuantity(item.countedQuantity)
                               : NumberText::roundDecimals(item.countedQuantity, 0);
}

StockTakingItemModel::State StockTakingItemModel::stateOf(const StockTakingItem& item)
{
    const double difference = bookedCount(item) - item.count;
    if (difference > kTolerance)
        return State::gain;
    if (difference < -kTolerance)
        return State::loss;
    return State::normal;
}

QString StockTakingItemModel::quantityText(const StockTakingItem& item, double value)
{
    return holdsDecimals(item) ? fixedText(value, 2) : fixedText(NumberText::roundDecimals(value, 0), 0);
}

QString StockTakingItemModel::stateText(const StockTakingItem& item)
{
    const double difference = NumberText::roundQuantity(bookedCount(item) - item.count);
    switch (stateOf(item)) {
    case State::gain: return QStringLiteral("盘盈 +") + quantityText(item, difference);
    // The sign is part of the label, so the negative difference is negated first: 7 counted
    // against 10 gives -3 and reads "盘亏 -3".
    case State::loss: return QStringLiteral("盘亏 -") + quantityText(item, -difference);
    case State::normal: break;
    }
    return QStringLiteral("正常");
}

void StockTakingItemModel::setItems(QList<StockTakingItem> items)
{
    m_items = std::move(items);
    // The keys run parallel to m_items, and refilter looks them up by the same index. They are
    // built once here, so a search does not lowercase every item again.
    m_keys.clear();
    m_keys.reserve(std::size_t(m_items.size()));
    for (const StockTakingItem& item : std::as_const(m_items))
        m_keys.push_back(searchKey(item));
    recount();
    refilter();
}

void StockTakingItemModel::setFilter(const QString& search, bool onlyDifferences)
{
    const QString trimmed = search.trimmed().toLower();
    // An unchanged filter leaves the rows alone. Rows that setCounted has made stale therefore
    // stay until the filter changes, the items are replaced or the counts are reset.
    if (trimmed == m_search && onlyDifferences == m_onlyDifferences)
        return;
    m_search = trimmed;
    m_onlyDifferences = onlyDifferences;
    refilter();
}

void StockTakingItemModel::refilter()
{
    const int before = rowCount();
    // The old row count has to be taken before this, and m_rows may change only between the begin
    // and end calls, because views drop their indexes on the reset.
    beginResetModel();
    m_rows.clear();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_onlyDifferences && stateOf(m_items.at(i)) == State::normal)
            continue;
        if (!m_search.isEmpty() && !m_keys[std::size_t(i)].contains(m_search))
            continue;
        m_rows.push_back(int(i));
    }
    endResetModel();
    // Only a different number of rows is reported here; other rows in the same number are covered
    // by the reset itself.
    if (before != rowCount())
        emit countChanged();
}

// Counts over all items and not just the filtered rows, so the tallies do not depend on the
// search.
void StockTakingItemModel::recount()
{
    m_gains = 0;
    m_losses = 0;
    for (const StockTakingItem& item : std::as_const(m_items)) {
        const State state = stateOf(item);
        m_gains += state == State::gain;
        m_losses += state == State::loss;
    }
    emit tallyChanged();
}

bool StockTakingItemModel::setCounted(int row, double counted)
{
    if (row < 0 || row >= int(m_rows.size()))
        return false;
    // Writes through the row mapping into the full list, so the count survives a later change of
    // the filter.
    StockTakingItem& item = m_items[m_rows[std::size_t(row)]];
    const State before = stateOf(item);
    item.countedQuantity = counted;
    const State after = stateOf(item);
    if (before != after) {
        // Adjusts the tallies by the change instead of counting all items again on each entry.
        // Going from loss to gain adds 1 to the gains and takes 1 from the losses.
        m_gains += (after == State::gain) - (before == State::gain);
        m_losses += (after == State::loss) - (before == State::loss);
        emit tallyChanged();
    }
    // The row stays shown under "只看差异" until the filter is applied again,
    // so the field being typed into does not vanish.
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {CountedRole, CountedTextRole, StateRole, StateTextRole});
    return true;
}

void StockTakingItemModel::resetCounts()
{
    // Covers the items hidden by the filter as well. The tallies and rows are rebuilt afterwards
    // because the states may have changed.
    for (StockTakingItem& item : m_items)
        item.countedQuantity = item.count;
    recount();
    refilter();
}

// ---------------------------------------------------------------- controller

StockTakingController::StockTakingController(QObject* parent) : QObject(parent)
{
    // A changed tally is passed on as a changed state too, so bindings on either signal are
    // refreshed.
    connect(&m_items, &StockTakingItemModel::tallyChanged, this, [this] {
        emit tallyChanged();
        emit stateChanged();
    });
}

void StockTakingController::setDatabase(AppDatabase* database)
{
    if (database == m_database)
        return;
    m_database = database;
    emit databaseChanged();
}

void StockTakingController::setSearchText(const QString& text)
{
    // Compares the raw text. The model trims it and compares again, so an added trailing space
    // emits filterChanged but leaves the rows as they are.
    if (text == m_search)
        return;
    m_search = text;
    m_items.setFilter(m_search, m_onlyDifferences);
    emit filterChanged();
}

void StockTakingController::setOnlyDifferences(bool only)
{
    if (only == m_onlyDifferences)
        return;
    m_onlyDifferences = only;
    m_items.setFilter(m_search, m_onlyDifferences);
    emit filterChanged();
}

std::optional<double> StockTakingController::parseQuantity(const QString& text)
{
    TextEditValue value;
    value.text = text.trimmed();
    const std::optional<double> number =
        NumberText::parseNumberOrNone(InputKit::normalizeNumberCharacters(value).text);
    // Zero is a valid count, meaning nothing was found on the shelf. Negative, infinite and NaN
    // values are refused like text that is not a number.
    if (!number || !std::isfinite(*number) || *number < 0)
        return std::nullopt;
    return number;
}

bool StockTakingController::setCounted(int row, const QString& text)
{
    const std::optional<double> counted = parseQuantity(text);
    // False means that the text was no valid quantity or the row does not exist; the earlier count
    // is then kept.
    return counted && m_items.setCounted(row, *counted);
}

bool StockTakingController::fieldMatches(int row, const QString& text) const
{
    const StockTakingItem* item = m_items.itemAt(row);
    const std::optional<double> typed = parseQuantity(text);
    // Compares values and not text, so "12" and "12.0" both match a count of 12. A row that no
    // longer exists counts as matching, while unreadable text does not.
    return !item || (typed && std::fabs(*typed - item->countedQuantity) <= kTolerance);
}

QString StockTakingController::countedTextAt(int row) const
{
    return m_items.data(m_items.index(row), StockTakingItemModel::CountedTextRole).toString();
}

void StockTakingController::reset()
{
    // The counts stay fixed while a booking is under way.
    if (m_submitting)
        return;
    m_items.resetCounts();
}

QString StockTakingController::submitQuestion() const
{
    // The number comes from the tallies, so it includes differing items that the filter hides,
    // just as submitTask books them.
    return QStringLiteral("将更新 ") + QString::number(gains() + losses())
        + QStringLiteral(" 项的系统库存为实际数量，并生成盘入/盘出流水，确定提交？");
}

void StockTakingController::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    emit stateChanged();
}

QCoro::Task<> StockTakingController::read()
{
    const QPointer<StockTakingController> self(this);
    if (!m_database)
        co_return;
    // Each read takes a new number. If a second read starts while the first is waiting, the first
    // finds 1 against 2 and leaves both the list and the loading flag to the second.
    const quint64 ticket = ++m_ticket;
    m_loading = true;
    emit stateChanged();
    m_database->openForReaders();
    // The job captures nothing of the controller and hands back plain items, so it can finish even
    // if the controller is gone.
    auto future = m_database->readPool().run(
        [](LocalDatabase& db) { return ExtensionRepository(db).fetchStockTakingItems().items; });
    auto outcome = co_await future;
    if (!self || ticket != m_ticket)
        co_return;
    if (!outcome.ok()) {
        qCWarning(lcStockTaking) << "reading the goods failed:" << outcome.error;
        emit finished(QStringLiteral("读取失败：") + outcome.error);
    }
    // A failed read empties the list instead of leaving old book stocks to count against. A
    // successful one also replaces any counts typed so far.
    m_items.setItems(outcome.ok() ? std::move(*outcome.value) : QList<StockTakingItem>());
    m_loading = false;
    emit stateChanged();
}

QCoro::Task<> StockTakingController::submitTask()
{
    // Besides a second press, this refuses to book while a read is about to replace the items.
    if (m_submitting || m_loading || !m_database)
        co_return;
    QList<StockTakingItem> differing;
    for (const StockTakingItem& item : m_items.items()) {
        // Takes copies from the full list, whatever the filter shows, so entries typed during the
        // wait below do not alter what is booked.
        if (StockTakingItemModel::stateOf(item) != StockTakingItemModel::State::normal)
            differing.append(item);
    }
    if (differing.isEmpty())
        co_return;
    const QPointer<StockTakingController> self(this);
    setSubmitting(true);
    // The booking below holds this thread, so the busy state set above could not be painted
    // without this pause.
    co_await yieldToEventLoop();
    if (!self)
        co_return;
    QString message;
    bool booked = false;
    try {
        const StockTakingSubmitResult result = ExtensionRepository(m_database->database()).submitStockTaking(differing);
        message = QStringLiteral("盘点成功：盘盈 %1 项，盘亏 %2 项").arg(result.gains).arg(result.losses);
        booked = true;
    } catch (const WarehouseStateError& refusal) {
        // A refusal reaches the user in its own words, without the failure prefix and without a
        // log entry.
        message = refusal.message();
    } catch (const std::exception& error) {
        qCWarning(lcStockTaking) << "stock taking failed:" << error.what();
        message = QStringLiteral("盘点失败：") + QString::fromUtf8(error.what());
    }
    // Busy until the list is read again, so a second press finds the new book.
    if (booked)
        co_await read();
    if (!self)
        co_return;
    setSubmitting(false);
    emit finished(message);
}

// ---------------------------------------------------------------- log

int StockTakingRecordModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

QHash<int, QByteArray> StockTakingRecordModel::roleNames() const
{
    return {{IdRole, "recordId"}, {KindRole, "goodsKind"}, {NameRole, "goodsName"}, {TitleRole, "title"},
            {MarkRole, "mark"},   {IsGainRole, "isGain"},  {DetailRole, "detail"},  {TimeRole, "timeText"},
            {ImageRole, "imageUrl"}};
}

QVariant StockTakingRecordModel::data(const QModelIndex& index, int role) const
{
    const StockTakingRecord* record = recordAt(index.row());
    if (!record || index.parent().isValid())
        return {};
    switch (role) {
    case IdRole: return record->id;
    case KindRole: return record->goodsKind;
    case NameRole: return record->goodsName;
    case TitleRole: return record->goodsKind + QLatin1Char('-') + record->goodsName;
    case MarkRole: return record->mark;
    // The direction is taken from the mark's text, so it depends on this exact wording.
    case IsGainRole: return record->mark.contains(QStringLiteral("盘入"));
    case DetailRole: return detailText(*record);
    case TimeRole: return QStringLiteral("盘点时间: ") + record->time;
    // value() yields an empty string where there is no image for the row.
    case ImageRole: return m_images.value(index.row());
    }
    return {};
}

const StockTakingRecord* StockTakingRecordModel::recordAt(int row) const
{
    if (row < 0 || row >= m_records.size())
        return nullptr;
    return &m_records.at(row);
}

QString StockTakingRecordModel::detailText(const StockTakingRecord& record)
{
    // The count is stored as text and shown unchanged, with "0" for an empty one. A count of "3",
    // a unit price of 2.5 and a price of "7.5" read "数量: 3   单价: 2.50   总价: 7.50"; an empty price
    // drops the last part.
    QString text = (record.isWeighed ? QStringLiteral("重量") : QStringLiteral("数量")) + QStringLiteral(": ")
        + (record.count.isEmpty() ? QStringLiteral("0") : record.count) + QStringLiteral("   单价: ")
        + fixedText(record.singlePrice(), 2);
    if (!record.price.isEmpty())
        text += QStringLiteral("   总价: ") + fixedText(NumberText::parseStoredDouble(record.price), 2);
    return text;
}

void StockTakingRecordModel::setRecords(QList<StockTakingRecord> records, QStringList images)
{
    const int before = rowCount();
    beginResetModel();
    // Both lists must be swapped within one reset, since images are matched to records by row.
    m_records = std::move(records);
    m_images = std::move(images);
    endResetModel();
    if (before != rowCount())
        emit countChanged();
}

StockTakingLogController::StockTakingLogController(QObject* parent) : QObject(parent) {}

void StockTakingLogController::setDatabase(AppDatabase* database)
{
    if (database == m_database)
        return;
    m_database = database;
    emit databaseChanged();
}

namespace {

// Carries the result of the pool job back in one piece; images[i] belongs to records[i].
struct LoadedRecords {
    QList<StockTakingRecord> records;
    QStringList images;
};

} // namespace

QCoro::Task<> StockTakingLogController::read()
{
    const QPointer<StockTakingLogController> self(this);
    if (!m_database)
        co_return;
    const quint64 ticket = ++m_ticket;
    m_loading = true;
    emit stateChanged();
    m_database->openForReaders();
    auto future = m_database->readPool().run([](LocalDatabase& db) {
        LoadedRecords loaded;
        loaded.records = ExtensionRepository(db).fetchStockTakingRecords();
        // The synced goods icons, by kind and name.
        IconStore icons;
        icons.init(db.supportDirectory());
        // Appends one entry per record even without an icon, because a skipped one would shift the
        // images of all later rows.
        for (const StockTakingRecord& record : std::as_const(loaded.records))
            loaded.images.append(icons.size() > 0 ? icons.pathFor(record.goodsKind, record.goodsName).value_or(QString())
                                                  : QString());
        return loaded;
    });
    auto outcome = co_await future;
    if (!self || ticket != m_ticket)
        co_return;
    if (!outcome.ok()) {
        qCWarning(lcStockTaking) << "reading the log failed:" << outcome.error;
        emit finished(QStringLiteral("读取失败：") + outcome.error);
        m_records.setRecords({}, {});
    } else {
        m_records.setRecords(std::move(outcome.value->records), std::move(outcome.value->images));
    }
    m_loading = false;
    // Set after a failed read as well: it says that a read has ended, not that it succeeded.
    m_loaded = true;
    emit stateChanged();
}

QString StockTakingLogController::deleteQuestion(int row) const
{
    // A row that is gone gives an empty question.
    const StockTakingRecord* record = m_records.recordAt(row);
    if (!record)
        return {};
    return QStringLiteral("确定要删除「") + record->goodsKind + QLatin1Char('-') + record->goodsName
        + QStringLiteral("」的盘点记录吗？");
}

QCoro::Task<> StockTakingLogController::removeTask(int row)
{
    const StockTakingRecord* record = m_records.recordAt(row);
    if (m_deleting || !record || !m_database)
        co_return;
    const QPointer<StockTakingLogController> self(this);
    // The id is copied because the record pointer and the row may no longer fit once the list is
    // read again during the wait.
    const int id = record->id;
    // Set before the question is asked, so a second delete request is dropped while the first
    // still waits for its answer.
    m_deleting = true;
    emit stateChanged();
    // Without a guard the page has no way to ask, so nothing is deleted.
    bool confirmed = false;
    if (m_guard) {
        QCoro::Task<bool> asking = m_guard->confirm(QStringLiteral("删除盘点记录"));
        confirmed = co_await std::move(asking);
    }
    if (!self)
        co_return;
    if (!confirmed) {
        m_deleting = false;
        emit stateChanged();
        co_return;
    }
    bool removed = false;
    try {
        removed = ExtensionRepository(m_database->database()).deleteStockTakingRecord(id);
    } catch (const std::exception& error) {
        qCWarning(lcStockTaking) << "deleting a log row failed:" << error.what();
    }
    // Reads again even if the deletion failed, so the list shows what the database holds. The
    // deleting flag stays set until then.
    co_await read();
    if (!self)
        co_return;
    m_deleting = false;
    emit stateChanged();
    emit finished(removed ? QStringLiteral("删除成功~") : QStringLiteral("删除失败!"));
}
