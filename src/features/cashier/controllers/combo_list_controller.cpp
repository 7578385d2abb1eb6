/*
 * Backs a tile list of either combinations or pre-stock orders, with m_preStock choosing the
 * repository and the actions allowed. List, history and inventory reads run on the read pool as
 * coroutines, and a result is kept only while its ticket is still the newest. Writes go straight
 * through database() without leaving the calling thread. Selling and booking hold m_busy until
 * read() has refilled the tiles, while save() only starts that reload. The edit form copies a tile
 * in begin(), so later list reads do not touch what is being edited. Later calls use the warehouse
 * given to the last read().
 */
#include "combo_list_controller.h"

#include "database/database_read_pool.h"
#include "features/cashier/data/checkout_repository.h"
#include "features/cashier/data/combination_repository.h"
#include "features/cashier/data/pre_stock_repository.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "utils/input_kit.h"
#include "utils/number_text.h"

#include <QLoggingCategory>
#include <qcoro/qcorofuture.h>

Q_LOGGING_CATEGORY(lcCombo, "stockmere.combo")

namespace {

// Typed text as a number, after InputKit has normalized its characters. Text that does not read as
// a number gives 0, which addPicked() refuses just like a typed 0.
double typedNumber(const QString& text)
{
    TextEditValue value;
    value.text = text.trimmed();
    return NumberText::parseNumberOrNone(InputKit::normalizeNumberCharacters(value).text).value_or(0);
}

// What one background read brings back in either mode. For pre-stock orders done[i] belongs to
// owners[i], so both lists must be filled together; for combinations `done` stays empty.
struct Owners {
    QList<CombinationModel> owners;
    QList<bool> done;
};

} // namespace

ComboListController::ComboListController(QObject* parent) : QObject(parent)
{
    // The model gets the address of m_history, not a list of its own to fill. m_history is
    // declared before the model and so is destroyed after it, an order the class has to keep.
    m_historyModel.setOrders(&m_history);
    m_historyModel.setCombination(true);
    m_tiles.setDoneFilter(std::nullopt);
}

// Switches the mode and the done filter but reads nothing: the tiles keep the previous mode's rows
// until the next read(). The filter is lifted for combinations, which carry no done flags.
void ComboListController::setPreStock(bool preStock)
{
    if (preStock == m_preStock)
        return;
    m_preStock = preStock;
    m_tiles.setDoneFilter(m_preStock ? std::optional<bool>(m_showDone) : std::nullopt);
    emit changed();
}

void ComboListController::setEnglish(bool english)
{
    if (english == m_english)
        return;
    m_english = english;
    m_historyModel.setEnglish(english);
    emit changed();
}

void ComboListController::setShowDone(bool done)
{
    if (done == m_showDone)
        return;
    // Remembered in both modes, but applied to the tiles only in pre-stock mode; setPreStock(true)
    // picks up a value set earlier.
    m_showDone = done;
    if (m_preStock)
        m_tiles.setDoneFilter(done);
    emit changed();
}

void ComboListController::setBusy(bool busy)
{
    m_busy = busy;
    emit changed();
}

QCoro::Task<> ComboListController::read(int warehouseId)
{
    // The controller can be destroyed while the coroutine is suspended. The QPointer lives in the
    // coroutine frame and turns null then, so it has to be tested before any member is used again.
    const QPointer<ComboListController> self(this);
    m_warehouseId = warehouseId;
    if (!m_database)
        co_return;
    // Numbers the reads so that only the latest one fills the list. If warehouse 1 is read with
    // ticket 5 and warehouse 2 with ticket 6 before the first answers, the first finds m_ticket at
    // 6 and drops its rows.
    const quint64 ticket = ++m_ticket;
    m_loading = true;
    emit changed();
    try {
        // Readers cannot create the file: on a new device the writer does, first.
        m_database->database().open();
    } catch (const std::exception& error) {
        // Only logged: the pool read below still runs, and its outcome decides what the list
        // shows.
        qCWarning(lcCombo) << "opening the database failed:" << error.what();
    }
    const bool preStock = m_preStock;
    // The work runs away from this object, so it captures plain copies and never `this`. A mode
    // switch during the read therefore cannot mix the two repositories.
    auto outcome = co_await m_database->readPool().run([warehouseId, preStock](LocalDatabase& db) {
        Owners read;
        if (preStock) {
            for (const auto& [done, order] : PreStockRepository(db).fetchOrders(warehouseId)) {
                read.done.append(done);
                read.owners.append(order);
            }
        } else {
            read.owners = CombinationRepository(db).fetchCombinations(warehouseId);
        }
        return read;
    });
    // An overtaken read leaves m_loading set, because the newer read is still under way and clears
    // it itself.
    if (!self || ticket != m_ticket)
        co_return;
    if (!outcome.ok())
        qCWarning(lcCombo) << "list read failed:" << outcome.error;
    // A failed read empties the list rather than leaving the rows of an earlier warehouse or mode
    // on screen.
    Owners read = outcome.ok() ? std::move(*outcome.value) : Owners();
    m_tiles.setOwners(std::move(read.owners), std::move(read.done));
    m_loading = false;
    emit changed();
}

QCoro::Task<> ComboListController::readHistory()
{
    const QPointer<ComboListController> self(this);
    if (!m_database)
        co_return;
    // Counted apart from m_ticket, so that reloading the tiles does not discard a history read in
    // progress, nor the other way round.
    const quint64 ticket = ++m_historyTicket;
    const int warehouseId = m_warehouseId;
    m_loadingHistory = true;
    emit changed();
    auto outcome = co_await m_database->readPool().run(
        [warehouseId](LocalDatabase& db) { return CheckoutRepository(db).fetchHistory(warehouseId, true, false); });
    if (!self || ticket != m_historyTicket)
        co_return;
    if (!outcome.ok())
        qCWarning(lcCombo) << "history read failed:" << outcome.error;
    m_history = outcome.ok() ? std::move(*outcome.value) : QList<CheckoutOrder>();
    // The address is the same as before, but the list behind it was just replaced, so the model is
    // given it again.
    m_historyModel.setOrders(&m_history);
    m_loadingHistory = false;
    emit changed();
}

QString ComboListController::nameAt(int row) const
{
    const CombinationModel* owner = m_tiles.ownerAt(row);
    return owner ? owner->name : QString();
}

// The digit check comes before toInt() because toInt() alone would accept a sign, as in "+3". " 3
// " gives 3; "1.5", "-2" and "0" give none, and so does a number too large for an int, through
// `ok`.
std::optional<int> ComboListController::setsFrom(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const QChar c : trimmed) {
        if (!c.isDigit())
            return std::nullopt;
    }
    bool ok = false;
    const int sets = trimmed.toInt(&ok);
    return ok && sets > 0 ? std::optional<int>(sets) : std::nullopt;
}

// Returns none when the sale went through and also when it was not started, so a caller that must
// tell these apart tests the conditions first, as sellWithCodes() does. Otherwise the text is the
// refusal or the error.
QCoro::Task<std::optional<QString>> ComboListController::sellTile(int row, int sets, QMap<int, QStringList> codes)
{
    const CombinationModel* owner = m_tiles.ownerAt(row);
    if (m_busy || !owner || !m_database || m_preStock)
        co_return std::nullopt;
    setBusy(true);
    // A copy, because `owner` points into the tile model, whose rows are replaced by the read()
    // further down.
    const CombinationModel combination = *owner;
    std::optional<QString> refusal;
    CheckoutOrder sold;
    try {
        refusal = CombinationRepository(m_database->database())
                      .sellCombination(combination, sets, m_warehouseId, codes, &sold);
    } catch (const std::exception& error) {
        qCWarning(lcCombo) << "combination sale failed:" << error.what();
        refusal = QString::fromUtf8(error.what());
    }
    // Busy until the list is read again: a repeated press finds nothing to do.
    const QPointer<ComboListController> self(this);
    // Sent before the reload, so a receipt does not wait for it. `self` is taken before the
    // signal, since a connected slot may destroy the controller; the steps after it test it again.
    if (!refusal)
        emit saleCompleted(sold.id, true, sold.actualAmount);
    if (self && !refusal)
        co_await read(m_warehouseId);
    if (self)
        setBusy(false);
    co_return refusal;
}

QCoro::Task<std::optional<QString>> ComboListController::bookTile(int row)
{
    const CombinationModel* owner = m_tiles.ownerAt(row);
    // A done order is turned away here, so it is not booked a second time from this list. As in
    // sellTile(), none stands for "not started" as well as for success.
    if (m_busy || !owner || !m_database || !m_preStock || m_tiles.doneAt(row))
        co_return std::nullopt;
    setBusy(true);
    const CombinationModel order = *owner;
    std::optional<QString> refusal;
    try {
        refusal = PreStockRepository(m_database->database()).confirmInbound(order, m_warehouseId);
    } catch (const std::exception& error) {
        qCWarning(lcCombo) << "pre-stock booking failed:" << error.what();
        refusal = QString::fromUtf8(error.what());
    }
    const QPointer<ComboListController> self(this);
    // Read again either way: a refusal may come from an order booked elsewhere.
    co_await read(m_warehouseId);
    if (self)
        setBusy(false);
    co_return refusal;
}

// Stores under the given id, or under a fresh one from the repository when it is empty. None means
// stored. It does not reload the list; save() does that.
std::optional<QString> ComboListController::saveOwner(const QString& id, const QString& name,
                                                      const QList<CombinationGoodsItem>& goods)
{
    if (!m_database)
        return QString();
    try {
        if (m_preStock) {
            PreStockRepository repository(m_database->database());
            // The two repositories take the same values in a different order: goods, name, id
            // here, but id, goods, name for a combination.
            repository.saveOrder(goods, name, id.isEmpty() ? repository.newOrderId() : id, m_warehouseId);
        } else {
            CombinationRepository repository(m_database->database());
            repository.saveCombination(id.isEmpty() ? repository.newCombinationId() : id, goods, name, m_warehouseId);
        }
    } catch (const std::exception& error) {
        qCWarning(lcCombo) << "saving failed:" << error.what();
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

QCoro::Task<bool> ComboListController::removeTile(int row)
{
    const CombinationModel* owner = m_tiles.ownerAt(row);
    if (m_busy || !owner || !m_database)
        co_return false;
    // The id and the warehouse are copied before the confirmation, which may stay open for long.
    // The list can be read again meanwhile, so `row` may then stand for another tile and `owner`
    // may dangle.
    const QString id = owner->id;
    const int warehouseId = m_warehouseId;
    const QPointer<ComboListController> self(this);
    setBusy(true);
    // Without a guard there is nobody to ask, and the deletion goes ahead unconfirmed.
    bool confirmed = true;
    if (m_guard)
        confirmed = co_await m_guard->confirm(m_preStock ? QStringLiteral("删除预入库单") : QStringLiteral("删除组合"));
    if (!self)
        co_return false;
    // Busy covers the confirmation only; it is lowered on a refusal too, or the panel would stay
    // locked.
    setBusy(false);
    if (!confirmed)
        co_return false;
    try {
        if (m_preStock)
            PreStockRepository(m_database->database()).deleteOrder(id, warehouseId);
        else
            CombinationRepository(m_database->database()).deleteCombination(id, warehouseId);
    } catch (const std::exception& error) {
        qCWarning(lcCombo) << "deleting failed:" << error.what();
        // Reported from here because remove() drops the returned bool, so a failure would
        // otherwise go unseen.
        emit finished(QStringLiteral("remove"), QString::fromUtf8(error.what()));
        co_return false;
    }
    co_await read(warehouseId);
    co_return true;
}

// Tells the sell dialog which lines need serial codes. Sets that do not read, an unknown row or
// pre-stock mode give an empty list. The `line` of each entry is the key under which
// sellWithCodes() expects the chosen codes.
QVariantList ComboListController::serialNeeds(int row, const QString& setsText) const
{
    QVariantList needs;
    const CombinationModel* owner = m_tiles.ownerAt(row);
    const std::optional<int> sets = setsFrom(setsText);
    if (!owner || !sets || !m_database || m_preStock)
        return needs;
    try {
        for (const CombinationRepository::SerialNeed& need :
             CombinationRepository(m_database->database()).serialNeeds(*owner, *sets, m_warehouseId))
            needs.append(QVariantMap{{QStringLiteral("line"), need.line},
                                     {QStringLiteral("name"), need.goodsName},
                                     {QStringLiteral("need"), need.need},
                                     {QStringLiteral("codes"), need.codes}});
    } catch (const std::exception& error) {
        qCWarning(lcCombo) << "serial codes read failed:" << error.what();
    }
    return needs;
}

void ComboListController::sellWithCodes(int row, const QString& setsText, const QVariantMap& codes)
{
    // Nothing to do is not a sale: no message at all.
    const std::optional<int> sets = setsFrom(setsText);
    // sellTile() would answer these cases with none, which the callback below turns into "", the
    // sign of success. Testing them first keeps a second press while busy from being announced as
    // a sale.
    if (!sets || m_busy || m_preStock || !m_tiles.ownerAt(row))
        return;
    QMap<int, QStringList> chosen;
    // The map from QML has text keys, while the sale wants line indexes: {"2": ["A1"]} becomes 2 →
    // ["A1"].
    for (auto it = codes.constBegin(); it != codes.constEnd(); ++it)
        chosen.insert(it.key().toInt(), it.value().toStringList());
    // With `this` as context the callback is not run once the controller is gone, so the captured
    // pointer stays valid whenever it is used.
    QCoro::connect(sellTile(row, *sets, std::move(chosen)), this, [this](std::optional<QString> message) {
        emit finished(QStringLiteral("sell"), message.value_or(QString()));
    });
}

void ComboListController::book(int row)
{
    // Mirrors the conditions in bookTile(), so that a press with nothing to book ends without a
    // message instead of as a success.
    if (m_busy || !m_preStock || !m_tiles.ownerAt(row) || m_tiles.doneAt(row))
        return;
    QCoro::connect(bookTile(row), this, [this](std::optional<QString> message) {
        emit finished(QStringLiteral("book"), message.value_or(QString()));
    });
}

void ComboListController::save(ComboEditForm* form)
{
    // A form that fails its check is ignored without a finished() signal; the dialog gets the
    // reason from check() itself.
    if (!form || !form->check().isEmpty())
        return;
    const std::optional<QString> failure = saveOwner(form->ownerId(), form->trimmedName(), form->goods());
    // Started but not awaited: finished() goes out without waiting for the new rows.
    if (!failure)
        read(m_warehouseId);
    emit finished(QStringLiteral("save"), failure.value_or(QString()));
}

void ComboListController::remove(int row)
{
    removeTile(row);
}

QVariantMap ComboListController::orderAt(int historyRow) const
{
    // A row without an order gives an empty map, returned as it is. Otherwise the lines are read
    // on demand and added under "items", which stays an empty list if that read fails.
    QVariantMap order = m_historyModel.data(m_historyModel.index(historyRow), CheckoutHistoryModel::OrderRole).toMap();
    if (order.isEmpty() || !m_database)
        return order;
    QVariantList items;
    try {
        for (const QVariantMap& item : CheckoutRepository(m_database->database())
                                           .fetchOrderLines(order.value(QStringLiteral("id")).toString(), m_warehouseId,
                                                            true))
            items.append(item);
    } catch (const std::exception& error) {
        qCWarning(lcCombo) << "order lines read failed:" << error.what();
    }
    order.insert(QStringLiteral("items"), items);
    return order;
}

// ---------------------------------------------------------------- edit form

ComboEditForm::ComboEditForm(QObject* parent) : QObject(parent) {}

// Resets the form for a new dialog. A negative row, a null list or a row without a tile starts a
// new entry with an empty id. It also takes over the list's warehouse, so it has to run before
// readPicker().
void ComboEditForm::begin(ComboListController* list, int row)
{
    const CombinationModel* owner = list && row >= 0 ? list->tiles()->ownerAt(row) : nullptr;
    if (list) {
        m_warehouseId = list->warehouseId();
        // A database set on the form itself wins; the list's is only a fallback, fetched through
        // the property because the controller has no public getter for it.
        if (!m_database)
            m_database = list->property("database").value<AppDatabase*>();
    }
    m_editing = owner != nullptr;
    m_ownerId = owner ? owner->id : QString();
    m_name = owner ? owner->name : QString();
    m_lines.setLines(owner ? owner->goods : QList<CombinationGoodsItem>());
    m_picker.setSearch({});
    emit changed();
}

QCoro::Task<> ComboEditForm::readPicker()
{
    const QPointer<ComboEditForm> self(this);
    if (!m_database)
        co_return;
    // Same scheme as the list reads: when the picker is opened twice in a row, only the later
    // inventory is shown.
    const quint64 ticket = ++m_ticket;
    const int warehouseId = m_warehouseId;
    m_loadingPicker = true;
    emit changed();
    auto outcome = co_await m_database->readPool().run(
        [warehouseId](LocalDatabase& db) { return WarehouseRepository(db).fetchInventory(warehouseId); });
    if (!self || ticket != m_ticket)
        co_return;
    if (!outcome.ok())
        qCWarning(lcCombo) << "inventory read failed:" << outcome.error;
    m_picker.setInventory(outcome.ok() ? std::move(*outcome.value) : QList<WarehouseRecord>());
    m_loadingPicker = false;
    emit changed();
}

QString ComboEditForm::pickedName(int pickerRow) const
{
    // Picker rows count the goods as filtered by the search, while inventory() is the whole list.
    // sourceRow() translates between them, and a negative result means no such row.
    const int source = m_picker.sourceRow(pickerRow);
    return source >= 0 ? m_picker.inventory().at(source).goodsName : QString();
}

bool ComboEditForm::addPicked(int pickerRow, const QString& quantityText)
{
    const int source = m_picker.sourceRow(pickerRow);
    const double quantity = typedNumber(quantityText);
    // Written as !(quantity > 0) rather than quantity <= 0 so that a NaN is refused too.
    if (source < 0 || !(quantity > 0))
        return false;
    addLine(m_picker.inventory().at(source), quantity);
    return true;
}

void ComboEditForm::addLine(const WarehouseRecord& goods, double quantity)
{
    CombinationGoodsItem line;
    line.goodsKind = goods.goodsKind;
    line.goodsName = goods.goodsName;
    line.qrCode = goods.qrCode;
    line.firstUnit = goods.firstUnit;
    line.count = quantity;
    // The sale price if one is set, else the plain price: sale 15 and price 12 give 15, sale 0 and
    // price 12 give 12. goodsOldPurchasePrice below takes the plain price in both cases.
    line.unitPrice = goods.salePrice > 0 ? goods.salePrice : goods.price;
    line.goodsOldPurchasePrice = QString::fromStdString(NumberText::doubleText(goods.price));
    line.weighed = goods.isWeighed;
    line.fresh = goods.isFresh;
    m_lines.append(line);
    emit changed();
}

void ComboEditForm::removeLine(int row)
{
    m_lines.removeAt(row);
    emit changed();
}

// Reports one problem at a time, the name before the goods. save() relies on an empty result
// before it stores anything.
QString ComboEditForm::check() const
{
    if (m_name.trimmed().isEmpty())
        return QStringLiteral("请输入组合名称");
    if (m_lines.lines().isEmpty())
        return QStringLiteral("请至少添加一个商品");
    return {};
}

QString ComboEditForm::title() const
{
    return m_editing ? QStringLiteral("编辑组合") : QStringLiteral("新建组合");
}

QString ComboEditForm::totalText() const
{
    return QString::number(CombinationModel::sumMoney(m_lines.lines()), 'f', 2);
}
