/*
 * Runs a restock form from loading to booking: start() reads the goods, its detail and the
 * suppliers, the setters collect what is typed, and submit() turns that into one stock-in request.
 * The loaded detail decides which form applies, and validate() follows the same decision, so the
 * fields on screen and the checks agree. Typed amounts stay text until validate() or a summary
 * parses them. Submitting is refused until start() has run through, because the loading flag
 * begins set and is cleared only at its end. Changes to row lists send rowsChanged() besides
 * changed().
 */
#include "restock_dialog_controller.h"

#include "booking_support.h"
#include "dashboard_controller.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "ui/app_database.h"
#include "utils/input_kit.h"
#include "utils/number_text.h"

#include <QDate>
#include <QSet>

#include <cmath>

RestockDialogController::RestockDialogController(QObject* parent) : BookingForm(parent)
{
    // The supplier of a booking that went through is the one offered next time.
    connect(this, &BookingForm::finished, this, [this] {
        // The supplier is read when the signal arrives, so the name held at that moment is the one
        // remembered, under the dashboard's current warehouse.
        if (m_dashboard && m_dashboard->partyMemory())
            m_dashboard->partyMemory()->rememberSupplier(m_dashboard->warehouseId(), m_supplier);
    });
}

QString RestockDialogController::tr2(const char* zh, const char* en) const
{
    return m_isZh ? QString::fromUtf8(zh) : QString::fromUtf8(en);
}

int RestockDialogController::decimalPlaces() const
{
    return BookingSupport::decimalPlaces(m_dashboard ? m_dashboard->settings() : nullptr);
}

QString RestockDialogController::fmt(double value) const
{
    return NumberText::compactNumber(value, decimalPlaces());
}

QString RestockDialogController::priceUnit() const
{
    // The detail knows the conversion; the list row stands in until it is read.
    const bool read = m_detail.has_value();
    return BookingSupport::priceUnit(m_dashboard ? m_dashboard->settings() : nullptr,
                                     read ? firstUnit() : m_goods ? m_goods->firstUnit : QString(),
                                     read ? secondUnit() : m_goods ? m_goods->secondUnit : QString());
}

// Loads in a fixed order: the old goods are dropped and announced first, then stock, suppliers and
// detail are read, then the fields are filled. An early return leaves m_loading set, which keeps
// submit() from booking half-read data.
void RestockDialogController::start(const QString& kind, const QString& name)
{
    reopen();
    m_loading = true;
    m_goods.reset();
    m_detail.reset();
    emit changed();
    if (!m_dashboard || !m_dashboard->database())
        return;
    // The first record matching both kind and name wins; the name alone is not enough, since the
    // search treats the pair as the key.
    const QList<WarehouseRecord>& inventory = m_dashboard->inventory();
    for (const WarehouseRecord& goods : inventory) {
        if (goods.goodsKind == kind && goods.goodsName == name) {
            m_goods = goods;
            break;
        }
    }
    // Goods absent from the inventory still get a record with kind and name, so the label and the
    // booking have something to work with.
    if (!m_goods) {
        WarehouseRecord goods;
        goods.goodsKind = kind;
        goods.goodsName = name;
        m_goods = goods;
    }
    // Gathered once per start, so that addSnEntry() can test a code against the whole inventory
    // without walking it each time.
    m_codesInStock = BookingSupport::serialCodesInStock(inventory);
    try {
        WarehouseRepository repository(m_dashboard->database()->database());
        m_suppliers = repository.fetchSuppliers(m_dashboard->warehouseId());
        m_detail = repository.fetchProductDetail(kind, name, m_dashboard->warehouseId());
    } catch (const std::exception& error) {
        // The spinner stays and confirming stays off; the user can cancel.
        emit toastRequested(QString::fromUtf8(error.what()));
        return;
    }
    if (m_detail) {
        // A price of zero or less becomes a blank field rather than a typed zero; 12.5 becomes
        // "12.50".
        const auto priceText = [](double value) { return value > 0 ? NumberText::fixedText(value, 2) : QString(); };
        // Goods with specifications start with one blank row priced at the stored purchase price.
        // Rows already present are left as they are.
        if (!m_detail->specs.isEmpty() && m_specRows.isEmpty())
            m_specRows.append({{}, {}, {}, priceText(m_detail->purchasePrice)});
        m_purchasePrice = priceText(m_detail->purchasePrice);
        m_salePrice = priceText(m_detail->salePrice);
        m_serialPrice = m_detail->goodsSinglePrice;
    }
    // This has to follow the supplier fetch: chooseSupplier() appends a remembered name missing
    // from the list, and a later fetch would overwrite that list.
    if (PartyMemory* memory = m_dashboard->partyMemory();
        memory && BookingSupport::toggle(m_dashboard->settings(), QStringLiteral("customerSelect"))) {
        if (const QString last = memory->lastSupplier(m_dashboard->warehouseId()); !last.isEmpty())
            chooseSupplier(last);
    }
    m_loading = false;
    emit rowsChanged();
    emit changed();
}

// For a kind "Drinks", a name "Cola" and a count of 12, the Chinese label reads "Drinks / Cola
// (库存:12)". It is empty while no goods is set.
QString RestockDialogController::goodsLabel() const
{
    if (!m_goods)
        return {};
    return m_goods->goodsKind + QStringLiteral(" / ") + m_goods->goodsName + QStringLiteral("  (")
        + tr2("库存", "Stock") + QLatin1Char(':') + fmt(m_goods->count) + QLatin1Char(')');
}

// The order of the tests is the precedence: specifications win over a date, and a date over serial
// codes. Fresh goods that also have specifications therefore get "spec". Without a detail the
// answer is "normal".
QString RestockDialogController::form() const
{
    if (!m_detail)
        return QStringLiteral("normal");
    if (!m_detail->specs.isEmpty())
        return QStringLiteral("spec");
    if (m_detail->isFresh)
        return QStringLiteral("date");
    if (!m_detail->snItems.isEmpty())
        return QStringLiteral("serial");
    return QStringLiteral("normal");
}

void RestockDialogController::addSpecRow()
{
    m_specRows.append({{}, {}, {}, m_purchasePrice.trimmed()});
    emit rowsChanged();
    emit changed();
}

void RestockDialogController::removeSpecRow(int row)
{
    // The last row stays.
    if (m_specRows.size() < 2 || row < 0 || row >= m_specRows.size())
        return;
    m_specRows.removeAt(row);
    emit rowsChanged();
    emit changed();
}

// Unknown field names, rows out of range and unchanged values are ignored. The rows property
// notifies through rowsChanged(), which is not sent here, so typing does not make a bound view
// read the whole list again.
void RestockDialogController::setSpecRow(int row, const QString& field, const QString& value)
{
    if (row < 0 || row >= m_specRows.size())
        return;
    SpecRow& spec = m_specRows[row];
    QString* target = field == QLatin1String("color") ? &spec.color
        : field == QLatin1String("size")              ? &spec.size
        : field == QLatin1String("qty")               ? &spec.qty
        : field == QLatin1String("price")             ? &spec.price
                                                      : nullptr;
    if (!target || *target == value)
        return;
    *target = value;
    emit changed();
}

void RestockDialogController::setExpiryDate(const QString& isoDate)
{
    const QDate date = QDate::fromString(isoDate, Qt::ISODate);
    if (!date.isValid())
        return;
    m_expiry = date.toString(QStringLiteral("yyyy.MM.dd")) + QStringLiteral(" 00:00");
    emit changed();
}

// A name not yet among the suppliers is added to the choices, so the selected one can be found
// there; an empty name clears the selection without adding an entry.
void RestockDialogController::chooseSupplier(const QString& name)
{
    m_supplier = name;
    if (!name.isEmpty() && !m_suppliers.contains(name))
        m_suppliers.append(name);
    emit changed();
}

// The total is taken as the finished count: no unit factor is applied here, and it replaces the
// typed quantity, cut to the configured decimals.
void RestockDialogController::applyUnitCount(double total)
{
    m_quantity = fmt(total);
    emit changed();
}

// Codes are compared after trimming, so " A1 " is refused when "A1" is already listed. This list
// is checked first, then the goods' own codes, then the rest of the stock; the entry is added only
// when all three pass.
QString RestockDialogController::addSnEntry(const QString& code, const QString& price, const QString& tags)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return tr2("请输入 SN 条码", "Enter S/N");
    for (const StockInSnEntry& entry : m_snEntries) {
        if (entry.snCode == trimmed)
            return tr2("SN 条码 %1 已在本次列表中", "S/N %1 is already in this list").arg(trimmed);
    }
    const bool stored = m_detail && m_detail->snCodes().contains(trimmed);
    // A code held by any other goods of the warehouse would be booked twice.
    if (stored || m_codesInStock.contains(trimmed))
        return tr2("SN 条码 %1 已存在库存中", "S/N %1 already exists in stock").arg(trimmed);
    m_snEntries.append({trimmed, price.trimmed(), tags});
    emit rowsChanged();
    emit changed();
    return {};
}

void RestockDialogController::removeSnEntry(int row)
{
    if (row < 0 || row >= m_snEntries.size())
        return;
    m_snEntries.removeAt(row);
    emit rowsChanged();
    emit changed();
}

QVariantList RestockDialogController::specRows() const
{
    QVariantList rows;
    for (const SpecRow& row : m_specRows)
        rows.append(QVariantMap{{QStringLiteral("color"), row.color},
                                {QStringLiteral("size"), row.size},
                                {QStringLiteral("qty"), row.qty},
                                {QStringLiteral("price"), row.price}});
    return rows;
}

// Colours come in the order of their first appearance in the stored specifications, without blanks
// or repeats.
QStringList RestockDialogController::colorChoices() const
{
    QStringList choices;
    if (m_detail) {
        for (const SpecItem& spec : m_detail->specs) {
            if (!spec.color.isEmpty() && !choices.contains(spec.color))
                choices.append(spec.color);
        }
    }
    return choices;
}

QStringList RestockDialogController::sizeChoices() const
{
    QStringList choices;
    if (m_detail) {
        for (const SpecItem& spec : m_detail->specs) {
            if (!spec.size.isEmpty() && !choices.contains(spec.size))
                choices.append(spec.size);
        }
    }
    return choices;
}

QVariantList RestockDialogController::snEntryList() const
{
    return BookingSupport::snEntryRows(m_snEntries);
}

// Rows whose quantity is not above zero are left out, as in validate(). Rounding to six places
// removes binary residue: 0.1 + 0.2 shows as 0.3 and not as 0.30000000000000004.
QString RestockDialogController::specQuantityText() const
{
    double sum = 0;
    for (const SpecRow& row : m_specRows) {
        const double qty = InputKit::parseTyped(row.qty);
        if (qty > 0)
            sum += qty;
    }
    return fmt(NumberText::roundDecimals(sum, 6));
}

// One "quantity×price" part per counted row: 2 at 3.5 and 1 at 4 give "2×3.50   1×4.00". A dash
// stands for no counted rows.
QString RestockDialogController::specPricesText() const
{
    QStringList parts;
    for (const SpecRow& row : m_specRows) {
        const double qty = InputKit::parseTyped(row.qty);
        if (qty > 0)
            parts.append(fmt(qty) + QStringLiteral("×") + NumberText::fixedText(InputKit::parseTyped(row.price), 2));
    }
    return parts.isEmpty() ? QStringLiteral("—") : parts.join(QStringLiteral("   "));
}

// Rows of 2 at 3.5 and 1 at 4 add up to "¥11.00"; the sum is rounded only when it is made into
// text.
QString RestockDialogController::specTotalText() const
{
    double total = 0;
    for (const SpecRow& row : m_specRows) {
        const double qty = InputKit::parseTyped(row.qty);
        if (qty > 0)
            total += qty * InputKit::parseTyped(row.price);
    }
    return QStringLiteral("¥") + NumberText::fixedText(total, 2);
}

QString RestockDialogController::unitHelp() const
{
    // This test also guards the dereferences below, as hasUnit() is false without a detail.
    if (!hasUnit())
        return {};
    return BookingSupport::unitLine(m_detail->firstUnit, m_detail->unitNum, m_detail->secondUnit, decimalPlaces())
        + QStringLiteral("，点击按单位录入");
}

// Answers either the complete request or the text of the first refusal, and changes no state. The
// shared fields are filled first, then the branch for form() sets the goods type and the count.
std::variant<StockInInput, QString> RestockDialogController::validate() const
{
    StockInInput input;
    input.isRestock = true;
    input.goodsKind = m_goods ? m_goods->goodsKind : QString();
    input.goodsName = m_goods ? m_goods->goodsName : QString();
    input.purchasePrice = InputKit::parseTyped(m_purchasePrice);
    input.salePrice = InputKit::parseTyped(m_salePrice);
    input.supplierName = m_supplier;
    input.mark = m_remark.trimmed();
    const QString kind = form();
    const double quantity = InputKit::parseTyped(m_quantity);
    if (kind == QLatin1String("spec")) {
        for (const SpecRow& row : m_specRows) {
            const double qty = InputKit::parseTyped(row.qty);
            // Written as a negation so that NaN is skipped too. An unfilled row is no error as
            // long as another row counts.
            if (!(qty > 0))
                continue;
            // One of the two is enough, for goods that vary only in colour or only in size.
            if (row.color.isEmpty() && row.size.isEmpty())
                return tr2("请选择规格的颜色或尺寸", "Pick color/size");
            // A blank row price falls back to the general purchase price.
            const QString price = row.price.trimmed().isEmpty() ? m_purchasePrice.trimmed() : row.price.trimmed();
            input.specEntries.append({row.color, row.size, qty, price, m_salePrice.trimmed()});
        }
        if (input.specEntries.isEmpty())
            return tr2("请填写补货数量", "Enter quantity");
        input.goodsType = GoodsType::spec;
        // The quantities travel in the specification entries, so the plain count stays zero.
        input.count = 0;
    } else if (kind == QLatin1String("date")) {
        if (!(quantity > 0))
            return tr2("请填写入库数量", "Enter quantity");
        if (m_expiry.isEmpty())
            return tr2("请选择到期日期", "Pick expiry date");
        input.goodsType = GoodsType::date;
        input.count = quantity;
        input.expirationTime = m_expiry;
    } else if (kind == QLatin1String("serial")) {
        if (m_snEntries.isEmpty())
            return tr2("请录入 SN 条码", "Enter S/N codes");
        input.goodsType = GoodsType::serial;
        // Each serial entry is one piece, so three codes make a count of 3.
        input.count = double(m_snEntries.size());
        input.snPurchasePrice = m_serialPrice.trimmed();
        for (const StockInSnEntry& entry : m_snEntries)
            input.snCodes.append(entry.snCode);
        input.snEntries = m_snEntries;
    } else {
        if (!(quantity > 0))
            return tr2("请填写入库数量", "Enter quantity");
        const bool weighed = m_detail && m_detail->isWeighed;
        // A quantity is whole when its floor equals itself after rounding to six places: 3 passes
        // and 2.5 is refused. Only goods known to be weighed skip this, so decimals are refused
        // when no detail was found.
        if (!weighed && NumberText::roundDecimals(quantity, 6) != std::floor(NumberText::roundDecimals(quantity, 6)))
            return tr2("该商品只能整数入库", "Integer only");
        input.goodsType = GoodsType::normal;
        input.count = quantity;
    }
    return input;
}

void RestockDialogController::submit()
{
    // The flag stays set after a failed load, so this also refuses a form whose goods could not be
    // read.
    if (m_loading || !canBook())
        return;
    auto result = validate();
    if (const QString* refusal = std::get_if<QString>(&result)) {
        refuse(*refusal);
        return;
    }
    book(std::get<StockInInput>(std::move(result)));
}

// The request is taken by value because a coroutine can outlive its caller; the copy lives in the
// coroutine's frame.
QCoro::Task<> RestockDialogController::book(StockInInput input)
{
    const QPointer<DashboardController> dashboard = m_dashboard;
    if (!dashboard)
        co_return;
    // The lambda's references point into this frame, which the await keeps alive until the booking
    // has ended.
    co_await runBooking([&] { return dashboard->onStockIn(std::move(input)); }, QStringLiteral("入库失败："));
}
