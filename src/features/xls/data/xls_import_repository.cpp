/*
 * Turns xlsx bytes into classified rows and books such rows into a warehouse's storage and record
 * tables. The preview loads the stored goods once, then marks each data row as create, update or
 * conflict without booking anything. Booking takes those rows back, skips the conflicts and looks
 * the goods up again, so the choice between insert and update follows the table at that moment and
 * not the preview's status. Both passes share the checks for negative numbers and goods types, so
 * they refuse with the same text. The template is built apart from this and needs no database.
 */
#include "features/xls/data/xls_import_repository.h"

#include "database/db_helpers.h"
#include "database/local_database.h"
#include "database/table_names.h"
#include "export/xlsx_reader.h"
#include "export/xlsx_workbook.h"
#include "features/warehouse/data/spec_params.h"
#include "features/warehouse/data/stock_breakdown.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "utils/number_text.h"
#include "utils/smr_time.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QHash>
#include <QTemporaryDir>

#include <SQLiteCpp/Statement.h>

#include <cmath>
#include <optional>

Q_LOGGING_CATEGORY(lcXlsImport, "stockmere.xls.import")

using namespace NumberText;
using Db::bindText;

namespace {

// Integer division drops any fraction: 52428800 bytes give "50", and a limit of 1.5 MB would read
// "1".
QString megabytes(qint64 bytes)
{
    return QString::number(bytes / (1024 * 1024));
}

// What stands in the way of a quantity-only stock in to a goods, by its type.
QString breakdownRefusal(GoodsType type, qsizetype specCount, double count)
{
    // The barcode column of a serial goods holds its codes: never written here.
    if (type == GoodsType::serial)
        return QStringLiteral("序列号商品请在入库页按序列号入库");
    // With exactly one specification the whole count has one place to go, so it passes. Three
    // specifications and a count of 5 are refused, while a count of 0 passes because there is
    // nothing to distribute.
    if (type == GoodsType::spec && specCount != 1 && count > 0)
        return QStringLiteral("多规格商品请在入库页选择规格入库");
    // An empty text means no objection; the callers test for that.
    return {};
}

// The first column whose number is negative, as a conflict message.
QString negativeRefusal(const XlsRow& row)
{
    // Zero passes in all four columns, which matters because numberOf turns an empty cell into 0.
    if (row.count < 0)
        return QStringLiteral("数量不能为负数");
    if (row.purchasePrice < 0)
        return QStringLiteral("进价不能为负数");
    if (row.totalPrice < 0)
        return QStringLiteral("总价不能为负数");
    if (row.salePrice < 0)
        return QStringLiteral("售价不能为负数");
    return {};
}

// The kind quoted is the one the name already has, in the table or from an earlier row of the
// file, not the kind of the refused row.
QString kindConflict(const QString& kind)
{
    return QStringLiteral("商品名已存在但种类不一致（现:") + kind + QStringLiteral("）");
}

// The goods a warehouse holds, by name, as the preview needs them.
struct StoredGoods {
    QString kind;
    GoodsType type = GoodsType::normal;
    qsizetype specCount = 0;
};

// Loads the whole table into a hash, so that classifying a large sheet needs no query per row. A
// missing table gives an empty hash, and the preview then treats the names as new. Goods sharing a
// name stay in sort order within their list.
QHash<QString, QList<StoredGoods>> readStoredGoods(SQLite::Database& db, int warehouseId)
{
    QHash<QString, QList<StoredGoods>> byName;
    const std::string storage = tableName(TableFamily::storage, warehouseId);
    if (!Db::tableExists(db, storage))
        return byName;
    // A column this table lacks is selected as a literal null, so the query still prepares and the
    // column indexes 0 to 4 read below stay the same.
    const auto columnOrNull = [&](const char* name) {
        return Db::hasColumn(db, storage, name) ? std::string(name) : std::string("null");
    };
    // The order the stock operations pick a goods by, when a file holds it twice.
    SQLite::Statement query(db, "select BG_goodsKind, BG_goodsName, " + columnOrNull("BG_goodsSinglePrice") + ", "
                                    + columnOrNull("BG_isFreshGoodsModel") + ", " + columnOrNull("BG_goodsParamsArr")
                                    + " from " + storage + " order by BG_sortNum asc");
    while (query.executeStep()) {
        StoredGoods goods;
        goods.kind = Db::text(query, 0);
        // The pointer is null for a null column, so it is tested before it is dereferenced.
        const char* params = Db::rawText(query, 4);
        // Most goods hold no specification list: only those are decoded.
        const QList<SpecItem> specs = params && *params && qstrcmp(params, "[]") != 0
            ? SpecParams::parse(Db::text(query, 4))
            : QList<SpecItem>();
        goods.type = StockBreakdown::typeOf(Db::text(query, 2), Db::text(query, 3), specs);
        goods.specCount = specs.size();
        byName[Db::text(query, 1)].append(goods);
    }
    return byName;
}

// Text that yields no number counts as 0 and does not make the row a conflict.
double numberOf(const QString& text)
{
    return parseNumberOrNone(text.trimmed()).value_or(0);
}

} // namespace

// The base class keeps a UTF-8 copy for what(), for handlers that know only std::exception;
// m_message keeps the QString for display.
XlsImportError::XlsImportError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

// The clock may be empty; applyImport then uses the system time.
XlsImportRepository::XlsImportRepository(LocalDatabase& database, Clock clock)
    : m_database(database), m_clock(std::move(clock))
{
}

// The order here is the column order parsePreview reads by position, from 1 for the kind to 9 for
// the mark. The header texts are not compared on reading, so moving an entry means changing those
// column numbers too.
const QStringList& XlsImportRepository::templateHeaders()
{
    static const QStringList headers{QStringLiteral("商品种类"), QStringLiteral("商品名"), QStringLiteral("数量"),
                                     QStringLiteral("进价"),     QStringLiteral("总价"),   QStringLiteral("售价"),
                                     QStringLiteral("商品码"),   QStringLiteral("供应商"), QStringLiteral("备注")};
    return headers;
}

// The total agrees with its parts, 10 times 2.50 being 25.00. In the finished template this is row
// 2, so if it is left in the file it is imported like any other data row.
const QStringList& XlsImportRepository::templateExample()
{
    static const QStringList example{QStringLiteral("零食"),          QStringLiteral("可乐"),       QStringLiteral("10"),
                                     QStringLiteral("2.50"),          QStringLiteral("25.00"),      QStringLiteral("3.00"),
                                     QStringLiteral("6901234567890"), QStringLiteral("示例供应商"), QStringLiteral("示例备注")};
    return example;
}

QString XlsImportRepository::_cellText(const XlsxCell* cell)
{
    if (!cell)
        return {};
    switch (cell->type) {
    case XlsxCell::Type::Bool:
        return cell->number != 0 ? QStringLiteral("true") : QStringLiteral("false");
    // Text that does not parse as a number is passed on unchanged.
    case XlsxCell::Type::Number:
        // Whole numbers as integers, others in their shortest form ("2.5").
        if (const auto value = parseNumberOrNone(cell->text))
            return plainNumber(*value);
        return cell->text;
    case XlsxCell::Type::String:
    case XlsxCell::Type::InlineString:
    case XlsxCell::Type::Error:
        return cell->text;
    }
    // Reached only for a type value outside the cases above.
    return cell->text;
}

QString XlsImportRepository::_storedNumber(double value)
{
    // Infinity equals its own truncation, so the finite test keeps it out of the integer form. A
    // value of 12 is stored bare, while 2.5 becomes "2.500".
    if (std::isfinite(value) && value == std::trunc(value))
        return plainNumber(value);
    return fixedText(value, 3);
}

// The reader's own error text goes to the log only; the user gets a sentence chosen by the kind of
// failure. The bounds quoted come from m_limits, which parsePreview also hands to the reader, so
// the text names the bound in force. A malformed workbook leaves the switch and gets the general
// sentence at the end.
QString XlsImportRepository::refusalOf(const XlsxReader& reader) const
{
    qCWarning(lcXlsImport).noquote() << "workbook refused:" << reader.error();
    switch (reader.failure()) {
    case XlsxFailure::none:
    case XlsxFailure::malformed: break;
    case XlsxFailure::notAnArchive: return QStringLiteral("文件不是有效的 xlsx 工作簿");
    case XlsxFailure::missingPart: return QStringLiteral("工作簿缺少必要的内容");
    case XlsxFailure::entryTooLarge:
        return QStringLiteral("工作簿内容超过 %1 MB，无法读取").arg(megabytes(m_limits.maxEntryBytes));
    case XlsxFailure::compressionRatio: return QStringLiteral("工作簿压缩比异常（疑似压缩炸弹），已拒绝读取");
    case XlsxFailure::documentType: return QStringLiteral("工作簿含有文档类型或实体声明，已拒绝读取");
    case XlsxFailure::tooManyStrings: return QStringLiteral("工作簿文字条目超过 %1 条").arg(m_limits.maxSharedStrings);
    case XlsxFailure::textTooLong: return QStringLiteral("单元格文字超过 %1 个字符").arg(m_limits.maxCellText);
    }
    return QStringLiteral("工作簿内容已损坏或格式不正确");
}

QList<XlsRow> XlsImportRepository::parsePreviewFile(const QString& path, int warehouseId)
{
    const QFileInfo info(path);
    // False for a folder as well as for a missing path, so both get this message.
    if (!info.isFile())
        throw XlsImportError(QStringLiteral("文件不存在或无法读取"));
    if (info.size() > m_limits.maxFileBytes)
        throw XlsImportError(QStringLiteral("文件超过 %1 MB").arg(megabytes(m_limits.maxFileBytes)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw XlsImportError(QStringLiteral("文件不存在或无法读取"));
    // Read with a bound: the file may have grown since it was measured.
    const QByteArray bytes = file.read(m_limits.maxFileBytes + 1);
    // The one extra byte lets the size check there notice growth: with a limit of 50 bytes, up to
    // 51 are read, and 51 is refused.
    return parsePreview(bytes, warehouseId);
}

// The reader is given the limits before it opens the data, then calls back for each row of the
// first sheet. A throw at any stage drops the rows gathered so far, so a caller gets a complete
// preview or none.
QList<XlsRow> XlsImportRepository::parsePreview(const QByteArray& bytes, int warehouseId)
{
    // Repeated here because bytes can be passed in directly, without the check on the file's size.
    if (bytes.size() > m_limits.maxFileBytes)
        throw XlsImportError(QStringLiteral("文件超过 %1 MB").arg(megabytes(m_limits.maxFileBytes)));
    XlsxReader reader;
    XlsxLimits limits;
    limits.maxEntryBytes = m_limits.maxEntryBytes;
    limits.maxCompressionRatio = m_limits.maxCompressionRatio;
    limits.maxSharedStrings = m_limits.maxSharedStrings;
    limits.maxCellText = m_limits.maxCellText;
    reader.setLimits(limits);
    if (!reader.openData(bytes))
        throw XlsImportError(refusalOf(reader));
    if (reader.sheetNames().isEmpty())
        return {};

    // Read once before the rows, so all of them are judged against the same state of the table.
    const QHash<QString, QList<StoredGoods>> stored = readStoredGoods(m_database.open(), warehouseId);
    // Names this file creates, with the kind they are first created under.
    QHash<QString, QString> createdKinds;
    QList<XlsRow> rows;
    // Tells a stop asked for by the callback from a failure of the reader, so that too many rows
    // get their own message; it is tested first for that reason.
    bool tooMany = false;
    const bool read = reader.readRows(0, [&](const XlsxRow& sheetRow) {
        // The sheet's own row number decides, not the order of arrival: a sheet with nothing in
        // row 1 does not lose its row 2.
        if (sheetRow.number <= 1)
            return true; // the header
        // Columns count from 1, and a cell absent from the row gives an empty text.
        const auto text = [&sheetRow](int column) { return _cellText(sheetRow.cell(column)).trimmed(); };
        XlsRow row;
        row.kind = text(1);
        row.name = text(2);
        // A row with neither kind nor name is passed over silently, even if it holds a count, and
        // does not use up maxRows.
        if (row.kind.isEmpty() && row.name.isEmpty())
            return true;
        // Tested before the row is added, so exactly maxRows rows are accepted and the next data
        // row ends the read.
        if (rows.size() >= m_limits.maxRows) {
            tooMany = true;
            return false;
        }
        // Kept so that a booking error can name the row as the sheet numbers it, although skipped
        // rows shift the list index.
        row.sheetRow = sheetRow.number;
        row.count = numberOf(text(3));
        row.purchasePrice = numberOf(text(4));
        row.totalPrice = numberOf(text(5));
        // True only for a total of 0, which includes an empty cell: a count of 10 at 2.5 then
        // gives 25. A negative total is left alone so that negativeRefusal can report it.
        if (!(row.totalPrice > 0) && row.totalPrice >= 0)
            row.totalPrice = row.count * row.purchasePrice;
        row.salePrice = numberOf(text(6));
        row.barcode = text(7);
        row.supplier = text(8);
        row.mark = text(9);

        const auto conflict = [&row](const QString& message) {
            row.status = XlsRowStatus::conflict;
            row.message = message;
        };
        // The first test that applies decides: the row by itself, then the stored goods of that
        // name, then the names created earlier in this file.
        if (row.name.isEmpty()) {
            conflict(QStringLiteral("缺少商品名"));
        } else if (const QString negative = negativeRefusal(row); !negative.isEmpty()) {
            conflict(negative);
        } else if (const auto found = stored.constFind(row.name); found != stored.constEnd()) {
            // A name held under several kinds matches the row's own kind, if any.
            const auto same = std::find_if(found->cbegin(), found->cend(),
                                           [&row](const StoredGoods& goods) { return goods.kind == row.kind; });
            // None of the goods with this name has the row's kind. If the name is held under A and
            // B and the row says C, the message quotes A, the first in sort order.
            if (same == found->cend()) {
                conflict(kindConflict(found->first().kind));
            } else if (const QString refusal = breakdownRefusal(same->type, same->specCount, row.count);
                       !refusal.isEmpty()) {
                conflict(refusal);
            } else {
                row.status = XlsRowStatus::update;
            }
        } else if (const auto created = createdKinds.constFind(row.name);
                   created != createdKinds.constEnd() && *created != row.kind) {
            conflict(kindConflict(*created));
        } else {
            // A name repeated under the same kind comes here again and is marked create twice. On
            // booking, the first row inserts the goods and the second finds it and adds to its
            // count.
            row.status = XlsRowStatus::create;
            createdKinds.insert(row.name, row.kind);
        }
        // Conflict rows are kept as well, so they reach the preview and applyImport can count them
        // as skipped.
        rows.append(std::move(row));
        return true;
    });
    if (tooMany)
        throw XlsImportError(QStringLiteral("数据行超过 %1 行，请分批导入").arg(m_limits.maxRows));
    if (!read)
        throw XlsImportError(refusalOf(reader));
    return rows;
}

// Each row that is not a conflict first gets a stock-in record, then either inserts a new goods or
// adds to the one found. The record is written before the last refusals are tested; that works
// because a throw undoes it along with the rest of the transaction.
XlsImportSummary XlsImportRepository::applyImport(const QList<XlsRow>& rows, int warehouseId)
{
    const std::string storage = tableName(TableFamily::storage, warehouseId);
    const std::string records = tableName(TableFamily::statisticsStorage, warehouseId);
    SQLite::Database& db = m_database.open();

    // One reading of the clock for every row of the import.
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    // Record and storage times both derive from this value; stampMs itself moves on only when
    // further batches need a time.
    qint64 stampMs = m_database.nextStampMilliseconds(now.toMSecsSinceEpoch());
    const QDateTime stamp = QDateTime::fromMSecsSinceEpoch(stampMs);
    const QString recordTime = SmrTime::recordTime(stamp);
    const QString storageTime = SmrTime::storageTime(stamp);

    // Set once a dated batch has taken recordTime, after which the next one must draw a new stamp.
    bool batchStampUsed = false;
    XlsImportSummary summary;
    // Declared ahead of the statements, so when an exception unwinds they are finalized first and
    // the rollback follows.
    Db::Transaction transaction(db);
    // The supplier column is spelled differently in the two tables: BG_suppliersName here,
    // BG_supplierName in the storage table.
    SQLite::Statement insertRecord(db, "insert into " + records
                                           + " (BG_bg_createTime, BG_bg_updateTime, BG_goodsKind, BG_goodsName, "
                                             "BG_goodsCount, BG_goodsPrice, BG_goodsStorageTime, BG_goodsQRCode, "
                                             "BG_goodsMark, BG_suppliersName) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Takes the lowest sort number among goods of the same name and kind, the order by which the
    // preview picks too.
    SQLite::Statement lookup(db, "select * from " + storage
                                     + " where BG_goodsName = ? and BG_goodsKind = ? order by BG_sortNum asc limit 1");
    SQLite::Statement insertGoods(db, "insert into " + storage
                                          + " (BG_bg_createTime, BG_bg_updateTime, BG_goodsKind, BG_goodsName, "
                                            "BG_goodsCount, BG_goodsStorageTime, BG_goodsQRCode, BG_goodsMark, "
                                            "BG_purchasePrice, BG_salePrice, BG_averageCostPrice, BG_sortNum, "
                                            "BG_supplierName) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '0', ?)");
    // A null barcode or specification list keeps the stored one.
    SQLite::Statement updateGoods(db, "update " + storage
                                          + " set BG_bg_updateTime = ?, BG_goodsCount = ?, BG_purchasePrice = ?, "
                                            "BG_salePrice = ?, BG_averageCostPrice = ?, BG_goodsStorageTime = ?, "
                                            "BG_goodsMark = ?, BG_goodsQRCode = coalesce(?, BG_goodsQRCode), "
                                            "BG_goodsParamsArr = coalesce(?, BG_goodsParamsArr) where BG_bg_id = ?");

    for (qsizetype i = 0; i < rows.size(); ++i) {
        const XlsRow& row = rows.at(i);
        if (row.status == XlsRowStatus::conflict) {
            ++summary.skipped;
            continue;
        }
        // Wraps a single row, so that whatever fails in it can be reported with that row's number.
        try {
            // Rows come from a preview, but a row that would store nonsense is not booked.
            if (row.name.isEmpty())
                throw XlsImportError(QStringLiteral("缺少商品名"));
            if (const QString negative = negativeRefusal(row); !negative.isEmpty())
                throw XlsImportError(negative);
            // Rounded once, so the record, the breakdown and the new total all work with the same
            // figure.
            const double count = roundQuantity(row.count);

            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            insertRecord.reset();
            bindText(insertRecord, 1, recordTime);
            bindText(insertRecord, 2, recordTime);
            bindText(insertRecord, 3, row.kind);
            bindText(insertRecord, 4, row.name);
            bindText(insertRecord, 5, _storedNumber(count));
            // The record's price is the total of the row with two decimals, not the price of one
            // unit.
            bindText(insertRecord, 6, fixedText(row.totalPrice, 2));
            bindText(insertRecord, 7, storageTime);
            bindText(insertRecord, 8, row.barcode);
            bindText(insertRecord, 9, row.mark);
            bindText(insertRecord, 10, row.supplier);
            insertRecord.exec();

            lookup.reset();
            bindText(lookup, 1, row.name);
            bindText(lookup, 2, row.kind);
            // Asked inside the transaction, so a goods inserted by an earlier row of this import
            // is found here.
            if (!lookup.executeStep()) {
                insertGoods.reset();
                bindText(insertGoods, 1, recordTime);
                bindText(insertGoods, 2, recordTime);
                bindText(insertGoods, 3, row.kind);
                bindText(insertGoods, 4, row.name);
                bindText(insertGoods, 5, _storedNumber(count));
                bindText(insertGoods, 6, storageTime);
                bindText(insertGoods, 7, row.barcode);
                bindText(insertGoods, 8, row.mark);
                bindText(insertGoods, 9, _storedNumber(row.purchasePrice));
                bindText(insertGoods, 10, _storedNumber(row.salePrice));
                // The first stock is the only stock, so its purchase price is also the average
                // cost.
                bindText(insertGoods, 11, _storedNumber(row.purchasePrice));
                bindText(insertGoods, 12, row.supplier);
                insertGoods.exec();
                ++summary.created;
                continue;
            }

            const StockBreakdown::Goods goods = StockBreakdown::read(lookup);
            const double storedAverage = parseStoredDouble(Db::raw(lookup, "BG_averageCostPrice"));
            // A stored average that is not above zero is no usable cost, so the last purchase
            // price stands in for it.
            const double oldCost = storedAverage > 0 ? storedAverage
                                                     : parseStoredDouble(Db::raw(lookup, "BG_purchasePrice"));
            // The values needed from the found row are read above this line, because a reset
            // statement has no current row.
            lookup.reset();
            // Tested again because the goods may have changed its type or specifications since the
            // preview.
            if (const QString refusal = breakdownRefusal(goods.type, goods.specs.size(), count); !refusal.isEmpty())
                throw XlsImportError(refusal);
            // The count's breakdown follows it: a batch for a dated goods, the
            // only specification of a specification goods. Each batch gets a
            // time of its own, as its id is made from it.
            QString batchTime = recordTime;
            if (goods.type == GoodsType::date && count > 0) {
                // The first dated batch shares recordTime with the record. With three dated rows,
                // the second and third each draw a stamp based on the one before.
                if (batchStampUsed) {
                    stampMs = m_database.nextStampMilliseconds(stampMs);
                    batchTime = SmrTime::recordTime(QDateTime::fromMSecsSinceEpoch(stampMs));
                }
                batchStampUsed = true;
            }
            // Runs before the update because its result supplies the specification list bound
            // there.
            const StockBreakdown::Change change = StockBreakdown::add(db, warehouseId, goods, count, batchTime,
                                                                      storageTime, StockBreakdown::Purpose::stockIn);

            const double total = roundQuantity(goods.count + count);
            // Average weighted by quantity: 10 in stock at 2 plus 5 at 5 gives 45 / 15 = 3. A
            // total of 0 would divide by zero, so the average is then 0.
            const double average = total > 0 ? (goods.count * oldCost + count * row.purchasePrice) / total : 0;
            updateGoods.reset();
            bindText(updateGoods, 1, recordTime);
            bindText(updateGoods, 2, _storedNumber(total));
            // Prices and mark are taken from the row as they stand, an empty price cell as 0. The
            // supplier goes into the record only, not into a goods already stored.
            bindText(updateGoods, 3, _storedNumber(row.purchasePrice));
            bindText(updateGoods, 4, _storedNumber(row.salePrice));
            bindText(updateGoods, 5, averageCostText(average));
            bindText(updateGoods, 6, storageTime);
            bindText(updateGoods, 7, row.mark);
            // Bindings survive a reset, so null has to be bound explicitly; otherwise the barcode
            // of an earlier row would be written to this goods.
            if (row.barcode.isEmpty())
                updateGoods.bind(8);
            else
                bindText(updateGoods, 8, row.barcode);
            if (change.specs)
                bindText(updateGoods, 9, SpecParams::encode(*change.specs));
            else
                updateGoods.bind(9);
            // The id ties the update to the goods looked up, even where another has the same name
            // and kind.
            updateGoods.bind(10, static_cast<int64_t>(goods.rowId));
            updateGoods.exec();
            ++summary.stockedIn;
        } catch (const std::exception& error) {
            // Two exception types carry their text as a QString; others, database errors among
            // them, give what() read as UTF-8.
            const XlsImportError* own = dynamic_cast<const XlsImportError*>(&error);
            const WarehouseStateError* refused = dynamic_cast<const WarehouseStateError*>(&error);
            const QString reason = own ? own->message()
                : refused              ? refused->message()
                                       : QString::fromUtf8(error.what());
            // Without a sheet row the position is estimated: index 0 becomes row 2, the first
            // below the header.
            const int at = row.sheetRow > 0 ? row.sheetRow : int(i) + 2;
            // Nothing of the import stays: the transaction rolls back on the way out.
            throw XlsImportError(QStringLiteral("第 %1 行（%2-%3）：%4").arg(at).arg(row.kind, row.name, reason));
        }
    }
    // Reached only if no row threw, and also for a list that is empty or all conflicts.
    m_database.commitChange(transaction);
    return summary;
}

QByteArray XlsImportRepository::buildTemplate()
{
    // The writer only writes files: the workbook is read back and the folder removed.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw XlsImportError(QStringLiteral("无法创建临时文件"));
    const QString path = scratch.filePath(kTemplateFileName);
    XlsxWorkbook book(path);
    lxw_worksheet* sheet = book.get() ? workbook_add_worksheet(book.get(), kTemplateSheetName.toUtf8().constData())
                                      : nullptr;
    if (!sheet)
        throw XlsImportError(QStringLiteral("无法生成模板"));
    // The libxlsxwriter calls report failure by return code; this turns a code into an exception.
    const auto check = [](lxw_error error) {
        if (error != LXW_NO_ERROR)
            throw XlsImportError(QStringLiteral("无法生成模板：") + QString::fromUtf8(lxw_strerror(error)));
    };
    const QList<QStringList> lines{templateHeaders(), templateExample()};
    for (int row = 0; row < lines.size(); ++row) {
        for (int column = 0; column < lines.at(row).size(); ++column) {
            const QByteArray text = lines.at(row).at(column).toUtf8();
            // Written as strings, numbers included, so a long barcode keeps its digits;
            // parsePreview reads the numbers back from text.
            check(worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), text.constData(), nullptr));
        }
    }
    // Columns 0 to 8 are the nine headers.
    check(worksheet_set_column(sheet, 0, 8, 16, nullptr));
    // The workbook reaches the disk on closing, so this has to come before the file is opened for
    // reading.
    book.close();
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        throw XlsImportError(QStringLiteral("无法生成模板"));
    return written.readAll();
}
