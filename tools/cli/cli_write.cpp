// The booking commands: stock in, stock out and sales, through the
// application's own repositories. Each command checks everything the screens
// check before it writes, then books in one transaction: all or nothing.
#include "cli_common.h"
#include "cli_output.h"

#include "database/db_helpers.h"
#include "features/cashier/data/checkout_repository.h"
#include "features/cashier/models/cashier_item.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "utils/number_text.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace Cli {
namespace {

// ---------------------------------------------------------------- input

// One JSON object of the input; every field read is ticked off, and what is
// left at the end is a field the command does not know.
class Fields {
public:
    // The name is stored first because fail() needs it when the value isn't an object. The JSON
    // value isn't copied, so it has to outlive this reader.
    Fields(const Json& value, std::string where) : m_where(std::move(where))
    {
        if (!value.is_object())
            fail("must be a JSON object");
        m_object = &value;
    }

    // Prefixes the message with the place in the input, for example "stock-in item 2: "kind" is
    // missing". Being noreturn, it lets callers use a value right after the check without an else
    // branch.
    [[noreturn]] void fail(const std::string& message) const { throw UsageError(m_where + ": " + message); }
    const std::string& where() const { return m_where; }

    // Tests for the key alone. It doesn't tick the field off, and a field set to null counts as
    // present here although get() treats it as absent.
    bool has(const char* key) const { return m_object->contains(key); }

    // The base of the typed readers below. It returns a pointer into the input, or null when the
    // field is absent or null, so callers handle both cases alike.
    const Json* get(const char* key)
    {
        // Ticked off even when the field is absent or null: having asked for a name makes it a
        // known one for finish().
        m_used.insert(key);
        const auto found = m_object->find(key);
        return found == m_object->end() || found->is_null() ? nullptr : &*found;
    }

    // An absent field, null and a text of blanks all give an empty string, so callers test for a
    // missing value with isEmpty().
    QString text(const char* key)
    {
        const Json* value = get(key);
        if (!value)
            return {};
        if (!value->is_string())
            fail(std::string("\"") + key + "\" must be a text");
        return QString::fromStdString(value->get<std::string>()).trimmed();
    }

    // Returns no value for an absent field, which lets callers tell "not given" from a real 0.
    std::optional<double> number(const char* key)
    {
        const Json* value = get(key);
        if (!value)
            return std::nullopt;
        if (!value->is_number())
            fail(std::string("\"") + key + "\" must be a number");
        const double number = value->get<double>();
        // Numbers made from the command's options can be infinite, since Qt's text conversion
        // accepts "inf". Such a value is stopped here before it reaches a sum or a comparison.
        if (!std::isfinite(number))
            fail(std::string("\"") + key + "\" must be a finite number");
        return number;
    }

    // A count: above 0, whole unless decimals are allowed.
    std::optional<double> count(const char* key, bool decimals)
    {
        const std::optional<double> value = number(key);
        if (value)
            checkCount(*value, decimals, key);
        return value;
    }

    // Also called directly where a count comes from a default or is read before the rules for it
    // are known.
    void checkCount(double value, bool decimals, const char* key) const
    {
        // Written as a negated test so that NaN, for which each comparison is false, would be
        // refused as well.
        if (!(value > 0))
            fail(std::string("\"") + key + "\" must be above 0, not " + utf8(numberText(value, 6)));
        // Leaves room for rounding noise: 2.9999999999 is 1e-10 away from 3 and passes, 2.5 is
        // refused. The value itself is left as it is, not rounded.
        if (!decimals && std::abs(value - std::round(value)) > 1e-9)
            fail(std::string("\"") + key + "\" must be a whole number for this goods, not "
                 + utf8(numberText(value, 6)));
    }

    // A price or amount: 0 or more.
    std::optional<double> money(const char* key)
    {
        // An absent amount stays absent and isn't turned into 0, so callers can put their own
        // default in its place.
        const std::optional<double> value = number(key);
        if (value && *value < 0)
            fail(std::string("\"") + key + "\" must not be negative");
        return value;
    }

    // Accepts just JSON true and false; the text "true" or the number 1 is refused.
    bool flag(const char* key)
    {
        const Json* value = get(key);
        if (!value)
            return false;
        if (!value->is_boolean())
            fail(std::string("\"") + key + "\" must be true or false");
        return value->get<bool>();
    }

    // The elements of an array field (none when absent).
    std::vector<const Json*> list(const char* key)
    {
        // Absent and empty differ: no field gives no elements, while an explicit [] is refused.
        // The pointers returned lead into the input and are valid as long as it is.
        const Json* value = get(key);
        std::vector<const Json*> items;
        if (!value)
            return items;
        if (!value->is_array())
            fail(std::string("\"") + key + "\" must be a list");
        if (value->empty())
            fail(std::string("\"") + key + "\" must not be empty");
        for (const Json& item : *value)
            items.push_back(&item);
        return items;
    }

    // Refuses the fields that do not belong to this case.
    void refuse(const std::set<std::string>& keys, const std::string& reason) const
    {
        // Goes by the key, whatever its value, so even a null field is refused. Calling it before
        // the reads gives the user the reason, where finish() would merely say the field is
        // unknown.
        for (auto it = m_object->begin(); it != m_object->end(); ++it) {
            if (keys.count(it.key()))
                fail("\"" + it.key() + "\" " + reason);
        }
    }

    // Refuses fields nobody read.
    void finish() const
    {
        // Has to come after the last read of the object: a field read later would be reported as
        // unknown. It catches misspelt names, which would otherwise be dropped without a word.
        for (auto it = m_object->begin(); it != m_object->end(); ++it) {
            if (!m_used.count(it.key()))
                fail("unknown field \"" + it.key() + "\"");
        }
    }

private:
    // Not owned. Set only once the value has proved to be an object, which is why the readers can
    // use it without a test.
    const Json* m_object = nullptr;
    std::string m_where;
    // The names asked for so far, whether or not they were in the input; finish() compares the
    // input with it.
    std::set<std::string> m_used;
};

// The input of a booking: JSON on stdin, or the command's options turned into
// the same JSON so both go through one check.
Json readInput(bool fromStdin, const Json& fromOptions, bool optionsGiven)
{
    // Exactly one source is accepted. Options next to --stdin are refused and not merged, so no
    // value given by the user is silently ignored.
    if (!fromStdin) {
        if (!optionsGiven)
            throw UsageError("nothing to book: give the options or --stdin with JSON");
        return fromOptions;
    }
    if (optionsGiven)
        throw UsageError("--stdin takes the whole booking from JSON; leave out the other options");
    // A syntax error becomes a usage error, so it is reported like other bad input, with the
    // parser's own message attached.
    try {
        return Json::parse(standardInput());
    } catch (const Json::parse_error& e) {
        throw UsageError(std::string("bad JSON on stdin: ") + e.what());
    }
}

// An object alone, or a list of them booked together.
std::vector<const Json*> itemsOf(const Json& input)
{
    // The pointers lead into the input, so the caller has to keep that alive while it uses them. A
    // value that is neither a list nor an object passes here and is refused by the Fields
    // constructor.
    std::vector<const Json*> items;
    if (input.is_array()) {
        if (input.empty())
            throw UsageError("the JSON list is empty: nothing to book");
        for (const Json& item : input)
            items.push_back(&item);
    } else {
        items.push_back(&input);
    }
    return items;
}

// The number is added just for lists: index 1 of 3 gives "stock-in item 2", a lone object plain
// "stock-in".
std::string itemName(const char* command, std::size_t index, std::size_t count)
{
    return count > 1 ? std::string(command) + " item " + std::to_string(index + 1) : std::string(command);
}

// Used in messages, and by the stock-in and stock-out commands as the key for finding a goods
// listed twice. Changing the format must keep different goods apart.
QString goodsLabel(const QString& kind, const QString& name)
{
    return kind + QStringLiteral(" / ") + name;
}

// The kind and name an item names, both required.
std::pair<QString, QString> goodsKey(Fields& f)
{
    const QString kind = f.text("kind");
    const QString name = f.text("name");
    // text() has trimmed the values, so a name made of blanks counts as missing too.
    if (kind.isEmpty())
        f.fail("\"kind\" is missing");
    if (name.isEmpty())
        f.fail("\"name\" is missing");
    return {kind, name};
}

// "COLOUR/SIZE=COUNT" of the options.
Json specOption(const std::string& text, const char* countKey)
{
    // Splits at the first "/" and the last "=", so a size may contain "/" and either part may
    // contain "=". "Red/XL=2.5" has the slash at 3 and the equals sign at 6, giving colour "Red",
    // size "XL" and count 2.5.
    const QString value = QString::fromStdString(text);
    const qsizetype equals = value.lastIndexOf(QLatin1Char('='));
    const qsizetype slash = value.indexOf(QLatin1Char('/'));
    bool ok = false;
    const double count = equals < 0 ? 0 : value.mid(equals + 1).trimmed().toDouble(&ok);
    // Refuses a missing slash, a slash after the last equals sign as in "Red=2/XL", and a count
    // that isn't a number. A missing equals sign leaves ok false, so it ends here too. Whether the
    // count is above 0 is checked later, with the rest of the booking.
    if (slash < 0 || equals < slash || !ok)
        throw UsageError("--spec needs COLOUR/SIZE=COUNT, not \"" + text + "\"");
    return {{"color", utf8(value.left(slash).trimmed())},
            {"size", utf8(value.mid(slash + 1, equals - slash - 1).trimmed())},
            {countKey, count}};
}

// "ID=COUNT" of the options.
Json batchOption(const std::string& text)
{
    // "B7=1.5" gives the id "B7" and the count 1.5. The last equals sign is the divider, so an id
    // may contain one itself.
    const QString value = QString::fromStdString(text);
    const qsizetype equals = value.lastIndexOf(QLatin1Char('='));
    bool ok = false;
    const double count = equals < 0 ? 0 : value.mid(equals + 1).trimmed().toDouble(&ok);
    // A position of 0 means there is nothing before the equals sign, so an empty id is refused
    // along with a missing sign.
    if (equals <= 0 || !ok)
        throw UsageError("--batch needs BATCH-ID=COUNT, not \"" + text + "\"");
    return {{"id", utf8(value.left(equals).trimmed())}, {"count", count}};
}

// The codes of "serials": each held by the goods, none twice, at least one.
QStringList serialPicks(Fields& f, const QStringList& held, const QString& label, const char* what)
{
    // Keeps the codes in the order given. Each one is compared with the codes held by this goods,
    // so a code belonging to another goods is refused even if it is in stock.
    QStringList picked;
    for (const Json* item : f.list("serials")) {
        if (!item->is_string())
            f.fail("\"serials\" must be a list of codes");
        const QString code = QString::fromStdString(item->get<std::string>()).trimmed();
        if (!held.contains(code))
            f.fail("serial code \"" + utf8(code) + "\" is not in stock of " + utf8(label));
        if (picked.contains(code))
            f.fail("serial code " + utf8(code) + " is listed twice");
        picked.append(code);
    }
    // Reached without codes just when the field is absent, since list() refuses an explicit empty
    // list.
    if (picked.isEmpty())
        f.fail(utf8(label) + " is a serial goods: name the codes " + what + " in \"serials\"");
    return picked;
}

// Every serial code held by a goods of the warehouse.
QSet<QString> serialCodesInStock(WarehouseRepository& repository, int warehouseId)
{
    // Gathers the codes of the whole warehouse, not of one goods, because stock-in refuses a code
    // that another goods already holds.
    QSet<QString> codes;
    for (const WarehouseRecord& record : repository.fetchInventory(warehouseId)) {
        if (record.isSN) {
            // For a serial goods the record's qrCode field holds its codes joined in one text,
            // which has to be split first.
            for (const QString& code : WarehouseRepository::splitSerialCodes(record.qrCode))
                codes.insert(code);
        }
    }
    return codes;
}

// Runs `book` in one transaction that marks the database changed once; a
// refusal of a stock rule undoes all of it and is bad input.
void bookAll(LocalDatabase& database, const std::function<void()>& book)
{
    // Called after the input has been checked. The function passed in does the writes, and
    // commitChange is reached only when it returns normally. A WarehouseStateError becomes a usage
    // error; other exceptions go on to the caller unchanged, also without a commit.
    SQLite::Database& db = database.open();
    Db::Transaction transaction(db);
    try {
        book();
    } catch (const WarehouseStateError& refusal) {
        throw UsageError("refused, nothing was booked: " + utf8(refusal.message()));
    }
    // Commits once for the whole list, after the last booking, so a refusal of the third item
    // leaves the first two unbooked as well.
    database.commitChange(transaction);
}

// One line of the report after a booking. The booking fills the first five fields; the stock is
// added by printBooked.
struct Booked {
    QString kind;
    QString name;
    QString type;
    double count = 0;
    double amount = 0;
    // The count in stock after the booking, unknown until the transaction is over.
    double stock = 0;
};

// Reports what was booked. It runs after bookAll has returned, so the stock it reads back is the
// committed one. The list is taken by value because the stock is written into it here.
void printBooked(const char* what, QList<Booked> booked, Source& source, const Options& options)
{
    WarehouseRepository repository(*source.database);
    for (Booked& line : booked) {
        // If the goods can't be found again, the stock stays at its initial 0 and the report still
        // goes out; the booking is already done by then.
        if (const std::optional<ProductDetail> detail =
                repository.fetchProductDetail(line.kind, line.name, source.warehouse))
            line.stock = detail->count;
    }
    if (options.json) {
        Json list = Json::array();
        for (const Booked& line : booked) {
            list.push_back({{"kind", utf8(line.kind)},
                            {"name", utf8(line.name)},
                            {"type", utf8(line.type)},
                            {"count", line.count},
                            {"amount", line.amount},
                            {"stock", line.stock}});
        }
        printJson({{"warehouse", source.warehouse}, {"booked", list}});
        return;
    }
    TextTable table({QStringLiteral("Kind"), QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Count"),
                     QStringLiteral("Amount"), QStringLiteral("Stock now")});
    table.setRightAligned({3, 4, 5});
    for (const Booked& line : booked) {
        table.addRow({line.kind, line.name, line.type, numberText(line.count, 3), numberText(line.amount),
                      numberText(line.stock, 3)});
    }
    // "what" is the phrase of the command, such as "booked in", so both stock commands share this
    // report.
    std::cout << table.render() << what << ' ' << booked.size() << " goods in warehouse " << source.warehouse
              << '\n';
}

// ---------------------------------------------------------------- stock in

struct StockInOptions {
    // Not part of the test for given options, since it selects the other source.
    bool fromStdin = false;
    std::string kind, name, type, supplier, mark, barcode, expiry;
    // Optional, so that a price of 0 given by the user differs from no price at all, which falls
    // back to that of the goods.
    std::optional<double> count, purchasePrice, salePrice;
    bool decimal = false;
    std::vector<std::string> specs, serials;
} g_in;

// Builds the same JSON a caller could send on stdin, so readStockIn is the one place with the
// rules. "given" reports whether a booking option was used at all, which readInput needs to tell
// an empty command from a real one.
Json stockInFromOptions(bool& given)
{
    const StockInOptions& o = g_in;
    // A new option has to be added to this test too; otherwise it would go unnoticed next to
    // --stdin.
    given = !o.kind.empty() || !o.name.empty() || !o.type.empty() || o.count || o.purchasePrice || o.salePrice
            || !o.supplier.empty() || !o.mark.empty() || !o.barcode.empty() || !o.expiry.empty() || o.decimal
            || !o.specs.empty() || !o.serials.empty();
    // Kind and name are put in even when empty; goodsKey then reports them as missing.
    Json json = {{"kind", o.kind}, {"name", o.name}};
    // Empty texts are left out. An empty "expiry" in the JSON would count as a field and make a
    // booking of normal goods fail in refuse().
    const auto put = [&json](const char* key, const std::string& value) {
        if (!value.empty())
            json[key] = value;
    };
    put("type", o.type);
    put("supplier", o.supplier);
    put("mark", o.mark);
    put("barcode", o.barcode);
    put("expiry", o.expiry);
    if (o.count)
        json["count"] = *o.count;
    if (o.purchasePrice)
        json["purchasePrice"] = *o.purchasePrice;
    if (o.salePrice)
        json["salePrice"] = *o.salePrice;
    if (o.decimal)
        json["decimal"] = true;
    // The list comes into being with the first push_back, which turns a null JSON value into an
    // array. Without specifications the key doesn't exist, so it can't upset the choice of type.
    for (const std::string& spec : o.specs)
        json["specs"].push_back(specOption(spec, "count"));
    for (const std::string& code : o.serials)
        json["serials"].push_back(code);
    return json;
}

// The expiry as the date pickers write it: "2027.03.05 00:00".
QString expiryText(Fields& fields)
{
    // Accepts dots, slashes or dashes and one or two digits for month and day, and writes one
    // form: "2027/3/5" becomes "2027-3-5" and then "2027.03.05 00:00".
    const QString text = fields.text("expiry");
    if (text.isEmpty())
        fields.fail("a date goods needs \"expiry\" (YYYY-MM-DD)");
    QString date = text;
    date.replace(QLatin1Char('.'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('-'));
    // Cuts off what follows the first blank, so a stored text such as "2027.03.05 00:00" can be
    // given back as it is. An impossible date like 2027-02-30 is invalid and refused below.
    const QDate day = QDate::fromString(date.section(QLatin1Char(' '), 0, 0), QStringLiteral("yyyy-M-d"));
    if (!day.isValid())
        fields.fail("\"expiry\" must be a date as YYYY-MM-DD, not \"" + utf8(text) + "\"");
    return day.toString(QStringLiteral("yyyy.MM.dd")) + QStringLiteral(" 00:00");
}

// Turns one input object into a complete stock-in without writing anything. It settles the type
// first, because the type decides which fields are allowed and how the count is found, and then
// fills in prices and entries. codesTaken is shared by the items of one command and grows with the
// serial codes accepted here.
StockInInput readStockIn(Fields& f, WarehouseRepository& repository, int warehouseId, QSet<QString>& codesTaken)
{
    StockInInput input;
    std::tie(input.goodsKind, input.goodsName) = goodsKey(f);
    // Empty for a new goods. Many choices below depend on it: a known goods keeps its type, its
    // way of counting and, unless told otherwise, its prices.
    const std::optional<ProductDetail> held = repository.fetchProductDetail(input.goodsKind, input.goodsName,
                                                                            warehouseId);
    // The type: as asked, else the goods' own, else what the fields say.
    const QString typeText = f.text("type");
    std::optional<GoodsType> type;
    if (!typeText.isEmpty()) {
        type = goodsTypeFromName(typeText);
        if (!type)
            f.fail("\"type\" must be normal, spec, date or serial, not \"" + utf8(typeText) + "\"");
    }
    if (held) {
        const GoodsType own = detailType(*held);
        // Naming the type of a known goods is allowed, but it has to agree; a booking can't change
        // the type.
        if (type && *type != own)
            f.fail(utf8(goodsLabel(input.goodsKind, input.goodsName)) + " is a " + utf8(goodsTypeName(own))
                   + " goods, not " + utf8(typeText));
        type = own;
    } else if (!type) {
        // For a new goods without a type the fields decide, in the order specs, serials, expiry.
        // If an item has two of them, the first wins and refuse() then rejects the other.
        type = f.has("specs") ? GoodsType::spec
               : f.has("serials") ? GoodsType::serial
               : f.has("expiry")  ? GoodsType::date
                                  : GoodsType::normal;
    }
    input.goodsType = *type;
    // The fields that make no sense for each type. Specifications and serial codes bring their own
    // count, so "count" is refused for those two. A serial goods is counted in whole pieces, so
    // "decimal" is refused as well.
    const std::map<GoodsType, std::set<std::string>> foreign{
        {GoodsType::normal, {"specs", "serials", "expiry"}},
        {GoodsType::date, {"specs", "serials"}},
        {GoodsType::spec, {"count", "expiry", "serials", "barcode"}},
        {GoodsType::serial, {"count", "expiry", "specs", "barcode", "decimal"}}};
    // Done before the fields are read one by one, so the user learns why a field is wrong and not
    // merely that it is unknown.
    f.refuse(foreign.at(input.goodsType), "does not belong to a " + utf8(goodsTypeName(input.goodsType)) + " goods");

    // Decimals are a property of the goods, chosen when it is made.
    input.allowDecimal = f.flag("decimal");
    // For a known goods the flag is just checked and then replaced by the goods' own setting.
    // Leaving it out when restocking weighed goods therefore still allows decimals.
    if (held) {
        if (input.allowDecimal && !held->isWeighed)
            f.fail(utf8(goodsLabel(input.goodsKind, input.goodsName))
                   + " is counted in whole numbers; \"decimal\" is for new goods");
        input.allowDecimal = held->isWeighed;
    }
    const bool decimals = input.allowDecimal && input.goodsType != GoodsType::serial;
    // Kept as an optional and not only as the final price: the serial branch needs to know whether
    // the price was given.
    const std::optional<double> purchase = f.money("purchasePrice");
    const std::optional<double> sale = f.money("salePrice");
    // A restock keeps the goods' prices unless new ones are given.
    input.purchasePrice = purchase.value_or(held ? held->purchasePrice : 0);
    input.salePrice = sale.value_or(held ? held->salePrice : 0);
    input.supplierName = f.text("supplier");
    input.mark = f.text("mark");

    // Each branch reads its own fields and then calls finish(), since the set of known fields is
    // complete only at that point.
    switch (input.goodsType) {
    case GoodsType::normal:
    case GoodsType::date: {
        const std::optional<double> count = f.count("count", decimals);
        if (!count)
            f.fail("\"count\" is missing");
        input.count = *count;
        input.qrCode = f.text("barcode");
        // Read for date goods alone; it fails by itself when the date is missing or invalid.
        if (input.goodsType == GoodsType::date)
            input.expirationTime = expiryText(f);
        f.finish();
        break;
    }
    case GoodsType::spec: {
        const std::vector<const Json*> specs = f.list("specs");
        if (specs.empty())
            f.fail("a spec goods needs \"specs\": [{\"color\", \"size\", \"count\"}]");
        double sum = 0;
        for (std::size_t i = 0; i < specs.size(); ++i) {
            // Each specification gets its own reader, so messages name it, as in "stock-in item 2
            // spec 1", and a misspelt field inside it is caught as well.
            Fields spec(*specs[i], f.where() + " spec " + std::to_string(i + 1));
            StockInSpecEntry entry;
            entry.color = spec.text("color");
            entry.size = spec.text("size");
            const std::optional<double> count = spec.count("count", decimals);
            if (!count)
                spec.fail("\"count\" is missing");
            entry.count = *count;
            // A price on the specification wins over that of the item, which in turn has fallen
            // back to the goods' price or 0.
            entry.purchasePrice = NumberText::formattedNumber(spec.money("purchasePrice").value_or(input.purchasePrice));
            entry.salePrice = NumberText::formattedNumber(spec.money("salePrice").value_or(input.salePrice));
            spec.finish();
            // Compared after trimming, so "Red" and " Red " are the same colour. Both colour and
            // size have to match to count as a repeat.
            for (const StockInSpecEntry& other : input.specEntries) {
                if (other.color == entry.color && other.size == entry.size)
                    spec.fail("the specification " + utf8(entry.label()) + " is listed twice");
            }
            sum += entry.count;
            input.specEntries.append(entry);
        }
        // The count of the item is the sum of its specifications. Rounding removes binary noise:
        // 0.1 + 0.2 adds up to 0.30000000000000004 and is stored as 0.3.
        input.count = NumberText::roundDecimals(sum, 6);
        f.finish();
        break;
    }
    case GoodsType::serial: {
        const std::vector<const Json*> serials = f.list("serials");
        if (serials.empty())
            f.fail("a serial goods needs \"serials\": [\"CODE\", …]");
        // The price for codes that have none of their own: the one given, else the single price
        // the goods already has, else "0".
        input.snPurchasePrice = purchase ? NumberText::formattedNumber(*purchase)
                                : held    ? held->goodsSinglePrice
                                          : QStringLiteral("0");
        for (std::size_t i = 0; i < serials.size(); ++i) {
            StockInSnEntry entry;
            entry.purchasePrice = input.snPurchasePrice;
            // A code may be a plain text or an object with its own price and tags. The command's
            // options produce the plain form.
            if (serials[i]->is_string()) {
                entry.snCode = QString::fromStdString(serials[i]->get<std::string>()).trimmed();
            } else {
                Fields serial(*serials[i], f.where() + " serial " + std::to_string(i + 1));
                entry.snCode = serial.text("code");
                if (const std::optional<double> price = serial.money("purchasePrice"))
                    entry.purchasePrice = NumberText::formattedNumber(*price);
                entry.goodsTag = serial.text("tags");
                // Finishes the nested object; the item itself is finished after the loop.
                serial.finish();
            }
            if (entry.snCode.isEmpty())
                f.fail("serial " + std::to_string(i + 1) + " has no code");
            // The set holds the codes in stock before the command and those accepted so far, from
            // this item and earlier ones, so one test covers both cases.
            if (codesTaken.contains(entry.snCode))
                f.fail("serial code " + utf8(entry.snCode) + " is already in stock or listed twice");
            // Added at once, so the next code in this list is compared with it.
            codesTaken.insert(entry.snCode);
            input.snCodes.append(entry.snCode);
            input.snEntries.append(entry);
        }
        // One piece per code; this is why a "count" field is refused for serial goods.
        input.count = double(input.snEntries.size());
        f.finish();
        break;
    }
    }
    return input;
}

// The value of a stock-in for the report; it isn't handed to the repository. Specifications add
// count times price, so 2 at 10 and 3 at 12 give 56, serial codes add up their prices, and other
// goods multiply the count by one price.
double stockInAmount(const StockInInput& input)
{
    switch (input.goodsType) {
    case GoodsType::spec: {
        double amount = 0;
        for (const StockInSpecEntry& entry : input.specEntries)
            amount += entry.count * NumberText::parseStoredDouble(entry.purchasePrice);
        // Rounded once at the end and not per entry, so small differences don't add up.
        return NumberText::roundMoney(amount);
    }
    case GoodsType::serial: {
        double amount = 0;
        for (const StockInSnEntry& entry : input.snEntries)
            amount += NumberText::parseStoredDouble(entry.purchasePrice);
        return NumberText::roundMoney(amount);
    }
    case GoodsType::normal:
    case GoodsType::date:
        break;
    }
    return NumberText::roundMoney(input.count * input.purchasePrice);
}

// Works in two phases: first the whole list is read and checked against the stock, then it is
// booked in one transaction. An error in the last item is therefore found before the first one is
// written.
int runStockIn(Source& source, const Options& options)
{
    bool given = false;
    const Json fromOptions = stockInFromOptions(given);
    // The items are pointers into this object, so it has to stay in scope until the reading loop
    // is over.
    const Json input = readInput(g_in.fromStdin, fromOptions, given);
    const std::vector<const Json*> items = itemsOf(input);

    WarehouseRepository repository(*source.database);
    // Loaded once and passed through the loop, so that codes are unique across the whole list as
    // well as against the stock.
    QSet<QString> codesTaken = serialCodesInStock(repository, source.warehouse);
    const QStringList kinds = repository.fetchGoodsKindList(source.warehouse);
    QList<StockInInput> inputs;
    QSet<QString> goods;
    for (std::size_t i = 0; i < items.size(); ++i) {
        Fields fields(*items[i], itemName("stock-in", i, items.size()));
        StockInInput in = readStockIn(fields, repository, source.warehouse, codesTaken);
        // Each item is read against the goods as they were before the command. A second entry for
        // one goods wouldn't see what the first one changes, so it is refused.
        if (goods.contains(goodsLabel(in.goodsKind, in.goodsName)))
            fields.fail(utf8(goodsLabel(in.goodsKind, in.goodsName)) + " is listed twice");
        goods.insert(goodsLabel(in.goodsKind, in.goodsName));
        inputs.append(in);
    }

    QList<Booked> booked;
    // Captures by reference, which is fine because bookAll runs the function before it returns.
    bookAll(*source.database, [&] {
        for (const StockInInput& in : inputs) {
            // A new kind joins the kind list, as the kind sheet of the stock-in screen adds it.
            if (!kinds.contains(in.goodsKind))
                repository.addMissingGoodsKinds({in.goodsKind}, source.warehouse);
            repository.addStockInFull(in, source.warehouse);
            // Noted during the booking but printed only after the commit, so a refusal leaves no
            // report of goods that weren't booked.
            booked.append({in.goodsKind, in.goodsName, goodsTypeName(in.goodsType), in.count, stockInAmount(in)});
        }
    });
    printBooked("booked in", booked, source, options);
    return 0;
}

// ---------------------------------------------------------------- stock out

struct StockOutOptions {
    // As in stock-in, this flag selects the source and doesn't count as a booking option.
    bool fromStdin = false;
    std::string kind, name, customer, mark;
    std::optional<double> count, price, amount;
    // At most one of these three lists suits a goods; readStockOut refuses the others once it
    // knows the type.
    std::vector<std::string> specs, batches, serials;
} g_out;

// The counterpart of stockInFromOptions. Kind and name are put in even when empty, the rest just
// when given, so a field that wasn't asked for can't trigger a refusal.
Json stockOutFromOptions(bool& given)
{
    const StockOutOptions& o = g_out;
    // Decides whether options were used; a new option belongs in this list too.
    given = !o.kind.empty() || !o.name.empty() || o.count || o.price || o.amount || !o.customer.empty()
            || !o.mark.empty() || !o.specs.empty() || !o.batches.empty() || !o.serials.empty();
    Json json = {{"kind", o.kind}, {"name", o.name}};
    if (!o.customer.empty())
        json["customer"] = o.customer;
    if (!o.mark.empty())
        json["mark"] = o.mark;
    if (o.count)
        json["count"] = *o.count;
    if (o.price)
        json["price"] = *o.price;
    if (o.amount)
        json["amount"] = *o.amount;
    for (const std::string& spec : o.specs)
        json["specs"].push_back(specOption(spec, "count"));
    // Turned from "ID=COUNT" into an object with "id" and "count", the form that stdin uses.
    for (const std::string& batch : o.batches)
        json["batches"].push_back(batchOption(batch));
    for (const std::string& code : o.serials)
        json["serials"].push_back(code);
    return json;
}

// Compares two counts after rounding both to the precision used for quantities, so a sum of
// decimals isn't refused for a difference in its last binary digits.
bool sameCount(double a, double b)
{
    return NumberText::roundQuantity(a) == NumberText::roundQuantity(b);
}

// Turns one input object into a stock-out checked against the present stock, without writing. The
// type is returned through the last parameter, because the caller needs it for the report. The
// steps depend on each other: the type decides which picks are read, the picks give the count, and
// the count gives the amount.
StockOutInput readStockOut(Fields& f, WarehouseRepository& repository, int warehouseId, GoodsType& type)
{
    StockOutInput input;
    std::tie(input.goodsKind, input.goodsName) = goodsKey(f);
    const std::optional<ProductDetail> held = repository.fetchProductDetail(input.goodsKind, input.goodsName,
                                                                            warehouseId);
    // Unlike stock-in, an unknown goods is an error: there is nothing to take out.
    if (!held)
        f.fail("no goods " + utf8(goodsLabel(input.goodsKind, input.goodsName)) + " in warehouse "
               + std::to_string(warehouseId));
    type = detailType(*held);
    const QString label = goodsLabel(input.goodsKind, input.goodsName);
    const bool decimals = held->isWeighed && type != GoodsType::serial;
    input.customerName = f.text("customer");
    input.mark = f.text("mark");
    // Read as a plain number at first. For goods with picks it is merely compared with their sum,
    // otherwise checkCount tests it further down.
    std::optional<double> given = f.number("count");

    // "count" is missing from these lists on purpose: next to picks it is allowed as a control
    // figure.
    const std::map<GoodsType, std::set<std::string>> foreign{{GoodsType::normal, {"specs", "batches", "serials"}},
                                                             {GoodsType::spec, {"batches", "serials"}},
                                                             {GoodsType::date, {"specs", "serials"}},
                                                             {GoodsType::serial, {"specs", "batches"}}};
    f.refuse(foreign.at(type), "does not belong to a " + utf8(goodsTypeName(type)) + " goods");

    // The sum of the picks, which becomes the count of the booking.
    double picked = 0;
    switch (type) {
    case GoodsType::spec:
        for (const Json* item : f.list("specs")) {
            Fields pick(*item, f.where() + " spec " + std::to_string(input.specPicks.size() + 1));
            SpecOutPick out{pick.text("color"), pick.text("size"), 0};
            // A missing count becomes 0 and is then refused by checkCount as not above 0, so no
            // pick gets through without a count.
            out.count = pick.count("count", decimals).value_or(0);
            pick.checkCount(out.count, decimals, "count");
            pick.finish();
            // Colour and size have to match exactly, including upper and lower case.
            const auto spec = std::find_if(held->specs.begin(), held->specs.end(), [&out](const SpecItem& s) {
                return s.color == out.color && s.size == out.size;
            });
            const QString name = SpecItem{out.color, out.size}.label();
            if (spec == held->specs.end())
                pick.fail(utf8(label) + " has no specification " + utf8(name));
            // The stock test below looks at one pick at a time: with 5 in stock, two picks of 3
            // would each pass. Refusing repeats closes that gap.
            for (const SpecOutPick& other : input.specPicks) {
                if (other.color == out.color && other.size == out.size)
                    pick.fail("the specification " + utf8(name) + " is listed twice");
            }
            // Both sides are rounded to the quantity precision, so taking out exactly what is held
            // isn't refused because of rounding noise.
            if (NumberText::roundQuantity(out.count) > NumberText::roundQuantity(spec->count))
                pick.fail(utf8(name) + " holds " + utf8(numberText(spec->count, 3)) + ", not "
                          + utf8(numberText(out.count, 3)));
            picked += out.count;
            input.specPicks.append(out);
        }
        break;
    case GoodsType::date:
        for (const Json* item : f.list("batches")) {
            Fields pick(*item, f.where() + " batch " + std::to_string(input.freshPicks.size() + 1));
            // A batch is named by its id. "stock-out batch 1" in a message refers to its place in
            // the list, not to that id.
            FreshOutPick out{pick.text("id"), 0};
            out.count = pick.count("count", decimals).value_or(0);
            pick.checkCount(out.count, decimals, "count");
            pick.finish();
            const auto batch = std::find_if(held->freshBatches.begin(), held->freshBatches.end(),
                                            [&out](const FreshBatch& b) { return b.freshGoodsId == out.freshGoodsId; });
            if (batch == held->freshBatches.end())
                pick.fail(utf8(label) + " has no batch \"" + utf8(out.freshGoodsId) + "\"");
            for (const FreshOutPick& other : input.freshPicks) {
                if (other.freshGoodsId == out.freshGoodsId)
                    pick.fail("the batch " + utf8(out.freshGoodsId) + " is listed twice");
            }
            // Each batch is limited by its own count, not by the total of the goods.
            if (NumberText::roundQuantity(out.count) > NumberText::roundQuantity(batch->count))
                pick.fail("the batch " + utf8(out.freshGoodsId) + " holds " + utf8(numberText(batch->count, 3))
                          + ", not " + utf8(numberText(out.count, 3)));
            picked += out.count;
            input.freshPicks.append(out);
        }
        break;
    case GoodsType::serial: {
        // serialPicks checks that the codes are held and not repeated; one code is one piece.
        input.snCodes = serialPicks(f, held->snCodes(), label, "that go out");
        picked = double(input.snCodes.size());
        break;
    }
    case GoodsType::normal:
        break;
    }

    const bool withPicks = input.hasAttributes();
    if (withPicks) {
        // With picks, a given count has to agree with their sum: picks of 2 and 2 with "count" 5
        // are refused, as it isn't clear which one is meant.
        if (given && !sameCount(*given, picked))
            f.fail("\"count\" " + utf8(numberText(*given, 3)) + " differs from the " + utf8(numberText(picked, 3))
                   + " picked");
        input.count = NumberText::roundQuantity(picked);
    } else {
        if (!given)
            f.fail("\"count\" is missing");
        // Done here because the number was read without its rules; decimals pass only for goods
        // that are weighed.
        f.checkCount(*given, decimals, "count");
        input.count = *given;
    }
    // A last comparison with the total of the goods, in addition to the limits of single picks
    // above.
    if (NumberText::roundQuantity(input.count) > NumberText::roundQuantity(held->count))
        f.fail(utf8(label) + " holds " + utf8(numberText(held->count, 3)) + ", not "
               + utf8(numberText(input.count, 3)));

    const std::optional<double> price = f.money("price");
    const std::optional<double> amount = f.money("amount");
    // Either one fixes the total, so giving both could contradict.
    if (price && amount)
        f.fail("give \"price\" (per unit) or \"amount\" (in all), not both");
    // An amount is taken as the total. Otherwise the count is multiplied by the given price or the
    // goods' sale price: 3 at 2.5 make 7.5. A given price of 0 stays 0, since the fallback applies
    // only when there is none.
    input.totalPrice = amount ? NumberText::roundMoney(*amount)
                              : NumberText::roundMoney(input.count * price.value_or(held->salePrice));
    f.finish();
    return input;
}

// Follows the same two phases as runStockIn: check the whole list, then book it in one
// transaction.
int runStockOut(Source& source, const Options& options)
{
    bool given = false;
    const Json fromOptions = stockOutFromOptions(given);
    const Json input = readInput(g_out.fromStdin, fromOptions, given);
    const std::vector<const Json*> items = itemsOf(input);

    WarehouseRepository repository(*source.database);
    // The type is kept next to each booking because StockOutInput isn't asked for it later; the
    // report needs its name.
    QList<std::pair<StockOutInput, GoodsType>> outs;
    QSet<QString> goods;
    for (std::size_t i = 0; i < items.size(); ++i) {
        Fields fields(*items[i], itemName("stock-out", i, items.size()));
        GoodsType type = GoodsType::normal;
        StockOutInput out = readStockOut(fields, repository, source.warehouse, type);
        // Checked against the stock as it is now: twice the same goods could pass each check and not both.
        if (goods.contains(goodsLabel(out.goodsKind, out.goodsName)))
            fields.fail(utf8(goodsLabel(out.goodsKind, out.goodsName)) + " is listed twice");
        goods.insert(goodsLabel(out.goodsKind, out.goodsName));
        outs.append({out, type});
    }

    QList<Booked> booked;
    // The amounts and counts reported are those settled while reading, so the report matches what
    // was handed to the repository.
    bookAll(*source.database, [&] {
        for (const auto& [out, type] : outs) {
            repository.addStockOutFull(out, source.warehouse);
            booked.append({out.goodsKind, out.goodsName, goodsTypeName(type), out.count, out.totalPrice});
        }
    });
    printBooked("booked out", booked, source, options);
    return 0;
}

// ---------------------------------------------------------------- sell

struct SellOptions {
    // The options of "sell" mix two levels: goods, count, price and line discount describe the
    // single cart line, the rest describes the order.
    bool fromStdin = false;
    std::string kind, name, color, size, store, salesman, customer, remark;
    // lineDiscount and discountRate are both percentages. The first goes into the line and the
    // second into the order, both under the key "discountRate".
    std::optional<double> count, price, lineDiscount, preferential, discountRate, actual, tendered;
    std::vector<std::string> serials;
    bool credit = false;
} g_sell;

// Builds a cart of one line from the options, in the form stdin takes. A cart with several lines
// is possible only through stdin.
Json sellFromOptions(bool& given)
{
    const SellOptions& o = g_sell;
    given = !o.kind.empty() || !o.name.empty() || o.count || o.price || o.lineDiscount || !o.color.empty()
            || !o.size.empty() || !o.serials.empty() || !o.store.empty() || !o.salesman.empty()
            || !o.customer.empty() || !o.remark.empty() || o.preferential || o.discountRate || o.actual
            || o.tendered || o.credit;
    Json line = {{"kind", o.kind}, {"name", o.name}};
    if (o.count)
        line["count"] = *o.count;
    if (o.price)
        line["price"] = *o.price;
    if (o.lineDiscount)
        line["discountRate"] = *o.lineDiscount;
    // Either option puts in both fields. With a colour alone the size is an empty text, and
    // readCartLine then looks for the specification with that colour and an empty size.
    if (!o.color.empty() || !o.size.empty()) {
        line["color"] = o.color;
        line["size"] = o.size;
    }
    for (const std::string& code : o.serials)
        line["serials"].push_back(code);
    // Store and salesperson are put in even when empty; runSell then asks for them by name.
    Json json = {{"lines", Json::array({line})}, {"store", o.store}, {"salesman", o.salesman}};
    if (!o.customer.empty())
        json["customer"] = o.customer;
    if (!o.remark.empty())
        json["remark"] = o.remark;
    // Put in only when set, which is enough because an absent flag reads as false.
    if (o.credit)
        json["credit"] = true;
    if (o.preferential)
        json["preferential"] = *o.preferential;
    if (o.discountRate)
        json["discountRate"] = *o.discountRate;
    if (o.actual)
        json["actualAmount"] = *o.actual;
    if (o.tendered)
        json["tendered"] = *o.tendered;
    return json;
}

// One cart line, as the cashier makes it from the goods and then edits it.
CashierItem readCartLine(Fields& f, const QList<WarehouseRecord>& inventory)
{
    // Looks the goods up in an inventory that runSell has already loaded, so the lines of a cart
    // are checked against the same state of the stock.
    const auto [kind, name] = goodsKey(f);
    const auto record = std::find_if(inventory.begin(), inventory.end(), [&](const WarehouseRecord& r) {
        return r.goodsKind == kind && r.goodsName == name;
    });
    if (record == inventory.end())
        f.fail("no goods " + utf8(goodsLabel(kind, name)));
    // Starts from the cart line the cashier would get, with the goods' stock, price and discount;
    // the fields of the input then replace single values.
    CashierItem line = CashierItem::fromRecord(*record);
    const QString label = goodsLabel(kind, name);

    // A single one of the two fields is enough to ask for a specification; the other then reads as
    // empty and has to match as such.
    if (f.has("color") || f.has("size")) {
        if (!line.withSpecs)
            f.fail(utf8(label) + " has no specifications");
        const QString color = f.text("color");
        const QString size = f.text("size");
        const QList<RecordSpecEntry> specs = record->specEntries();
        const auto spec = std::find_if(specs.begin(), specs.end(), [&](const RecordSpecEntry& s) {
            return s.color == color && s.size == size;
        });
        if (spec == specs.end())
            f.fail(utf8(label) + " has no specification " + utf8(SpecItem{color, size}.label()));
        line.specColor = spec->color;
        line.specSize = spec->size;
        // From here on the limit is the count of this specification, not that of the whole goods.
        // The stock test below relies on it.
        line.stock = spec->count;
    } else if (line.withSpecs && record->specEntries().size() > 1) {
        // With one specification there is nothing to choose, so the line stays as fromRecord made
        // it. With several, the choice is left to the user.
        f.fail(utf8(label) + " has several specifications: name one with \"color\" and \"size\"");
    }

    const std::optional<double> count = f.number("count");
    if (line.withSerials) {
        line.serialCodes = serialPicks(f, WarehouseRepository::splitSerialCodes(record->qrCode), label, "sold");
        // The codes decide the count. A given count is just compared with it, so 3 next to two
        // codes is refused.
        if (count && !sameCount(*count, line.serialCodes.size()))
            f.fail("\"count\" of a serial goods is the number of its codes");
        line.count = line.serialCodes.size();
    } else {
        if (f.has("serials"))
            f.fail("\"serials\" does not belong to a goods without serial codes");
        // Without a count one piece is sold. The default goes through checkCount and the stock
        // test like a given value.
        line.count = count.value_or(1);
        f.checkCount(line.count, line.weighed, "count");
    }
    // Tested after the specification has been chosen, because that choice replaces the stock value
    // compared here.
    if (NumberText::roundQuantity(line.count) > NumberText::roundQuantity(line.stock))
        f.fail(utf8(label) + " holds " + utf8(numberText(line.stock, 3)) + ", not " + utf8(numberText(line.count, 3)));

    // The price has to be handled before the discount, which works on the unit price set here. A
    // price of 20 alone keeps the line's own rate; with a rate of 90 the discounted price becomes
    // 20 * 90 / 100 = 18.
    if (const std::optional<double> price = f.money("price")) {
        line.sellUnitPrice = *price;
        line.discountPrice = *price * line.discountRate / 100;
    }
    if (const std::optional<double> rate = f.number("discountRate")) {
        // The first test is negated, so NaN would be refused with the values that are not above 0.
        if (!(*rate > 0) || *rate > 100)
            f.fail("\"discountRate\" of a line must be 1 to 100");
        line.discountRate = *rate;
        line.discountPrice = line.sellUnitPrice * *rate / 100;
    }
    f.finish();
    return line;
}

// Sells one cart: reads the lines, works out the settlement and hands both to the checkout
// repository, which books them. The input has to be a single object; a list of carts is refused by
// the Fields constructor. Nothing is written before settle().
int runSell(Source& source, const Options& options)
{
    bool given = false;
    const Json fromOptions = sellFromOptions(given);
    const Json input = readInput(g_sell.fromStdin, fromOptions, given);
    Fields f(input, "sell");

    WarehouseRepository repository(*source.database);
    // Loaded once for the whole cart. The stock in it doesn't go down from line to line, which is
    // why repeated goods are refused below.
    const QList<WarehouseRecord> inventory = repository.fetchInventory(source.warehouse);
    QList<CashierItem> cart;
    const std::vector<const Json*> lines = f.list("lines");
    if (lines.empty())
        f.fail("\"lines\" is missing: the goods sold");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Fields fields(*lines[i], "sell line " + std::to_string(i + 1));
        const CashierItem line = readCartLine(fields, inventory);
        for (const CashierItem& other : cart) {
            // Each line has been tested against the full stock on its own. Two lines for the same
            // goods could both pass and together ask for more than there is.
            if (other.sameGoods(line))
                fields.fail(utf8(goodsLabel(line.goodsKind, line.goodsName)) + " is in the cart twice");
        }
        cart.append(line);
    }

    CheckoutOrder order;
    order.store = f.text("store");
    order.salesman = f.text("salesman");
    // Both are required here even though the command's options don't mark them so, since they may
    // come from stdin as well.
    if (order.store.isEmpty())
        f.fail("Enter store name (\"store\")");
    if (order.salesman.isEmpty())
        f.fail("Enter salesperson (\"salesman\")");
    order.customerName = f.text("customer");
    order.remark = f.text("remark");
    order.debt = f.flag("credit");

    // The settlement dialog's three linked amounts: one of them sets the others.
    double total = 0;
    // The total already contains the discounts of the lines; the settlement below takes its
    // discount off this sum.
    for (const CashierItem& line : cart)
        total += line.lineTotal();
    const std::optional<double> preferential = f.money("preferential");
    const std::optional<double> rate = f.money("discountRate");
    const std::optional<double> actual = f.money("actualAmount");
    // Each of the three would set the other two, so a second one could contradict the first.
    if (int(bool(preferential)) + int(bool(rate)) + int(bool(actual)) > 1)
        f.fail("give one of \"preferential\", \"discountRate\" and \"actualAmount\"; the others follow from it");
    const auto two = [](double value) { return NumberText::roundMoney(value); };
    // 100 means no discount by rate. It stays at 100 when the user gives an amount: no rate is
    // worked back from it.
    order.discountRate = 100;
    if (rate) {
        order.discountRate = *rate;
        // A total of 80 at a rate of 90 gives 72 to receive and a discount of 8. The rate is the
        // part that is paid, not the part taken off.
        order.actualAmount = two(total * *rate / 100);
        order.preferential = two(total - total * *rate / 100);
    } else if (preferential) {
        // The small allowance lets a discount equal to the total pass even if the sum of the lines
        // falls short of it by rounding noise.
        if (*preferential > total + 1e-9)
            f.fail("\"preferential\" is more than the total " + utf8(NumberText::fixedText(total, 2)));
        // From a total of 80, a discount of 5 leaves 75 to receive.
        order.preferential = two(*preferential);
        order.actualAmount = two(total - *preferential);
    } else if (actual) {
        if (*actual > total + 1e-9)
            f.fail("\"actualAmount\" is more than the total " + utf8(NumberText::fixedText(total, 2)));
        // The reverse: with 75 received of 80, the difference of 5 is recorded as the discount.
        order.actualAmount = two(*actual);
        order.preferential = two(total - *actual);
    } else {
        order.actualAmount = two(total);
    }
    const std::optional<double> tendered = f.money("tendered");
    // Tested against absence and not against 0, so even a tendered amount of 0 is refused for a
    // sale on credit.
    if (tendered && order.debt)
        f.fail("\"tendered\" is the cash handed over; a sale on credit takes none");
    // Compared after rounding to money, since the amount to receive has been rounded too.
    // Otherwise a tiny fraction could make exact cash look short.
    if (tendered && two(*tendered) < order.actualAmount)
        f.fail("Cash tendered is " + utf8(NumberText::fixedText(order.actualAmount - *tendered, 2)) + " short");
    // Called once the last field of the order has been read; the lines were finished in
    // readCartLine.
    f.finish();

    // settle() can refuse in two ways, by returning a text or by throwing a WarehouseStateError.
    // Both are brought together here and end in the same usage error.
    std::optional<QString> refusal;
    try {
        refusal = CheckoutRepository(*source.database).settle(cart, order, source.warehouse);
    } catch (const WarehouseStateError& error) {
        refusal = error.message();
    }
    if (refusal)
        throw UsageError("refused, nothing was booked: " + utf8(*refusal));

    // 100 handed over for 72 gives 28 back. Without a tendered amount the JSON reports 0 and the
    // text form leaves the change out.
    const double change = tendered ? two(*tendered - order.actualAmount) : 0;
    if (options.json) {
        Json list = Json::array();
        for (const CashierItem& line : cart) {
            Json json = {{"kind", utf8(line.goodsKind)},
                         {"name", utf8(line.goodsName)},
                         {"count", line.count},
                         {"sellUnitPrice", line.sellUnitPrice},
                         {"discountRate", line.discountRate},
                         {"discountPrice", line.discountPrice},
                         {"lineTotal", line.lineTotal()}};
            // Colour, size and serial codes appear only for goods that have them, unlike the fixed
            // keys above.
            if (line.withSpecs) {
                json["color"] = utf8(line.specColor);
                json["size"] = utf8(line.specSize);
            }
            if (line.withSerials) {
                Json codes = Json::array();
                for (const QString& code : line.serialCodes)
                    codes.push_back(utf8(code));
                json["serials"] = codes;
            }
            list.push_back(json);
        }
        // The order's id, time, total and count aren't set in this function, so this part depends
        // on settle() having run on the same order object.
        printJson({{"warehouse", source.warehouse},
                   {"orderId", utf8(order.id)},
                   {"time", utf8(order.timeIso)},
                   {"totalMoney", order.totalMoney},
                   {"count", order.count},
                   {"preferential", order.preferential},
                   {"discountRate", order.discountRate},
                   {"actualAmount", order.actualAmount},
                   {"credit", order.debt},
                   {"customer", utf8(order.customerName)},
                   {"change", change},
                   {"lines", list}});
        return 0;
    }
    TextTable table({QStringLiteral("Kind"), QStringLiteral("Name"), QStringLiteral("Count"), QStringLiteral("Price"),
                     QStringLiteral("Discount %"), QStringLiteral("Line total")});
    table.setRightAligned({2, 3, 4, 5});
    for (const CashierItem& line : cart) {
        // Works on a copy of the name, so that the specification or the serial codes can be shown
        // in the same cell, as in "Shirt (...)" or "Phone [A1, A2]".
        QString name = line.goodsName;
        if (line.withSpecs)
            name += QStringLiteral(" (") + line.specLabel() + QLatin1Char(')');
        if (line.withSerials)
            name += QStringLiteral(" [") + line.serialCodes.join(QStringLiteral(", ")) + QLatin1Char(']');
        table.addRow({line.goodsKind, name, numberText(line.count, 3), numberText(line.sellUnitPrice),
                      numberText(line.discountRate), numberText(line.lineTotal())});
    }
    // The totals use a fixed 2 decimals, so 72 shows as 72.00, whereas the table cells drop
    // trailing zeros.
    std::cout << table.render() << "order " << utf8(order.id) << ": total " << utf8(NumberText::fixedText(order.totalMoney, 2))
              << ", received " << utf8(NumberText::fixedText(order.actualAmount, 2))
              << (order.debt ? " on credit" : " in cash");
    if (tendered)
        std::cout << ", change " << utf8(NumberText::fixedText(change, 2));
    std::cout << '\n';
    return 0;
}

} // namespace

// Registers the three booking commands with their handlers; the last argument of addCommand is
// true for them and false for the read commands. The options just fill the globals above. The
// rules are applied later by the handlers, on the JSON made from those values, so a default named
// in a help text has to be kept in step with the handler.
void addWriteCommands(CLI::App& cli, Chosen& chosen)
{
    CLI::App* in = addCommand(cli, chosen, "stock-in",
                              "Book goods in (new goods or more of one); --stdin takes JSON, a list books together",
                              runStockIn, true);
    in->add_flag("--stdin", g_in.fromStdin, "Read the booking as JSON from standard input");
    in->add_option("--kind", g_in.kind, "Goods kind");
    in->add_option("--name", g_in.name, "Goods name");
    // Checks the word on the command line. readStockIn tests it again, because input from stdin
    // doesn't pass through here.
    in->add_option("--type", g_in.type, "normal, spec, date or serial (default: the goods' own, else normal)")
        ->check(CLI::IsMember({"normal", "spec", "date", "serial"}));
    // Bound to an optional, which stays empty when the option isn't used; stockInFromOptions
    // relies on that.
    in->add_option("--count", g_in.count, "Count booked in (normal and date goods)");
    in->add_option("--purchase-price", g_in.purchasePrice, "Purchase price per unit (default: the goods')");
    in->add_option("--sale-price", g_in.salePrice, "Sale price per unit (default: the goods')");
    in->add_option("--supplier", g_in.supplier, "Supplier");
    in->add_option("--mark", g_in.mark, "Remark");
    in->add_option("--barcode", g_in.barcode, "Barcode of a new normal or date goods");
    in->add_option("--expiry", g_in.expiry, "Expiry of the batch of a date goods, YYYY-MM-DD");
    // Meant for new goods: readStockIn refuses it for known goods counted in whole numbers.
    in->add_flag("--decimal", g_in.decimal, "A new goods counted in decimals (weighed)");
    // Each use adds one text to the list. It is split by specOption only when the JSON is built,
    // so a malformed value is reported by the handler.
    repeatable(in->add_option("--spec", g_in.specs, "COLOUR/SIZE=COUNT of a spec goods (repeatable)"));
    repeatable(in->add_option("--serial", g_in.serials, "Serial code of a serial goods (repeatable)"));

    CLI::App* out = addCommand(cli, chosen, "stock-out",
                               "Book goods out; --stdin takes JSON, a list books together", runStockOut, true);
    out->add_flag("--stdin", g_out.fromStdin, "Read the booking as JSON from standard input");
    out->add_option("--kind", g_out.kind, "Goods kind");
    out->add_option("--name", g_out.name, "Goods name");
    // Needed for goods without picks; with picks it may be left out or has to match their sum.
    out->add_option("--count", g_out.count, "Count booked out (from the picks when there are some)");
    out->add_option("--price", g_out.price, "Sale price per unit (default: the goods')");
    // readStockOut refuses it together with --price, so the rule also holds for JSON input.
    out->add_option("--amount", g_out.amount, "Amount in all, instead of --price");
    out->add_option("--customer", g_out.customer, "Customer");
    out->add_option("--mark", g_out.mark, "Remark");
    repeatable(
        out->add_option("--spec", g_out.specs, "COLOUR/SIZE=COUNT taken from a specification (repeatable)"));
    repeatable(out->add_option("--batch", g_out.batches, "BATCH-ID=COUNT taken from a batch (repeatable)"));
    repeatable(out->add_option("--serial", g_out.serials, "Serial code going out (repeatable)"));

    CLI::App* sell = addCommand(cli, chosen, "sell",
                                "Settle a cart as the cashier does; the options make a one-line cart, --stdin any",
                                runSell, true);
    // With this flag the other options have to be left out; readInput refuses a mixture.
    sell->add_flag("--stdin", g_sell.fromStdin, "Read the cart and settlement as JSON from standard input");
    sell->add_option("--kind", g_sell.kind, "Goods kind");
    sell->add_option("--name", g_sell.name, "Goods name");
    sell->add_option("--count", g_sell.count, "Count sold (default 1)");
    sell->add_option("--price", g_sell.price, "Unit price (default: the goods' sale price)");
    // Becomes "discountRate" inside the line; --discount-rate below sets the field of the same
    // name on the order.
    sell->add_option("--line-discount", g_sell.lineDiscount, "Discount of the line, percent 1 to 100");
    sell->add_option("--color", g_sell.color, "Colour of the specification sold");
    sell->add_option("--size", g_sell.size, "Size of the specification sold");
    repeatable(sell->add_option("--serial", g_sell.serials, "Serial code sold (repeatable)"));
    // Not marked as required for CLI11, because with --stdin the store comes from the JSON.
    // runSell does the test for both sources.
    sell->add_option("--store", g_sell.store, "Store (required)");
    sell->add_option("--salesman", g_sell.salesman, "Salesperson (required)");
    sell->add_option("--customer", g_sell.customer, "Customer");
    sell->add_option("--remark", g_sell.remark, "Remark");
    sell->add_flag("--credit", g_sell.credit, "On credit (unpaid) instead of cash");
    // This option, --discount-rate and --actual exclude each other; runSell works out the
    // remaining amounts from the one given.
    sell->add_option("--preferential", g_sell.preferential, "Discount amount of the order");
    sell->add_option("--discount-rate", g_sell.discountRate, "Discount percent of the order");
    sell->add_option("--actual", g_sell.actual, "Amount received");
    // Only used to test that the cash is enough and to work out the change; it isn't stored in the
    // order.
    sell->add_option("--tendered", g_sell.tendered, "Cash handed over (for the change)");
}

} // namespace Cli
