/*
 * Turns stored text into typed values for goods and stock records. A Reader looks up its column
 * positions once and then builds one record for each row the statement stands on, choosing among
 * alternative columns where a value may sit in more than one. The date functions read loosely
 * written expiry texts, and the fresh batch methods build on them to judge expiry. Specifications
 * stay as raw text in the record until specEntries parses them.
 */
#include "features/warehouse/models/warehouse_records.h"

#include "database/db_helpers.h"
#include "features/warehouse/data/spec_params.h"
#include "utils/number_text.h"

#include <cstring>

// The match is exact and case-sensitive: "Yes" or "true" read as no, and so does a null pointer,
// which is tested first because strcmp must not receive one.
bool isYesFlag(const char* text)
{
    return text && (std::strcmp(text, "yes") == 0 || std::strcmp(text, "1") == 0);
}

bool isYesFlag(const QString& text)
{
    return text == QLatin1String("yes") || text == QLatin1String("1");
}

QString goodsTypeName(GoodsType type)
{
    switch (type) {
    case GoodsType::spec:
        return QStringLiteral("spec");
    case GoodsType::date:
        return QStringLiteral("date");
    case GoodsType::serial:
        return QStringLiteral("serial");
    case GoodsType::normal:
        break;
    }
    return QStringLiteral("normal");
}

QString joinSpecLabel(const QString& color, const QString& size, const QString& separator)
{
    // When both are empty this returns the empty size, so the separator never appears on its own.
    if (color.isEmpty())
        return size;
    if (size.isEmpty())
        return color;
    return color + separator + size;
}

namespace {

// Position of the first space or "T" (where a time may follow the date), or -1.
qsizetype timeSeparator(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('T'))
            return i;
    }
    return -1;
}

} // namespace

// Brings dots and slashes to dashes, cuts off a time and reads year, month and day from the first
// three parts. "2025.03.09 00:00" becomes "2025-03-09 00:00", is cut at position 10 and gives 9
// March 2025. Fewer than three parts, or an empty or non-numeric one, gives no date.
std::optional<QDate> parseExpiryDate(const QString& text)
{
    QString value = text.trimmed();
    value.replace(QLatin1Char('.'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('-'));
    const qsizetype cut = timeSeparator(value);
    if (cut >= 0)
        value.truncate(cut);
    const QStringList parts = value.split(QLatin1Char('-'));
    if (parts.size() < 3)
        return std::nullopt;
    int numbers[3] = {0, 0, 0};
    // Parts beyond the third are not used but must still be numbers: "2025-3-9-1" is 9 March,
    // while "2025-3-9-x" is no date.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const int number = parts.at(i).toInt(&ok);
        if (!ok)
            return std::nullopt;
        if (i < 3)
            numbers[i] = number;
    }
    // Out-of-range months and days roll over, as a calendar date built from parts does.
    const QDate date = QDate(numbers[0], 1, 1).addMonths(numbers[1] - 1).addDays(numbers[2] - 1);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDateTime> parseExpiryDateTime(const QString& text)
{
    const auto date = parseExpiryDate(text);
    if (!date)
        return std::nullopt;
    const QString trimmed = text.trimmed();
    // The search runs on the original text, because the date function works on its own copy and
    // returns just the date.
    const qsizetype cut = timeSeparator(trimmed);
    int hour = 0;
    int minute = 0;
    if (cut >= 0) {
        const QStringList parts = trimmed.mid(cut + 1).trimmed().split(QLatin1Char(':'));
        // A lone hour such as "14" counts as no time and leaves midnight. Seconds are ignored, and
        // toInt gives 0 for a part that is not a number.
        if (parts.size() >= 2) {
            hour = parts[0].toInt();
            minute = parts[1].toInt();
        }
    }
    // Out-of-range hours and minutes roll over, as the date parts do.
    return QDateTime(*date, QTime(0, 0)).addSecs(qint64(hour) * 3600 + qint64(minute) * 60);
}

QString SpecItem::label() const
{
    const QString joined = joinSpecLabel(color, size, QStringLiteral(" · "));
    return joined.isEmpty() ? QStringLiteral("默认规格") : joined;
}

bool RecordFreshBatch::isExpired(const QDate& today) const
{
    const auto date = expiryDate();
    // The comparison is strict, so goods are still good on the expiry day itself. A text that
    // holds no date counts as not expired.
    return date && *date < today;
}

std::optional<int> RecordFreshBatch::daysLeft(const QDate& today) const
{
    const auto date = expiryDate();
    if (!date)
        return std::nullopt;
    // Gives 0 on the expiry day and a negative number afterwards: on 9 March, an expiry of 12
    // March gives 3 and one of 7 March gives -2.
    return int(today.daysTo(*date));
}

// Parses goodsParamsArr anew on each call, so callers that need the list repeatedly should keep
// the result. Only colour, size, count and purchase price are carried over.
QList<RecordSpecEntry> WarehouseRecord::specEntries() const
{
    QList<RecordSpecEntry> entries;
    for (const SpecItem& spec : SpecParams::parse(goodsParamsArr))
        entries.append({spec.color, spec.size, spec.count, spec.purchasePrice});
    return entries;
}

double WarehouseRecord::parseDouble(const QString& value)
{
    return NumberText::parseStoredDouble(value);
}

QStringList ProductDetail::snCodes() const
{
    QStringList codes;
    for (const SnItem& item : snItems)
        codes.append(item.code);
    return codes;
}

// Resolves the column names once, which spares read a lookup by name for each row. The statement
// is held by reference and must outlive the reader.
WarehouseRecord::Reader::Reader(const Db::Query& statement, bool isStockOut)
    : m_statement(statement), m_isStockOut(isStockOut)
{
    const auto at = [&statement](std::string_view name) { return statement.column(name); };
    m_id = at("BG_bg_id");
    m_name = at("BG_goodsName");
    m_kind = at("BG_goodsKind");
    m_count = at("BG_goodsCount");
    m_goodsPrice = at("BG_goodsPrice");
    m_purchasePrice = at("BG_purchasePrice");
    m_singlePrice = at("BG_goodsSinglePrice");
    m_salePrice = at("BG_salePrice");
    m_oldSalePrice = at("BG_goodsOldSalePrice");
    m_storageTime = at("BG_goodsStorageTime");
    m_updateTime = at("BG_bg_updateTime");
    m_customer = at("BG_customerName");
    m_suppliers = at("BG_suppliersName");
    m_supplier = at("BG_supplierName");
    m_mark = at("BG_goodsMark");
    m_qrCode = at("BG_goodsQRCode");
    m_firstUnit = at("BG_firstUnit");
    m_secondUnit = at("BG_secondUnit");
    m_tag = at("BG_goodsTag");
    m_imageUrl = at("BG_imageUrl");
    m_params = at("BG_goodsParamsArr");
    m_fresh = at("BG_isFreshGoodsModel");
    m_weighed = at("BG_isWeightSalesModel");
    m_expiration = at("BG_expirationTime");
    m_batchNum = at("BG_batchNum");
}

// Reads the row the statement is on and does not step it; the caller moves on between calls.
// Reusing one reader for the whole result lets m_pool serve the texts that repeat across rows.
// costAmount, statsVisible and freshBatches keep their defaults.
WarehouseRecord WarehouseRecord::Reader::read() const
{
    const Db::Query& s = m_statement;
    // The first of the columns that is present and not null.
    const auto firstPresent = [&s](std::initializer_list<int> columns) -> int {
        for (int column : columns) {
            if (!s.isNull(column))
                return column;
        }
        return -1;
    };

    WarehouseRecord record;
    record.id = int(s.integer(m_id));
    record.goodsName = s.text(m_name);
    record.goodsKind = s.text(m_kind, m_pool);
    record.count = NumberText::parseStoredDouble(s.raw(m_count));
    // The order of the list is the order of preference: the purchase price is used only when the
    // goods price is null, and the single price only when both are.
    record.price = NumberText::parseStoredDouble(s.raw(firstPresent({m_goodsPrice, m_purchasePrice, m_singlePrice})));
    record.salePrice = NumberText::parseStoredDouble(s.raw(firstPresent({m_salePrice, m_oldSalePrice})));
    record.time = s.text(firstPresent({m_storageTime, m_updateTime}));
    // Stock-out rows take the customer, other rows the supplier, which may sit in either of two
    // columns.
    record.party = s.text(m_isStockOut ? m_customer : firstPresent({m_suppliers, m_supplier}), m_pool);
    record.mark = s.text(m_mark);
    record.qrCode = s.text(m_qrCode);
    record.firstUnit = s.text(m_firstUnit, m_pool);
    record.secondUnit = s.text(m_secondUnit, m_pool);
    record.goodsTag = s.text(m_tag, m_pool);
    record.imageUrl = s.text(m_imageUrl);
    const char* params = s.raw(m_params);
    // The null test comes first, so hasSpecs is handed real text only. The flag is set from the
    // raw text, without building the list of entries.
    record.hasSpecs = params && SpecParams::hasSpecs(params);
    record.goodsParamsArr = s.text(m_params);
    record.isFresh = isYesFlag(s.raw(m_fresh));
    record.isWeighed = isYesFlag(s.raw(m_weighed));
    // A serial-number goods is recognised by a non-blank single price; no flag column is read for
    // it. That same column is also the last fallback for the price above.
    record.isSN = !NumberText::isBlank(s.raw(m_singlePrice));
    record.expirationTime = s.text(m_expiration);
    record.batchNum = s.text(m_batchNum);
    return record;
}
