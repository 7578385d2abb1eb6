/*
 * Keeps one list of stock records for a view and works out the figures and texts shown beside it.
 * Data enters through setRecords, which either inserts the rows of a next page or resets the list,
 * and brings the two running sums along in the same step. The view then reads single cells through
 * data, while totalsText and sumsText are built from the stored records and sums when asked. The
 * static helpers hold no state: lineOf and unitPriceOf serve the cells, and detailOf turns one
 * record into the nested map of a detail page, including the raw values for printing.
 */
#include "features/warehouse/models/statistics_record_model.h"

#include "utils/number_text.h"

using NumberText::formattedNumber;

namespace {

QString money(double value)
{
    return NumberText::fixedText(value, 2);
}

// Builds one label/value pair in both languages. A blank value becomes "-", and an empty valueEn
// falls back to the text already shown, so a missing value reads "-" in both languages. Only words
// that differ by language, such as the goods type, need a valueEn.
QVariantMap row(const char* zh, const char* en, const QString& value, const QString& valueEn = {})
{
    const QString shown = value.trimmed().isEmpty() ? QStringLiteral("-") : value;
    return {{QStringLiteral("zh"), QString::fromUtf8(zh)},
            {QStringLiteral("en"), QString::fromUtf8(en)},
            {QStringLiteral("value"), shown},
            {QStringLiteral("valueEn"), valueEn.isEmpty() ? shown : valueEn}};
}

} // namespace

StatisticsRecordModel::StatisticsRecordModel(QObject* parent) : QAbstractListModel(parent) {}

int StatisticsRecordModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row of this flat list, and rows have no children, so the count is given
    // for the root only.
    return parent.isValid() ? 0 : int(m_records.size());
}

QHash<int, QByteArray> StatisticsRecordModel::roleNames() const
{
    // These names are what QML delegates bind to, so renaming one breaks the delegates that use
    // it. A new role needs an entry here as well as a case in data.
    return {{NameRole, "goodsName"},      {KindRole, "goodsKind"},     {ImageUrlRole, "imageUrl"},
            {HasSpecsRole, "hasSpecs"},   {IsSerialRole, "isSerial"},  {IsFreshRole, "isFresh"},
            {IsWeighedRole, "isWeighed"}, {LineRole, "line"},          {CountTextRole, "countText"},
            {UnitPriceRole, "unitPrice"}, {TotalRole, "total"}};
}

QVariant StatisticsRecordModel::data(const QModelIndex& index, int role) const
{
    // Rejects an index that is out of range, belongs to another model or has a parent, so the at()
    // below cannot run past the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const WarehouseRecord& record = m_records.at(index.row());
    switch (role) {
    case NameRole: return record.goodsName;
    case KindRole: return record.goodsKind;
    case ImageUrlRole: return record.imageUrl;
    case HasSpecsRole: return record.hasSpecs;
    case IsSerialRole: return record.isSN;
    case IsFreshRole: return record.isFresh;
    case IsWeighedRole: return record.isWeighed;
    case LineRole: return lineOf(record);
    case CountTextRole: return formattedNumber(record.count);
    case UnitPriceRole: return unitPriceOf(record);
    case TotalRole: return money(record.price);
    default: return {};
    }
}

// Decides between growing and replacing by comparing ids at both ends of the rows shown, plus the
// time of the last one. With 50 rows shown and 80 given, row 0 and row 49 must match the old first
// and last. A switch between stock in and stock out, an empty old list or a list that is not
// longer leads to a reset.
void StatisticsRecordModel::setRecords(const QList<WarehouseRecord>& records, bool isStockOut)
{
    const qsizetype shown = m_records.size();
    // A next page: the same list with rows after the ones shown.
    const bool grows = isStockOut == m_isStockOut && shown > 0 && records.size() > shown
        && records.constFirst().id == m_records.constFirst().id
        && records.at(shown - 1).id == m_records.constLast().id
        && records.at(shown - 1).time == m_records.constLast().time;
    if (grows) {
        // The range is inclusive and in new positions: growing from 50 to 80 records announces
        // rows 50 to 79. It has to be announced before m_records changes, as the view relies on
        // the old count until then.
        beginInsertRows({}, int(shown), int(records.size() - 1));
        m_records = records;
        // The sums already cover the first `shown` rows, so just the new ones are added; starting
        // from 0 here would count the old rows twice.
        addSums(shown);
        endInsertRows();
    } else {
        beginResetModel();
        m_records = records;
        m_isStockOut = isStockOut;
        // A reset starts the sums from zero, which also drops any rounding drift gathered over
        // earlier pages.
        m_quantitySum = 0;
        m_amountSum = 0;
        addSums(0);
        endResetModel();
    }
    // Sent after the insert or reset has ended, so that bindings on the count, the direction and
    // both texts read finished values.
    emit totalsChanged();
}

// Adds the rows from `from` to the end onto the running sums. m_records must already hold the new
// list when this is called.
void StatisticsRecordModel::addSums(qsizetype from)
{
    for (qsizetype i = from; i < m_records.size(); ++i) {
        m_quantitySum += m_records.at(i).count;
        m_amountSum += m_records.at(i).price;
    }
}

QString StatisticsRecordModel::totalsText() const
{
    return QStringLiteral("当前筛选 %1 条%2记录")
        .arg(m_records.size())
        .arg(m_isStockOut ? QStringLiteral("出库") : QStringLiteral("入库"));
}

QString StatisticsRecordModel::sumsText() const
{
    // Sums of many decimals drift (0.1 + 0.2): round before choosing the form.
    return QStringLiteral("数量合计: %1   金额合计: %2")
        .arg(formattedNumber(NumberText::roundQuantity(m_quantitySum)),
             formattedNumber(NumberText::roundMoney(m_amountSum)));
}

QString StatisticsRecordModel::lineOf(const WarehouseRecord& record)
{
    // Blankness is judged on trimmed text, but the text itself is joined untrimmed. With neither a
    // party nor a mark the time stands alone, without the two leading spaces.
    const QString lead = record.party.trimmed().isEmpty() ? record.mark : record.party;
    if (lead.trimmed().isEmpty())
        return record.time;
    return lead + QStringLiteral("  ") + record.time;
}

QString StatisticsRecordModel::unitPriceOf(const WarehouseRecord& record)
{
    // The price of a record is its total, so 10 for a count of 4 gives 2.50. The test for a
    // positive count also keeps a zero count from dividing.
    return money(record.count > 0 ? record.price / record.count : 0);
}

// The order of the rows is the order in which they are appended here. Quantity, amount, party,
// operator and time are present for each record, with "-" where the value is blank, whereas the
// sale price, the type and the optional texts are left out when they do not apply.
QVariantMap StatisticsRecordModel::detailOf(const WarehouseRecord& record, bool isStockOut, const QString& currency,
                                            const QString& weightUnit)
{
    const QString unit = record.isWeighed ? weightUnit : record.firstUnit;
    const QString count = formattedNumber(record.count);
    QVariantList rows;
    rows << row("商品种类", "Category", record.goodsKind) << row("商品名称", "Name", record.goodsName)
         << row("数量", "Quantity", count + unit)
         << (isStockOut ? row("出库金额", "Out Amount", currency + money(record.price))
                        : row("入库金额", "In Amount", currency + money(record.price)));
    if (record.salePrice > 0)
        rows << row("售价", "Sale Price", currency + money(record.salePrice));
    rows << (isStockOut ? row("客户", "Customer", record.party.trimmed())
                        : row("供应商", "Supplier", record.party.trimmed()));
    // The first flag that holds decides the type, so a record that is both fresh and weighed is
    // listed as dated, although its unit above still comes from weightUnit. A record with none of
    // the four flags gets no type row.
    if (record.hasSpecs)
        rows << row("商品类型", "Type", QStringLiteral("规格商品"), QStringLiteral("Spec"));
    else if (record.isFresh)
        rows << row("商品类型", "Type", QStringLiteral("保质期商品"), QStringLiteral("Dated"));
    else if (record.isSN)
        rows << row("商品类型", "Type", QStringLiteral("SN 商品"), QStringLiteral("Serial"));
    else if (record.isWeighed)
        rows << row("商品类型", "Type", QStringLiteral("称重商品"), QStringLiteral("Weighed"));
    const std::pair<std::pair<const char*, const char*>, QString> optional[] = {
        {{"到期时间", "Expiry"}, record.expirationTime}, {{"批次号", "Batch"}, record.batchNum},
        {{"商品码", "Barcode"}, record.qrCode},          {{"标签", "Tag"}, record.goodsTag},
        {{"备注", "Mark"}, record.mark}};
    // Blank entries are skipped here, before row could turn them into "-".
    for (const auto& [label, value] : optional) {
        if (!value.trimmed().isEmpty())
            rows << row(label.first, label.second, value.trimmed());
    }
    rows << row("操作人", "Operator", QStringLiteral("管理员"), QStringLiteral("Admin"))
         << row("时间", "Time", record.time);

    QVariantList specs;
    for (const RecordSpecEntry& entry : record.specEntries()) {
        // The label is empty when both colour and size are; the `unnamed` flag passes that on, so
        // the page can choose its own wording. A blank cost stays empty instead of showing a lone
        // currency sign.
        const QString label = entry.label();
        specs << QVariantMap{{QStringLiteral("label"), label},
                             {QStringLiteral("unnamed"), label.isEmpty()},
                             {QStringLiteral("cost"), entry.purchasePrice.trimmed().isEmpty()
                                                          ? QString()
                                                          : currency + entry.purchasePrice},
                             {QStringLiteral("count"), QStringLiteral("×") + formattedNumber(entry.count)}};
    }
    return {{QStringLiteral("stockOut"), isStockOut},
            {QStringLiteral("imageUrl"), record.imageUrl},
            {QStringLiteral("goodsKind"), record.goodsKind},
            {QStringLiteral("goodsName"), record.goodsName},
            {QStringLiteral("title"), record.goodsKind + QLatin1Char('-') + record.goodsName},
            {QStringLiteral("countLine"),
             count + unit + QStringLiteral("  ·  ") + currency + money(record.price)},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("specs"), specs},
            // What the receipt printer and the label sheet read.
            {QStringLiteral("print"), QVariantMap{{QStringLiteral("id"), record.id},
                                                  {QStringLiteral("goodsKind"), record.goodsKind},
                                                  {QStringLiteral("goodsName"), record.goodsName},
                                                  {QStringLiteral("count"), record.count},
                                                  {QStringLiteral("unit"), unit},
                                                  {QStringLiteral("price"), record.price},
                                                  {QStringLiteral("salePrice"), record.salePrice},
                                                  {QStringLiteral("party"), record.party},
                                                  {QStringLiteral("time"), record.time},
                                                  {QStringLiteral("mark"), record.mark},
                                                  {QStringLiteral("qrCode"), record.qrCode}}}};
}
