/*
 * Runs the form that books a new goods into stock, from loading its side data to handing over the
 * finished booking. start() has to come first: it sets the goods type that steers the checks, and
 * it ends the loading state, which blocks submitting, once its reads have succeeded. submit() and
 * confirmSubmit() share submitChecked(), which validates, may ask a question, stores the image and
 * then calls book(). Typed numbers stay text in the members and are parsed where they are needed.
 * Exceptions from the repositories are caught here and become a toast, a refusal or unchanged
 * lists.
 */
#include "stock_in_page_controller.h"

#include "booking_support.h"
#include "dashboard_controller.h"
#include "features/warehouse/data/extension_repository.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "ui/app_database.h"
#include "utils/input_kit.h"
#include "utils/number_text.h"

#include <cmath>

namespace {

bool isWhole(double value)
{
    const double settled = NumberText::roundDecimals(value, 6);
    return settled == std::floor(settled);
}

// Any name not listed, the empty one included, gives a normal goods.
GoodsType typeFromName(const QString& name)
{
    if (name == QLatin1String("spec"))
        return GoodsType::spec;
    if (name == QLatin1String("date"))
        return GoodsType::date;
    if (name == QLatin1String("serial"))
        return GoodsType::serial;
    return GoodsType::normal;
}

} // namespace

StockInPageController::StockInPageController(QObject* parent) : BookingForm(parent)
{
    // The supplier of a booking that went through is the one offered next time.
    connect(this, &BookingForm::finished, this, [this] {
        // The supplier is read when finished() fires, not when the booking was sent.
        if (m_dashboard && m_dashboard->partyMemory())
            m_dashboard->partyMemory()->rememberSupplier(m_dashboard->warehouseId(), m_supplier);
    });
}

QString StockInPageController::goodsTypeName() const
{
    // The leading :: reaches the free function; without it the name would mean this member, which
    // takes no argument.
    return ::goodsTypeName(m_type);
}

int StockInPageController::decimalPlaces() const
{
    return BookingSupport::decimalPlaces(m_dashboard ? m_dashboard->settings() : nullptr);
}

void StockInPageController::start(const QString& goodsType, const QStringList& knownKinds,
                                  const QVariantMap& kindUsage)
{
    reopen();
    m_type = typeFromName(goodsType);
    m_kindUsage = kindUsage;
    // Set before the signals below, so the page shows its loading state during the reads. It also
    // keeps submitChecked() shut until the end of this method.
    m_loading = true;
    m_specEntries.clear();
    // New goods count in decimals from the start when the shop counts that way.
    if (m_type != GoodsType::serial && m_dashboard
        && BookingSupport::toggle(m_dashboard->settings(), QStringLiteral("saleDecimal")))
        m_allowDecimal = true;
    // A specification goods starts with one blank specification ("默认规格").
    if (m_type == GoodsType::spec)
        m_specEntries.append(StockInSpecEntry{});
    syncTotal();
    emit entriesChanged();
    emit changed();
    // Without a dashboard or database the page keeps loading, and submitting stays off.
    if (!m_dashboard || !m_dashboard->database())
        return;
    m_inventory = m_dashboard->inventory();
    // A snapshot for addSnEntry(), which can then check a code without a query; stock that changes
    // later is not seen until the next start().
    m_codesInStock = BookingSupport::serialCodesInStock(m_inventory);
    const int warehouseId = m_dashboard->warehouseId();
    // One block covers all the reads, so when a later one throws, the lists read before it already
    // hold their new values.
    try {
        LocalDatabase& db = m_dashboard->database()->database();
        WarehouseRepository warehouses(db);
        m_suppliers = warehouses.fetchSuppliers(warehouseId);
        const SpecOptions options = warehouses.fetchSpecOptions(warehouseId);
        m_colors = options.colors;
        m_sizes = options.sizes;
        const UnitSettings units = ExtensionRepository(db).fetchUnits(warehouseId);
        m_firstUnits = units.firstUnits;
        m_secondUnits = units.secondUnits;
        m_kinds = warehouses.fetchGoodsKindList(warehouseId);
    } catch (const std::exception& error) {
        // The page stays in its loading state; the user can go back.
        emit toastRequested(QString::fromUtf8(error.what()));
        return;
    }
    // Stored kinds come first and unknown ones follow: stored A, B with known B, C gives A, B, C.
    for (const QString& kind : knownKinds) {
        if (!m_kinds.contains(kind))
            m_kinds.append(kind);
    }
    // Has to follow fetchSuppliers(): chooseSupplier() appends a name the list lacks, and a later
    // assignment of the list would drop it again.
    if (PartyMemory* memory = m_dashboard->partyMemory();
        memory && BookingSupport::toggle(m_dashboard->settings(), QStringLiteral("customerSelect"))) {
        if (const QString last = memory->lastSupplier(m_dashboard->warehouseId()); !last.isEmpty())
            chooseSupplier(last);
    }
    m_loading = false;
    emit changed();
}

void StockInPageController::setPurchasePrice(const QString& text)
{
    if (m_purchasePrice == text)
        return;
    m_purchasePrice = text;
    // The total is renewed before changed() is emitted, so a listener never reads a new price
    // beside an old total.
    syncTotal();
    emit changed();
}

void StockInPageController::setQuantity(const QString& text)
{
    if (m_quantity == text)
        return;
    m_quantity = text;
    syncTotal();
    emit changed();
}

void StockInPageController::syncTotal()
{
    // For display: "3" at "2.5" gives 7.50. validate() parses the fields again and does not read
    // this text.
    m_total = NumberText::fixedText(InputKit::parseTyped(m_quantity) * InputKit::parseTyped(m_purchasePrice), 2);
}

// Only specification entries can block the switch to whole numbers: counts of 2 and 1.5 refuse it.
// The typed quantity of a normal goods is checked later, in validate().
QString StockInPageController::setAllowDecimal(bool allow)
{
    if (!allow && m_type == GoodsType::spec) {
        for (const StockInSpecEntry& entry : m_specEntries) {
            if (!isWhole(entry.count))
                return QStringLiteral("已存在小数规格，请删除后再切换为整数");
        }
    }
    m_allowDecimal = allow;
    emit changed();
    return {};
}

// The entry's count does not touch the quantity field or the total; validate() adds the entries up
// when the form is submitted.
void StockInPageController::addSpecEntry(const QString& color, const QString& size, double count,
                                         const QString& purchasePrice, const QString& salePrice)
{
    m_specEntries.append({color, size, count, purchasePrice.trimmed(), salePrice.trimmed()});
    emit entriesChanged();
    emit changed();
}

void StockInPageController::removeSpecEntry(int row)
{
    // A row number that no longer exists, for instance from a view that has not caught up with a
    // removal, is ignored.
    if (row < 0 || row >= m_specEntries.size())
        return;
    m_specEntries.removeAt(row);
    emit entriesChanged();
    emit changed();
}

// Answers the refusal text, or "" once the entry is added. The code is trimmed before both
// duplicate checks, so " A1" and "A1" count as the same code.
QString StockInPageController::addSnEntry(const QString& code, const QString& price, const QString& tags)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("请输入 SN 条码");
    for (const StockInSnEntry& entry : m_snEntries) {
        if (entry.snCode == trimmed)
            return QStringLiteral("SN 条码 %1 已存在").arg(trimmed);
    }
    // A code another goods holds would end up counted by two goods.
    if (m_codesInStock.contains(trimmed))
        return QStringLiteral("SN 条码 %1 已存在库存中").arg(trimmed);
    m_snEntries.append({trimmed, price.trimmed(), tags});
    emit entriesChanged();
    emit changed();
    return {};
}

void StockInPageController::removeSnEntry(int row)
{
    if (row < 0 || row >= m_snEntries.size())
        return;
    m_snEntries.removeAt(row);
    emit entriesChanged();
    emit changed();
}

// A factor of 0 or less means no unit: unitText() is then empty and validate() leaves the units
// out of the booking.
void StockInPageController::setUnit(const QString& firstUnit, const QString& secondUnit, double factor)
{
    m_firstUnit = firstUnit;
    m_secondUnit = secondUnit;
    m_unitFactor = factor;
    emit changed();
}

QStringList StockInPageController::addUnit(bool firstLevel, const QString& name)
{
    // The change is made on copies, and the members take them over only after the save, so a
    // failed save leaves nothing to undo.
    QStringList first = m_firstUnits;
    QStringList second = m_secondUnits;
    QStringList& level = firstLevel ? first : second;
    // An empty or known name adds nothing, but both lists are still saved. The reference above
    // decides which copy grows.
    if (!name.isEmpty() && !level.contains(name))
        level.append(name);
    if (m_dashboard && m_dashboard->database()) {
        try {
            ExtensionRepository(m_dashboard->database()->database())
                .saveUnits(first, second, m_dashboard->warehouseId());
        } catch (const std::exception&) {
            // The unit dialogs say nothing about a failed save; the lists stay as they were.
            return firstLevel ? m_firstUnits : m_secondUnits;
        }
    }
    m_firstUnits = first;
    m_secondUnits = second;
    emit changed();
    return firstLevel ? m_firstUnits : m_secondUnits;
}

void StockInPageController::saveKinds(const QStringList& kinds)
{
    if (m_dashboard && m_dashboard->database()) {
        try {
            WarehouseRepository(m_dashboard->database()->database()).saveGoodsKinds(kinds, m_dashboard->warehouseId());
        } catch (const std::exception&) {
            return;
        }
    }
    // Reached after a successful save, or without a database, when the list lives in memory only.
    m_kinds = kinds;
    emit changed();
}

void StockInPageController::chooseSupplier(const QString& name)
{
    m_supplier = name;
    // A new name joins the offered suppliers in memory; nothing is stored here. An empty name
    // clears the choice and leaves the list alone.
    if (!name.isEmpty() && !m_suppliers.contains(name))
        m_suppliers.append(name);
    emit changed();
}

// Goes through setQuantity() so that the total follows. With decimals allowed, 2.5 keeps its
// fraction, while 3.0000000001 counts as whole and is written without one.
void StockInPageController::applyUnitCount(double total)
{
    // Without decimals the total is rounded to a whole number.
    if (m_allowDecimal && !isWhole(total))
        setQuantity(QString::fromStdString(NumberText::doubleText(NumberText::roundDecimals(total, 6))));
    else
        setQuantity(NumberText::fixedText(total, 0));
}

void StockInPageController::rememberOption(bool color, const QString& option)
{
    QStringList& list = color ? m_colors : m_sizes;
    if (!option.isEmpty() && !list.contains(option)) {
        list.append(option);
        emit changed();
    }
}

QVariantList StockInPageController::specEntryList() const
{
    QVariantList rows;
    for (const StockInSpecEntry& entry : m_specEntries) {
        QString count = QString::fromStdString(NumberText::doubleText(entry.count));
        rows.append(QVariantMap{{QStringLiteral("label"), entry.label()},
                                {QStringLiteral("text"), entry.label() + QStringLiteral("  数量:") + count
                                                             + QStringLiteral("  进价:") + entry.purchasePrice
                                                             + QStringLiteral("  售价:") + entry.salePrice}});
    }
    return rows;
}

QVariantList StockInPageController::snEntryList() const
{
    return BookingSupport::snEntryRows(m_snEntries);
}

QString StockInPageController::unitText() const
{
    // Written as a negation so that NaN counts as no unit too.
    if (!(m_unitFactor > 0))
        return {};
    return BookingSupport::unitLine(m_firstUnit, m_unitFactor, m_secondUnit, decimalPlaces());
}

// Answers either the finished booking or the text of the first check that fails. It changes
// nothing, so submitChecked() can run it again after the user's confirmation.
std::variant<StockInInput, QString> StockInPageController::validate() const
{
    if (m_kind.trimmed().isEmpty())
        return QStringLiteral("请选择商品种类");
    if (m_name.trimmed().isEmpty())
        return QStringLiteral("请输入商品名称");
    const double quantity = InputKit::parseTyped(m_quantity);
    // The quantity field matters for dated and normal goods only; specifications and serials need
    // at least one entry instead.
    switch (m_type) {
    case GoodsType::serial:
        if (m_snEntries.isEmpty())
            return QStringLiteral("请至少添加一个SN商品");
        break;
    case GoodsType::date:
        if (!(quantity > 0))
            return QStringLiteral("请填写入库数量");
        if (m_expiry.isEmpty())
            return QStringLiteral("请设置到期时间");
        break;
    case GoodsType::spec:
        if (m_specEntries.isEmpty())
            return QStringLiteral("请至少添加一条规格");
        break;
    case GoodsType::normal:
        if (!(quantity > 0))
            return QStringLiteral("请填写入库数量");
        if (!m_allowDecimal && !isWhole(quantity))
            return QStringLiteral("该商品只能整数入库");
        break;
    }

    StockInInput input;
    input.isRestock = false;
    input.goodsKind = m_kind.trimmed();
    input.goodsName = m_name.trimmed();
    input.salePrice = InputKit::parseTyped(m_salePrice);
    input.supplierName = m_supplier.trimmed();
    input.mark = m_remark.trimmed();
    input.goodsType = m_type;
    // Serial goods are counted by the piece, so the switch is ignored for them.
    input.allowDecimal = m_type == GoodsType::serial ? false : m_allowDecimal;
    if (m_type != GoodsType::serial && m_unitFactor > 0) {
        input.firstUnit = m_firstUnit;
        input.secondUnit = m_secondUnit;
        input.unitNum = m_unitFactor;
    }
    // Each type fills its own source of count and price; the fields it does not use keep the
    // defaults of StockInInput.
    switch (m_type) {
    case GoodsType::normal:
    case GoodsType::date:
        input.count = quantity;
        input.purchasePrice = InputKit::parseTyped(m_purchasePrice);
        input.qrCode = m_barcode.trimmed();
        if (m_type == GoodsType::date)
            input.expirationTime = m_expiry;
        break;
    case GoodsType::spec: {
        double sum = 0;
        for (const StockInSpecEntry& entry : m_specEntries)
            sum += entry.count;
        // Removes the noise of adding doubles: entries of 0.1 and 0.2 sum to 0.30000000000000004
        // and are booked as 0.3.
        input.count = NumberText::roundDecimals(sum, 6);
        input.purchasePrice = InputKit::parseTyped(m_purchasePrice);
        input.specEntries = m_specEntries;
        break;
    }
    case GoodsType::serial:
        // One piece per serial entry, whatever the quantity field says.
        input.count = double(m_snEntries.size());
        input.purchasePrice = InputKit::parseTyped(m_snPurchasePrice);
        input.snPurchasePrice = m_snPurchasePrice.trimmed();
        // The codes travel twice, alone in snCodes and with price and tags in snEntries.
        for (const StockInSnEntry& entry : m_snEntries)
            input.snCodes.append(entry.snCode);
        input.snEntries = m_snEntries;
        break;
    }
    return input;
}

void StockInPageController::submit()
{
    submitChecked(false);
}

void StockInPageController::confirmSubmit()
{
    submitChecked(true);
}

void StockInPageController::submitChecked(bool confirmed)
{
    if (m_loading || !canBook())
        return;
    auto result = validate();
    if (const QString* refusal = std::get_if<QString>(&result)) {
        refuse(*refusal);
        return;
    }
    // Safe to take without a test, since the refusal case has returned above.
    StockInInput input = std::get<StockInInput>(std::move(result));
    // A shop that wants to see each new goods before it joins the warehouse is asked first.
    if (!confirmed && m_dashboard && BookingSupport::toggle(m_dashboard->settings(), QStringLiteral("storageAlert"))) {
        // This input is dropped. Confirming validates the form afresh, so edits made while the
        // question is open count.
        emit confirmationRequested(QStringLiteral("确认将「%1」建库并入库？").arg(input.goodsName));
        return;
    }
    if (!m_imagePath.isEmpty() && m_dashboard && m_dashboard->database()) {
        try {
            WarehouseRepository(m_dashboard->database()->database())
                .addGoodsImage(input.goodsKind, input.goodsName, m_imagePath, m_dashboard->warehouseId());
        } catch (const std::exception& error) {
            // Without its image the submission stops; the page keeps everything.
            refuse(QString::fromUtf8(error.what()));
            return;
        }
    }
    // The task is not awaited: a QCoro task starts at once and runs on after its handle is
    // destroyed.
    book(std::move(input));
}

// The input is taken by value so that it lives in the coroutine's frame; a reference would dangle
// once submitChecked() returns.
QCoro::Task<> StockInPageController::book(StockInInput input)
{
    const QPointer<DashboardController> dashboard = m_dashboard;
    if (!dashboard)
        co_return;
    // The lambda may capture by reference because the frame, with the pointer and the input, stays
    // alive until runBooking() is done. It moves the input out, so it can serve one call only.
    co_await runBooking([&] { return dashboard->onStockIn(std::move(input)); }, QStringLiteral("入库失败："));
}
