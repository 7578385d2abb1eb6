// The read commands: they open the database read-only and never change it.
#include "cli_common.h"
#include "cli_output.h"

#include "database/stock_invariants.h"
#include "database/table_names.h"
#include "features/warehouse/data/extension_repository.h"
#include "features/warehouse/data/warehouse_repository.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <iostream>

namespace Cli {
namespace {

bool g_strict = false;

QString goodsType(const WarehouseRecord& record)
{
    if (record.isSN)
        return QStringLiteral("serial");
    if (record.isFresh)
        return QStringLiteral("date");
    if (record.hasSpecs)
        return QStringLiteral("spec");
    return QStringLiteral("normal");
}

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
        printJson({{"warehouse", source.warehouse}, {"goods", list}});
        return 0;
    }
    TextTable table({QStringLiteral("Kind"), QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Count"),
                     QStringLiteral("Unit"), QStringLiteral("Purchase"), QStringLiteral("Sale"),
                     QStringLiteral("Cost")});
    table.setRightAligned({3, 5, 6, 7});
    for (const WarehouseRecord& record : goods) {
        table.addRow({record.goodsKind, record.goodsName, goodsType(record), numberText(record.count),
                      record.firstUnit, numberText(record.price), numberText(record.salePrice),
                      record.costAmount ? numberText(*record.costAmount) : QString()});
    }
    std::cout << table.render() << goods.size() << " goods in warehouse " << source.warehouse << '\n';
    return 0;
}

int runSummary(Source& source, const Options& options)
{
    WarehouseRepository repository(*source.database);
    const WarehouseSummary s = repository.fetchSummary(source.nearExpiryDays, source.warehouse);
    const std::vector<std::pair<const char*, double>> fields = {
        {"stockQuantity", s.stockQuantity},   {"inventoryCost", s.inventoryCost},
        {"monthInQuantity", s.monthInQuantity}, {"monthInAmount", s.monthInAmount},
        {"monthOutQuantity", s.monthOutQuantity}, {"monthOutAmount", s.monthOutAmount},
        {"monthEarnings", s.monthEarnings},   {"nearExpiryCount", double(s.nearExpiryCount)},
    };
    if (options.json) {
        Json json = {{"warehouse", source.warehouse}, {"nearExpiryDays", source.nearExpiryDays}};
        for (const auto& [name, value] : fields) {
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
    for (const auto& [name, value] : fields)
        table.addRow({QString::fromLatin1(name), numberText(value)});
    std::cout << "Warehouse " << source.warehouse << " (near expiry: within " << source.nearExpiryDays
              << " days)\n"
              << table.render();
    return 0;
}

int runWarnings(Source& source, const Options& options)
{
    // The warning list belongs to warehouse 1 in every edition.
    ExtensionRepository repository(*source.database);
    const QList<InventoryWarningItem> items = repository.fetchInventoryWarnings();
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
        printJson({{"warehouse", 1}, {"warnings", list}});
        return 0;
    }
    TextTable table({QStringLiteral("Kind"), QStringLiteral("Name"), QStringLiteral("Count"), QStringLiteral("Min"),
                     QStringLiteral("Max"), QStringLiteral("Unit"), QStringLiteral("State")});
    table.setRightAligned({2, 3, 4});
    for (const InventoryWarningItem& item : items) {
        table.addRow({item.goodsKind, item.displayName, numberText(item.count),
                      item.minCount ? numberText(*item.minCount) : QString(),
                      item.maxCount ? numberText(*item.maxCount) : QString(), item.firstUnit, state(item)});
    }
    std::cout << table.render() << items.size() << " warnings (warehouse 1)\n";
    return 0;
}

int runCheck(Source& source, const Options& options)
{
    SQLite::Database& db = source.database->open();
    QStringList integrity;
    {
        SQLite::Statement query(db, "PRAGMA integrity_check");
        while (query.executeStep())
            integrity << QString::fromStdString(query.getColumn(0).getString());
    }
    const bool intact = integrity == QStringList{QStringLiteral("ok")};
    QList<InvariantBreach> breaches;
    QString invariantsError;
    try {
        breaches = StockInvariants::check(db, source.warehouse);
    } catch (const SQLite::Exception& e) {
        invariantsError = QString::fromUtf8(e.what());
    }
    bool ok = intact && invariantsError.isEmpty() && !StockInvariants::hasErrors(breaches);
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
        if (!invariantsError.isEmpty())
            json["error"] = utf8(invariantsError);
        printJson(json);
        return ok ? 0 : kExitBreach;
    }
    std::cout << "integrity: " << utf8(integrity.join(QStringLiteral("; "))) << '\n';
    if (!invariantsError.isEmpty())
        std::cout << "stock invariants could not be read: " << utf8(invariantsError) << '\n';
    if (!breaches.isEmpty()) {
        TextTable table({QStringLiteral("Severity"), QStringLiteral("Rule"), QStringLiteral("Kind"),
                         QStringLiteral("Name"), QStringLiteral("Problem")});
        for (const InvariantBreach& b : breaches) {
            table.addRow({StockInvariants::severityName(b.severity), b.rule, b.goodsKind, b.goodsName, b.message});
        }
        std::cout << table.render();
    }
    int errors = 0;
    for (const InvariantBreach& b : breaches)
        errors += b.severity == InvariantBreach::Severity::Error ? 1 : 0;
    std::cout << "warehouse " << source.warehouse << ": " << errors << " errors, " << breaches.size() - errors
              << " warnings — " << (ok ? "OK" : "FAILED") << '\n';
    return ok ? 0 : kExitBreach;
}

} // namespace

void addReadCommands(CLI::App& cli, Chosen& chosen)
{
    addCommand(cli, chosen, "inventory", "Every goods of the warehouse: kind, name, type, count, unit, prices",
               runInventory, false);
    addCommand(cli, chosen, "summary", "Stock and this month's figures of the warehouse", runSummary, false);
    addCommand(cli, chosen, "warnings", "Goods outside their warning thresholds (warehouse 1)", runWarnings, false);
    addCommand(cli, chosen, "check", "Integrity of the file and the stock invariants; exit 1 on a breach", runCheck,
               false)
        ->add_flag("--strict", g_strict, "Warnings fail the check too");
}

} // namespace Cli
