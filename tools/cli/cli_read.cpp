// The read commands: they open the database read-only and never change it.
#include "cli_common.h"
#include "cli_output.h"

#include "database/stock_invariants.h"
#include "database/table_names.h"
#include "features/cashier/data/checkout_repository.h"
#include "features/warehouse/data/extension_repository.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "utils/number_text.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <iostream>

namespace Cli {
namespace {

// Bound to --strict in addReadCommands. runCheck reads it once parsing is done.
bool g_strict = false;

// Target of the positional arguments of "detail". CLI11 keeps references to bound variables and
// writes to them while parsing, so they need to outlive addReadCommands; that is why the option
// holders here have static storage.
struct DetailOptions {
    std::string kind;
    std::string name;
} g_detail;

struct RecordsOptions {
    std::string direction;
    // Registers its own options through addTo() and is turned into a repository filter by filter()
    // in runRecords, after parsing.
    RecordFilterOptions filter;
    // Counted from 1; the range check on --page keeps it at 1 or more, which the offset in
    // runRecords relies on.
    int page = 1;
} g_records;

// Chooses which of the two kinds of orders runOrders asks for, and is echoed in its output.
bool g_combination = false;

// Maps the three flags of a record to one type name. The order decides when more than one flag is
// set: serial wins over date, date over spec, and a record with no flag is normal.
QString goodsType(const WarehouseRecord& record)
{
    return goodsTypeName(record.isSN ? GoodsType::serial
                         : record.isFresh ? GoodsType::date
                         : record.hasSpecs ? GoodsType::spec
                                           : GoodsType::normal);
}

// Fetches the goods of the chosen warehouse once and prints them as JSON or as a table. JSON
// carries the numbers as they are, while the table passes them through numberText, which cuts them
// to 2 decimals; a script that needs exact values has to use the JSON form.
int runInventory(Source& source, const Options& options)
{
    WarehouseRepository repository(*source.database);
    const QList<WarehouseRecord> goods = repository.fetchInventory(source.warehouse);
    if (options.json) {
        Json list = Json::array();
        for (const WarehouseRecord& record : goods) {
            list.push_back({{"kind", utf8(record.goodsKind)},
                            {"name", utf8(record.goodsName)},
                            {"type", utf8(goodsType(record))},
                            {"count", record.count},
                            {"unit", utf8(record.firstUnit)},
                            {"purchasePrice", record.price},
                            {"salePrice", record.salePrice},
                            {"costAmount", optionalNumber(record.costAmount)}});
        }
        // The warehouse is repeated in the output so that a result can be told apart from that of
        // another warehouse.
        printJson({{"warehouse", source.warehouse}, {"goods", list}});
        return 0;
    }
    TextTable table({QStringLiteral("Kind"), QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Count"),
                     QStringLiteral("Unit"), QStringLiteral("Purchase"), QStringLiteral("Sale"),
                     QStringLiteral("Cost")});
    // Column indexes count from 0: 3 is the count, 5 to 7 are the two prices and the cost. Adding
    // or moving a header column means changing these numbers and the cell order below.
    table.setRightAligned({3, 5, 6, 7});
    for (const WarehouseRecord& record : goods) {
        // The cost may be absent; it then shows as an empty cell, so it can't be mistaken for a
        // cost of 0.
        table.addRow({record.goodsKind, record.goodsName, goodsType(record), numberText(record.count),
                      record.firstUnit, numberText(record.price), numberText(record.salePrice),
                      record.costAmount ? numberText(*record.costAmount) : QString()});
    }
    std::cout << table.render() << goods.size() << " goods in warehouse " << source.warehouse << '\n';
    return 0;
}

// Prints the summary figures of one warehouse. The near-expiry window comes from the source's
// settings and is shown with the figures, because the near-expiry count means nothing without it.
int runSummary(Source& source, const Options& options)
{
    WarehouseRepository repository(*source.database);
    const WarehouseSummary s = repository.fetchSummary(source.nearExpiryDays, source.warehouse);
    // One list of names and values feeds both output forms, so a figure added here appears in the
    // JSON and in the table. The near-expiry count is converted to double just to fit the common
    // pair type.
    const std::vector<std::pair<const char*, double>> fields = {
        {"stockQuantity", s.stockQuantity},   {"inventoryCost", s.inventoryCost},
        {"monthInQuantity", s.monthInQuantity}, {"monthInAmount", s.monthInAmount},
        {"monthOutQuantity", s.monthOutQuantity}, {"monthOutAmount", s.monthOutAmount},
        {"monthEarnings", s.monthEarnings},   {"nearExpiryCount", double(s.nearExpiryCount)},
    };
    if (options.json) {
        Json json = {{"warehouse", source.warehouse}, {"nearExpiryDays", source.nearExpiryDays}};
        for (const auto& [name, value] : fields) {
            // The names are C strings, where == would compare addresses; the string_view compares
            // the characters. This one figure is taken from the summary itself, so the JSON keeps
            // its own number type and not the double made for the list.
            if (std::string_view(name) == "nearExpiryCount")
                json[name] = s.nearExpiryCount;
            else
                json[name] = value;
        }
        printJson(json);
        return 0;
    }
    TextTable table({QStringLiteral("Figure"), QStringLiteral("Value")});
    table.setRightAligned({1});
    // The field names double as row labels, so the table and the JSON use the same words.
    for (const auto& [name, value] : fields)
        table.addRow({QString::fromLatin1(name), numberText(value)});
    std::cout << "Warehouse " << source.warehouse << " (near expiry: within " << source.nearExpiryDays
              << " days)\n"
              << table.render();
    return 0;
}

// Lists the goods outside their thresholds. source.warehouse plays no part here: the query takes
// no warehouse, and both output forms name warehouse 1 whatever the user selected.
int runWarnings(Source& source, const Options& options)
{
    // The warning list belongs to warehouse 1 in every edition.
    ExtensionRepository repository(*source.database);
    const QList<InventoryWarningItem> items = repository.fetchInventoryWarnings();
    // An item that isn't over its maximum is reported as "under", so the repository is expected to
    // return nothing but items that break one of the two limits. Both output forms share this
    // wording.
    auto state = [](const InventoryWarningItem& item) {
        return item.isOver ? QStringLiteral("over") : QStringLiteral("under");
    };
    if (options.json) {
        Json list = Json::array();
        for (const InventoryWarningItem& item : items) {
            list.push_back({{"kind", utf8(item.goodsKind)},
                            {"name", utf8(item.displayName)},
                            {"count", item.count},
                            {"minCount", optionalNumber(item.minCount)},
                            {"maxCount", optionalNumber(item.maxCount)},
                            {"unit", utf8(item.firstUnit)},
                            {"state", utf8(state(item))},
                            {"time", utf8(item.time)}});
        }
        // A fixed 1 and not source.warehouse, so the output names the warehouse the list really
        // belongs to.
        printJson({{"warehouse", 1}, {"warnings", list}});
        return 0;
    }
    TextTable table({QStringLiteral("Kind"), QStringLiteral("Name"), QStringLiteral("Count"), QStringLiteral("Min"),
                     QStringLiteral("Max"), QStringLiteral("Unit"), QStringLiteral("State")});
    table.setRightAligned({2, 3, 4});
    for (const InventoryWarningItem& item : items) {
        // Either limit may be unset. An empty cell then means "no limit", which differs from a
        // limit of 0.
        table.addRow({item.goodsKind, item.displayName, numberText(item.count),
                      item.minCount ? numberText(*item.minCount) : QString(),
                      item.maxCount ? numberText(*item.maxCount) : QString(), item.firstUnit, state(item)});
    }
    std::cout << table.render() << items.size() << " warnings (warehouse 1)\n";
    return 0;
}

// Looks up one goods by kind and name and prints its fields, followed by its specifications,
// batches or serial codes. JSON comes out as a single object; the text form is a field table with
// up to three more tables after it.
int runDetail(Source& source, const Options& options)
{
    WarehouseRepository repository(*source.database);
    const QString kind = QString::fromStdString(g_detail.kind);
    const QString name = QString::fromStdString(g_detail.name);
    const std::optional<ProductDetail> found = repository.fetchProductDetail(kind, name, source.warehouse);
    // A goods that isn't found is reported as a usage error before anything is printed, in JSON
    // mode too, so a caller never sees half a result.
    if (!found)
        throw UsageError("no goods " + g_detail.kind + " / " + g_detail.name + " in warehouse "
                         + std::to_string(source.warehouse));
    // A reference into the optional, valid as long as "found" is in scope.
    const ProductDetail& d = *found;
    const QString type = goodsTypeName(detailType(d));
    if (options.json) {
        // The three lists start as empty arrays, so "specs", "batches" and "serials" are present
        // in the JSON even when the goods has none, and a reader needn't test for the keys.
        Json specs = Json::array();
        for (const SpecItem& spec : d.specs) {
            // The prices of a specification are held as text and are passed on as text, unlike the
            // numeric prices of the goods itself further down.
            specs.push_back({{"color", utf8(spec.color)},
                             {"size", utf8(spec.size)},
                             {"count", spec.count},
                             {"purchasePrice", utf8(spec.purchasePrice)},
                             {"salePrice", utf8(spec.salePrice)},
                             {"barcode", utf8(spec.goodsQRCode)}});
        }
        Json batches = Json::array();
        for (const FreshBatch& batch : d.freshBatches) {
            batches.push_back({{"id", utf8(batch.freshGoodsId)},
                               {"count", batch.count},
                               {"storageTime", utf8(batch.storageTime)},
                               {"expiry", utf8(batch.expirationTime)}});
        }
        Json serials = Json::array();
        for (const SnItem& item : d.snItems) {
            // Serial codes carry no count: each entry stands for one piece.
            serials.push_back(
                {{"code", utf8(item.code)}, {"purchasePrice", utf8(item.purchasePrice)}, {"tags", utf8(item.goodsTag)}});
        }
        Json tags = Json::array();
        for (const QString& tag : d.tags)
            tags.push_back(utf8(tag));
        printJson({{"warehouse", source.warehouse},
                   {"kind", utf8(d.goodsKind)},
                   {"name", utf8(d.goodsName)},
                   {"type", utf8(type)},
                   {"count", d.count},
                   {"unit", utf8(d.firstUnit)},
                   {"smallUnit", utf8(d.secondUnit)},
                   {"unitFactor", d.unitNum},
                   {"purchasePrice", d.purchasePrice},
                   {"salePrice", d.salePrice},
                   {"averageCostPrice", d.averageCostPrice},
                   {"barcode", utf8(d.qrCode)},
                   {"mark", utf8(d.mark)},
                   {"tags", tags},
                   {"decimal", d.isWeighed},
                   {"specs", specs},
                   {"batches", batches},
                   {"serials", serials}});
        return 0;
    }
    // The text form turns the record on its side, one field per row, since a single goods has too
    // many fields for one line.
    TextTable fields({QStringLiteral("Field"), QStringLiteral("Value")});
    fields.addRow({QStringLiteral("kind"), d.goodsKind});
    fields.addRow({QStringLiteral("name"), d.goodsName});
    fields.addRow({QStringLiteral("type"), type});
    // Counts and the average cost get 3 decimals here, the purchase and sale prices the default 2.
    // A count of 1.125 would otherwise lose its last digit.
    fields.addRow({QStringLiteral("count"), numberText(d.count, 3)});
    fields.addRow({QStringLiteral("unit"), d.firstUnit});
    // The row appears only for goods with a second unit. With units "box" and "piece" and a factor
    // of 12 it reads "1 box = 12 piece".
    if (d.hasUnit())
        fields.addRow({QStringLiteral("small unit"),
                       QStringLiteral("1 %1 = %2 %3").arg(d.firstUnit, numberText(d.unitNum, 3), d.secondUnit)});
    fields.addRow({QStringLiteral("purchase price"), numberText(d.purchasePrice)});
    fields.addRow({QStringLiteral("sale price"), numberText(d.salePrice)});
    fields.addRow({QStringLiteral("average cost"), numberText(d.averageCostPrice, 3)});
    fields.addRow({QStringLiteral("barcode"), d.qrCode});
    fields.addRow({QStringLiteral("mark"), d.mark});
    fields.addRow({QStringLiteral("tags"), d.tags.join(QStringLiteral(", "))});
    fields.addRow({QStringLiteral("decimal counts"), d.isWeighed ? QStringLiteral("yes") : QStringLiteral("no")});
    std::cout << fields.render();
    // Each detail table is printed only when it has rows, with a blank line before it to set it
    // off from the table above.
    if (!d.specs.isEmpty()) {
        TextTable table({QStringLiteral("Colour"), QStringLiteral("Size"), QStringLiteral("Count"),
                         QStringLiteral("Purchase"), QStringLiteral("Sale"), QStringLiteral("Barcode")});
        table.setRightAligned({2, 3, 4});
        for (const SpecItem& spec : d.specs)
            table.addRow({spec.color, spec.size, numberText(spec.count, 3), spec.purchasePrice, spec.salePrice,
                          spec.goodsQRCode});
        std::cout << '\n' << table.render();
    }
    // A second independent test and not an else branch: whatever lists the goods holds are shown,
    // regardless of its type name.
    if (!d.freshBatches.isEmpty()) {
        TextTable table({QStringLiteral("Batch"), QStringLiteral("Count"), QStringLiteral("Stored"),
                         QStringLiteral("Expiry")});
        table.setRightAligned({1});
        for (const FreshBatch& batch : d.freshBatches)
            table.addRow({batch.freshGoodsId, numberText(batch.count, 3), batch.storageTime, batch.expirationTime});
        std::cout << '\n' << table.render();
    }
    if (!d.snItems.isEmpty()) {
        TextTable table({QStringLiteral("Serial code"), QStringLiteral("Purchase"), QStringLiteral("Tags")});
        for (const SnItem& item : d.snItems)
            table.addRow({item.code, item.purchasePrice, item.goodsTag});
        std::cout << '\n' << table.render();
    }
    return 0;
}

// Prints one page of stock-in or stock-out records. The total isn't known here: a full page is
// taken as a sign that more may follow, so when the last page is exactly full, the next one comes
// back empty.
int runRecords(Source& source, const Options& options)
{
    // The option check admits just "in" and "out", so anything other than "out" means stock in.
    const bool out = g_records.direction == "out";
    const StatisticsFilter filter = g_records.filter.filter();
    // Turns the page from 1 into a record offset from 0: with 100 records a page, page 1 starts at
    // 0 and page 3 at 200.
    const int offset = (g_records.page - 1) * WarehouseRepository::kPageSize;

    WarehouseRepository repository(*source.database);
    const QList<WarehouseRecord> records = out ? repository.fetchStockOut(filter, source.warehouse, offset)
                                               : repository.fetchStockIn(filter, source.warehouse, offset);
    // A full page says more may follow, as the records views read it.
    const bool more = records.size() >= WarehouseRepository::kPageSize;
    if (options.json) {
        Json list = Json::array();
        for (const WarehouseRecord& r : records) {
            // Stock-in and stock-out records share one shape. "amount" is filled from the record's
            // price field, and "party" is the supplier or the customer, depending on the
            // direction.
            list.push_back({{"time", utf8(r.time)},
                            {"kind", utf8(r.goodsKind)},
                            {"name", utf8(r.goodsName)},
                            {"count", r.count},
                            {"amount", r.price},
                            {"party", utf8(r.party)},
                            {"mark", utf8(r.mark)},
                            {"barcode", utf8(r.qrCode)}});
        }
        printJson({{"warehouse", source.warehouse},
                   {"direction", out ? "out" : "in"},
                   {"page", g_records.page},
                   {"pageSize", WarehouseRepository::kPageSize},
                   {"more", more},
                   {"records", list}});
        return 0;
    }
    // Only the heading of the party column changes with the direction; the cells come from the
    // same field.
    TextTable table({QStringLiteral("Time"), QStringLiteral("Kind"), QStringLiteral("Name"), QStringLiteral("Count"),
                     QStringLiteral("Amount"), out ? QStringLiteral("Customer") : QStringLiteral("Supplier"),
                     QStringLiteral("Mark")});
    table.setRightAligned({3, 4});
    for (const WarehouseRecord& r : records)
        table.addRow({r.time, r.goodsKind, r.goodsName, numberText(r.count, 3), numberText(r.price), r.party, r.mark});
    // When more may follow, the footer gives the option for the next page, such as "(more: --page
    // 3)" after page 2.
    std::cout << table.render() << records.size() << (out ? " stock-out" : " stock-in") << " records, page "
              << g_records.page << (more ? " (more: --page " + std::to_string(g_records.page + 1) + ")" : "")
              << '\n';
    return 0;
}

// Lists the cashier's orders or, with --combination, the combination sales. Order lines are read
// only for JSON, and options.json is handed to fetchHistory along with the request; the table
// shows one row per order.
int runOrders(Source& source, const Options& options)
{
    CheckoutRepository repository(*source.database);
    const QList<CheckoutOrder> orders = repository.fetchHistory(source.warehouse, g_combination, options.json);
    if (options.json) {
        Json list = Json::array();
        for (const CheckoutOrder& order : orders) {
            Json lines = Json::array();
            for (const QVariantMap& line : order.items) {
                // Line values arrive as variants in a map. They are turned into text and read by
                // the parser for stored numbers, so all five numeric fields of a line follow one
                // conversion rule.
                const auto number = [&line](const char* key) {
                    return NumberText::parseStoredDouble(line.value(QLatin1String(key)).toString());
                };
                // The keys looked up here have to match those the repository puts in the map.
                // QVariantMap::value gives an invalid variant for an unknown key, which becomes an
                // empty text and not an error.
                lines.push_back({{"kind", utf8(line.value(QStringLiteral("goodsKind")).toString())},
                                 {"name", utf8(line.value(QStringLiteral("goodsName")).toString())},
                                 {"barcode", utf8(line.value(QStringLiteral("qrCode")).toString())},
                                 {"count", number("count")},
                                 {"sellUnitPrice", number("sellUnitPrice")},
                                 {"discountRate", number("discountRate")},
                                 {"discountPrice", number("discountPrice")},
                                 {"lineTotal", number("lineTotal")}});
            }
            // "count" and the money fields at this level belong to the whole order, not to one of
            // its lines.
            list.push_back({{"id", utf8(order.id)},
                            {"time", utf8(order.timeIso)},
                            {"cancelled", order.isCancelled},
                            {"totalMoney", order.totalMoney},
                            {"count", order.count},
                            {"preferential", order.preferential},
                            {"discountRate", order.discountRate},
                            {"actualAmount", order.actualAmount},
                            {"store", utf8(order.store)},
                            {"salesman", utf8(order.salesman)},
                            {"remark", utf8(order.remark)},
                            {"lines", lines}});
        }
        printJson({{"warehouse", source.warehouse}, {"combination", g_combination}, {"orders", list}});
        return 0;
    }
    TextTable table({QStringLiteral("Order"), QStringLiteral("Time"), QStringLiteral("Count"), QStringLiteral("Total"),
                     QStringLiteral("Received"), QStringLiteral("Store"), QStringLiteral("Salesperson"),
                     QStringLiteral("State")});
    table.setRightAligned({2, 3, 4});
    for (const CheckoutOrder& order : orders) {
        // A cancelled order stays in the list with its amounts and differs just by its state, so
        // adding up the column includes it.
        table.addRow({order.id, order.timeIso, numberText(order.count, 3), numberText(order.totalMoney),
                      numberText(order.actualAmount), order.store, order.salesman,
                      order.isCancelled ? QStringLiteral("cancelled") : QStringLiteral("paid")});
    }
    std::cout << table.render() << orders.size() << (g_combination ? " combination" : "") << " orders in warehouse "
              << source.warehouse << '\n';
    return 0;
}

// Runs two separate tests, SQLite's own check of the file and the application's stock rules, and
// joins them into one verdict. The verdict decides the exit code in both output forms, so scripts
// can rely on it without reading the text.
int runCheck(Source& source, const Options& options)
{
    SQLite::Database& db = source.database->open();
    QStringList integrity;
    {
        // The inner block ends the statement before the stock rules are read on the same
        // connection.
        SQLite::Statement query(db, "PRAGMA integrity_check");
        while (query.executeStep())
            integrity << QString::fromStdString(query.getColumn(0).getString());
    }
    // The whole list is compared, so an empty result or "ok" next to another row doesn't count as
    // intact.
    const bool intact = integrity == QStringList{QStringLiteral("ok")};
    QList<InvariantBreach> breaches;
    QString invariantsError;
    // A damaged file can make the stock queries fail. A SQLite error is kept as text, so the
    // integrity result gathered above is still printed; exceptions of other types pass through.
    try {
        breaches = StockInvariants::check(db, source.warehouse);
    } catch (const SQLite::Exception& e) {
        invariantsError = QString::fromUtf8(e.what());
    }
    // A failed read of the stock rules leaves the breach list empty, so the error text has to be
    // tested too, or the check would pass without having looked.
    bool ok = intact && invariantsError.isEmpty() && !StockInvariants::hasErrors(breaches);
    // Warnings alone leave the verdict at OK; with --strict a single breach of any severity turns
    // it to failed.
    if (g_strict && !breaches.isEmpty())
        ok = false;

    if (options.json) {
        Json list = Json::array();
        for (const InvariantBreach& b : breaches) {
            list.push_back({{"severity", utf8(StockInvariants::severityName(b.severity))},
                            {"rule", utf8(b.rule)},
                            {"kind", utf8(b.goodsKind)},
                            {"name", utf8(b.goodsName)},
                            {"expected", b.expected},
                            {"actual", b.actual},
                            {"message", utf8(b.message)}});
        }
        Json integrityList = Json::array();
        for (const QString& line : integrity)
            integrityList.push_back(utf8(line));
        Json json = {{"warehouse", source.warehouse}, {"ok", ok}, {"integrity", integrityList}, {"breaches", list}};
        // The "error" key exists only when the stock rules could not be read, so its presence
        // tells that an empty "breaches" list isn't a clean result.
        if (!invariantsError.isEmpty())
            json["error"] = utf8(invariantsError);
        printJson(json);
        // The exit code follows the verdict, so JSON and text runs end alike.
        return ok ? 0 : kExitBreach;
    }
    std::cout << "integrity: " << utf8(integrity.join(QStringLiteral("; "))) << '\n';
    if (!invariantsError.isEmpty())
        std::cout << "stock invariants could not be read: " << utf8(invariantsError) << '\n';
    // With no breaches the table is left out, and the closing line alone gives the result.
    if (!breaches.isEmpty()) {
        TextTable table({QStringLiteral("Severity"), QStringLiteral("Rule"), QStringLiteral("Kind"),
                         QStringLiteral("Name"), QStringLiteral("Problem")});
        for (const InvariantBreach& b : breaches) {
            table.addRow({StockInvariants::severityName(b.severity), b.rule, b.goodsKind, b.goodsName, b.message});
        }
        std::cout << table.render();
    }
    // What isn't an error is counted as a warning: 5 breaches with 2 errors print "2 errors, 3
    // warnings".
    int errors = 0;
    for (const InvariantBreach& b : breaches)
        errors += b.severity == InvariantBreach::Severity::Error ? 1 : 0;
    std::cout << "warehouse " << source.warehouse << ": " << errors << " errors, " << breaches.size() - errors
              << " warnings — " << (ok ? "OK" : "FAILED") << '\n';
    return ok ? 0 : kExitBreach;
}

} // namespace

// Registers the read commands with their handlers and options. The last argument of addCommand is
// false for each of them, while the booking commands pass true. The options are bound to the
// globals above and have their values only once the command line is parsed.
void addReadCommands(CLI::App& cli, Chosen& chosen)
{
    addCommand(cli, chosen, "inventory", "Every goods of the warehouse: kind, name, type, count, unit, prices",
               runInventory, false);
    addCommand(cli, chosen, "summary", "Stock and this month's figures of the warehouse", runSummary, false);
    addCommand(cli, chosen, "warnings", "Goods outside their warning thresholds (warehouse 1)", runWarnings, false);
    CLI::App* detail = addCommand(cli, chosen, "detail",
                                  "One goods: its fields and its specifications, batches or serial codes", runDetail,
                                  false);
    // Names without dashes make these positional in CLI11: the kind comes first, then the name, in
    // the order they are added.
    detail->add_option("kind", g_detail.kind, "Goods kind")->required();
    detail->add_option("name", g_detail.name, "Goods name")->required();

    CLI::App* records = addCommand(cli, chosen, "records",
                                   "Stock-in or stock-out records, newest first, 100 a page (archives included)",
                                   runRecords, false);
    // The membership check lets runRecords treat whatever isn't "out" as "in".
    records->add_option("direction", g_records.direction, "in or out")
        ->required()
        ->check(CLI::IsMember({"in", "out"}));
    g_records.filter.addTo(records, "Only this supplier (in) or customer (out) (repeatable)");
    // The lower bound keeps the offset from going below 0, and the upper one keeps page times page
    // size within an int: 1000000 pages of 100 are 100 million records.
    records->add_option("--page", g_records.page, "Page, from 1")->check(CLI::Range(1, 1000000));

    // addCommand returns the new subcommand, so the flag chained to it belongs to "orders" alone.
    addCommand(cli, chosen, "orders", "The cashier's orders, newest first (lines with --json)", runOrders, false)
        ->add_flag("--combination", g_combination, "Combination sales instead of cashier sales");

    addCommand(cli, chosen, "check", "Integrity of the file and the stock invariants; exit 1 on a breach", runCheck,
               false)
        ->add_flag("--strict", g_strict, "Warnings fail the check too");
}

} // namespace Cli
