/*
 * Turns parsed options into an opened Source and holds the helpers the command files share.
 * Registering a subcommand stores a callback; parsing runs it, and it puts a Command in the shared
 * `chosen` slot, whose flags later tell openSource whether to lock, open read-write or accept an
 * absent database. openSource settles path, warehouse and settings first, then takes the lock,
 * then opens the file, so a wrong path or warehouse number is reported before the lock is tried.
 * Bad input surfaces as UsageError and a held lock as BusyError; turning them into exit statuses
 * is left to the caller.
 */
#include "cli_common.h"

#include "database/support_directory_lock.h"
#include "database/db_helpers.h"
#include "database/table_names.h"
#include "models/app_settings_model.h"
#include "models/warehouse_model.h"

#include <QDate>
#include <QFileInfo>
#include <QStandardPaths>
#include <SQLiteCpp/Database.h>

#include <iostream>
#include <iterator>

namespace Cli {

std::optional<GoodsType> goodsTypeFromName(const QString& name)
{
    // A goods type missing from this list cannot be found by name, so a new enumerator has to be
    // added here too.
    for (const GoodsType type : {GoodsType::normal, GoodsType::spec, GoodsType::date, GoodsType::serial}) {
        if (goodsTypeName(type) == name)
            return type;
    }
    return std::nullopt;
}

GoodsType detailType(const ProductDetail& detail)
{
    // The first match wins: a detail that is fresh and also has specifications comes out as date.
    if (detail.isSN())
        return GoodsType::serial;
    if (detail.isFresh)
        return GoodsType::date;
    if (detail.isSpec())
        return GoodsType::spec;
    return GoodsType::normal;
}

const std::string& standardInput()
{
    // The static is filled on the first call, which blocks until end of input; later calls return
    // the same text. Stream-buffer iterators keep whitespace and line breaks.
    static const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    return text;
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

Json optionalNumber(std::optional<double> value)
{
    // An absent value becomes null, so a reader of the JSON can tell it from a real 0.
    return value ? Json(*value) : Json(nullptr);
}

void printJson(const Json& json)
{
    // dump throws on strings that are not valid UTF-8, so Qt text has to go in through utf8().
    std::cout << json.dump(2) << '\n';
}

CLI::App* addCommand(CLI::App& cli, Chosen& chosen, const char* name, const char* help,
                     std::function<int(Source&, const Options&)> run, bool writes, bool startsDatabase)
{
    CLI::App* sub = cli.add_subcommand(name, help);
    // `chosen` is captured by reference and must outlive the parse.
    sub->callback([&chosen, run = std::move(run), writes, startsDatabase] {
        chosen = Command{run, writes, startsDatabase};
    });
    return sub;
}

CLI::App* addCommandWritingWhen(CLI::App& cli, Chosen& chosen, const char* name, const char* help,
                                std::function<int(Source&, const Options&)> run, std::function<bool()> writes)
{
    CLI::App* sub = cli.add_subcommand(name, help);
    // startsDatabase keeps its default of false, so a command registered this way needs an
    // existing database file.
    sub->callback([&chosen, run = std::move(run), writes = std::move(writes)] { chosen = Command{run, writes()}; });
    return sub;
}

CLI::Option* repeatable(CLI::Option* option)
{
    return option->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

namespace {

std::optional<QDate> dateOption(const std::string& text, const char* option)
{
    // An option left out is an empty string here and means no bound on that side.
    if (text.empty())
        return std::nullopt;
    const QDate date = QDate::fromString(QString::fromStdString(text), Qt::ISODate);
    // A well-formed but impossible day such as 2023-02-30 is invalid as well and ends here.
    if (!date.isValid())
        throw UsageError(std::string(option) + " needs a date as YYYY-MM-DD, not \"" + text + "\"");
    return date;
}

// Each value once, in the order given.
QStringList distinctList(const std::vector<std::string>& values)
{
    QStringList list;
    for (const std::string& value : values) {
        const QString text = QString::fromStdString(value);
        if (!list.contains(text))
            list.append(text);
    }
    return list;
}

} // namespace

void RecordFilterOptions::addTo(CLI::App* command, const char* partyHelp)
{
    // The parser keeps references to these members, so this object must stay in place until
    // parsing is done; filter() is meaningful only after that.
    command->add_option("--from", from, "First day, YYYY-MM-DD");
    command->add_option("--to", to, "Last day, YYYY-MM-DD");
    command->add_option("--keyword", keyword, "Text in name, kind, mark, barcode, tag or party");
    repeatable(command->add_option("--kind", kinds, "Only this kind (repeatable)"));
    repeatable(command->add_option("--name", names, "Only goods of this name (repeatable)"));
    repeatable(command->add_option("--party", parties, partyHelp));
}

StatisticsFilter RecordFilterOptions::filter() const
{
    StatisticsFilter filter;
    filter.startDate = dateOption(from, "--from");
    filter.endDate = dateOption(to, "--to");
    // Equal days pass, so --from and --to may name the same day; with one side open there is
    // nothing to compare.
    if (filter.startDate && filter.endDate && *filter.startDate > *filter.endDate)
        throw UsageError("--from " + from + " is after --to " + to);
    filter.keyword = QString::fromStdString(keyword);
    filter.kinds = distinctList(kinds);
    filter.names = distinctList(names);
    filter.parties = distinctList(parties);
    return filter;
}

Source openSource(const Options& options, const Command& command)
{
    const bool writes = command.writes;
    Source source;
    // This model is never restored, so it gives its starting value; that value stays when dbFile
    // is set and is replaced further down otherwise.
    source.nearExpiryDays = AppSettingsModel(QString()).nearExpiryDays();
    QString file;
    if (!options.dbFile.empty()) {
        // dbFile wins over dataDir, and the file's own folder becomes the support directory, which
        // is also what a write locks.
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
    // A folder at this path exists, so it does not count as an empty start and fails the isFile
    // test below.
    source.startedEmpty = command.startsDatabase && !QFileInfo::exists(file);
    if (!QFileInfo(file).isFile() && !source.startedEmpty)
        throw UsageError("no database file at " + utf8(file));

    // With dbFile set and no warehouse given, neither branch runs and Source's default of 1
    // stands.
    if (options.warehouse != 0) {
        source.warehouse = options.warehouse;
    } else if (options.dbFile.empty()) {
        WarehouseModel warehouses(source.supportDirectory);
        warehouses.restore();
        source.warehouse = warehouses.activeId();
    }
    // Checks the restored id as well as the typed one, before the number picks a table.
    if (!isValidWarehouse(source.warehouse))
        throw UsageError("warehouse must be 1 to 10, not " + std::to_string(source.warehouse));
    if (options.dbFile.empty()) {
        AppSettingsModel settings(source.supportDirectory);
        settings.restore();
        source.nearExpiryDays = settings.nearExpiryDays();
    }

    // Reading commands skip this block and leave `lock` null.
    if (writes) {
        // Never beside the running application: it keeps its own view of the
        // stock and would upload or overwrite around this change.
        source.lock = std::make_unique<SupportDirectoryLock>(source.supportDirectory);
        if (!source.lock->tryLock(0))
            throw BusyError(utf8(source.supportDirectory) + " is in use by " + utf8(source.lock->holder())
                            + "; close the application (or wait for the other command) and try again");
    }
    source.database = std::make_unique<LocalDatabase>(
        source.supportDirectory, writes ? LocalDatabase::Access::ReadWrite : LocalDatabase::Access::ReadOnly);
    source.database->setDatabaseFile(file);
    try {
        // The UsageError for a missing table passes the handler below, which catches SQLite errors
        // alone.
        SQLite::Database& db = source.database->open();
        // Fails here, not half-way through a command, on a file that is not a database.
        if (!Db::tableExists(db, tableName(TableFamily::storage, source.warehouse)))
            throw UsageError("the database has no goods table for warehouse " + std::to_string(source.warehouse));
    } catch (const SQLite::Exception& e) {
        throw UsageError("cannot read " + utf8(file) + ": " + e.what());
    }
    return source;
}

} // namespace Cli
