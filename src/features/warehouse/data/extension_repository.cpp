/*
 * Runs the SQL behind the warehouse's side features: templates, units, contacts, credit, stock
 * taking, transfers, goods order and stock warnings. Reads open the database and hand back plain
 * records, and where they test for a missing table they treat it as empty. Writes pass a callback
 * to write(), which opens one transaction around it and uses the callback's answer to pick the
 * kind of commit. transferStock handles its transaction itself, because a refusal has to come back
 * as text for the user. Stock taking and transfers leave batches, specifications and serial codes
 * to StockBreakdown, then store the new total and the specifications it returns in the same
 * transaction.
 */
#include "features/warehouse/data/extension_repository.h"

#include "database/bgfmdb_codec.h"
#include "database/db_helpers.h"
#include "database/local_database.h"
#include "database/table_names.h"
#include "features/warehouse/data/spec_params.h"
#include "features/warehouse/data/stock_breakdown.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "utils/number_text.h"
#include "utils/smr_time.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <variant>
#include <vector>

using nlohmann::ordered_json;
using NumberText::doubleText;
using NumberText::fixedText;
using NumberText::plainNumber;
using NumberText::roundDecimals;
using NumberText::roundMoney;
using NumberText::roundQuantity;

namespace {

using Db::bindText;
using Db::column;

// The warehouse used by the methods that take no warehouse number and do not loop over the whole
// range of warehouses.
constexpr int kMainWarehouse = 1;

// A table name cannot be a bound parameter in SQLite, so the statements below join this text into
// their SQL. It is built from a family and a number, while names typed by the user are bound as
// values.
std::string table(TableFamily family, int warehouseId)
{
    return tableName(family, warehouseId);
}



// A counted quantity of goods with decimals: two decimals, or three where the
// third is not 0, so a weighed 4.235 kg stays 4.235.
QString stockTakingQuantityText(double value)
{
    // Formats to three decimals first and looks at the last digit: 4.235 gives "4.235" and is
    // kept, 4.23 gives "4.230" and is written again as "4.23", and 5 gives "5.000" and becomes
    // "5.00".
    const QString three = fixedText(value, 3);
    return three.endsWith(QLatin1Char('0')) ? fixedText(value, 2) : three;
}

// Reads a numeric column by name. Quantities and prices are written as text by the methods below,
// so the raw text is parsed here instead of asking SQLite for a double.
double number(const SQLite::Statement& statement, const char* name)
{
    return NumberText::parseStoredDouble(Db::rawText(statement, Db::columnIndex(statement, name)));
}



// Turns one JSON element into display text: a string without its quotes, null as an empty text,
// and anything else as its compact JSON, so the number 12 becomes "12".
QString jsonElementText(const ordered_json& element)
{
    if (element.is_null())
        return {};
    if (element.is_string())
        return QString::fromStdString(element.get_ref<const std::string&>());
    return QString::fromStdString(BgfmdbCodec::encodeCompact(element));
}

// Gives one entry for each element, with null as an empty text instead of being dropped. Positions
// therefore stay the same, which matters because fetchGoodsSpecs pairs titles and option lists by
// index.
QStringList stringList(const ordered_json& array)
{
    QStringList list;
    for (const ordered_json& element : array)
        list.append(jsonElementText(element));
    return list;
}

// Succeeds only for text that parses and is an array. On a false result out may still hold a
// parsed value of another kind, such as an object, so callers must test the result before they use
// it.
bool parseArray(const QString& text, ordered_json& out)
{
    // The view passed to the parser points into this byte array, so it has to stay alive as a
    // named variable until parsing is done.
    const QByteArray utf8 = text.trimmed().toUtf8();
    if (utf8.isEmpty())
        return false;
    return BgfmdbCodec::parse(std::string_view(utf8.constData(), std::size_t(utf8.size())), out) && out.is_array();
}

// Blank or malformed text, or a non-array, gives an empty list.
QStringList _decodeStringList(const QString& text)
{
    ordered_json array;
    if (!parseArray(text, array))
        return {};
    return stringList(array);
}

// As above; an element that is not an array gives an empty inner list.
QList<QStringList> _decodeListOfStringLists(const QString& text)
{
    ordered_json array;
    if (!parseArray(text, array))
        return {};
    QList<QStringList> lists;
    // A non-array element still takes up a place, so later lists keep their index: [["红"],5,["S"]]
    // gives three lists, the middle one empty.
    for (const ordered_json& element : array)
        lists.append(element.is_array() ? stringList(element) : QStringList());
    return lists;
}

// The counterpart of _decodeListOfStringLists. Values are written as JSON strings whatever they
// were before, so a stored number 12 comes back from a read and a save as "12" in quotes.
QString encodeListOfStringLists(const QList<QStringList>& lists)
{
    // Starting from an explicit array makes an empty list encode as [] and not as null, which
    // parseArray would reject. The inner arrays start the same way.
    ordered_json outer = ordered_json::array();
    for (const QStringList& list : lists) {
        ordered_json inner = ordered_json::array();
        for (const QString& value : list)
            inner.push_back(value.toStdString());
        outer.push_back(std::move(inner));
    }
    return QString::fromStdString(BgfmdbCodec::encodeCompact(outer));
}

// A column name as an SQL identifier.
std::string quoteIdentifier(const std::string& name)
{
    // A double quote inside an SQL identifier is written twice, so a"b becomes "a""b" with the
    // outer quotes. Without the doubling such a name would end the identifier early.
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// One stored value, kept with its storage class so a copy binds it unchanged.
using CellValue = std::variant<std::monostate, qint64, double, std::string, std::vector<char>>;

// Copies the cell out of the statement, because the pointers SQLite returns for text and blobs
// last only until the statement moves on. The explicit byte length keeps text or blobs that
// contain a zero byte whole. NULL becomes the monostate.
CellValue cellValue(const SQLite::Column& cell)
{
    if (cell.isInteger())
        return qint64(cell.getInt64());
    if (cell.isFloat())
        return cell.getDouble();
    if (cell.isText())
        return std::string(static_cast<const char*>(cell.getText()), std::size_t(cell.getBytes()));
    if (cell.isBlob()) {
        const char* data = static_cast<const char*>(cell.getBlob());
        return std::vector<char>(data, data + cell.getBytes());
    }
    return std::monostate{};
}

// Binds by the alternative the variant holds, so an integer is stored as an integer and text as
// text. The monostate falls through to the last branch, which binds NULL; transferStock relies on
// that for target columns the source does not have. The index counts from 1.
void bindCell(SQLite::Statement& statement, int index, const CellValue& value)
{
    if (const auto* integer = std::get_if<qint64>(&value))
        statement.bind(index, int64_t(*integer));
    else if (const auto* real = std::get_if<double>(&value))
        statement.bind(index, *real);
    else if (const auto* text = std::get_if<std::string>(&value))
        statement.bind(index, *text);
    else if (const auto* blob = std::get_if<std::vector<char>>(&value))
        statement.bind(index, blob->data(), int(blob->size()));
    else
        statement.bind(index);
}

// The result of judge when a limit is crossed: true for too much stock, false for too little. A
// quantity within its limits gives no Verdict at all.
struct Verdict {
    bool isOver = false;
};

// High when a high threshold is set and the quantity is above it; low when a
// low threshold is set and the quantity is at most it. High wins.
std::optional<Verdict> judge(double quantity, std::optional<double> minCount, std::optional<double> maxCount)
{
    // The two limits treat equality differently. With a minimum of 5 and a maximum of 20, 21 is
    // high, 20 and 6 give nothing, and 5 is low. If the limits overlap, say minimum 10 and maximum
    // 8, a quantity of 9 is reported as high because this test comes first.
    if (maxCount && quantity > *maxCount)
        return Verdict{true};
    if (minCount && quantity <= *minCount)
        return Verdict{false};
    return std::nullopt;
}

// The column that names the other party of a credit row. It has to be used with the table
// creditTable gives for the same side, since customers are read from the stock-out records and
// suppliers from the stock-in records.
QString creditPartyColumn(CreditSide side)
{
    return side == CreditSide::receivable ? QStringLiteral("BG_customerName") : QStringLiteral("BG_suppliersName");
}

// Money owed by customers comes from the stock-out records, money owed to suppliers from the
// stock-in records.
std::string creditTable(CreditSide side)
{
    return table(side == CreditSide::receivable ? TableFamily::exwarehouse : TableFamily::statisticsStorage,
                 kMainWarehouse);
}

} // namespace

// The clock may be empty, in which case now() uses the system time. Passing one lets the caller
// decide the times written into the rows.
ExtensionRepository::ExtensionRepository(LocalDatabase& database, Clock clock)
    : m_database(database), m_clock(std::move(clock))
{
}

// Methods that stamp rows call this once per operation and reuse the value, so the rows written
// together carry the same time.
QDateTime ExtensionRepository::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

// Runs work inside one transaction. True from work ends in commitChange, false in a plain commit.
// False is therefore not a rollback: whatever work has executed is still committed, and a callback
// should return it only when it has written nothing. An exception from work leaves before either
// commit and reaches the caller.
void ExtensionRepository::write(const std::function<bool(SQLite::Database&)>& work)
{
    SQLite::Database& db = m_database.open();
    Db::Transaction transaction(db);
    if (work(db))
        m_database.commitChange(transaction);
    else
        transaction.commit();
}

// The stored form of a threshold. No value, infinity and NaN become empty text, which the warning
// queries read as "not set". A threshold of 0 is a real limit and is written as a number.
QString ExtensionRepository::_thresholdText(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return {};
    return plainNumber(*value);
}

// ---------------------------------------------------------------- templates

QList<GoodsSpec> ExtensionRepository::fetchGoodsSpecs()
{
    // Reads the colour and size templates in id order. A database without the template table gives
    // an empty list.
    SQLite::Database& db = m_database.open();
    const std::string params = table(TableFamily::goodsParams, kMainWarehouse);
    QList<GoodsSpec> specs;
    if (!Db::tableExists(db, params))
        return specs;
    SQLite::Statement query(db, "select * from " + params + " order by BG_bg_id asc");
    // The column positions are looked up once before the loop, so the rows do not repeat the
    // search by name.
    const int id = Db::columnIndex(query, "BG_bg_id");
    const int type = Db::columnIndex(query, "BG_paramsType");
    const int titles = Db::columnIndex(query, "BG_titleArr");
    const int lists = Db::columnIndex(query, "BG_paramsArr");
    while (query.executeStep()) {
        GoodsSpec spec;
        spec.type = Db::text(query, type);
        // Rows of other types share the table and are passed over.
        if (spec.type != QLatin1String("color") && spec.type != QLatin1String("size"))
            continue;
        // An id that is not a whole number becomes 0 and the template is still listed.
        bool ok = false;
        spec.id = Db::text(query, id).toInt(&ok);
        if (!ok)
            spec.id = 0;
        const QStringList groupTitles = _decodeStringList(Db::text(query, titles));
        const QList<QStringList> options = _decodeListOfStringLists(Db::text(query, lists));
        // Titles decide how many groups there are. value(i) gives an empty list past the end, so
        // two titles with one option list yield a second group without options, while option lists
        // beyond the last title are dropped.
        for (qsizetype i = 0; i < groupTitles.size(); ++i)
            spec.groups.append({groupTitles.at(i), options.value(i)});
        specs.append(std::move(spec));
    }
    return specs;
}

// Replaces the options of one group in a template. The groups share one JSON column, so the whole
// column is read, changed at one index and written back inside the same transaction, which keeps
// the other groups as they were.
void ExtensionRepository::updateSpecOptions(int groupIndex, const QStringList& options, int templateId)
{
    // A negative index could not address the list below, and the loop that lengthens the list
    // would not catch it.
    if (groupIndex < 0)
        return;
    const QString time = SmrTime::recordTime(now());
    write([&](SQLite::Database& db) {
        const std::string params = table(TableFamily::goodsParams, kMainWarehouse);
        if (!Db::tableExists(db, params))
            return false;
        QList<QStringList> lists;
        {
            // The inner scope ends the select before the update of the same row is prepared. An
            // unknown template id returns false with nothing written.
            SQLite::Statement query(db, "select BG_paramsArr from " + params + " where BG_bg_id = ?");
            query.bind(1, templateId);
            if (!query.executeStep())
                return false;
            lists = _decodeListOfStringLists(Db::text(query, 0));
        }
        // Lengthens the list until the index exists. With one stored list and index 2 it grows
        // from one to three entries, the second one empty, and the options then go into the third.
        while (lists.size() <= groupIndex)
            lists.append(QStringList());
        lists[groupIndex] = options;
        SQLite::Statement update(db, "update " + params + " set BG_paramsArr = ?, BG_bg_updateTime = ? where BG_bg_id = ?");
        bindText(update, 1, encodeListOfStringLists(lists));
        bindText(update, 2, time);
        update.bind(3, templateId);
        update.exec();
        return true;
    });
}

SpecOptions ExtensionRepository::fetchSpecOptions(int warehouseId)
{
    // Flattens the templates of a warehouse into one list of colours and one of sizes, for
    // choosing from. The groups are not kept apart, and options stay in the order in which they
    // are first met.
    SQLite::Database& db = m_database.open();
    const std::string params = table(TableFamily::goodsParams, warehouseId);
    SpecOptions result;
    if (!Db::tableExists(db, params))
        return result;
    // Two sets, because the same text may be both a colour and a size. They answer whether an
    // option is known, while the lists keep the order.
    QSet<QString> seenColors;
    QSet<QString> seenSizes;
    SQLite::Statement query(db, "select BG_paramsType, BG_paramsArr from " + params);
    while (query.executeStep()) {
        const QString type = Db::text(query, 0);
        const bool isColor = type == QLatin1String("color");
        if (!isColor && type != QLatin1String("size"))
            continue;
        // A NULL column is read as an empty array, which adds no options.
        const QString text = Db::isNull(query, 1) ? QStringLiteral("[]") : Db::text(query, 1);
        ordered_json outer;
        // A row whose text cannot be read is skipped alone; options gathered from other rows stay
        // in the result.
        if (!parseArray(text, outer))
            continue;
        // Both references are chosen by the row's type, so the loops below serve colours and sizes
        // alike.
        QStringList& target = isColor ? result.colors : result.sizes;
        QSet<QString>& seen = isColor ? seenColors : seenSizes;
        for (const ordered_json& inner : outer) {
            if (!inner.is_array())
                continue;
            for (const ordered_json& element : inner) {
                // Stricter than fetchGoodsSpecs: numbers and nulls inside a group are left out
                // here instead of being turned into text.
                if (!element.is_string())
                    continue;
                // Trimming comes before the duplicate test, so " 红 " and "红" give a single option.
                const QString option = QString::fromStdString(element.get_ref<const std::string&>()).trimmed();
                if (option.isEmpty() || seen.contains(option))
                    continue;
                seen.insert(option);
                target.append(option);
            }
        }
    }
    return result;
}

// ---------------------------------------------------------------- units

UnitSettings ExtensionRepository::fetchUnits(int warehouseId)
{
    // Reads the two lists of unit names from the 'unit' row with the lowest id. No table or no
    // such row gives two empty lists.
    SQLite::Database& db = m_database.open();
    const std::string units = table(TableFamily::goodsUnit, warehouseId);
    UnitSettings result;
    if (!Db::tableExists(db, units))
        return result;
    SQLite::Statement query(db, "select * from " + units + " where BG_paramsType = 'unit' order by BG_bg_id asc limit 1");
    if (!query.executeStep())
        return result;
    const QList<QStringList> lists = _decodeListOfStringLists(column(query, "BG_paramsArr"));
    // Position decides the level: index 0 holds the first-level names and index 1 the second-level
    // ones. A missing list is read as empty. saveUnits writes them in the same order.
    result.firstUnits = lists.value(0);
    result.secondUnits = lists.value(1);
    return result;
}

// Replaces both lists as a whole, so the caller must pass the complete lists and not just the
// names that changed. The row is updated if there is one and inserted otherwise.
void ExtensionRepository::saveUnits(const QStringList& firstUnits, const QStringList& secondUnits, int warehouseId)
{
    const QString time = SmrTime::recordTime(now());
    const std::string units = table(TableFamily::goodsUnit, warehouseId);
    write([&](SQLite::Database& db) {
        if (!Db::tableExists(db, units))
            return false;
        const QString lists = encodeListOfStringLists({firstUnits, secondUnits});
        // Keeps the id beyond the inner scope, so the lookup statement is closed before the row is
        // written.
        std::optional<qint64> rowId;
        {
            SQLite::Statement query(db, "select BG_bg_id from " + units + " where BG_paramsType = 'unit' limit 1");
            if (query.executeStep())
                rowId = query.getColumn(0).getInt64();
        }
        if (rowId) {
            SQLite::Statement update(db, "update " + units + " set BG_paramsArr = ?, BG_bg_updateTime = ? where BG_bg_id = ?");
            bindText(update, 1, lists);
            bindText(update, 2, time);
            update.bind(3, int64_t(*rowId));
            update.exec();
        } else {
            SQLite::Statement insert(db, "insert into " + units
                                             + " (BG_bg_createTime, BG_bg_updateTime, BG_paramsType, BG_titleArr, "
                                               "BG_paramsArr) values (?,?,?,?,?)");
            bindText(insert, 1, time);
            bindText(insert, 2, time);
            insert.bind(3, "unit");
            // The titles of the two levels are written just for a new row; an update leaves the
            // stored titles alone. Their order matches that of the lists.
            bindText(insert, 4, QString::fromStdString(BgfmdbCodec::encodeCompact(
                                    ordered_json::array({"一级单位", "二级单位"}))));
            bindText(insert, 5, lists);
            insert.exec();
        }
        return true;
    });
}

// Stores the unit pair of a goods, where unitNum is how many second units make one first unit: 箱,
// 瓶 and 12 mean one 箱 holds 12 瓶. Mind the argument order: kind and name stand between the two
// units, and since all four are strings a swapped pair still compiles.
void ExtensionRepository::saveProductUnit(const QString& firstUnit, const QString& kind, const QString& name,
                                          const QString& secondUnit, double unitNum, int warehouseId)
{
    const QString time = SmrTime::recordTime(now());
    const std::string storage = table(TableFamily::storage, warehouseId);
    write([&](SQLite::Database& db) {
        if (!Db::tableExists(db, storage))
            return false;
        // Goods are addressed by kind and name, not by id, so rows that share both get the same
        // pair. If none matches, nothing changes and no error is raised.
        SQLite::Statement update(db, "update " + storage
                                         + " set BG_firstUnit = ?, BG_secondUnit = ?, BG_unitNum = ?, "
                                           "BG_bg_updateTime = ? where BG_goodsKind = ? and BG_goodsName = ?");
        bindText(update, 1, firstUnit);
        bindText(update, 2, secondUnit);
        // Stored as text, like the other quantities in this table.
        update.bind(3, doubleText(unitNum));
        bindText(update, 4, time);
        bindText(update, 5, kind);
        bindText(update, 6, name);
        update.exec();
        return true;
    });
}

// ---------------------------------------------------------------- parties

QStringList ExtensionRepository::fetchContactNames(int warehouseId, bool isSupplier)
{
    // The common part of fetchCustomers and fetchSuppliers: names in the order SQL sorts them,
    // without blanks or repeats.
    SQLite::Database& db = m_database.open();
    const std::string parties = table(isSupplier ? TableFamily::suppliers : TableFamily::customer, warehouseId);
    QStringList names;
    if (!Db::tableExists(db, parties))
        return names;
    SQLite::Statement query(db, "select BG_cName from " + parties
                                    + " where trim(coalesce(BG_cName,'')) <> '' order by BG_cName asc");
    // Drops exact repeats without disturbing the sorted order. Names are compared untrimmed, so
    // "A" and " A" remain two entries.
    QSet<QString> seen;
    while (query.executeStep()) {
        const QString name = Db::text(query, 0);
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        names.append(name);
    }
    return names;
}

QStringList ExtensionRepository::fetchCustomers(int warehouseId)
{
    return fetchContactNames(warehouseId, false);
}

QStringList ExtensionRepository::fetchSuppliers(int warehouseId)
{
    return fetchContactNames(warehouseId, true);
}

// Collects what the purchase and sales view shows. The record counts are optional because they
// scan the complete stock-in and stock-out tables, while the rest reads the contacts and at most
// 100 special prices.
PurchaseSalesData ExtensionRepository::fetchPurchaseSales(bool withRecordCounts)
{
    SQLite::Database& db = m_database.open();
    PurchaseSalesData data;

    // Suppliers and customers have the same columns, so one lambda reads both. The contacts
    // changed last come first, and a missing table gives an empty list.
    const auto readContacts = [&db](TableFamily family) {
        QList<ContactItem> contacts;
        const std::string parties = table(family, kMainWarehouse);
        if (!Db::tableExists(db, parties))
            return contacts;
        SQLite::Statement query(db, "select * from " + parties + " order by BG_bg_updateTime desc");
        const int name = Db::columnIndex(query, "BG_cName");
        const int phone = Db::columnIndex(query, "BG_phoneNum");
        const int stars = Db::columnIndex(query, "BG_starValue");
        const int mark = Db::columnIndex(query, "BG_mark");
        while (query.executeStep()) {
            ContactItem item{Db::text(query, name), Db::text(query, phone), Db::text(query, stars), Db::text(query, mark)};
            // The trimmed name is used just for this test; the contact keeps its name as stored,
            // which is what record lookups compare with.
            if (item.name.trimmed().isEmpty())
                continue;
            contacts.append(std::move(item));
        }
        return contacts;
    };
    data.suppliers = readContacts(TableFamily::suppliers);
    data.customers = readContacts(TableFamily::customer);

    // The special prices are optional like the contacts: without the table the list stays empty
    // and the other parts are still filled.
    const std::string special = table(TableFamily::specialCustomerPrice, kMainWarehouse);
    if (Db::tableExists(db, special)) {
        SQLite::Statement query(db, "select * from " + special + " order by BG_bg_updateTime desc limit 100");
        while (query.executeStep()) {
            // The agreed price where one is stored, else the listed goods price.
            std::optional<double> price = NumberText::parseNumberOrNone(column(query, "BG_specialPrice"));
            if (!price)
                price = number(query, "BG_wPrice");
            data.specialPrices.append({column(query, "BG_cName"), column(query, "BG_wGoodsName"), *price});
        }
    }

    if (withRecordCounts) {
        data.supplierRecordCounts = fetchRecordCounts(true);
        data.customerRecordCounts = fetchRecordCounts(false);
    }
    return data;
}

// Counts the records of each party: suppliers in the stock-in table, customers in the stock-out
// table. The result is keyed by the stored name and holds no entry for a party without records, so
// a lookup must allow for a missing key.
QMap<QString, int> ExtensionRepository::fetchRecordCounts(bool isSupplier)
{
    SQLite::Database& db = m_database.open();
    QMap<QString, int> counts;
    const std::string records = table(isSupplier ? TableFamily::statisticsStorage : TableFamily::exwarehouse, kMainWarehouse);
    const char* const partyColumn = isSupplier ? "BG_suppliersName" : "BG_customerName";
    // The party column is checked as well as the table, because selecting a column that does not
    // exist would make the statement fail.
    if (!Db::tableExists(db, records) || !Db::hasColumn(db, records, partyColumn))
        return counts;
    // Counted here rather than grouped in SQL: grouping sorts every record of
    // a big shop, a plain scan into a hash costs a third of that.
    std::unordered_map<std::string, int, Db::TextHash, std::equal_to<>> byName;
    Db::Query query(db, std::string("select ") + partyColumn + " from " + records);
    while (query.step()) {
        // The view points into the current row and is valid until the next step. The lookup can
        // use it directly because the hash and comparison accept a view, so a string is allocated
        // just once per distinct name and not once per record.
        const std::string_view name = query.view(0);
        const auto found = byName.find(name);
        if (found != byName.end())
            ++found->second;
        else
            byName.emplace(std::string(name), 1);
    }
    // Conversion to QString waits until here, so it is paid per distinct name. The sum covers byte
    // texts that differ but decode to the same QString: with 2 and 3 records they give one entry
    // of 5 instead of the later one replacing the earlier.
    for (const auto& [name, count] : byName) {
        const QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
        if (!text.trimmed().isEmpty())
            counts.insert(text, counts.value(text) + count);
    }
    return counts;
}

// Adds a contact with a name alone; phone, stars and remark start as empty text. A blank name is
// ignored without an error, and the insert runs without first looking for a row of the same name.
void ExtensionRepository::addContact(bool isSupplier, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    const QString time = SmrTime::recordTime(now());
    const std::string parties = table(isSupplier ? TableFamily::suppliers : TableFamily::customer, kMainWarehouse);
    write([&](SQLite::Database& db) {
        if (!Db::tableExists(db, parties))
            return false;
        SQLite::Statement insert(db, "insert into " + parties
                                         + " (BG_bg_createTime, BG_bg_updateTime, BG_cName, BG_phoneNum, "
                                           "BG_starValue, BG_mark) values (?, ?, ?, '', '', '')");
        bindText(insert, 1, time);
        bindText(insert, 2, time);
        bindText(insert, 3, trimmed);
        insert.exec();
        return true;
    });
}

// Sets the star rating of the contacts with exactly this name. Changing it also renews the update
// time, which moves the contact to the top of the list in fetchPurchaseSales.
void ExtensionRepository::setContactStar(bool isSupplier, const QString& name, int stars)
{
    const QString time = SmrTime::recordTime(now());
    const std::string parties = table(isSupplier ? TableFamily::suppliers : TableFamily::customer, kMainWarehouse);
    write([&](SQLite::Database& db) {
        if (!Db::tableExists(db, parties))
            return false;
        SQLite::Statement update(db, "update " + parties + " set BG_starValue = ?, BG_bg_updateTime = ? where BG_cName = ?");
        // Zero or a negative number clears the rating: it is stored as empty text, the same as for
        // a newly added contact.
        bindText(update, 1, stars > 0 ? QString::number(stars) : QString());
        bindText(update, 2, time);
        bindText(update, 3, name);
        update.exec();
        return true;
    });
}

// The latest 100 records of one party. isSupplier picks the table and the party column together,
// and both must change together. It is also copied into each record, so a record still tells its
// direction once it has left this method.
QList<ContactRecord> ExtensionRepository::fetchContactRecords(const QString& name, int warehouseId, bool isSupplier)
{
    SQLite::Database& db = m_database.open();
    const std::string records =
        table(isSupplier ? TableFamily::statisticsStorage : TableFamily::exwarehouse, warehouseId);
    QList<ContactRecord> result;
    if (!Db::tableExists(db, records))
        return result;
    SQLite::Statement query(db, "select * from " + records + " where "
                                    + (isSupplier ? "BG_suppliersName" : "BG_customerName")
                                    + " = ? order by BG_goodsStorageTime desc limit 100");
    bindText(query, 1, name);
    while (query.executeStep()) {
        result.append({column(query, "BG_goodsKind"), column(query, "BG_goodsName"), number(query, "BG_goodsCount"),
                       number(query, "BG_goodsPrice"), column(query, "BG_goodsStorageTime"),
                       column(query, "BG_goodsMark"), isSupplier});
    }
    return result;
}

QList<ContactRecord> ExtensionRepository::fetchCustomerRecords(const QString& name, int warehouseId)
{
    return fetchContactRecords(name, warehouseId, false);
}

QList<ContactRecord> ExtensionRepository::fetchSupplierRecords(const QString& name, int warehouseId)
{
    return fetchContactRecords(name, warehouseId, true);
}

// ---------------------------------------------------------------- credit

CreditManagementData ExtensionRepository::fetchCreditRows(CreditSide side, bool settled)
{
    // Serves the open and the settled lists of both sides. A row belongs here when its credit mark
    // is "1"; its payment mark then tells settled ("1") from open ("0").
    SQLite::Database& db = m_database.open();
    const std::string records = creditTable(side);
    CreditManagementData data;
    if (!Db::tableExists(db, records))
        return data;
    SQLite::Statement query(db, "select * from " + records
                                    + " where BG_creditMark = ? and BG_paymentMark = ? order by BG_goodsStorageTime desc");
    query.bind(1, "1");
    query.bind(2, settled ? "1" : "0");
    // Held in a variable because the loop passes a pointer into this array to column() for each
    // row.
    const QByteArray partyColumn = creditPartyColumn(side).toLatin1();
    double total = 0;
    while (query.executeStep()) {
        CreditItem item;
        item.goodsKind = column(query, "BG_goodsKind");
        item.goodsName = column(query, "BG_goodsName");
        item.party = column(query, partyColumn.constData());
        item.count = number(query, "BG_goodsCount");
        item.amount = number(query, "BG_goodsPrice");
        item.paid = number(query, "BG_paymentPrice");
        item.time = column(query, "BG_goodsStorageTime");
        item.recallGoodsId = column(query, "BG_recallGoodsId");
        item.mark = column(query, "BG_goodsMark");
        // Open rows add what is still owed, settled rows their full amount. A record of 100 with
        // 30 paid adds 70 to the open total; once settled it adds 100 to the other.
        total += settled ? item.amount : item.amount - item.paid;
        data.items.append(std::move(item));
    }
    // Rounded once after the sum, so rounding errors of single rows do not add up.
    data.total = roundMoney(total);
    return data;
}

CreditManagementData ExtensionRepository::fetchCredits()
{
    return fetchCreditRows(CreditSide::receivable, false);
}

CreditManagementData ExtensionRepository::fetchPayables()
{
    return fetchCreditRows(CreditSide::payable, false);
}

CreditManagementData ExtensionRepository::fetchSettledCredits(CreditSide side)
{
    return fetchCreditRows(side, true);
}

// Books a payment against a credit record. It works from the amount and the sum paid in item, so
// the caller should pass a freshly loaded one: an old copy would leave out payments booked since.
void ExtensionRepository::settleCredit(const CreditItem& item, CreditSide side, double paidNow)
{
    // Without an id the update would have no definite record to address. Writing the test as
    // !(paidNow > 0) also turns away NaN, which paidNow <= 0 would let through.
    if (item.recallGoodsId.trimmed().isEmpty() || !(paidNow > 0))
        return;
    const double paidTotal = roundMoney(item.paid + paidNow);
    // The small tolerance absorbs the inexactness of binary fractions. With 100 owed and 60 paid,
    // a payment of 40 gives 100, which is at least 99.999, and settles the record; 39.99 gives
    // 99.99 and leaves it open.
    const bool settled = paidTotal >= item.amount - 0.001;
    const QDateTime time = now();
    const std::string records = creditTable(side);
    write([&](SQLite::Database& db) {
        if (!Db::tableExists(db, records))
            return false;
        // Only the credit rows of that id; each keeps its own remark, prefixed once settled.
        if (settled) {
            // Builds a prefix such as [已收款: followed by the storage time and a closing bracket. It
            // goes before the old remark, so the remark itself is kept.
            const QString prefix = QStringLiteral("[") + (side == CreditSide::receivable ? QStringLiteral("已收款")
                                                                                          : QStringLiteral("已付款"))
                + QLatin1Char(':') + SmrTime::storageTime(time) + QLatin1Char(']');
            // In SQL, joining text to NULL gives NULL, so coalesce is needed to keep the prefix
            // when a record has no remark.
            SQLite::Statement update(db, "update " + records
                                             + " set BG_paymentMark = '1', BG_paymentPrice = ?, "
                                               "BG_goodsMark = ? || coalesce(BG_goodsMark, ''), BG_bg_updateTime = ? "
                                               "where BG_recallGoodsId = ? and BG_creditMark = '1'");
            // Stores the amount owed and not the sum received, so an overpayment is not recorded
            // as such: 60 paid plus 50 on a debt of 100 is stored as 100.00.
            bindText(update, 1, fixedText(roundMoney(item.amount), 2));
            bindText(update, 2, prefix);
            bindText(update, 3, SmrTime::recordTime(time));
            bindText(update, 4, item.recallGoodsId);
            update.exec();
        } else {
            // A part payment replaces the stored sum with the new running total and leaves the
            // remark alone. The record stays in the open list with a smaller remainder.
            SQLite::Statement update(db, "update " + records
                                             + " set BG_paymentMark = '0', BG_paymentPrice = ?, BG_bg_updateTime = ? "
                                               "where BG_recallGoodsId = ? and BG_creditMark = '1'");
            bindText(update, 1, fixedText(paidTotal, 2));
            bindText(update, 2, SmrTime::recordTime(time));
            bindText(update, 3, item.recallGoodsId);
            update.exec();
        }
        return true;
    });
}

// ---------------------------------------------------------------- categories

QList<GoodsCategory> ExtensionRepository::fetchGoodsCategories()
{
    // Counts the goods of each kind and orders the kinds by the smallest sort number among their
    // goods. Sort numbers are text, so they are cast: otherwise "10" would come before "9". A
    // blank or NULL number counts as 999999, which puts unsorted kinds at the end. Goods with a
    // NULL kind are counted together with those whose kind is empty.
    SQLite::Database& db = m_database.open();
    SQLite::Statement query(db, "select coalesce(BG_goodsKind, '') as kind, count(*) as cnt, "
                                "min(cast(coalesce(nullif(trim(BG_sortNum), ''), '999999') as real)) as minSort from "
                                    + table(TableFamily::storage, kMainWarehouse)
                                    + " group by coalesce(BG_goodsKind, '') order by minSort asc, kind asc");
    QList<GoodsCategory> categories;
    while (query.executeStep())
        categories.append({Db::text(query, 0), query.getColumn(1).getInt()});
    return categories;
}

QList<CategoryProduct> ExtensionRepository::fetchCategoryProducts(const QString& kind)
{
    // Lists the goods of one kind by the same sort rule as fetchGoodsCategories, with the name
    // deciding between equal numbers. The coalesce in the condition treats a NULL kind as empty
    // text, in line with the grouping there.
    SQLite::Database& db = m_database.open();
    SQLite::Statement query(db, "select BG_goodsKind, BG_goodsName, BG_goodsCount, BG_firstUnit, BG_secondUnit, "
                                "BG_unitNum from "
                                    + table(TableFamily::storage, kMainWarehouse)
                                    + " where coalesce(BG_goodsKind, '') = ? order by "
                                      "cast(coalesce(nullif(trim(BG_sortNum), ''), '999999') as real) asc, "
                                      "BG_goodsName asc");
    bindText(query, 1, kind);
    QList<CategoryProduct> products;
    while (query.executeStep()) {
        products.append({Db::text(query, 0), Db::text(query, 1), NumberText::parseStoredDouble(Db::rawText(query, 2)),
                         Db::text(query, 3), Db::text(query, 4), NumberText::parseStoredDouble(Db::rawText(query, 5))});
    }
    return products;
}

// ---------------------------------------------------------------- warehouses

void ExtensionRepository::saveWarehouseNames(const QMap<int, QString>& names)
{
    // Writes the warehouse names as one JSON array into the user info table of each warehouse that
    // has one, so the same list can be read from whichever warehouse is open.
    ordered_json array = ordered_json::array();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (!isValidWarehouse(it.key()))
            continue;
        const QString id = QString::number(it.key());
        // A blank name gets a default made from the number, so warehouse 3 becomes 仓库3. A name
        // with other content is stored untrimmed.
        const QString name = it.value().trimmed().isEmpty() ? QStringLiteral("仓库") + id : it.value();
        array.push_back(ordered_json{{"warehouseName", name.toStdString()}, {"type", id.toStdString()}});
    }
    const QString text = QString::fromStdString(BgfmdbCodec::encodeCompact(array));
    const QString time = SmrTime::recordTime(now());
    write([&](SQLite::Database& db) {
        bool wrote = false;
        for (int id = kFirstWarehouse; id <= kLastWarehouse; ++id) {
            const std::string info = table(TableFamily::userInfo, id);
            if (!Db::tableExists(db, info))
                continue;
            // Decides between update and insert for this warehouse. The tables are tested one by
            // one, since one may hold the row and another may not.
            bool hasRow = false;
            {
                SQLite::Statement query(db, "select BG_bg_id from " + info + " where BG_userInfoKey = '1005' limit 1");
                hasRow = query.executeStep();
            }
            if (hasRow) {
                SQLite::Statement update(db, "update " + info
                                                 + " set BG_warehouseNameArr = ?, BG_bg_updateTime = ? "
                                                   "where BG_userInfoKey = '1005'");
                bindText(update, 1, text);
                bindText(update, 2, time);
                update.exec();
            } else {
                SQLite::Statement insert(db, "insert into " + info
                                                 + " (BG_bg_createTime, BG_bg_updateTime, BG_userInfoKey, "
                                                   "BG_warehouseNameArr) values (?, ?, ?, ?)");
                bindText(insert, 1, time);
                bindText(insert, 2, time);
                insert.bind(3, "1005");
                bindText(insert, 4, text);
                insert.exec();
            }
            // One table written is enough to count as a change. If none of the warehouses has the
            // table, false is returned with nothing written.
            wrote = true;
        }
        return wrote;
    });
}

QMap<int, double> ExtensionRepository::fetchWarehouseGoodsCounts()
{
    // Gives the total quantity of goods per warehouse, with an entry for each number in the range.
    // A missing or empty table counts as 0, so callers need not test for a missing key.
    SQLite::Database& db = m_database.open();
    QMap<int, double> totals;
    for (int id = kFirstWarehouse; id <= kLastWarehouse; ++id) {
        const std::string storage = table(TableFamily::storage, id);
        double total = 0;
        if (Db::tableExists(db, storage)) {
            SQLite::Statement query(db, "select sum(cast(coalesce(BG_goodsCount, ?) as real)) as total from " + storage);
            query.bind(1, "0");
            // sum() over no rows yields one row holding NULL, so both the step and the value are
            // tested. Rounding removes the tails that adding decimals leaves, as in 0.1 + 0.2.
            if (query.executeStep() && !query.getColumn(0).isNull())
                total = roundQuantity(query.getColumn(0).getDouble());
        }
        totals.insert(id, total);
    }
    return totals;
}

// Empties the stock of a warehouse in one transaction. The stock-in, stock-out and stock-taking
// records are not touched, so the history stays readable although the goods are gone.
void ExtensionRepository::clearWarehouseInventory(int warehouseId)
{
    const std::string storage = table(TableFamily::storage, warehouseId);
    const std::string batches = table(TableFamily::freshGoodsStorageList, warehouseId);
    const std::string serials = table(TableFamily::snGoodsInfo, warehouseId);
    write([&](SQLite::Database& db) {
        // Batches and serial units go with their goods, so none keeps counting
        // towards the near-expiry figure or the serial prices.
        bool wrote = false;
        for (const std::string& name : {storage, batches, serials}) {
            // The tables are tested separately, so one that is missing does not stop the others
            // from being emptied.
            if (!Db::tableExists(db, name))
                continue;
            db.exec("delete from " + name);
            wrote = true;
        }
        return wrote;
    });
}

// ---------------------------------------------------------------- stock taking

StockTakingData ExtensionRepository::fetchStockTakingItems()
{
    // Loads the goods of the main warehouse for counting, sorted by kind and name, with the prices
    // that submitStockTaking later uses to value a difference.
    SQLite::Database& db = m_database.open();
    SQLite::Statement query(db, "select * from " + table(TableFamily::storage, kMainWarehouse)
                                    + " order by BG_goodsKind asc, BG_goodsName asc");
    StockTakingData data;
    while (query.executeStep()) {
        StockTakingItem item;
        item.goodsKind = column(query, "BG_goodsKind");
        item.goodsName = column(query, "BG_goodsName");
        item.count = number(query, "BG_goodsCount");
        item.firstUnit = column(query, "BG_firstUnit");
        item.purchasePrice = number(query, "BG_purchasePrice");
        item.salePrice = number(query, "BG_salePrice");
        item.qrCode = column(query, "BG_goodsQRCode");
        item.isWeighed = isYesFlag(column(query, "BG_isWeightSalesModel"));
        // The counted quantity starts as the book quantity, so goods nobody has counted do not
        // appear as missing.
        item.countedQuantity = item.count;
        data.items.append(std::move(item));
    }
    return data;
}

// Corrects the stock to what was counted. For each differing goods it compares the count with the
// current book, lets StockBreakdown spread the difference, stores the new quantity, and writes a
// gain or loss record and a log entry. The result counts the gains and losses booked, which can be
// fewer than the items passed in.
StockTakingSubmitResult ExtensionRepository::submitStockTaking(const QList<StockTakingItem>& items)
{
    const QDateTime time = now();
    const QString recordTime = SmrTime::recordTime(time);
    const QString storageTime = SmrTime::storageTime(time);
    // The common start of the record ids. The running number of the booked item is added behind
    // the milliseconds, so the rows of one submission get different ids although they share a
    // time.
    const QString idPrefix = QStringLiteral("REC") + QString::number(time.toMSecsSinceEpoch());
    StockTakingSubmitResult result;
    // The submission is one transaction. An exception at a later item leaves write before the
    // commit, so the items handled before it are not committed either.
    write([&](SQLite::Database& db) {
        const std::string storage = table(TableFamily::storage, kMainWarehouse);
        const std::string gainsTable = table(TableFamily::statisticsStorage, kMainWarehouse);
        const std::string lossesTable = table(TableFamily::exwarehouse, kMainWarehouse);
        const std::string logTable = table(TableFamily::stockTakingList, kMainWarehouse);

        // The statements are prepared once and reset for each item, which saves parsing the same
        // SQL again for every goods.
        SQLite::Statement book(db, "select * from " + storage
                                       + " where BG_goodsKind = ? and BG_goodsName = ? order by BG_sortNum asc limit 1");
        const std::string setCount = "update " + storage
            + " set BG_goodsCount = ?, BG_goodsStorageTime = ?, BG_bg_updateTime = ?";
        // Two forms of the update, because the specification column may be written only when
        // StockBreakdown returns new specifications. Otherwise the stored text must stay as it is.
        SQLite::Statement updateCount(db, setCount + " where BG_bg_id = ?");
        SQLite::Statement updateWithSpecs(db, setCount + ", BG_goodsParamsArr = ? where BG_bg_id = ?");
        // The record tables may be missing. The optional then stays empty and that record is left
        // out, while the stock itself is still corrected.
        std::optional<SQLite::Statement> gain;
        if (Db::tableExists(db, gainsTable))
            gain.emplace(db, "insert into " + gainsTable
                                 + " (BG_bg_createTime, BG_bg_updateTime, BG_goodsKind, BG_goodsName, BG_goodsCount, "
                                   "BG_goodsPrice, BG_goodsStorageTime, BG_goodsQRCode, BG_goodsMark, BG_recallGoodsId, "
                                   "BG_isWeightSalesModel, BG_creditMark, BG_paymentMark, BG_executor) "
                                   "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        std::optional<SQLite::Statement> loss;
        if (Db::tableExists(db, lossesTable))
            loss.emplace(db, "insert into " + lossesTable
                                 + " (BG_bg_createTime, BG_bg_updateTime, BG_goodsKind, BG_goodsName, BG_goodsCount, "
                                   "BG_goodsPrice, BG_goodsOldPurchasePrice, BG_goodsOldSalePrice, BG_goodsStorageTime, "
                                   "BG_goodsQRCode, BG_goodsMark, BG_recallGoodsId, BG_isWeightSalesModel, "
                                   "BG_creditMark, BG_paymentMark, BG_executor) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        std::optional<SQLite::Statement> log;
        if (Db::tableExists(db, logTable))
            log.emplace(db, "insert into " + logTable
                                + " (BG_bg_createTime, BG_bg_updateTime, BG_goodsKind, BG_goodsName, BG_goodsCount, "
                                  "BG_goodsPrice, BG_goodsStorageTime, BG_goodsQRCode, BG_goodsMark, "
                                  "BG_isWeightSalesModel) values (?,?,?,?,?,?,?,?,?,?)");

        int index = 0;
        for (const StockTakingItem& item : items) {
            if (!item.hasDiscrepancy())
                continue;
            // The book as it is now: a sale booked since the list was loaded
            // must be part of the difference, not be undone by it.
            book.reset();
            bindText(book, 1, item.goodsKind);
            bindText(book, 2, item.goodsName);
            // Goods deleted or renamed since the list was loaded are skipped and not created
            // again.
            if (!book.executeStep())
                continue;
            // What is needed from the book row is taken out before the reset below, because its
            // columns cannot be read after that.
            const StockBreakdown::Goods goods = StockBreakdown::read(book);
            const double inBook = goods.count;
            // Decimals where the goods holds them: weighed goods, and any goods whose
            // book is not whole (rounding it would book a difference nobody counted).
            const bool isWeighed = item.isWeighed || isYesFlag(column(book, "BG_isWeightSalesModel"));
            // A book of 2.5 keeps decimals even for goods not marked as weighed, since 2.5 differs
            // from its whole part 2. A book of 10 on such goods is counted in whole units.
            const bool decimals = isWeighed || inBook != std::trunc(inBook);
            // Ends the read before the same table is updated, and makes the statement ready for
            // the next item.
            book.reset();

            // Whole units unless decimals; the booked difference is that of the
            // quantities as written, so book + gain − loss is the new count.
            const double counted = decimals ? roundQuantity(item.countedQuantity)
                                            : roundDecimals(item.countedQuantity, 0);
            // For goods in whole units with 10 in the book, a count of 8.4 becomes 8 and the
            // difference is 2. For weighed goods with 4.5 in the book, a count of 4.235 gives
            // 0.265.
            const double difference = roundQuantity(std::fabs(counted - inBook));
            // The difference can vanish through rounding: 10.3 counted on whole goods with 10 in
            // the book becomes 10, and nothing is booked. The same happens when a later sale has
            // already brought the book to the counted quantity.
            if (!(difference > 0))
                continue;
            const bool isGain = counted > inBook;
            const QString countedText = decimals ? stockTakingQuantityText(counted) : fixedText(counted, 0);
            const QString differenceText = decimals ? stockTakingQuantityText(difference) : fixedText(difference, 0);
            const QString weighedText = isWeighed ? QStringLiteral("yes") : QStringLiteral("no");
            // Batches lose earliest expiry first and gain one without expiry; a
            // specification or serial code that the count cannot name is refused.
            const StockBreakdown::Change change =
                isGain ? StockBreakdown::add(db, kMainWarehouse, goods, difference, recordTime, storageTime,
                                             StockBreakdown::Purpose::stockTaking)
                       : StockBreakdown::take(db, kMainWarehouse, goods, difference, recordTime,
                                              StockBreakdown::Purpose::stockTaking);
            const QString mark = isGain ? QStringLiteral("[盘入]") : QStringLiteral("[盘出]");
            // Gains are valued at the purchase price and losses at the sale price, both as loaded
            // with the list. Two units lost at a sale price of 5 are recorded as 10.00.
            const QString value =
                fixedText(roundMoney((isGain ? item.purchasePrice : item.salePrice) * difference), 2);
            const QString recordId = idPrefix + QString::number(index);

            // The choice follows the breakdown of this item, so goods with and without
            // specifications can be mixed in one submission.
            SQLite::Statement& update = change.specs ? updateWithSpecs : updateCount;
            update.reset();
            bindText(update, 1, countedText);
            bindText(update, 2, storageTime);
            bindText(update, 3, recordTime);
            // The row id is the last parameter: number 4 without specifications and number 5 with
            // them.
            int next = 4;
            if (change.specs)
                bindText(update, next++, SpecParams::encode(*change.specs));
            update.bind(next, goods.rowId);
            update.exec();

            // A gain goes into the stock-in records and a loss into the stock-out records, so the
            // totals drawn from those tables agree with the corrected stock.
            if (isGain && gain) {
                gain->reset();
                bindText(*gain, 1, recordTime);
                bindText(*gain, 2, recordTime);
                bindText(*gain, 3, item.goodsKind);
                bindText(*gain, 4, item.goodsName);
                bindText(*gain, 5, differenceText);
                bindText(*gain, 6, value);
                bindText(*gain, 7, storageTime);
                bindText(*gain, 8, item.qrCode);
                bindText(*gain, 9, mark);
                bindText(*gain, 10, recordId);
                bindText(*gain, 11, weighedText);
                // Neither on credit nor paid: with a credit mark of "0" the row stays out of the
                // lists of fetchCreditRows, which ask for "1".
                gain->bind(12, "0");
                gain->bind(13, "0");
                gain->bind(14, "管理员");
                gain->exec();
            } else if (!isGain && loss) {
                // Parameter numbers differ from those of the gain: a loss also stores the purchase
                // and sale price per unit at 7 and 8, which moves the later ones up by two.
                loss->reset();
                bindText(*loss, 1, recordTime);
                bindText(*loss, 2, recordTime);
                bindText(*loss, 3, item.goodsKind);
                bindText(*loss, 4, item.goodsName);
                bindText(*loss, 5, differenceText);
                bindText(*loss, 6, value);
                bindText(*loss, 7, fixedText(roundMoney(item.purchasePrice), 2));
                bindText(*loss, 8, fixedText(roundMoney(item.salePrice), 2));
                bindText(*loss, 9, storageTime);
                bindText(*loss, 10, item.qrCode);
                bindText(*loss, 11, mark);
                bindText(*loss, 12, recordId);
                bindText(*loss, 13, weighedText);
                loss->bind(14, "0");
                loss->bind(15, "0");
                loss->bind(16, "管理员");
                loss->exec();
            }
            // The log takes gains and losses alike and tells them apart by the mark. It is what
            // fetchStockTakingRecords lists.
            if (log) {
                log->reset();
                bindText(*log, 1, recordTime);
                bindText(*log, 2, recordTime);
                bindText(*log, 3, item.goodsKind);
                bindText(*log, 4, item.goodsName);
                bindText(*log, 5, differenceText);
                bindText(*log, 6, value);
                bindText(*log, 7, storageTime);
                bindText(*log, 8, item.qrCode);
                bindText(*log, 9, mark);
                bindText(*log, 10, weighedText);
                log->exec();
            }
            if (isGain)
                ++result.gains;
            else
                ++result.losses;
            // Raised for booked items alone. It numbers the record ids, and after the loop it also
            // tells whether anything was written.
            ++index;
        }
        return index > 0;
    });
    return result;
}

QList<StockTakingRecord> ExtensionRepository::fetchStockTakingRecords()
{
    // The log of past stock taking, newest first and at most 1000 entries. Entries of one
    // submission share their time, so the id decides their order.
    SQLite::Database& db = m_database.open();
    const std::string log = table(TableFamily::stockTakingList, kMainWarehouse);
    QList<StockTakingRecord> records;
    if (!Db::tableExists(db, log))
        return records;
    SQLite::Statement query(db, "select * from " + log
                                    + " order by BG_goodsStorageTime desc, BG_bg_id desc limit 1000");
    const int id = Db::columnIndex(query, "BG_bg_id");
    while (query.executeStep()) {
        StockTakingRecord record;
        record.id = Db::isNull(query, id) ? 0 : query.getColumn(id).getInt();
        record.goodsKind = column(query, "BG_goodsKind");
        record.goodsName = column(query, "BG_goodsName");
        // Quantity and value stay text here, so they are shown with the decimals they were booked
        // with.
        record.count = column(query, "BG_goodsCount");
        record.price = column(query, "BG_goodsPrice");
        record.time = column(query, "BG_goodsStorageTime");
        record.mark = column(query, "BG_goodsMark");
        record.isWeighed = isYesFlag(column(query, "BG_isWeightSalesModel"));
        records.append(std::move(record));
    }
    return records;
}

bool ExtensionRepository::deleteStockTakingRecord(int id)
{
    // Removes one log entry. The corrected stock and the gain or loss record remain, so this does
    // not undo the stock taking. The result tells whether the log table exists, not whether a row
    // with that id was found.
    bool exists = false;
    write([&](SQLite::Database& db) {
        const std::string log = table(TableFamily::stockTakingList, kMainWarehouse);
        exists = Db::tableExists(db, log);
        if (!exists)
            return false;
        SQLite::Statement remove(db, "delete from " + log + " where BG_bg_id = ?");
        remove.bind(1, id);
        remove.exec();
        return true;
    });
    return exists;
}

// ---------------------------------------------------------------- transfer

QList<SortableProduct> ExtensionRepository::fetchTransferProducts(int warehouseId)
{
    // Offers the goods that can be moved out of a warehouse. Rows with a blank, zero or negative
    // quantity are left out, as transferStock would refuse a positive quantity from them.
    SQLite::Database& db = m_database.open();
    const std::string storage = table(TableFamily::storage, warehouseId);
    QList<SortableProduct> products;
    if (!Db::tableExists(db, storage))
        return products;
    SQLite::Statement query(db, "select BG_goodsKind, BG_goodsName, BG_goodsCount, BG_firstUnit from " + storage
                                    + " where cast(coalesce(nullif(trim(BG_goodsCount), ''), '0') as real) > 0 "
                                      "order by BG_goodsKind asc, BG_goodsName asc");
    while (query.executeStep()) {
        products.append({Db::text(query, 0), Db::text(query, 1), NumberText::parseStoredDouble(Db::rawText(query, 2)),
                         Db::text(query, 3)});
    }
    return products;
}

// Moves a quantity of one goods between two warehouses. No value means success; otherwise the text
// is the reason to show the user. The checks that need no database come first, then the source row
// is read, and the changes to both warehouses follow in one transaction.
std::optional<QString> ExtensionRepository::transferStock(const QString& kind, const QString& name, double quantity,
                                                          int fromWarehouse, int toWarehouse)
{
    if (fromWarehouse == toWarehouse)
        return QStringLiteral("源仓库与目标仓库不能相同");
    // Rounded before the test, so a quantity too small to be stored is refused as 0. The negated
    // comparison refuses NaN too.
    const double q = roundQuantity(quantity);
    if (!(q > 0))
        return QStringLiteral("调拨数量必须大于 0");
    if (!isValidWarehouse(fromWarehouse) || !isValidWarehouse(toWarehouse))
        return QStringLiteral("仓库数据不存在");

    SQLite::Database& db = m_database.open();
    const std::string source = table(TableFamily::storage, fromWarehouse);
    const std::string target = table(TableFamily::storage, toWarehouse);
    if (!Db::tableExists(db, source) || !Db::tableExists(db, target))
        return QStringLiteral("仓库数据不存在");

    // The source row, every column kept with its storage class for the copy.
    std::vector<std::pair<std::string, CellValue>> sourceRow;
    // These are filled inside the scope below and used after it, when the statement that read the
    // source row has been closed.
    int64_t sourceId = 0;
    double stock = 0;
    StockBreakdown::Goods sourceGoods;
    {
        SQLite::Statement row(db, "select * from " + source
                                      + " where BG_goodsKind = ? and BG_goodsName = ? order by BG_sortNum asc limit 1");
        bindText(row, 1, kind);
        bindText(row, 2, name);
        if (!row.executeStep())
            return QStringLiteral("源仓库没有该商品");
        // Serial and dated goods are counted by their codes and batches; moving
        // a bare quantity would leave codes or batches behind in the source.
        if (!column(row, "BG_goodsSinglePrice").trimmed().isEmpty())
            return QStringLiteral("序列号商品不能按数量调拨");
        if (isYesFlag(column(row, "BG_isFreshGoodsModel")))
            return QStringLiteral("批次商品不能按数量调拨");
        // Copies the complete row now, because it may have to be inserted into the target once
        // this statement is gone.
        for (int i = 0; i < row.getColumnCount(); ++i)
            sourceRow.emplace_back(row.getColumnName(i), cellValue(row.getColumn(i)));
        sourceId = row.getColumn(Db::columnIndex(row, "BG_bg_id")).getInt64();
        stock = number(row, "BG_goodsCount");
        sourceGoods = StockBreakdown::read(row);
    }
    // Moving the exact stock is allowed. The source row then stays with a quantity of 0, so its
    // prices and settings are kept.
    if (q > stock)
        return QStringLiteral("源仓库库存不足（现有 ") + QString::fromStdString(doubleText(stock)) + QStringLiteral("）");

    const QDateTime moment = now();
    const QString time = SmrTime::recordTime(moment);
    try {
        Db::Transaction transaction(db);
        // A specification goods gives from the specification the quantity can
        // only come from, and that specification moves with it.
        const StockBreakdown::Change taken = StockBreakdown::take(db, fromWarehouse, sourceGoods, q, time,
                                                                  StockBreakdown::Purpose::transfer);
        {
            // The specification column is named in the SQL only when there is something new to
            // store. The parameter numbers below follow the same condition.
            SQLite::Statement update(db, "update " + source + " set BG_goodsCount = ?, BG_bg_updateTime = ?"
                                             + (taken.specs ? ", BG_goodsParamsArr = ?" : "") + " where BG_bg_id = ?");
            // With 10 in the source and 3 moved, 7 remain here. A target that held 4 ends up with
            // 7 as well, so the total over both warehouses stays 14.
            update.bind(1, doubleText(roundQuantity(stock - q)));
            bindText(update, 2, time);
            int next = 3;
            if (taken.specs)
                bindText(update, next++, SpecParams::encode(*taken.specs));
            update.bind(next, sourceId);
            update.exec();
        }
        // Stays empty when the target does not know the goods, which leads to the insert further
        // down.
        std::optional<StockBreakdown::Goods> existing;
        {
            SQLite::Statement lookup(db, "select * from " + target
                                             + " where BG_goodsKind = ? and BG_goodsName = ? order by BG_sortNum asc "
                                               "limit 1");
            bindText(lookup, 1, kind);
            bindText(lookup, 2, name);
            if (lookup.executeStep())
                existing = StockBreakdown::read(lookup);
        }
        if (existing) {
            std::optional<QList<SpecItem>> targetSpecs;
            // Nothing in moved means the quantity left without a specification, so StockBreakdown
            // decides how the target takes it in. Otherwise the specifications that moved are
            // merged into the target's own.
            if (taken.moved.isEmpty()) {
                targetSpecs = StockBreakdown::add(db, toWarehouse, *existing, q, time, SmrTime::storageTime(moment),
                                                  StockBreakdown::Purpose::transfer)
                                  .specs;
            } else if (existing->type == GoodsType::spec || existing->type == GoodsType::normal) {
                QList<SpecItem> specs = existing->specs;
                // Plain goods become specification goods here. Their present stock is kept as an
                // entry without colour or size, so the entries still add up to the total: 4
                // already there plus 3 moved give 7.
                if (existing->type == GoodsType::normal && existing->count > 0)
                    specs.append({{}, {}, existing->count, {}, {}, {}, {}, {}});
                for (const SpecItem& moved : taken.moved)
                    StockBreakdown::mergeSpec(specs, moved);
                targetSpecs = specs;
            } else {
                // The source was already reduced in this transaction. Throwing skips the commit,
                // and the handler below turns the refusal into the text returned to the caller.
                throw WarehouseStateError(QStringLiteral("目标仓库的同名商品不是规格商品：")
                                          + StockBreakdown::goodsLabel(*existing));
            }
            SQLite::Statement update(db, "update " + target + " set BG_goodsCount = ?, BG_bg_updateTime = ?"
                                             + (targetSpecs ? ", BG_goodsParamsArr = ?" : "") + " where BG_bg_id = ?");
            update.bind(1, doubleText(roundQuantity(existing->count + q)));
            bindText(update, 2, time);
            int next = 3;
            if (targetSpecs)
                bindText(update, next++, SpecParams::encode(*targetSpecs));
            update.bind(next, existing->rowId);
            update.exec();
        } else {
            // The target's own columns, so a table with fewer or more columns
            // than the source still takes the copy.
            std::vector<std::string> columns;
            {
                SQLite::Statement info(db, "PRAGMA table_info(" + target + ")");
                while (info.executeStep()) {
                    std::string columnName = info.getColumn("name").getString();
                    // The id is left out so that the target table assigns its own; the source's id
                    // could already belong to other goods there.
                    if (columnName != "BG_bg_id")
                        columns.push_back(std::move(columnName));
                }
            }
            // Column names and question marks are built in the order of columns, which is why the
            // binding loop can use i + 1 as the parameter number.
            std::string names;
            std::string marks;
            for (const std::string& columnName : columns) {
                if (!names.empty()) {
                    names += ',';
                    marks += ',';
                }
                names += quoteIdentifier(columnName);
                marks += '?';
            }
            SQLite::Statement insert(db, "insert into " + target + " (" + names + ") values (" + marks + ")");
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const int index = int(i) + 1;
                const std::string& columnName = columns[i];
                if (columnName == "BG_goodsCount") {
                    // The new row starts with the quantity moved, not with the stock of the source
                    // that sourceRow still holds.
                    insert.bind(index, doubleText(q));
                } else if (columnName == "BG_goodsParamsArr" && sourceGoods.type == GoodsType::spec) {
                    // Only what moved: the source keeps the rest of its specifications.
                    bindText(insert, index, taken.moved.isEmpty() ? QString() : SpecParams::encode(taken.moved));
                } else if (columnName == "BG_bg_createTime" || columnName == "BG_bg_updateTime") {
                    // The copy counts as created now, so the source's creation time is not taken
                    // over.
                    bindText(insert, index, time);
                } else {
                    // Starts as the monostate. A target column that the source lacks finds no
                    // match below and is bound as NULL.
                    CellValue value;
                    for (const auto& [sourceName, sourceValue] : sourceRow) {
                        if (sourceName == columnName) {
                            value = sourceValue;
                            break;
                        }
                    }
                    bindCell(insert, index, value);
                }
            }
            insert.exec();
        }
        // Reached once both warehouses are written. An exception before this point skips it, so
        // goods are not taken from one side without arriving at the other.
        m_database.commitChange(transaction);
    } catch (const WarehouseStateError& refusal) {
        // A refusal by the stock rules already carries a text for the user and is returned as it
        // is, whereas a database error gets a heading in front.
        return refusal.message();
    } catch (const SQLite::Exception& error) {
        return QStringLiteral("调拨失败: ") + QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- goods order

namespace {

// A goods row within the order. The id is kept because names can occur more than once and the
// order is written row by row.
struct OrderedGoods {
    qint64 rowId = 0;
    QString name;
};

// A kind with its rows. The two ordering methods rearrange these and flatten them into one list of
// row ids.
struct OrderedKind {
    QString kind;
    QList<OrderedGoods> goods;
};

// Kinds in order of first appearance, each with its goods rows in order.
QList<OrderedKind> _currentProductOrder(SQLite::Database& db)
{
    SQLite::Statement query(db, "select BG_bg_id, coalesce(BG_goodsKind, '') as kind, "
                                "coalesce(BG_goodsName, '') as name, "
                                "cast(coalesce(nullif(trim(BG_sortNum), ''), '999999') as real) as s from "
                                    + table(TableFamily::storage, kMainWarehouse)
                                    + " order by s asc, BG_goodsKind asc, BG_goodsName asc, BG_bg_id asc");
    QList<OrderedKind> kinds;
    // Maps a kind to its place in the list. An index stays valid while the list grows, which a
    // pointer to an element would not. Rows of the kinds A, B, A give A with the first and third
    // row and B with the second, so interleaved kinds are gathered.
    QHash<QString, qsizetype> position;
    while (query.executeStep()) {
        const QString kind = Db::text(query, 1);
        auto found = position.constFind(kind);
        if (found == position.cend()) {
            found = position.insert(kind, kinds.size());
            kinds.append({kind, {}});
        }
        kinds[*found].goods.append({query.getColumn(0).getInt64(), Db::text(query, 2)});
    }
    return kinds;
}

// Keeps the first occurrence of each value. A repeated name would put the same rows into the order
// twice, and the second number would overwrite the first.
QStringList withoutRepeats(const QStringList& values)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString& value : values) {
        if (seen.contains(value))
            continue;
        seen.insert(value);
        result.append(value);
    }
    return result;
}

} // namespace

// Gives the rows that order returns the sort numbers from 0 upwards, so one sequence runs through
// all of them and kinds need no number of their own. The callback runs inside the transaction and
// reads the order that is about to be replaced. A row it leaves out keeps its old number.
void ExtensionRepository::writeGlobalOrder(const std::function<QList<qint64>(SQLite::Database&)>& order)
{
    const QString time = SmrTime::recordTime(now());
    write([&](SQLite::Database& db) {
        const QList<qint64> rows = order(db);
        SQLite::Statement update(db, "update " + table(TableFamily::storage, kMainWarehouse)
                                         + " set BG_sortNum = ?, BG_bg_updateTime = ? where BG_bg_id = ?");
        for (qsizetype i = 0; i < rows.size(); ++i) {
            update.reset();
            // Written as text, so the queries that sort by this column with a cast read it as a
            // number again.
            update.bind(1, std::to_string(i));
            bindText(update, 2, time);
            update.bind(3, int64_t(rows.at(i)));
            update.exec();
        }
        return !rows.isEmpty();
    });
}

// Moves whole kinds and keeps the order of goods inside them. With rows 1 and 2 in A and row 3 in
// B, the order B, A gives 3, 1, 2, which are numbered 0, 1 and 2. Names that match no current kind
// add nothing.
void ExtensionRepository::saveCategoryOrder(const QStringList& kinds)
{
    writeGlobalOrder([&](SQLite::Database& db) {
        const QList<OrderedKind> current = _currentProductOrder(db);
        QList<qint64> rows;
        for (const QString& kind : withoutRepeats(kinds)) {
            for (const OrderedKind& entry : current) {
                if (entry.kind != kind)
                    continue;
                for (const OrderedGoods& goods : entry.goods)
                    rows.append(goods.rowId);
            }
        }
        return rows;
    });
}

// Rearranges the goods inside one kind. The other kinds are passed through in their present order,
// because the sequence is numbered across kinds. With rows 1, 2 in A and 3, 4 in B, reversing B
// gives 1, 2, 4, 3.
void ExtensionRepository::saveProductOrderWithinCategory(const QString& kind, const QStringList& names)
{
    writeGlobalOrder([&](SQLite::Database& db) {
        const QList<OrderedKind> current = _currentProductOrder(db);
        QList<qint64> rows;
        for (const OrderedKind& entry : current) {
            if (entry.kind != kind) {
                for (const OrderedGoods& goods : entry.goods)
                    rows.append(goods.rowId);
                continue;
            }
            for (const QString& name : withoutRepeats(names)) {
                for (const OrderedGoods& goods : entry.goods) {
                    // No break after a match, so goods rows that share a name stay next to each
                    // other and each gets a number.
                    if (goods.name == name)
                        rows.append(goods.rowId);
                }
            }
        }
        return rows;
    });
}

// ---------------------------------------------------------------- warnings

void ExtensionRepository::setGoodsThreshold(const QString& kind, const QString& name, std::optional<double> maxCount,
                                            std::optional<double> minCount)
{
    // Sets both limits of one goods together; leaving one out clears it, so the caller must pass
    // on a limit it wants to keep. The maximum comes before the minimum in the arguments but after
    // it in the SQL.
    const QString time = SmrTime::recordTime(now());
    write([&](SQLite::Database& db) {
        SQLite::Statement update(db, "update " + table(TableFamily::storage, kMainWarehouse)
                                         + " set BG_minGoodsCount = ?, BG_maxGoodsCount = ?, BG_bg_updateTime = ? "
                                           "where BG_goodsName = ? and BG_goodsKind = ?");
        bindText(update, 1, _thresholdText(minCount));
        bindText(update, 2, _thresholdText(maxCount));
        bindText(update, 3, time);
        bindText(update, 4, name);
        bindText(update, 5, kind);
        update.exec();
        return true;
    });
}

void ExtensionRepository::setCategoryThreshold(const QString& kind, std::optional<double> maxCount,
                                               std::optional<double> minCount)
{
    // Overwrites the limits of every goods in the kind, including those set one by one. Limits
    // stored in single specifications are not changed and still take precedence in
    // fetchInventoryWarnings.
    const QString time = SmrTime::recordTime(now());
    write([&](SQLite::Database& db) {
        SQLite::Statement update(db, "update " + table(TableFamily::storage, kMainWarehouse)
                                         + " set BG_minGoodsCount = ?, BG_maxGoodsCount = ?, BG_bg_updateTime = ? "
                                           "where BG_goodsKind = ?");
        bindText(update, 1, _thresholdText(minCount));
        bindText(update, 2, _thresholdText(maxCount));
        bindText(update, 3, time);
        bindText(update, 4, kind);
        update.exec();
        return true;
    });
}

// Sets the limits of one colour and size. They are stored inside the JSON of the goods row, so the
// list is decoded, changed and encoded as a whole. Color comes first and size last in the
// arguments, with kind and name between them, and all four are strings that are easy to swap.
void ExtensionRepository::setSpecThreshold(const QString& color, const QString& kind, const QString& name,
                                           std::optional<double> maxCount, std::optional<double> minCount,
                                           const QString& size)
{
    const QString time = SmrTime::recordTime(now());
    write([&](SQLite::Database& db) {
        const std::string storage = table(TableFamily::storage, kMainWarehouse);
        int64_t rowId = 0;
        QList<SpecItem> specs;
        {
            SQLite::Statement row(db, "select BG_bg_id, BG_goodsParamsArr from " + storage
                                          + " where BG_goodsKind = ? and BG_goodsName = ? limit 1");
            bindText(row, 1, kind);
            bindText(row, 2, name);
            if (!row.executeStep())
                return false;
            rowId = row.getColumn(0).getInt64();
            specs = SpecParams::parse(Db::text(row, 1));
        }
        bool matched = false;
        // Runs to the end without stopping at a match, so repeated entries of the same colour and
        // size get the same limits.
        for (SpecItem& spec : specs) {
            if (spec.color != color || spec.size != size)
                continue;
            spec.minGoodsCount = _thresholdText(minCount);
            spec.maxGoodsCount = _thresholdText(maxCount);
            matched = true;
        }
        // Text that does not decode, or has no such specification, stays as stored.
        if (!matched)
            return false;
        SQLite::Statement update(db, "update " + storage
                                         + " set BG_goodsParamsArr = ?, BG_bg_updateTime = ? where BG_bg_id = ?");
        bindText(update, 1, SpecParams::encode(specs));
        bindText(update, 2, time);
        update.bind(3, rowId);
        update.exec();
        return true;
    });
}

QList<WarningCategory> ExtensionRepository::fetchWarningCategories()
{
    // Counts per kind the goods and how many of them have a limit. One limit is enough: of three
    // goods, one with a minimum and one with both give a total of 3 and 2 configured. Limits set
    // just on specifications are not part of this figure.
    SQLite::Database& db = m_database.open();
    SQLite::Statement query(db, "select BG_goodsKind as kind, count(*) as total, sum(case when "
                                "trim(coalesce(BG_minGoodsCount, '')) <> '' or trim(coalesce(BG_maxGoodsCount, '')) <> '' "
                                "then 1 else 0 end) as configured, min(cast(coalesce(BG_sortNum, '0') as integer)) "
                                "as ordering from "
                                    + table(TableFamily::storage, kMainWarehouse)
                                    + " group by BG_goodsKind order by ordering asc, kind asc");
    QList<WarningCategory> categories;
    while (query.executeStep()) {
        const QString kind = Db::text(query, 0);
        // Goods without a kind form a group of their own in SQL; it is dropped here, so they
        // appear in none of the categories returned.
        if (kind.isEmpty())
            continue;
        categories.append({kind, query.getColumn(1).getInt(), query.getColumn(2).getInt()});
    }
    return categories;
}

QList<WarningGoods> ExtensionRepository::fetchWarningGoods(const QString& kind)
{
    // Loads the goods of a kind with their limits for editing. A blank limit gives no value, which
    // keeps "not set" apart from a limit of 0, and the specifications bring their own limits along
    // as text.
    SQLite::Database& db = m_database.open();
    SQLite::Statement query(db, "select * from " + table(TableFamily::storage, kMainWarehouse)
                                    + " where BG_goodsKind = ? order by cast(coalesce(BG_sortNum, '0') as integer) asc, "
                                      "BG_goodsName asc");
    bindText(query, 1, kind);
    QList<WarningGoods> goods;
    while (query.executeStep()) {
        WarningGoods item;
        item.goodsKind = column(query, "BG_goodsKind");
        item.goodsName = column(query, "BG_goodsName");
        item.count = number(query, "BG_goodsCount");
        item.minCount = NumberText::parseNumberOrNone(column(query, "BG_minGoodsCount"));
        item.maxCount = NumberText::parseNumberOrNone(column(query, "BG_maxGoodsCount"));
        item.firstUnit = column(query, "BG_firstUnit");
        item.specs = SpecParams::parse(column(query, "BG_goodsParamsArr"));
        goods.append(std::move(item));
    }
    return goods;
}

QList<InventoryWarningItem> ExtensionRepository::fetchInventoryWarnings()
{
    // Checks the stock against the limits and returns what is too high or too low. Goods without
    // specifications are judged by their total; goods with them are judged entry by entry, and
    // their total is not looked at, so one goods can give several warnings.
    SQLite::Database& db = m_database.open();
    SQLite::Statement query(db, "select * from " + table(TableFamily::storage, kMainWarehouse)
                                    + " order by BG_sortNum asc");
    QList<InventoryWarningItem> items;
    while (query.executeStep()) {
        const QString kind = column(query, "BG_goodsKind");
        const QString name = column(query, "BG_goodsName");
        const QString firstUnit = column(query, "BG_firstUnit");
        QString time = column(query, "BG_goodsStorageTime");
        // Goods without a storage time show when the row was last changed.
        if (time.isEmpty())
            time = column(query, "BG_bg_updateTime");
        const std::optional<double> goodsMin = NumberText::parseNumberOrNone(column(query, "BG_minGoodsCount"));
        const std::optional<double> goodsMax = NumberText::parseNumberOrNone(column(query, "BG_maxGoodsCount"));
        const QList<SpecItem> specs = SpecParams::parse(column(query, "BG_goodsParamsArr"));
        // Also the way for goods whose specification text yields no entries: they are still judged
        // by their total.
        if (specs.isEmpty()) {
            const double count = number(query, "BG_goodsCount");
            if (const auto verdict = judge(count, goodsMin, goodsMax))
                items.append({kind, name, count, goodsMin, goodsMax, firstUnit, time, verdict->isOver});
            continue;
        }
        for (const SpecItem& spec : specs) {
            // A specification's own threshold replaces the goods' one.
            const std::optional<double> specMin = NumberText::parseNumberOrNone(spec.minGoodsCount);
            // The minimum and maximum fall back separately. With 5 and 50 on the goods and just a
            // minimum of 2 on the specification, the limits are 2 and 50, so a count of 3 gives no
            // warning although it is below the goods' minimum.
            const std::optional<double> specMax = NumberText::parseNumberOrNone(spec.maxGoodsCount);
            const std::optional<double> minCount = specMin ? specMin : goodsMin;
            const std::optional<double> maxCount = specMax ? specMax : goodsMax;
            if (const auto verdict = judge(spec.count, minCount, maxCount)) {
                // The specification's label is put in brackets behind the name so that several
                // warnings for one goods can be told apart. The limits stored are the ones that
                // were applied, not necessarily those of the goods.
                items.append({kind, name + QStringLiteral(" (") + spec.label() + QLatin1Char(')'), spec.count,
                              minCount, maxCount, firstUnit, time, verdict->isOver});
            }
        }
    }
    return items;
}
