/*
 * Holds the edit form of one goods between a load from the database and a save back to it. read()
 * fetches the stored detail on a reader, keeps it in m_detail as the reference, and fills the form
 * members with display texts. The setters change those members and mark which numbers were edited;
 * the effective values take a typed text only when its mark is set and the stored number
 * otherwise. editedDetail() merges both into the detail that saveQuestion() describes and save()
 * writes. A read must have found the goods before saving can do anything.
 */
#include "product_edit_controller.h"

#include "booking_support.h"
#include "database/database_read_pool.h"
#include "models/app_settings_model.h"
#include "features/warehouse/data/extension_repository.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "utils/input_kit.h"
#include "utils/number_text.h"

#include <QLoggingCategory>
#include <QUrl>
#include <qcoro/qcorofuture.h>

#include <cmath>

Q_LOGGING_CATEGORY(lcProductEdit, "stockmere.products.edit")

namespace {

// The detail read, the unit lists and the image insert share this id, so what one of them writes
// is found again by the others.
constexpr int kWarehouse = 1;

// Infinity equals its own floor, so without the finite test it would pass as a whole number; NaN
// fails either way.
bool isWhole(double value)
{
    return std::isfinite(value) && value == std::floor(value);
}

QString wholeText(double value)
{
    // The 'f' format keeps large values free of an exponent: 1000000 gives "1000000", where the
    // default format would give "1e+06".
    return QString::number(value, 'f', 0);
}

// Only the blank test trims; a text with content comes back with its spaces intact.
QString orDash(const QString& text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
}

} // namespace

// The number in this text has to agree with the limit tested in addTag().
const QString ProductEditController::kTagLimit = QStringLiteral("最多添加 3 个标签");

// The clock is a member so that the expiry texts in rebuildRows() can be computed for a chosen
// moment.
ProductEditController::ProductEditController(QObject* parent)
    : QObject(parent), m_clock([] { return QDateTime::currentDateTime(); })
{
}

// ---------------------------------------------------------------- number forms

QString ProductEditController::priceForm(double value)
{
    // Zero shows as an empty field, not as "0". Otherwise 12 becomes "12", and 12.5 goes through
    // the two-place form.
    if (value == 0)
        return {};
    return isWhole(value) ? wholeText(value) : NumberText::fixedText(value, 2);
}

// The result is a display form and can lose digits: without decimals, 2.5 becomes "3". Code that
// needs the real count takes it from effectiveCount().
QString ProductEditController::countForm(double value, bool allowDecimal)
{
    if (allowDecimal)
        return isWhole(value) ? wholeText(value) : NumberText::plainNumber(value);
    // Halves away from zero.
    return wholeText(std::round(value));
}

QString ProductEditController::totalForm(double value)
{
    // Rounding comes before the whole-number test, so a product that misses a whole amount only by
    // floating-point noise still shows without decimals. Unlike priceForm(), zero gives "0".
    const double money = NumberText::roundMoney(value);
    return isWhole(money) ? wholeText(money) : NumberText::fixedText(money, 2);
}

QString ProductEditController::expiryState(const QString& expiry, const QDateTime& now, bool* expired)
{
    // The flag is optional and is cleared first, so an unreadable expiry, which returns an empty
    // text, also counts as not expired.
    if (expired)
        *expired = false;
    const std::optional<QDateTime> moment = parseExpiryDateTime(expiry);
    if (!moment)
        return {};
    if (*moment < now) {
        if (expired)
            *expired = true;
        return QStringLiteral("已过期");
    }
    // Days are counted from the start of today, not from the current time, and the division drops
    // the remainder. At 15:00, an expiry at midnight two days ahead is 172800 seconds from today's
    // start and gives 2; counted from 15:00 it would give 1. An expiry later today gives 0.
    const qint64 seconds = QDateTime(now.date(), QTime(0, 0)).secsTo(*moment);
    return QStringLiteral("未过期：") + QString::number(seconds / 86400) + QStringLiteral(" 天后过期");
}

// ---------------------------------------------------------------- loading

QCoro::Task<> ProductEditController::read(QString kind, QString name)
{
    const QPointer<ProductEditController> self(this);
    // Each call takes a new ticket, which makes the result of a read still under way stale.
    const quint64 ticket = ++m_ticket;
    m_loading = true;
    m_saving = false;
    m_hasChanges = false;
    // While the detail is empty, editedDetail() returns nothing, so a save during loading has no
    // effect.
    m_detail.reset();
    emit changed();
    if (!m_database)
        co_return;
    try {
        // Readers cannot create the file: on a new device the writer does, first.
        m_database->database().open();
    } catch (const std::exception& error) {
        // A failed open is only logged here; if the read then fails too, its error is what the
        // user sees.
        qCWarning(lcProductEdit) << "opening the database failed:" << error.what();
    }
    // The reader fills this bundle and touches no member of the controller; the members are
    // assigned after the co_await, once the result is known to be current.
    struct Loaded {
        QStringList kinds;
        std::optional<ProductDetail> detail;
        UnitSettings units;
    };
    // No temporaries inside the co_await: g++ 12 destroys those twice.
    auto reading = m_database->readPool().run([kind, name](LocalDatabase& db) {
        Loaded loaded;
        WarehouseRepository repository(db);
        loaded.kinds = repository.fetchGoodsKinds();
        loaded.detail = repository.fetchProductDetail(kind, name, kWarehouse);
        loaded.units = ExtensionRepository(db).fetchUnits(kWarehouse);
        return loaded;
    });
    auto outcome = co_await std::move(reading);
    // The controller may have been destroyed or asked for other goods during the wait. The pointer
    // is tested first because m_ticket is itself a member. A stale result leaves m_loading alone,
    // since that now belongs to the newer read.
    if (!self || ticket != m_ticket)
        co_return;
    m_loading = false;
    if (!outcome.ok()) {
        qCWarning(lcProductEdit).noquote() << "reading the goods failed:" << outcome.error;
        emit toastRequested(outcome.error);
        emit changed();
        co_return;
    }
    Loaded& loaded = *outcome.value;
    // The kinds and units are kept even when the goods was not found, in which case m_detail stays
    // empty.
    m_kinds = loaded.kinds;
    m_firstUnits = loaded.units.firstUnits;
    m_secondUnits = loaded.units.secondUnits;
    m_detail = std::move(loaded.detail);
    if (m_detail) {
        const ProductDetail& detail = *m_detail;
        m_kind = detail.goodsKind;
        m_name = detail.goodsName;
        m_barcode = detail.qrCode;
        m_remark = detail.mark;
        m_allowDecimal = detail.isWeighed;
        m_quantity = countForm(detail.count, m_allowDecimal);
        m_averageCost = priceForm(detail.averageCostPrice);
        m_purchasePrice = priceForm(detail.purchasePrice);
        m_salePrice = priceForm(detail.salePrice);
        m_firstUnit = detail.firstUnit;
        m_secondUnit = detail.secondUnit;
        m_unitNum = detail.unitNum;
        m_tags = detail.tags;
        m_imageUrl = detail.imageUrl;
        m_specs = detail.specs;
        m_batches = detail.freshBatches;
        m_serials = detail.snItems;
        // With the marks cleared, the texts just set are display only: a stored average of 3.3333
        // may show as 3.33, yet is saved as 3.3333 while nobody edits it.
        m_breakdownEdited = false;
        m_countEdited = m_averageEdited = m_purchaseEdited = m_saleEdited = false;
        // syncTotal() writes only when count and average are both positive, so the total of
        // previously loaded goods has to be cleared first.
        m_totalValue.clear();
        syncTotal();
    }
    rebuildRows();
    emit changed();
}

// ---------------------------------------------------------------- state

QString ProductEditController::goodsType() const
{
    if (!m_detail)
        return QStringLiteral("normal");
    if (m_detail->isSN())
        return QStringLiteral("serial");
    if (m_detail->isSpec())
        return QStringLiteral("spec");
    if (m_detail->isFresh)
        return QStringLiteral("date");
    return QStringLiteral("normal");
}

QString ProductEditController::badgeText() const
{
    const QString type = goodsType();
    if (type == QLatin1String("serial"))
        return QStringLiteral("SN商品");
    if (type == QLatin1String("spec"))
        return QStringLiteral("规格商品");
    if (type == QLatin1String("date"))
        return QStringLiteral("生鲜商品");
    return QStringLiteral("普通商品");
}

// This is also true while nothing is loaded, because the type is then "normal"; setAllowDecimal()
// therefore tests m_detail itself.
bool ProductEditController::decimalSwitchEnabled() const
{
    const QString type = goodsType();
    return type == QLatin1String("normal");
}

// A conversion counts only when both names and a positive factor are present; a partly filled one
// behaves as none.
bool ProductEditController::hasUnit() const
{
    return !m_firstUnit.isEmpty() && !m_secondUnit.isEmpty() && m_unitNum > 0;
}

// When this is true the count comes from elsewhere: applyQuantities() for specs and batches,
// removeSerial() for serials, applyUnitCount() for a unit conversion.
bool ProductEditController::quantityReadOnly() const
{
    return goodsType() != QLatin1String("normal") || hasUnit();
}

QString ProductEditController::quantityHint() const
{
    const QString type = goodsType();
    if (type == QLatin1String("spec"))
        return QStringLiteral("点击编辑规格数量");
    if (type == QLatin1String("serial"))
        return QStringLiteral("由SN条码决定");
    if (type == QLatin1String("date"))
        return QStringLiteral("点击编辑批次数量");
    if (hasUnit())
        return QStringLiteral("点击按 ") + m_firstUnit + QLatin1Char('/') + m_secondUnit + QStringLiteral(" 录入数量");
    return {};
}

QString ProductEditController::unitText() const
{
    if (!hasUnit())
        return QStringLiteral("点击设置一二级单位换算");
    return QStringLiteral("1 ") + m_firstUnit + QStringLiteral(" = ") + countForm(m_unitNum, true) + QLatin1Char(' ')
        + m_secondUnit;
}

int ProductEditController::decimalPlaces() const
{
    return BookingSupport::decimalPlaces(m_settings);
}

// The editing methods call this last, so listeners to changed() see the text, the total and the
// rows already in step.
void ProductEditController::touch()
{
    m_hasChanges = true;
    emit changed();
}

double ProductEditController::effectiveCount() const
{
    if (!m_detail)
        return 0;
    const QString type = goodsType();
    // Until the serials are edited, the stored count stands even if it differs from the length of
    // the list. The same holds for specs and batches below.
    if (type == QLatin1String("serial"))
        return m_breakdownEdited ? double(m_serials.size()) : m_detail->count;
    if (type == QLatin1String("spec") || type == QLatin1String("date")) {
        if (!m_breakdownEdited)
            return m_detail->count;
        double sum = 0;
        if (type == QLatin1String("spec")) {
            for (const SpecItem& spec : m_specs)
                sum += spec.count;
        } else {
            for (const FreshBatch& batch : m_batches)
                sum += batch.count;
        }
        // Adding decimal counts leaves binary noise, such as 0.1 + 0.2 giving 0.30000000000000004,
        // which would otherwise reach the saved count.
        return NumberText::roundQuantity(sum);
    }
    if (!m_countEdited)
        return m_detail->count;
    // A quantity that does not read as a number keeps the stored one.
    return NumberText::parseNumberOrNone(m_quantity).value_or(m_detail->count);
}

double ProductEditController::effectiveAverage() const
{
    if (!m_detail)
        return 0;
    return m_averageEdited ? InputKit::parseTyped(m_averageCost) : m_detail->averageCostPrice;
}

void ProductEditController::syncTotal()
{
    const double count = effectiveCount();
    const double average = effectiveAverage();
    // With a zero or negative factor the total keeps its last text instead of being blanked.
    if (count > 0 && average > 0)
        m_totalValue = totalForm(count * average);
}

void ProductEditController::setKind(const QString& kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    touch();
}

void ProductEditController::setName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    touch();
}

void ProductEditController::setBarcode(const QString& barcode)
{
    if (m_barcode == barcode)
        return;
    m_barcode = barcode;
    touch();
}

void ProductEditController::setRemark(const QString& remark)
{
    if (m_remark == remark)
        return;
    m_remark = remark;
    touch();
}

void ProductEditController::setQuantity(const QString& text)
{
    // The read-only test also stops a field bound to this property from overwriting a count made
    // up of specs, batches, serials or units.
    if (m_quantity == text || quantityReadOnly())
        return;
    m_quantity = text;
    // The mark has to be set before syncTotal(), since effectiveCount() ignores the typed text
    // without it.
    m_countEdited = true;
    syncTotal();
    touch();
}

void ProductEditController::setAverageCost(const QString& text)
{
    if (m_averageCost == text)
        return;
    m_averageCost = text;
    m_averageEdited = true;
    syncTotal();
    touch();
}

void ProductEditController::setTotalValue(const QString& text)
{
    if (m_totalValue == text)
        return;
    m_totalValue = text;
    // The cost follows the total; the total is not computed back from it.
    const double total = InputKit::parseTyped(text);
    const double count = effectiveCount();
    if (total > 0 && count > 0) {
        // A total of 100 over 3 pieces gives an average of 33.33, and the total field stays at
        // 100. A later change of the quantity to 4 recomputes it from the rounded average as
        // 133.32.
        m_averageCost = totalForm(total / count);
        m_averageEdited = true;
    }
    touch();
}

void ProductEditController::setPurchasePrice(const QString& text)
{
    if (m_purchasePrice == text)
        return;
    m_purchasePrice = text;
    m_purchaseEdited = true;
    touch();
}

void ProductEditController::setSalePrice(const QString& text)
{
    if (m_salePrice == text)
        return;
    m_salePrice = text;
    m_saleEdited = true;
    touch();
}

void ProductEditController::setAllowDecimal(bool allow)
{
    if (m_allowDecimal == allow || !m_detail || !decimalSwitchEnabled())
        return;
    // The count is taken before its text is rewritten. A stored 2.5 shows as "3" with decimals off
    // and as 2.5 again once they are back on, but a typed 2.5 really becomes 3, because the edited
    // text is what effectiveCount() reads.
    const double count = effectiveCount();
    m_allowDecimal = allow;
    // Only the display form follows the switch; an untouched count saves as stored.
    m_quantity = countForm(count, allow);
    rebuildRows();
    touch();
}

// ---------------------------------------------------------------- breakdown, units, tags

QString ProductEditController::quantityAction()
{
    const QString type = goodsType();
    if (type == QLatin1String("serial")) {
        emit toastRequested(QStringLiteral("请通过删除 SN 条码调整数量"));
        return {};
    }
    if (type == QLatin1String("date")) {
        if (m_batches.isEmpty()) {
            emit toastRequested(QStringLiteral("暂无保质期批次"));
            return {};
        }
        return type;
    }
    if (type == QLatin1String("spec"))
        return type;
    return hasUnit() ? QStringLiteral("unit") : QString();
}

// The row order is the contract with applyQuantities(), which matches the edited values back by
// position.
QVariantList ProductEditController::quantityRows() const
{
    QVariantList rows;
    if (goodsType() == QLatin1String("spec")) {
        for (const SpecItem& spec : m_specs)
            rows.append(QVariantMap{{QStringLiteral("label"), spec.label()},
                                    {QStringLiteral("value"), spec.count},
                                    {QStringLiteral("subtitle"), QString()}});
    } else if (goodsType() == QLatin1String("date")) {
        for (const FreshBatch& batch : m_batches)
            rows.append(QVariantMap{{QStringLiteral("label"), QStringLiteral("入库时间：") + orDash(batch.storageTime)},
                                    {QStringLiteral("value"), batch.count},
                                    {QStringLiteral("subtitle"), QStringLiteral("过期时间：") + orDash(batch.expirationTime)}});
    }
    return rows;
}

void ProductEditController::applyQuantities(const QVariantList& values)
{
    const QString type = goodsType();
    if (type == QLatin1String("spec")) {
        // A shorter list leaves the remaining entries as they were, and surplus values are
        // ignored. A value that does not convert to a number becomes 0.
        for (qsizetype i = 0; i < m_specs.size() && i < values.size(); ++i)
            m_specs[i].count = values.at(i).toDouble();
    } else if (type == QLatin1String("date")) {
        for (qsizetype i = 0; i < m_batches.size() && i < values.size(); ++i)
            m_batches[i].count = values.at(i).toDouble();
    } else {
        return;
    }
    // Set before effectiveCount() is called, which would otherwise return the stored count. Counts
    // of 3 and 4.5 then sum to 7.5; without decimals the field shows "8", but 7.5 is what gets
    // saved.
    m_breakdownEdited = true;
    m_quantity = countForm(effectiveCount(), m_allowDecimal);
    syncTotal();
    rebuildRows();
    touch();
}

void ProductEditController::applyUnitCount(double total)
{
    if (!m_detail || goodsType() != QLatin1String("normal"))
        return;
    // Assigned directly because setQuantity() refuses goods with a unit conversion. The formatted
    // text is also what is saved here, so without decimals a total of 7.5 is stored as 8.
    m_quantity = countForm(total, m_allowDecimal);
    m_countEdited = true;
    syncTotal();
    touch();
}

void ProductEditController::removeSerial(int row)
{
    if (row < 0 || row >= m_serials.size())
        return;
    m_serials.removeAt(row);
    // The matching row is removed in place instead of rebuilding the model, which relies on both
    // lists having the same order.
    m_serialRows.removeRow(row);
    m_breakdownEdited = true;
    m_quantity = QString::number(m_serials.size());
    syncTotal();
    touch();
}

// Empty names or a factor of 0 remove the conversion, after which normal goods take a typed
// quantity again. The quantity itself is not converted.
void ProductEditController::setUnit(const QString& firstUnit, const QString& secondUnit, double factor)
{
    m_firstUnit = firstUnit;
    m_secondUnit = secondUnit;
    m_unitNum = factor;
    touch();
}

QStringList ProductEditController::addUnit(bool firstLevel, const QString& name)
{
    // Works on copies so that a failed save leaves the members untouched. Without a database the
    // new name lives only in this controller.
    QStringList first = m_firstUnits;
    QStringList second = m_secondUnits;
    QStringList& level = firstLevel ? first : second;
    if (!name.isEmpty() && !level.contains(name))
        level.append(name);
    if (m_database) {
        try {
            ExtensionRepository(m_database->database()).saveUnits(first, second, kWarehouse);
        } catch (const std::exception& error) {
            // The unit dialogs say nothing about a failed save; the lists stay as they were.
            qCWarning(lcProductEdit) << "saving the units failed:" << error.what();
            return firstLevel ? m_firstUnits : m_secondUnits;
        }
    }
    m_firstUnits = first;
    m_secondUnits = second;
    // The unit lists are not part of the goods, so this signals a change without marking the form
    // as edited.
    emit changed();
    return level;
}

void ProductEditController::addTag(const QString& text)
{
    const QString tag = text.trimmed();
    // Duplicates are dropped before the limit is tested, so repeating an existing tag on a full
    // list shows no message.
    if (tag.isEmpty() || m_tags.contains(tag))
        return;
    if (m_tags.size() >= 3) {
        emit toastRequested(kTagLimit);
        return;
    }
    m_tags.append(tag);
    touch();
}

void ProductEditController::removeTag(int index)
{
    if (index < 0 || index >= m_tags.size())
        return;
    m_tags.removeAt(index);
    touch();
}

// The image is written to the database at once, not with save(), so leaving the page without
// saving does not undo it.
void ProductEditController::pickImage(const QString& path)
{
    if (!m_detail || !m_database)
        return;
    // File dialogs hand over URLs, whose escapes such as %20 have to be decoded; a plain path is
    // only trimmed.
    const QString file = path.startsWith(QLatin1String("file:")) ? QUrl(path).toLocalFile() : path.trimmed();
    if (file.isEmpty())
        return;
    try {
        // Under the key the goods has now; a rename on save takes its images along.
        WarehouseRepository(m_database->database()).addGoodsImage(m_detail->oldKind, m_detail->oldName, file, kWarehouse);
    } catch (const std::exception& error) {
        emit toastRequested(QString::fromUtf8(error.what()));
        return;
    }
    m_imageUrl = file;
    touch();
}

void ProductEditController::imagesChanged()
{
    if (!m_detail || !m_database)
        return;
    try {
        const QList<GoodsImageItem> images =
            WarehouseRepository(m_database->database()).fetchGoodsImages(m_detail->oldKind, m_detail->oldName);
        // The first image stands for the goods. If the read fails, the previous one stays.
        m_imageUrl = images.isEmpty() ? QString() : images.first().imageUrl;
    } catch (const std::exception& error) {
        qCWarning(lcProductEdit) << "reading the images failed:" << error.what();
    }
    touch();
}

void ProductEditController::rebuildRows()
{
    QList<ProductRowsModel::Row> specs;
    for (const SpecItem& spec : m_specs)
        specs.append({spec.label(),
                      QStringLiteral("进价 ") + orDash(spec.purchasePrice) + QStringLiteral("   售价 ") + orDash(spec.salePrice),
                      {}, {}, QStringLiteral("×") + countForm(spec.count, m_allowDecimal), {}, false});
    m_specRows.setRows(std::move(specs));

    QList<ProductRowsModel::Row> serials;
    for (const SnItem& item : m_serials)
        serials.append({QStringLiteral("SN码：") + item.code, QStringLiteral("入库金额：￥") + orDash(item.purchasePrice),
                        QStringLiteral("标签：") + (item.goodsTag.trimmed().isEmpty() ? QStringLiteral("无") : item.goodsTag),
                        QStringLiteral("入库时间：") + orDash(item.updateTime), {}, {}, false});
    m_serialRows.setRows(std::move(serials));

    QList<ProductRowsModel::Row> batches;
    // The clock is read once, so that the batches of one rebuild are judged against the same
    // moment.
    const QDateTime now = m_clock();
    for (const FreshBatch& batch : m_batches) {
        bool expired = false;
        const QString state = expiryState(batch.expirationTime, now, &expired);
        batches.append({QStringLiteral("入库时间：") + orDash(batch.storageTime),
                        QStringLiteral("过期时间：") + orDash(batch.expirationTime), {}, {},
                        QStringLiteral("×") + countForm(batch.count, m_allowDecimal), state, expired});
    }
    m_batchRows.setRows(std::move(batches));
}

// ---------------------------------------------------------------- save

std::optional<ProductDetail> ProductEditController::editedDetail() const
{
    if (!m_detail)
        return std::nullopt;
    // Starting from the loaded detail carries along what the form does not edit, including oldKind
    // and oldName, the key the goods had when it was read.
    ProductDetail detail = *m_detail;
    // Texts the user left alone go back exactly as read.
    detail.goodsKind = m_kind;
    if (m_name != m_detail->goodsName)
        detail.goodsName = m_name.trimmed();
    if (m_barcode != m_detail->qrCode)
        detail.qrCode = m_barcode.trimmed();
    if (m_remark != m_detail->mark)
        detail.mark = m_remark.trimmed();
    detail.count = effectiveCount();
    detail.averageCostPrice = effectiveAverage();
    // The field shows a rounded form, so parsing it without an edit would change a stored price of
    // 3.333 to 3.33.
    if (m_purchaseEdited)
        detail.purchasePrice = InputKit::parseTyped(m_purchasePrice);
    if (m_saleEdited)
        detail.salePrice = InputKit::parseTyped(m_salePrice);
    detail.isWeighed = m_allowDecimal;
    detail.tags = m_tags;
    detail.specs = m_specs;
    detail.freshBatches = m_batches;
    detail.snItems = m_serials;
    detail.firstUnit = m_firstUnit;
    detail.secondUnit = m_secondUnit;
    detail.unitNum = m_unitNum;
    return detail;
}

QString ProductEditController::saveQuestion() const
{
    QString question = QStringLiteral("修改商品信息，之前出入库数据不会同步更改，只会影响之后的数据。请谨慎修改！");
    const std::optional<ProductDetail> edited = editedDetail();
    if (!m_settings || !m_settings->toggle(QStringLiteral("editGoodsAlert")) || !edited)
        return question;
    // Safe to dereference: editedDetail() returned a value, which it does only when m_detail is
    // set.
    const ProductDetail& before = *m_detail;
    const auto number = [](double value) { return NumberText::formattedNumber(value); };
    const auto blank = [](const QString& text) { return text.isEmpty() ? QStringLiteral("（空）") : text; };
    QStringList lines;
    // Compares the formatted texts, so a line appears only for a difference the reader can see. A
    // count going from 5 to 8 gives "库存数量：5 → 8".
    const auto compare = [&lines](const char* label, const QString& was, const QString& now) {
        if (was != now)
            lines << QString::fromUtf8(label) + QStringLiteral("：") + was + QStringLiteral(" → ") + now;
    };
    compare("商品种类", blank(before.goodsKind), blank(edited->goodsKind));
    compare("商品名称", blank(before.goodsName), blank(edited->goodsName));
    compare("库存数量", number(before.count), number(edited->count));
    compare("进价", number(before.purchasePrice), number(edited->purchasePrice));
    compare("售价", number(before.salePrice), number(edited->salePrice));
    compare("二维码 / 条码", blank(before.qrCode), blank(edited->qrCode));
    compare("备注", blank(before.mark), blank(edited->mark));
    question += QStringLiteral("\n\n");
    question += lines.isEmpty() ? QStringLiteral("未修改任何信息。") : QStringLiteral("将修改：\n") + lines.join(QLatin1Char('\n'));
    return question;
}

void ProductEditController::save()
{
    const std::optional<ProductDetail> detail = editedDetail();
    // m_saving turns away a second press while a save is running or after one has succeeded; a
    // refusal or the next read() clears it.
    if (!detail || m_saving || !m_database)
        return;
    m_saving = true;
    emit changed();
    std::optional<QString> refusal;
    try {
        // An empty result means the goods was written; a text is the reason it was refused.
        // Exceptions are turned into the same form, so both end in one toast with the edits kept
        // for another try.
        refusal = WarehouseRepository(m_database->database()).updateProduct(*detail);
    } catch (const std::exception& error) {
        qCWarning(lcProductEdit) << "saving the goods failed:" << error.what();
        refusal = QString::fromUtf8(error.what());
    }
    if (refusal) {
        m_saving = false;
        emit changed();
        emit toastRequested(*refusal);
        return;
    }
    // Saving stays set: the page closes, and a second press writes nothing.
    m_hasChanges = true;
    emit changed();
    emit saved();
}
