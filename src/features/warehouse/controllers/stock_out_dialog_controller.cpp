/*
 * Runs the dialog that books goods out of stock. start() copies the inventory and picks a row,
 * then loadDetail() drops the earlier entries and reads that goods' detail. form() derives from
 * the detail whether quantities are entered per specification, per batch, by serial code or as one
 * number, and rows(), outCount() and validate() branch on its answer, so they have to agree with
 * it. The typed row texts run parallel to the specifications or batches by index. submit()
 * validates and hands the result to book().
 */
#include "stock_out_dialog_controller.h"

#include "booking_support.h"
#include "dashboard_controller.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "ui/app_database.h"
#include "utils/input_kit.h"
#include "utils/number_text.h"

#include <cmath>

namespace {

// Quantities are compared at the precision they are stored with, so
// 0.1 + 0.2 of a 0.3 stock is not "more than the stock".
double settled(double value)
{
    return NumberText::roundDecimals(value, 6);
}

// Settling first lets 2.9999999999 pass as 3, while 2.5 is still refused.
bool isWhole(double value)
{
    return settled(value) == std::floor(settled(value));
}

} // namespace

StockOutDialogController::StockOutDialogController(QObject* parent) : BookingForm(parent)
{
    // The customer of a booking that went through is the one offered next time.
    connect(this, &BookingForm::finished, this, [this] {
        // The customer is read when finished() fires, so it is the name the dialog holds at that
        // moment.
        if (m_dashboard && m_dashboard->partyMemory())
            m_dashboard->partyMemory()->rememberCustomer(m_dashboard->warehouseId(), m_customer);
    });
}

QString StockOutDialogController::tr2(const char* zh, const char* en) const
{
    return m_isZh ? QString::fromUtf8(zh) : QString::fromUtf8(en);
}

int StockOutDialogController::decimalPlaces() const
{
    return BookingSupport::decimalPlaces(m_dashboard ? m_dashboard->settings() : nullptr);
}

// Formats with the shop's number of decimals. Mostly for display, but applyUnitCount() stores the
// text as the quantity, so there the count takes on that precision.
QString StockOutDialogController::fmt(double value) const
{
    return NumberText::compactNumber(value, decimalPlaces());
}

QString StockOutDialogController::priceUnit() const
{
    if (!m_goods)
        return {};
    // The detail knows the conversion; the list row stands in until it is read.
    const bool read = m_detail.has_value();
    return BookingSupport::priceUnit(m_dashboard ? m_dashboard->settings() : nullptr,
                                     read ? firstUnit() : m_goods->firstUnit, read ? secondUnit() : m_goods->secondUnit);
}

void StockOutDialogController::start(const QString& seedKind, const QString& seedName)
{
    reopen();
    m_inventory = m_dashboard ? m_dashboard->inventory() : QList<WarehouseRecord>();
    m_seeded = !seedKind.isEmpty() || !seedName.isEmpty();
    // -1 marks an empty inventory, and loadDetail() then has nothing to load.
    m_selected = m_inventory.isEmpty() ? -1 : 0;
    m_goodsLabels.clear();
    m_goodsLabels.reserve(m_inventory.size());
    const QString stockWord = tr2("库存", "Stock");
    // The labels keep the inventory's order because selectGoods() takes a position in that list. A
    // seeded dialog gets no labels; seedLabel() describes its goods instead.
    for (qsizetype i = 0; i < m_inventory.size(); ++i) {
        const WarehouseRecord& goods = m_inventory.at(i);
        if (m_seeded && goods.goodsKind == seedKind && goods.goodsName == seedName)
            m_selected = int(i);
        if (!m_seeded)
            m_goodsLabels.append(goods.goodsKind + QStringLiteral(" / ") + goods.goodsName + QStringLiteral(" (")
                                 + stockWord + QLatin1Char(':') + fmt(goods.count) + QLatin1Char(')'));
    }
    emit goodsListChanged();
    if (m_dashboard && m_dashboard->database()) {
        try {
            m_customers =
                WarehouseRepository(m_dashboard->database()->database()).fetchCustomers(m_dashboard->warehouseId());
        } catch (const std::exception& error) {
            // A failed read of the customers does not stop the dialog; the remembered customer and
            // the goods' detail are still tried.
            emit toastRequested(QString::fromUtf8(error.what()));
        }
        PartyMemory* memory = m_dashboard->partyMemory();
        if (memory && BookingSupport::toggle(m_dashboard->settings(), QStringLiteral("customerSelect"))) {
            // Comes after the fetch, since chooseCustomer() appends a name the list lacks and a
            // later assignment would lose it.
            if (const QString last = memory->lastCustomer(m_dashboard->warehouseId()); !last.isEmpty())
                chooseCustomer(last);
        }
    }
    loadDetail();
}

void StockOutDialogController::selectGoods(int index)
{
    // Picking the current row again does nothing, which keeps the quantities already typed;
    // loadDetail() would wipe them.
    if (index == m_selected || index < 0 || index >= m_inventory.size())
        return;
    m_selected = index;
    loadDetail();
}

void StockOutDialogController::loadDetail()
{
    // Everything tied to the previous goods goes first, so its ticked codes or row quantities
    // can't be booked on the next one.
    m_goods.reset();
    m_detail.reset();
    m_rowTexts.clear();
    m_chosenCodes.clear();
    m_quantity.clear();
    m_failure.clear();
    if (m_selected < 0) {
        emit detailChanged();
        emit changed();
        return;
    }
    // A copy of the inventory row, enough for a label and a price even when there is no detail.
    m_goods = m_inventory.at(m_selected);
    // Announced before the read, so that the view learns of the loading state first. While it is
    // set and the detail is empty, form() answers "".
    m_loadingDetail = true;
    emit changed();
    try {
        if (m_dashboard && m_dashboard->database())
            m_detail = WarehouseRepository(m_dashboard->database()->database())
                           .fetchProductDetail(m_goods->goodsKind, m_goods->goodsName, m_dashboard->warehouseId());
    } catch (const std::exception& error) {
        // The spinner stays and confirming stays off; the user can cancel.
        emit toastRequested(QString::fromUtf8(error.what()));
        emit changed();
        return;
    }
    if (m_detail) {
        // Specifications win over batches here just as in form(), so there is one text for each
        // row shown. Goods with neither get no texts and use the quantity field or the serial
        // codes.
        const qsizetype rows = m_detail->specs.isEmpty() ? m_detail->freshBatches.size() : m_detail->specs.size();
        for (qsizetype i = 0; i < rows; ++i)
            m_rowTexts.append(QString());
    }
    // A sale price of 0 counts as not set: with a price of 12 the field then starts at 12.
    const double price = m_goods->salePrice > 0 ? m_goods->salePrice : m_goods->price;
    m_unitPrice = NumberText::fixedText(price, 2);
    m_loadingDetail = false;
    emit detailChanged();
    emit changed();
}

QString StockOutDialogController::seedLabel() const
{
    if (!m_goods)
        return {};
    return m_goods->goodsKind + QStringLiteral(" / ") + m_goods->goodsName + QStringLiteral("  (")
        + tr2("库存", "Stock") + QLatin1Char(':') + fmt(m_goods->count) + QLatin1Char(')');
}

// The first non-empty list decides: specifications, then batches, then serials. Goods without a
// detail are plain once loading is over; the answer is "" while no goods is selected or its detail
// is still being read.
QString StockOutDialogController::form() const
{
    if (!m_detail)
        return m_goods && !m_loadingDetail ? QStringLiteral("plain") : QString();
    if (!m_detail->specs.isEmpty())
        return QStringLiteral("spec");
    if (!m_detail->freshBatches.isEmpty())
        return QStringLiteral("batch");
    if (!m_detail->snItems.isEmpty())
        return QStringLiteral("serial");
    return QStringLiteral("plain");
}

// Builds the rows anew on each call from the detail and the user's entries. Plain goods have none,
// as they use the single quantity field.
QVariantList StockOutDialogController::rows() const
{
    QVariantList rows;
    if (!m_detail)
        return rows;
    const QString kind = form();
    if (kind == QLatin1String("spec")) {
        for (qsizetype i = 0; i < m_detail->specs.size(); ++i) {
            const SpecItem& spec = m_detail->specs.at(i);
            // The stock goes out as a number and as formatted text, so a view can compare with the
            // exact value rather than the rounded one.
            rows.append(QVariantMap{{QStringLiteral("label"), spec.label()},
                                    {QStringLiteral("stock"), spec.count},
                                    {QStringLiteral("stockText"), fmt(spec.count)},
                                    {QStringLiteral("text"), m_rowTexts.value(i)}});
        }
    } else if (kind == QLatin1String("batch")) {
        for (qsizetype i = 0; i < m_detail->freshBatches.size(); ++i) {
            const FreshBatch& batch = m_detail->freshBatches.at(i);
            rows.append(QVariantMap{{QStringLiteral("id"), batch.freshGoodsId},
                                    {QStringLiteral("expiry"), batch.expirationTime},
                                    {QStringLiteral("stock"), batch.count},
                                    {QStringLiteral("stockText"), fmt(batch.count)},
                                    {QStringLiteral("text"), m_rowTexts.value(i)}});
        }
    } else if (kind == QLatin1String("serial")) {
        for (const SnItem& item : m_detail->snItems)
            rows.append(QVariantMap{{QStringLiteral("code"), item.code},
                                    {QStringLiteral("checked"), m_chosenCodes.contains(item.code)}});
    }
    return rows;
}

void StockOutDialogController::setRowText(int row, const QString& text)
{
    // Checks the position against the texts, whose length loadDetail() fixed, and skips unchanged
    // text so that no needless signal is sent.
    if (row < 0 || row >= m_rowTexts.size() || m_rowTexts.at(row) == text)
        return;
    m_rowTexts[row] = text;
    emit changed();
}

void StockOutDialogController::setCodeChecked(const QString& code, bool checked)
{
    // Acting only on a real change keeps each code in the list once; outCount() uses the length of
    // that list as the quantity.
    if (checked == m_chosenCodes.contains(code))
        return;
    if (checked)
        m_chosenCodes.append(code);
    else
        m_chosenCodes.removeAll(code);
    emit changed();
}

void StockOutDialogController::setQuantity(const QString& text)
{
    if (m_quantity == text)
        return;
    m_quantity = text;
    emit changed();
}

void StockOutDialogController::setUnitPrice(const QString& text)
{
    if (m_unitPrice == text)
        return;
    m_unitPrice = text;
    emit changed();
}

void StockOutDialogController::chooseCustomer(const QString& name)
{
    m_customer = name;
    // The name is added to the offered customers in memory only; an empty one just clears the
    // choice.
    if (!name.isEmpty() && !m_customers.contains(name))
        m_customers.append(name);
    emit changed();
}

void StockOutDialogController::applyUnitCount(double total)
{
    setQuantity(fmt(total));
}

double StockOutDialogController::stock() const
{
    return m_goods ? m_goods->count : 0;
}

QString StockOutDialogController::stockText() const
{
    return fmt(stock());
}

QString StockOutDialogController::unitHelp() const
{
    if (!hasUnit())
        return {};
    // Reads the detail directly, so hasUnit() has to be false whenever there is no detail.
    return BookingSupport::unitLine(m_detail->firstUnit, m_detail->unitNum, m_detail->secondUnit, decimalPlaces())
        + QStringLiteral("，点击按单位录入");
}

// Serial goods count their ticked codes, row forms add up their texts, and plain goods use the
// typed quantity. Rows of "0.1" and "0.2" give 0.3 after settling, not 0.30000000000000004.
double StockOutDialogController::outCount() const
{
    const QString kind = form();
    if (kind == QLatin1String("serial"))
        return double(m_chosenCodes.size());
    if (kind == QLatin1String("spec") || kind == QLatin1String("batch")) {
        double sum = 0;
        for (const QString& text : m_rowTexts)
            sum += InputKit::parseTyped(text);
        return settled(sum);
    }
    return InputKit::parseTyped(m_quantity);
}

QString StockOutDialogController::outCountText() const
{
    return fmt(outCount());
}

QString StockOutDialogController::totalText() const
{
    // Twelve pieces at "2.5" show as 30.00 behind the shop's currency. validate() works out the
    // booked amount separately, from the same count and price.
    return BookingSupport::currency(m_dashboard ? m_dashboard->settings() : nullptr)
        + NumberText::fixedText(outCount() * InputKit::parseTyped(m_unitPrice), 2);
}

// Checks the whole quantity first and the single rows after it, and answers the first refusal in
// the dialog's language. It changes nothing in the dialog.
std::variant<StockOutInput, QString> StockOutDialogController::validate() const
{
    const double count = outCount();
    // The negated comparison refuses NaN as well as zero and negative counts.
    if (!(count > 0))
        return tr2("商品数量为 0，无法出库", "Quantity is 0, cannot check out");
    // Weighed goods may leave in fractions. Serial goods need no whole-number check, as they are
    // counted by code; the inventory row's flag is consulted too because the detail can be absent.
    const bool weighed = m_detail && m_detail->isWeighed;
    const bool serial = (m_detail && m_detail->isSN()) || (m_goods && m_goods->isSN);
    if (!weighed && !serial && !isWhole(count))
        return tr2("该商品只能整数出库", "Integer only");
    // stock() is 0 without a goods, so a count of 1 is refused here, before the code below reads
    // m_goods.
    if (settled(count) > settled(stock()))
        return tr2("出库数量超过库存", "Exceeds stock");

    StockOutInput input;
    const QString kind = form();
    if (kind == QLatin1String("spec")) {
        for (qsizetype i = 0; i < m_detail->specs.size(); ++i) {
            const SpecItem& spec = m_detail->specs.at(i);
            const double quantity = InputKit::parseTyped(m_rowTexts.value(i));
            if (!(quantity > 0))
                continue;
            // The total alone is not enough: with two specifications of 5 each, typing 7 for the
            // first passes the check against 10 but is short here.
            if (settled(quantity) > settled(spec.count))
                return spec.label() + QLatin1Char(' ') + tr2("库存不足", "short");
            input.specPicks.append({spec.color, spec.size, quantity});
        }
    } else if (kind == QLatin1String("batch")) {
        for (qsizetype i = 0; i < m_detail->freshBatches.size(); ++i) {
            const FreshBatch& batch = m_detail->freshBatches.at(i);
            const double quantity = InputKit::parseTyped(m_rowTexts.value(i));
            // Blank and zero rows are left out, so the booking lists only the batches that really
            // give something.
            if (!(quantity > 0))
                continue;
            if (settled(quantity) > settled(batch.count))
                return tr2("批次库存不足", "Batch short");
            // A batch is identified by its id, whereas a specification above is identified by
            // colour and size together.
            input.freshPicks.append({batch.freshGoodsId, quantity});
        }
    } else if (kind == QLatin1String("serial")) {
        input.snCodes = m_chosenCodes;
    }
    input.goodsKind = m_goods->goodsKind;
    input.goodsName = m_goods->goodsName;
    input.count = count;
    // Computed from the unrounded count and the typed price, then rounded once, so rounding errors
    // do not add up.
    input.totalPrice = NumberText::roundMoney(count * InputKit::parseTyped(m_unitPrice));
    input.customerName = m_customer;
    input.mark = m_remark.trimmed();
    return input;
}

void StockOutDialogController::submit()
{
    // Asked again here, so a call that arrives while confirming is off has no effect.
    if (!canConfirm())
        return;
    auto result = validate();
    if (const QString* refusal = std::get_if<QString>(&result)) {
        refuse(*refusal);
        return;
    }
    // The returned task is dropped on purpose: it has already started and finishes without its
    // handle.
    book(std::get<StockOutInput>(std::move(result)));
}

// Owns its input, because submit() returns as soon as the coroutine first suspends.
QCoro::Task<> StockOutDialogController::book(StockOutInput input)
{
    // The local QPointer turns null if the dashboard is destroyed, and it lives in the coroutine's
    // frame, where the lambda below can refer to it.
    const QPointer<DashboardController> dashboard = m_dashboard;
    if (!dashboard)
        co_return;
    // The settings promise that stock out asks the operation password.
    co_await runBooking([&] { return dashboard->onStockOut(std::move(input)); }, QStringLiteral("出库失败："),
                        QStringLiteral("出库"));
}
