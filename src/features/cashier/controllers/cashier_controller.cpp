/*
 * Keeps one warehouse's cart, applies stock and price rules to its lines, and books it as a
 * checkout order. Goods are looked up in the inventory snapshot that readInventory puts into the
 * picker; picking, scanning and the specification choices search that list, not the database. Code
 * that changes m_cart also tells the cart model which row changed and then emits changed() for the
 * bound properties. After a booking, settle puts the order on top of the history, empties the cart
 * and reads history and inventory again, so stock limits follow the sale. readHistory uses the
 * warehouse that readInventory last set, so a change of warehouse starts with the inventory.
 */
#include "cashier_controller.h"

#include "database/database_read_pool.h"
#include "features/cashier/data/checkout_repository.h"
#include "features/warehouse/data/spec_params.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "ui/app_database.h"
#include "utils/input_kit.h"
#include "utils/number_text.h"

#include <QLoggingCategory>
#include <qcoro/qcorofuture.h>

#include <cmath>

Q_LOGGING_CATEGORY(lcCashier, "stockmere.cashier")

namespace {

// A row field's text as a number; none when it does not read as one.
std::optional<double> typed(const QString& text)
{
    // A blank field gives none rather than 0, so the row edits leave the line as it is.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The normalizer works on an edit value, so the text is wrapped in one and only its text is
    // taken back.
    TextEditValue value;
    value.text = trimmed;
    return NumberText::parseNumberOrNone(InputKit::normalizeNumberCharacters(value).text);
}

bool isWhole(double value)
{
    // 2.0 equals its floor, 2.5 does not; NaN compares unequal and so is not whole.
    return std::floor(value) == value;
}

} // namespace

CashierController::CashierController(QObject* parent) : QObject(parent)
{
    // The model gets a pointer to the member list. The same call is repeated after the list
    // changes, in readHistory and settle.
    m_historyModel.setOrders(&m_history);
}

void CashierController::setEnglish(bool english)
{
    if (english == m_english)
        return;
    m_english = english;
    m_historyModel.setEnglish(english);
    emit changed();
}

QString CashierController::_fmt(double value)
{
    // 3 gives "3" and 2.5 gives "2.50".
    return isWhole(value) ? QString::number(value, 'f', 0) : QString::number(value, 'f', 2);
}

double CashierController::totalMoney() const
{
    // The sum of the lines before the settlement's preferential and discount, which belong to the
    // order; 0 for an empty cart.
    double total = 0;
    for (const CashierItem& line : m_cart)
        total += line.lineTotal();
    return total;
}

double CashierController::totalCount() const
{
    // Pieces and weighed amounts are added alike: 2 pieces and 0.5 of a weighed goods make 2.5.
    double total = 0;
    for (const CashierItem& line : m_cart)
        total += line.count;
    return total;
}

QString CashierController::totalCountText() const
{
    // Lines that are not weighed hold whole counts, so decimals can appear only with a weighed
    // line in the cart: 2 pieces and 0.5 weighed show "2.50".
    const double count = totalCount();
    return hasDecimalGoods() ? _fmt(count) : QString::number(count, 'f', 0);
}

bool CashierController::hasDecimalGoods() const
{
    // Goes by the kind of goods, not the count: a weighed line of exactly 2 still answers true.
    return std::any_of(m_cart.cbegin(), m_cart.cend(), [](const CashierItem& line) { return line.weighed; });
}

// ---------------------------------------------------------------- reads

QCoro::Task<> CashierController::readInventory(int warehouseId)
{
    // The controller can be destroyed while the read is awaited. This pointer lives in the
    // coroutine and turns null then, so it can be tested where `this` cannot.
    const QPointer<CashierController> self(this);
    // Stored before the database check, so the chosen warehouse is kept even when there is no
    // database to read yet.
    m_warehouseId = warehouseId;
    if (!m_database)
        co_return;
    // Lets the latest request win. If warehouse 1 is read with ticket 4 and the user switches to
    // warehouse 2 with ticket 5, the first read resumes, sees 5 and drops its rows.
    const quint64 ticket = ++m_inventoryTicket;
    m_loadingInventory = true;
    emit changed();
    try {
        // Readers cannot create the file: on a new device the writer does, first.
        m_database->database().open();
    } catch (const std::exception& error) {
        // Not fatal here: the read below still runs and reports its own failure in the outcome.
        qCWarning(lcCashier) << "opening the database failed:" << error.what();
    }
    // The work captures the id by value and nothing of the controller, so it does not depend on
    // the controller outliving it.
    auto outcome = co_await m_database->readPool().run(
        [warehouseId](LocalDatabase& db) { return WarehouseRepository(db).fetchInventory(warehouseId); });
    // `self` is tested first because the ticket is a member. An overtaken read also leaves the
    // loading flag alone; the newer one clears it.
    if (!self || ticket != m_inventoryTicket)
        co_return;
    if (!outcome.ok())
        qCWarning(lcCashier) << "inventory read failed:" << outcome.error;
    // A failed read empties the picker, so goods of the previous warehouse cannot be sold under
    // the new id.
    m_picker.setInventory(outcome.ok() ? std::move(*outcome.value) : QList<WarehouseRecord>());
    m_loadingInventory = false;
    emit changed();
}

QCoro::Task<> CashierController::readHistory()
{
    const QPointer<CashierController> self(this);
    if (!m_database)
        co_return;
    // Counted apart from the inventory's ticket, so both reads can run at once without cancelling
    // each other.
    const quint64 ticket = ++m_historyTicket;
    // Copied for the read, since m_warehouseId may change while it runs.
    const int warehouseId = m_warehouseId;
    m_loadingHistory = true;
    emit changed();
    auto outcome = co_await m_database->readPool().run(
        // The cards show no lines; the detail reads its order's (orderAt).
        [warehouseId](LocalDatabase& db) { return CheckoutRepository(db).fetchHistory(warehouseId, false, false); });
    if (!self || ticket != m_historyTicket)
        co_return;
    if (!outcome.ok())
        qCWarning(lcCashier) << "history read failed:" << outcome.error;
    // Credit marks live on the stock-out records, not the order: keep the ones this panel settled.
    QHash<QString, bool> debts;
    // Must run before m_history is replaced below, as the old list is the source of the marks.
    for (const CheckoutOrder& order : std::as_const(m_history)) {
        if (order.debt)
            debts.insert(order.id, true);
    }
    QList<CheckoutOrder> orders = outcome.ok() ? std::move(*outcome.value) : QList<CheckoutOrder>();
    // Matched by order id; an order that was not marked in the old list ends up without debt.
    for (CheckoutOrder& order : orders)
        order.debt = debts.value(order.id, false);
    m_history = std::move(orders);
    m_historyModel.setOrders(&m_history);
    m_loadingHistory = false;
    emit changed();
}

// ---------------------------------------------------------------- adding

void CashierController::addRecord(const WarehouseRecord& record)
{
    addLine(CashierItem::fromRecord(record));
}

void CashierController::addLine(const CashierItem& fresh)
{
    // Goods already in the cart raise their line instead of adding a second one. At the limit
    // nothing is added: with stock 3, a count of 3 stays 3.
    for (qsizetype i = 0; i < m_cart.size(); ++i) {
        CashierItem& line = m_cart[i];
        if (!line.sameGoods(fresh))
            continue;
        if (line.count < line.stock) {
            line.count += 1;
            m_cartModel.lineChanged(int(i));
        }
        emit changed();
        return;
    }
    // The append stands between the two model calls so that attached views learn of the new row in
    // step with the list.
    m_cartModel.beginAppend();
    m_cart.append(fresh);
    m_cartModel.endAppend();
    emit changed();
}

const WarehouseRecord* CashierController::pickedRecord(int pickerRow) const
{
    // Picker rows count the shown goods, so a search shifts them against the inventory; a negative
    // source means no such row. The returned pointer leads into the picker's list and must not be
    // kept across setInventory.
    const int source = m_picker.sourceRow(pickerRow);
    return source < 0 ? nullptr : &m_picker.inventory().at(source);
}

void CashierController::addPicked(int pickerRow)
{
    if (const WarehouseRecord* record = pickedRecord(pickerRow))
        addRecord(*record);
}

QStringList CashierController::serialCodesOfPicked(int pickerRow) const
{
    // A row that does not exist and goods without serial numbers both give an empty list.
    const WarehouseRecord* record = pickedRecord(pickerRow);
    if (!record || !record->isSN)
        return {};
    // For serial goods the qrCode field holds all the codes in one text. With A, B and C there and
    // B on a line, A and C are offered.
    QStringList codes = WarehouseRepository::splitSerialCodes(record->qrCode);
    // Codes already on a line are not offered again.
    for (const CashierItem& line : m_cart) {
        if (line.goodsKind == record->goodsKind && line.goodsName == record->goodsName) {
            for (const QString& code : line.serialCodes)
                codes.removeAll(code);
        }
    }
    return codes;
}

void CashierController::addSerialCodes(int pickerRow, const QStringList& codes)
{
    const WarehouseRecord* record = pickedRecord(pickerRow);
    if (!record || !record->isSN || codes.isEmpty())
        return;
    // Worked out afresh instead of relying on the passed codes, which may be outdated by the time
    // they arrive.
    const QStringList available = serialCodesOfPicked(pickerRow);
    CashierItem* target = nullptr;
    int row = -1;
    for (qsizetype i = 0; i < m_cart.size(); ++i) {
        if (m_cart[i].goodsKind == record->goodsKind && m_cart[i].goodsName == record->goodsName) {
            target = &m_cart[i];
            row = int(i);
            break;
        }
    }
    if (!target) {
        // The new line starts at 0 because its count is set from the accepted codes below.
        // `target` is taken after the append, since appending may move the list's elements.
        m_cartModel.beginAppend();
        CashierItem line = CashierItem::fromRecord(*record);
        line.count = 0;
        m_cart.append(line);
        m_cartModel.endAppend();
        row = int(m_cart.size() - 1);
        target = &m_cart[row];
    }
    for (const QString& code : codes) {
        // The second test catches a code repeated within `codes`: A, A adds A once.
        if (available.contains(code) && !target->serialCodes.contains(code))
            target->serialCodes.append(code);
    }
    // Keeps the rule that updateCount enforces: a serial line's count equals its number of codes.
    target->count = target->serialCodes.size();
    // No code was accepted, so the line goes again. removeAt emits changed() and leaves `target`
    // dangling, hence the return.
    if (target->count == 0) {
        removeAt(row);
        return;
    }
    m_cartModel.lineChanged(row);
    emit changed();
}

bool CashierController::addByQrCode(const QString& code)
{
    if (code.isEmpty())
        return false;
    const QList<WarehouseRecord>& inventory = m_picker.inventory();
    // The goods barcode first, most recently updated goods first.
    for (const WarehouseRecord& record : inventory) {
        // Serial goods are passed over here because their qrCode is a list of codes, handled last.
        if (!record.isSN && !record.qrCode.isEmpty() && record.qrCode == code) {
            addRecord(record);
            return true;
        }
    }
    // Then a specification's own barcode, which names the specification.
    for (const WarehouseRecord& record : inventory) {
        // A quick text search that spares parsing most goods. It can hit part of a longer code, as
        // 123 in 91234, so the parsed code is compared in full below.
        if (!record.hasSpecs || !record.goodsParamsArr.contains(code))
            continue;
        for (const SpecItem& spec : SpecParams::parse(record.goodsParamsArr)) {
            if (spec.goodsQRCode != code)
                continue;
            // The line takes the specification's own count as its stock, so later edits are
            // limited by that specification and not by the goods' total.
            CashierItem line = CashierItem::fromRecord(record);
            line.specColor = spec.color;
            line.specSize = spec.size;
            line.stock = spec.count;
            addLine(line);
            return true;
        }
    }
    // Then a serial code: that goods with that code.
    for (qsizetype i = 0; i < inventory.size(); ++i) {
        const WarehouseRecord& record = inventory.at(i);
        if (!record.isSN || !WarehouseRepository::splitSerialCodes(record.qrCode).contains(code))
            continue;
        for (qsizetype row = 0; row < m_cart.size(); ++row) {
            CashierItem& line = m_cart[row];
            if (line.goodsKind == record.goodsKind && line.goodsName == record.goodsName) {
                // Scanning a code that is already on the line changes nothing but still answers
                // true, as the goods was found.
                if (!line.serialCodes.contains(code)) {
                    line.serialCodes.append(code);
                    line.count = line.serialCodes.size();
                    m_cartModel.lineChanged(int(row));
                }
                emit changed();
                return true;
            }
        }
        CashierItem line = CashierItem::fromRecord(record);
        line.serialCodes = {code};
        line.count = 1;
        m_cartModel.beginAppend();
        m_cart.append(line);
        m_cartModel.endAppend();
        emit changed();
        return true;
    }
    return false;
}

void CashierController::removeAt(int index)
{
    // An index outside the cart is ignored.
    if (index < 0 || index >= m_cart.size())
        return;
    m_cartModel.beginRemove(index);
    m_cart.removeAt(index);
    m_cartModel.endRemove();
    emit changed();
}

void CashierController::clearCart()
{
    if (m_cart.isEmpty())
        return;
    // The clearing is passed as a function so that the model can run it inside its own reset.
    m_cartModel.resetAll([this] { m_cart.clear(); });
    emit changed();
}

// ---------------------------------------------------------------- editing

std::optional<QString> CashierController::updateCount(CashierItem& item, double value)
{
    // Written as a negation so that NaN is refused along with 0 and negative numbers.
    if (!(value > 0))
        return QStringLiteral("请输入有效数量");
    if (!item.weighed && !isWhole(value))
        return QStringLiteral("该商品只能按整数销售");
    // Selling exactly the stock is allowed.
    if (value > item.stock)
        return QStringLiteral("超过最大库存数");
    // A serial line's count is its codes.
    if (item.withSerials && value != item.serialCodes.size())
        return QStringLiteral("序列号商品的数量由所选序列号决定");
    // Reached only when every check has passed, so a refused value leaves the old count.
    item.count = value;
    return std::nullopt;
}

void CashierController::updateSellPrice(CashierItem& item, double value)
{
    // A negative price becomes 0. The discount rate is kept and the discounted price follows: 200
    // at a rate of 90 gives 180.
    const double price = std::max(0.0, value);
    item.sellUnitPrice = price;
    item.discountPrice = price * item.discountRate / 100;
}

std::optional<QString> CashierController::updateDiscountRate(CashierItem& item, double value)
{
    // The rate is the percentage still paid: 80 on a price of 50 gives 40, and 100 means no
    // discount.
    if (!(value > 0) || value > 100)
        return QStringLiteral("请输入折扣 1-100");
    item.discountRate = value;
    item.discountPrice = item.sellUnitPrice * value / 100;
    return std::nullopt;
}

void CashierController::updateDiscountPrice(CashierItem& item, double value)
{
    const double price = std::max(0.0, value);
    item.discountPrice = price;
    // Works backwards with the rate kept: a discounted price of 90 at a rate of 80 gives a sell
    // price of 112.5. Without a positive rate there is nothing to divide by and the sell price
    // stays.
    if (item.discountRate > 0)
        item.sellUnitPrice = price / (item.discountRate / 100);
}

CashierItem* CashierController::lineAt(int index)
{
    // The pointer leads into m_cart and is good only until lines are added or removed.
    return index >= 0 && index < m_cart.size() ? &m_cart[index] : nullptr;
}

void CashierController::lineEdited(int index)
{
    m_cartModel.lineChanged(index);
    emit changed();
}

QString CashierController::updateCount(int index, const QString& text)
{
    CashierItem* line = lineAt(index);
    const std::optional<double> value = typed(text);
    if (!line || !value)
        return {};
    // A refusal returns before lineEdited, so neither the model nor the bindings are told of a
    // change.
    if (const auto refusal = updateCount(*line, *value))
        return *refusal;
    lineEdited(index);
    return {};
}

QString CashierController::updateDiscountRate(int index, const QString& text)
{
    CashierItem* line = lineAt(index);
    const std::optional<double> value = typed(text);
    if (!line || !value)
        return {};
    if (const auto refusal = updateDiscountRate(*line, *value))
        return *refusal;
    lineEdited(index);
    return {};
}

void CashierController::updateSellPrice(int index, const QString& text)
{
    CashierItem* line = lineAt(index);
    const std::optional<double> value = typed(text);
    if (!line || !value)
        return;
    // Prices are clamped rather than refused, so there is no message to return: "-5" sets 0.
    updateSellPrice(*line, *value);
    lineEdited(index);
}

void CashierController::updateDiscountPrice(int index, const QString& text)
{
    CashierItem* line = lineAt(index);
    const std::optional<double> value = typed(text);
    if (!line || !value)
        return;
    updateDiscountPrice(*line, *value);
    lineEdited(index);
}

namespace {

const WarehouseRecord* recordOf(const QList<WarehouseRecord>& inventory, const CashierItem& line)
{
    // Compares kind and name only; the specification is left to the caller.
    for (const WarehouseRecord& record : inventory) {
        if (record.goodsKind == line.goodsKind && record.goodsName == line.goodsName)
            return &record;
    }
    return nullptr;
}

} // namespace

QStringList CashierController::specOptions(int index) const
{
    if (index < 0 || index >= m_cart.size() || !m_cart.at(index).withSpecs)
        return {};
    const WarehouseRecord* record = recordOf(m_picker.inventory(), m_cart.at(index));
    QStringList options;
    if (!record)
        return options;
    // The options keep the order of specEntries(), because specChoice and chooseSpec use positions
    // in that same list.
    for (const RecordSpecEntry& spec : record->specEntries())
        options.append(spec.label() + QStringLiteral(" (") + _fmt(spec.count) + QLatin1Char(')'));
    return options;
}

int CashierController::specChoice(int index) const
{
    if (index < 0 || index >= m_cart.size())
        return -1;
    const CashierItem& line = m_cart.at(index);
    const WarehouseRecord* record = recordOf(m_picker.inventory(), line);
    if (!record)
        return -1;
    const QList<RecordSpecEntry> specs = record->specEntries();
    for (qsizetype i = 0; i < specs.size(); ++i) {
        if (specs.at(i).color == line.specColor && specs.at(i).size == line.specSize)
            return int(i);
    }
    // The goods no longer lists the line's colour and size.
    return -1;
}

QString CashierController::chooseSpec(int index, int option)
{
    CashierItem* line = lineAt(index);
    if (!line || !line->withSpecs)
        return {};
    const WarehouseRecord* record = recordOf(m_picker.inventory(), *line);
    if (!record)
        return {};
    const QList<RecordSpecEntry> specs = record->specEntries();
    if (option < 0 || option >= specs.size())
        return {};
    const RecordSpecEntry& spec = specs.at(option);
    // Two lines of the same specification would each be checked against the full stock. The line
    // itself is skipped, so choosing its present specification again is accepted.
    for (qsizetype i = 0; i < m_cart.size(); ++i) {
        if (i != index && m_cart[i].goodsKind == line->goodsKind && m_cart[i].goodsName == line->goodsName
            && m_cart[i].specColor == spec.color && m_cart[i].specSize == spec.size)
            return QStringLiteral("该规格已在购物车中");
    }
    line->specColor = spec.color;
    line->specSize = spec.size;
    // From here updateCount limits the line by this specification. With 5 on the line and 3.5 in
    // stock, a weighed line drops to 3.5 and any other to 3; a stock below 1 leaves the count
    // alone.
    line->stock = spec.count;
    // More than the specification holds is cut to what it holds; settle checks again.
    if (line->count > spec.count && spec.count >= 1)
        line->count = line->weighed ? spec.count : std::floor(spec.count);
    lineEdited(index);
    return {};
}

// ---------------------------------------------------------------- settle

QCoro::Task<std::optional<QString>> CashierController::settle(CashierSettlement settlement)
{
    if (m_cart.isEmpty())
        co_return QStringLiteral("请先添加商品");
    if (m_settling || !m_database)
        co_return std::nullopt;
    // Set before the first co_await, so a second press cannot book the same cart again.
    m_settling = true;
    emit changed();
    CheckoutOrder order;
    order.preferential = settlement.preferential;
    order.discountRate = settlement.discountRate;
    order.actualAmount = settlement.actualAmount;
    order.remark = settlement.remark;
    order.salesman = settlement.salesman;
    order.store = settlement.store;
    order.customerName = settlement.customerName;
    order.debt = settlement.debt;
    std::optional<QString> refusal;
    try {
        // Runs without suspending, so the cart cannot change between the check and the booking.
        // The order is also filled in here; its id is used below.
        refusal = CheckoutRepository(m_database->database()).settle(m_cart, order, m_warehouseId);
    } catch (const std::exception& error) {
        // A thrown error takes the same way out as a refusal, with its text as the message.
        refusal = QString::fromUtf8(error.what());
    }
    // The cart is left untouched, so the user can correct it and settle again.
    if (refusal) {
        m_settling = false;
        emit changed();
        co_return refusal;
    }
    // The order as stored, with what the tables do not keep, at the top at once.
    m_history.prepend(order);
    // Having the order in m_history before readHistory runs also carries its debt mark over to the
    // list read back.
    m_historyModel.setOrders(&m_history);
    m_cartModel.resetAll([this] { m_cart.clear(); });
    emit changed();
    // Whoever receives saleCompleted may destroy the controller, so it is tested right after the
    // signal.
    const QPointer<CashierController> self(this);
    const bool cash = !settlement.debt;
    // A credit sale reports -1. A cash sale reports the tendered sum, or the actual amount when
    // none was given: tendered -1 with 80 due reports 80.
    emit saleCompleted(order.id, cash,
                       !cash ? -1.0 : settlement.tendered >= 0 ? settlement.tendered : settlement.actualAmount);
    if (!self)
        co_return std::nullopt;
    // The snapshot follows the sale, so the next stock check and the picker see
    // it. Settling stays on until then: a repeated press finds nothing to do.
    co_await readHistory();
    // Takes the warehouse set by now, so a switch made during the history read is respected.
    if (self)
        co_await readInventory(m_warehouseId);
    if (self) {
        m_settling = false;
        emit changed();
    }
    co_return std::nullopt;
}

void CashierController::settleFrom(const QVariantMap& values)
{
    if (m_settling)
        return;
    CashierSettlement settlement;
    settlement.preferential = values.value(QStringLiteral("preferential")).toDouble();
    // A missing rate means 100, no discount; a missing `tendered` below means -1, no sum given.
    settlement.discountRate = values.value(QStringLiteral("discountRate"), 100).toDouble();
    settlement.actualAmount = values.value(QStringLiteral("actualAmount")).toDouble();
    settlement.remark = values.value(QStringLiteral("remark")).toString().trimmed();
    settlement.salesman = values.value(QStringLiteral("salesman")).toString().trimmed();
    settlement.store = values.value(QStringLiteral("store")).toString().trimmed();
    settlement.customerName = values.value(QStringLiteral("customerName")).toString().trimmed();
    settlement.debt = values.value(QStringLiteral("debt")).toBool();
    settlement.tendered = values.value(QStringLiteral("tendered"), -1.0).toDouble();
    // settle ends after both reads, so on success settleFinished comes later than saleCompleted.
    // With `this` as context the handler is not run once the controller is gone.
    QCoro::connect(settle(settlement), this, [this](std::optional<QString> message) {
        emit settleFinished(message.value_or(QString()));
    });
}

QVariantMap CashierController::orderAt(int historyRow) const
{
    QVariantMap order = m_historyModel.data(m_historyModel.index(historyRow), CheckoutHistoryModel::OrderRole).toMap();
    // An order that already carries its lines is returned without a read, as is an empty map for a
    // row that does not exist.
    if (order.isEmpty() || !order.value(QStringLiteral("items")).toList().isEmpty() || !m_database)
        return order;
    QVariantList items;
    try {
        // Read directly rather than through the pool, because the caller needs the answer at once.
        for (const QVariantMap& item : CheckoutRepository(m_database->database())
                                           .fetchOrderLines(order.value(QStringLiteral("id")).toString(), m_warehouseId))
            items.append(item);
    } catch (const std::exception& error) {
        qCWarning(lcCashier) << "order lines read failed:" << error.what();
    }
    // Goes into the returned map only, so the next call for this order reads its lines again.
    // After a failed read the list is empty.
    order.insert(QStringLiteral("items"), items);
    return order;
}
