// stockmere-cli: reads a shop's database from a terminal or a script.
// Exit status: 0 done (check: every invariant holds), 1 check found a breach,
// 2 bad input (options, a missing or unreadable file, a warehouse outside 1…10).
#include "cli_output.h"

#include "database/local_database.h"
#include "database/stock_invariants.h"
#include "database/table_names.h"
#include "features/warehouse/data/extension_repository.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "models/app_settings_model.h"
#include "models/warehouse_model.h"

#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

constexpr int kExitBreach = 1;
constexpr int kExitBadInput = 2;

// Bad input: the message is for the user, the exit status is 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string utf8(const QString& text)
{
    return text.toStdString();
}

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

Json optionalNumber(std::optional<double> value)
{
    return value ? Json(*value) : Json(nullptr);
}

void printJson(const Json& json)
{
    std::cout << json.dump(2) << '\n';
}

struct Options {
    std::string dataDir;
    std::string dbFile;
    int warehouse = 0; // 0: the current one
    bool json = false;
    bool strict = false;
};

// What the commands read from: the database opened read-only and the warehouse.
struct Source {
    QString supportDirectory;
    std::unique_ptr<LocalDatabase> database;
    int warehouse = 1;
    int nearExpiryDays = AppSettingsModel(QString()).nearExpiryDays();
};

Source openSource(const Options& options)
{
    Source source;
    QString file;
    if (!options.dbFile.empty()) {
        file = QFileInfo(QString::fromStdString(options.dbFile)).absoluteFilePath();
        source.supportDirectory = QFileInfo(file).absolutePath();
    } else {
        source.supportDirectory = options.dataDir.empty()
                                      ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                      : QFileInfo(QString::fromStdString(options.dataDir)).absoluteFilePath();
        if (!QFileInfo(source.supportDirectory).isDir())
            throw UsageError("no such support directory: " + utf8(source.supportDirectory));
        file = source.supportDirectory + QLatin1Char('/') + LocalDatabase::kDatabaseFileName;
    }
    if (!QFileInfo(file).isFile())
        throw UsageError("no database file at " + utf8(file));

    if (options.warehouse != 0) {
        source.warehouse = options.warehouse;
    } else if (options.dbFile.empty()) {
        WarehouseModel warehouses(source.supportDirectory);
        warehouses.restore();
        source.warehouse = warehouses.activeId();
    }
    if (!isValidWarehouse(source.warehouse))
        throw UsageError("warehouse must be 1 to 10, not " + std::to_string(source.warehouse));
    if (options.dbFile.empty()) {
        AppSettingsModel settings(source.supportDirectory);
        settings.restore();
        source.nearExpiryDays = settings.nearExpiryDays();
    }

    source.database = std::make_unique<LocalDatabase>(source.supportDirectory, LocalDatabase::Access::ReadOnly);
    source.database->setDatabaseFile(file);
    try {
        SQLite::Database& db = source.database->open();
        // Fails here, not half-way through a command, on a file that is not a database.
        if (!Db::tableExists(db, tableName(TableFamily::storage, source.warehouse)))
            throw UsageError("the database has no goods table for warehouse " + std::to_string(source.warehouse));
    } catch (const SQLite::Exception& e) {
        throw UsageError("cannot read " + utf8(file) + ": " + e.what());
    }
    return source;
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
    if (options.strict && !breaches.isEmpty())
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

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The same names as the application, so the default support directory is its own.
    QCoreApplication::setOrganizationName(QStringLiteral("Stockmere"));
    QCoreApplication::setApplicationName(QStringLiteral("Stockmere"));

    Options options;
    CLI::App cli{"Reads a Stockmere shop database (read-only)."};
    cli.name("stockmere-cli");
    cli.require_subcommand(1);
    // The shared options may also follow the command ("check --db FILE").
    cli.fallthrough();
    auto* data = cli.add_option("--data", options.dataDir,
                                "Support directory holding FMDB.db (default: the application's)");
    auto* db = cli.add_option("--db", options.dbFile, "A database file to read instead of a support directory");
    data->excludes(db);
    db->excludes(data);
    cli.add_option("--warehouse", options.warehouse, "Warehouse 1 to 10 (default: the current one)")
        ->check(CLI::Range(kFirstWarehouse, kLastWarehouse));
    cli.add_flag("--json", options.json, "Print JSON instead of a table");

    std::function<int(Source&, const Options&)> command;
    auto add = [&](const char* name, const char* help, int (*run)(Source&, const Options&)) {
        CLI::App* sub = cli.add_subcommand(name, help);
        sub->callback([&command, run] { command = run; });
        return sub;
    };
    add("inventory", "Every goods of the warehouse: kind, name, type, count, unit, prices", runInventory);
    add("summary", "Stock and this month's figures of the warehouse", runSummary);
    add("warnings", "Goods outside their warning thresholds (warehouse 1)", runWarnings);
    add("check", "Integrity of the file and the stock invariants; exit 1 on a breach", runCheck)
        ->add_flag("--strict", options.strict, "Warnings fail the check too");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "stockmere-cli: " << e.what() << '\n';
        for (const std::string& word : cli.remaining())
            std::cerr << "stockmere-cli: not a command or option: " << word << '\n';
        std::cerr << "Commands: inventory, summary, warnings, check. Run with --help for the options.\n";
        return kExitBadInput;
    }

    try {
        Source source = openSource(options);
        return command(source, options);
    } catch (const UsageError& e) {
        std::cerr << "stockmere-cli: " << e.what() << '\n';
        return kExitBadInput;
    } catch (const std::exception& e) {
        std::cerr << "stockmere-cli: cannot read the database: " << e.what() << '\n';
        return kExitBadInput;
    }
}
