// The file commands: spreadsheet import and export, backup and restore,
// through the application's own import repository, exporter and backup service.
#include "cli_common.h"
#include "cli_output.h"

#include "export/statistics_excel_exporter.h"
#include "export/warehouse_export_service.h"
#include "features/auth/data/auth_storage.h"
#include "features/auth/models/user_model.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "features/warehouse/models/statistics_records.h"
#include "features/xls/data/xls_import_repository.h"
#include "models/app_settings_model.h"
#include "storage/json_file_store.h"
#include "sync/icon_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace Cli {
namespace {

// Only one command runs; its options land here.
struct FileArgs {
    // Input for import and restore, output for export and backup.
    std::string file;
    // Also read by the callback that decides whether import counts as a writing command.
    bool dryRun = false;
    // Looked at twice for one target: early in outputPath, and again in placeFile at the final
    // step.
    bool force = false;
    bool noDownload = false;
    std::string records = "inventory";
    RecordFilterOptions filter;
};
// The parser writes into this object through references bound in addFileCommands, so it has to
// outlive both the parse and the run.
FileArgs g_args;

QString argPath()
{
    // A relative name is resolved against the current directory, so checks, messages and JSON
    // output name the same full path.
    return QFileInfo(QString::fromStdString(g_args.file)).absoluteFilePath();
}

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// As the application decides: the stored session's signed-in role. Read
// without its sealed credentials, so a session this program cannot unseal
// still counts as the clerk it names.
bool signedInAsClerk(const QString& supportDirectory)
{
    // No stored session means nobody is signed in as a clerk, so the command goes ahead.
    const auto json = JsonFileStore(supportDirectory, AuthStorage::kFileName).load();
    if (json.empty())
        return false;
    const UserModel user = UserModel::fromJson(json);
    // Both flags are needed: a clerk's record that is no longer logged in does not block the
    // command.
    return user.isLogin && user.isClerk;
}

int refuseClerk(const char* en, const QString& zh)
{
    // Goes to stderr, so standard output stays empty for a refused command; the returned status
    // can be handed straight back by the caller.
    std::cerr << "stockmere-cli: " << en << " (" << utf8(zh) << ")\n";
    return kExitForbidden;
}

// The target of an export or a backup: its folder must exist, an existing
// file is replaced only when asked, and never the database itself.
QString outputPath(const Source& source)
{
    const QString target = argPath();
    const QFileInfo info(target);
    // The canonical path resolves symbolic links, so a link that points at the database is
    // recognised too.
    const QString database = QFileInfo(source.database->databasePath()).canonicalFilePath();
    // The '-' prefix test covers SQLite's side files: for a database /d/a.db it refuses
    // /d/a.db-wal but lets /d/a.db.bak through. It comes before the --force test, so --force
    // cannot override it.
    if (info.exists() && (info.canonicalFilePath() == database || info.canonicalFilePath().startsWith(database + QLatin1Char('-'))))
        throw UsageError(utf8(nativePath(target)) + " is the database itself; write to another file");
    if (!info.absoluteDir().exists())
        throw UsageError("no such folder: " + utf8(nativePath(info.absolutePath())));
    if (info.isDir())
        throw UsageError(utf8(nativePath(target)) + " is a folder");
    // An early answer, before any records are read or pictures fetched. The file could still
    // appear later, which is why placeFile tests again while placing it.
    if (info.exists() && !g_args.force)
        throw UsageError(utf8(nativePath(target)) + " exists; add --force to replace it");
    return target;
}

// Moves a finished file's bytes to `target` whole or not at all: written
// beside it and flushed, then linked (refusing a file that appeared meanwhile)
// or, with --force, renamed over it. `ownerOnly`: readable by the user alone.
void placeFile(const QString& written, const QString& target, bool ownerOnly)
{
    QFile source(written);
    if (!source.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + utf8(written));
    // The whole file is held in memory, so its size is bounded by what the process can allocate.
    const QByteArray bytes = source.readAll();
    // The umask can be read only by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 an ordinary file gets 0666 & ~022 = 0644. The mode must be set
    // explicitly because QTemporaryFile creates its file for the owner alone.
    const mode_t mode = ownerOnly ? 0600 : (0666 & ~mask);
    // Placed in the target's own folder because link and rename do not work across file systems.
    QTemporaryFile beside(target + QStringLiteral(".XXXXXX"));
    // The order matters: flush hands Qt's buffer to the descriptor, and only then can fsync bring
    // those bytes to disk. A failure at any step throws, and the destructor removes the partial
    // file while the target is untouched.
    if (!beside.open() || beside.write(bytes) != bytes.size() || !beside.flush() || ::fchmod(beside.handle(), mode) != 0
        || ::fsync(beside.handle()) != 0)
        throw std::runtime_error("cannot write " + utf8(nativePath(target)));
    const QByteArray from = QFile::encodeName(beside.fileName());
    const QByteArray to = QFile::encodeName(target);
    // link fails when the target name is taken, so test and creation are one step; rename replaces
    // an existing target in one step, so a reader sees the old file or the new one.
    if (g_args.force ? ::rename(from.constData(), to.constData()) != 0 : ::link(from.constData(), to.constData()) != 0) {
        // errno is read before any other call can change it. This is the case of a target that
        // appeared after outputPath had looked.
        if (errno == EEXIST)
            throw UsageError(utf8(nativePath(target)) + " exists; add --force to replace it");
        throw std::runtime_error("cannot write " + utf8(nativePath(target)) + ": " + std::strerror(errno));
    }
    // After link the file has two names and auto-removal drops just the temporary one, leaving the
    // target. After rename the temporary name is already gone.
    if (g_args.force)
        beside.setAutoRemove(false); // renamed: nothing left to remove
}

// A file that could not be written: said on stderr, exit status 1 as for a failed write.
int writeFailed(const std::string& message)
{
    std::cerr << "stockmere-cli: " << message << '\n';
    return 1;
}

const char* statusName(XlsRowStatus status)
{
    // These words are the `status` values of the JSON output, so changing one changes what scripts
    // read. Without a default label, compilers can warn about an enumerator that is not handled.
    switch (status) {
    case XlsRowStatus::create: return "create";
    case XlsRowStatus::update: return "update";
    case XlsRowStatus::conflict: return "conflict";
    }
    return "";
}

// The badges of the import view.
QString statusBadge(XlsRowStatus status)
{
    switch (status) {
    case XlsRowStatus::create: return QStringLiteral("新增");
    case XlsRowStatus::update: return QStringLiteral("入库");
    case XlsRowStatus::conflict: return QStringLiteral("冲突");
    }
    return {};
}

void printPreview(const QList<XlsRow>& rows)
{
    TextTable table({QStringLiteral("Row"), QStringLiteral("Status"), QStringLiteral("Kind"), QStringLiteral("Name"),
                     QStringLiteral("Count"), QStringLiteral("Purchase"), QStringLiteral("Total"),
                     QStringLiteral("Sale"), QStringLiteral("Message")});
    // Zero-based positions of Row, Count, Purchase, Total and Sale; they must move along when a
    // column is inserted.
    table.setRightAligned({0, 4, 5, 6, 7});
    for (const XlsRow& row : rows) {
        // The cells follow the order of the headings above, so a new column needs an entry in both
        // places.
        table.addRow({QString::number(row.sheetRow),
                      statusBadge(row.status) + QLatin1Char(' ') + QString::fromLatin1(statusName(row.status)),
                      row.kind, row.name, numberText(row.count, 3), numberText(row.purchasePrice),
                      numberText(row.totalPrice), numberText(row.salePrice), row.message});
    }
    std::cout << table.render();
}

Json previewJson(const QList<XlsRow>& rows)
{
    Json list = Json::array();
    for (const XlsRow& row : rows) {
        // Numbers go in unrounded as JSON numbers, unlike the formatted cells of the text table.
        list.push_back({{"row", row.sheetRow},
                        {"status", statusName(row.status)},
                        {"kind", utf8(row.kind)},
                        {"name", utf8(row.name)},
                        {"count", row.count},
                        {"purchasePrice", row.purchasePrice},
                        {"totalPrice", row.totalPrice},
                        {"salePrice", row.salePrice},
                        {"barcode", utf8(row.barcode)},
                        {"supplier", utf8(row.supplier)},
                        {"mark", utf8(row.mark)},
                        {"message", utf8(row.message)}});
    }
    return list;
}

int runImport(Source& source, const Options& options)
{
    const QString path = argPath();
    XlsImportRepository repository(*source.database);
    QList<XlsRow> rows;
    try {
        // Each row comes back with a status for this warehouse; the counts and the decision to
        // book below rest on it.
        rows = repository.parsePreviewFile(path, source.warehouse);
    } catch (const XlsImportError& error) {
        throw UsageError(utf8(nativePath(path)) + ": 解析失败：" + utf8(error.message()) + "（请使用 .xlsx 模板）");
    }
    // Must come before the name check: none_of is true for an empty list, so an empty sheet would
    // otherwise be reported as lacking goods names.
    if (rows.isEmpty())
        throw UsageError(utf8(nativePath(path)) + ": 未解析到数据行，请检查模板格式 (no data rows in the first sheet)");
    // Columns go by position: a sheet whose rows all lack column B has no goods names at all.
    if (std::none_of(rows.cbegin(), rows.cend(), [](const XlsRow& row) { return !row.name.isEmpty(); }))
        throw UsageError(utf8(nativePath(path))
                         + ": no row names a goods in column B (商品名); columns: 商品种类 / 商品名 / 数量 / 进价 / "
                           "总价 / 售价 / 商品码 / 供应商 / 备注");

    // Each row adds to the one counter its status names: three create rows, one update and one
    // conflict give 3, 1 and 1.
    XlsImportSummary preview;
    for (const XlsRow& row : rows) {
        preview.created += row.status == XlsRowStatus::create ? 1 : 0;
        preview.stockedIn += row.status == XlsRowStatus::update ? 1 : 0;
        preview.skipped += row.status == XlsRowStatus::conflict ? 1 : 0;
    }
    // The table is printed before booking, so it is still there to read if applyImport fails. In
    // JSON mode nothing is printed until the end, which keeps the output a single document.
    if (!options.json) {
        printPreview(rows);
        std::cout << rows.size() << " rows: " << preview.created << " new, " << preview.stockedIn << " stock-in, "
                  << preview.skipped << " conflicts (skipped) — warehouse " << source.warehouse << '\n';
    }
    // Nothing to book (every row a conflict) writes nothing, not even the change mark.
    std::optional<XlsImportSummary> done;
    // `done` records the outcome: the repository's own counts after booking, zeros when there was
    // nothing to book, and empty for a dry run.
    if (!g_args.dryRun && preview.created + preview.stockedIn > 0) {
        try {
            done = repository.applyImport(rows, source.warehouse);
        } catch (const XlsImportError& error) {
            throw UsageError("nothing was written: 建库失败：" + utf8(error.message()));
        }
    } else if (!g_args.dryRun) {
        // Set even though nothing was written, so the output reports a finished import with its
        // skipped rows and not a dry run.
        done = XlsImportSummary{0, 0, preview.skipped};
    }

    if (options.json) {
        const auto counts = [](const XlsImportSummary& s) {
            return Json{{"created", s.created}, {"stockedIn", s.stockedIn}, {"skipped", s.skipped}};
        };
        // `imported` is null for a dry run alone; `preview` is filled in either case, in the same
        // shape.
        printJson({{"warehouse", source.warehouse},
                   {"file", utf8(path)},
                   {"dryRun", g_args.dryRun},
                   {"rows", previewJson(rows)},
                   {"preview", counts(preview)},
                   {"imported", done ? counts(*done) : Json(nullptr)}});
    } else if (done) {
        std::cout << "建库完成：新增 " << done->created << "，入库 " << done->stockedIn << "，冲突跳过 "
                  << done->skipped << '\n';
    } else {
        std::cout << "dry run: nothing was written\n";
    }
    return kExitOk;
}

// A sheet holds 1,048,576 rows; the records start in row 4.
constexpr int kMostSheetRecords = 1048576 - 3;

// Every record the statistics view lists for the filter, archives included, in one pass.
QList<WarehouseRecord> recordsToExport(Source& source, bool stockOut, const StatisticsFilter& filter)
{
    WarehouseRepository repository(*source.database);
    // Asks for one record more than fits: the cap is 1,048,573 and the limit 1,048,574, so getting
    // the extra one proves the overflow without a separate count.
    const int limit = kMostSheetRecords + 1;
    QList<WarehouseRecord> records = stockOut ? repository.fetchStockOut(filter, source.warehouse, 0, limit)
                                              : repository.fetchStockIn(filter, source.warehouse, 0, limit);
    if (records.size() > kMostSheetRecords)
        throw UsageError("more than " + std::to_string(kMostSheetRecords)
                         + " records match, more than a sheet holds; narrow them with --from/--to");
    return records;
}

int runExport(Source& source, const Options& options)
{
    // Checked first, so a bad target fails before any database query or download.
    const QString target = outputPath(source);
    const bool inventory = g_args.records == "inventory";
    StatisticsFilter filter = g_args.filter.filter();
    // Tested before `ascending` is set from the settings below, so just what the user typed is
    // judged. A malformed date has already thrown by now, even for the inventory.
    if (inventory && !filter.isEmpty())
        throw UsageError("the filter options are for --records in or out; the inventory exports every goods");
    // The support directory's settings shape the lists and the sheet as in the application.
    AppSettingsModel settings(options.dbFile.empty() ? source.supportDirectory : QString());
    // With dbFile set the model is left unrestored, and the order, unit column and weight unit
    // come from its starting values.
    if (options.dbFile.empty())
        settings.restore();
    filter.ascending = settings.toggle(QStringLiteral("positiveOrder"));

    QList<WarehouseRecord> records;
    QString title;
    if (inventory) {
        title = QStringLiteral("库存统计");
        // Goods with statsVisible off are left out, so the sheet can have fewer rows than the
        // inventory.
        for (const WarehouseRecord& goods : WarehouseRepository(*source.database).fetchInventory(source.warehouse)) {
            if (goods.statsVisible)
                records.append(goods);
        }
    } else {
        // What is not "out" here is "in", since the option's check admits no other word.
        const bool stockOut = g_args.records == "out";
        title = stockOut ? QStringLiteral("出库统计") : QStringLiteral("入库统计");
        records = recordsToExport(source, stockOut, filter);
    }
    if (records.isEmpty())
        throw UsageError("暂无可导出的统计数据 (nothing to export; no file written)");
    // Pictures are fetched one after another, each allowed seconds: say so before a long wait.
    qsizetype remote = 0;
    // Works on the local copies: clearing a URL changes this export and not the database.
    for (WarehouseRecord& record : records) {
        const QString scheme = QUrl(record.imageUrl.trimmed()).scheme();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            continue;
        if (g_args.noDownload)
            record.imageUrl.clear();
        else
            ++remote;
    }
    // The count does not look at synced icons, hence "up to". The notice goes to stderr so that
    // JSON on standard output stays parseable.
    if (remote > 0)
        std::cerr << "stockmere-cli: fetching the pictures of up to " << remote
                  << " goods that have no synced icon (--no-download skips them)\n";

    // Deleted with its contents when the function returns, so the workbook must be copied out by
    // placeFile before then.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw std::runtime_error("no temporary folder");
    StatisticsExcelExporter::Options exportOptions;
    exportOptions.folders = {scratch.path()};
    exportOptions.unitColumn = settings.toggle(QStringLiteral("showExcelUnit"));
    exportOptions.weightUnit = settings.weightUnit();
    // The synced goods icons, as the application's export uses them.
    IconStore icons;
    icons.init(source.supportDirectory);
    if (icons.size() > 0) {
        // The lambda holds its own copy of the store and so does not depend on the local
        // variable's lifetime.
        exportOptions.localImage = [icons](const WarehouseRecord& record) {
            return icons.pathFor(record.goodsKind, record.goodsName);
        };
    }
    const StatisticsExcelExporter exporter(exportOptions);
    // Blocks until the coroutine finishes, running an event loop meanwhile so that asynchronous
    // work can proceed.
    const StatisticsExportResult result = QCoro::waitFor(exporter.exportRecords(records, title));
    if (!result.ok())
        return writeFailed("Excel 导出失败：" + utf8(result.error));
    try {
        placeFile(result.path, target, false);
    } catch (const UsageError&) {
        // UsageError is itself a std::exception, so it needs its own handler first; otherwise
        // "exists; add --force" would end with status 1 and not as bad input.
        throw;
    } catch (const std::exception& error) {
        return writeFailed(std::string("Excel 导出失败：") + error.what());
    }
    if (options.json) {
        printJson({{"file", utf8(target)}, {"title", utf8(title)}, {"records", records.size()}});
        return kExitOk;
    }
    std::cout << utf8(title) << ": " << records.size() << " rows written to " << utf8(nativePath(target)) << '\n';
    return kExitOk;
}

int runBackup(Source& source, const Options& options)
{
    // The role is checked before the target, so a clerk gets the refusal whatever path was given.
    if (signedInAsClerk(source.supportDirectory))
        return refuseClerk("Staff accounts cannot export warehouse data.",
                           QStringLiteral("店员账号没有权限私自导出仓库数据！"));
    const QString target = outputPath(source);
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw std::runtime_error("no temporary folder");
    // The application's key text: the backup opens wherever the application's would.
    WarehouseExportService service(*source.database, WarehouseExportService::keyTextFor(source.supportDirectory),
                                   scratch.path());
    try {
        // The backup is written in full to the scratch folder first, so a failed export never
        // touches the target.
        const QString written = QCoro::waitFor(service.exportHzt());
        // The whole shop's data under a key every installation knows: for the user's eyes only.
        placeFile(written, target, true);
    } catch (const UsageError&) {
        throw;
    } catch (const std::exception& error) {
        return writeFailed(std::string("导出失败，请重试 (Export failed, please retry): ") + error.what());
    }
    if (options.json) {
        // The size is taken from the placed file, after placeFile has succeeded.
        printJson({{"file", utf8(target)}, {"bytes", QFileInfo(target).size()}});
        return kExitOk;
    }
    std::cout << "备份已保存到 " << utf8(nativePath(target)) << '\n';
    return kExitOk;
}

int runRestore(Source& source, const Options& options)
{
    // A support directory without a database got an empty one to restore into:
    // it goes again unless the restore takes its place.
    bool restored = false;
    // Set up before the first return, so a refusal, a missing backup or an exception all pass
    // through it. Declared ahead of `service`, it runs after that object is gone.
    const auto dropStarted = qScopeGuard([&] {
        if (!source.startedEmpty || restored)
            return;
        // A database that was there beforehand makes the guard return above and is never deleted
        // here.
        const QString path = source.database->databasePath();
        // Closed before the files are removed, so SQLite no longer has them open when they go.
        source.database->close();
        for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
    });
    if (signedInAsClerk(source.supportDirectory))
        return refuseClerk("Staff accounts cannot restore warehouse data.",
                           QStringLiteral("店员账号没有权限恢复仓库数据！"));
    const QString file = argPath();
    if (!QFileInfo(file).isFile())
        throw UsageError("no backup file at " + utf8(nativePath(file)));
    WarehouseExportService service(*source.database, WarehouseExportService::keyTextFor(source.supportDirectory));
    const WarehouseExportService::RestoreResult result = QCoro::waitFor(service.restoreHzt(file));
    // A backup that cannot be decrypted counts as bad input; other failures are thrown as runtime
    // errors just below.
    if (result.error == WarehouseExportService::kCannotDecrypt)
        throw UsageError(utf8(nativePath(file)) + ": " + utf8(result.errorEn) + " (" + utf8(result.error)
                         + "); the database is unchanged");
    if (!result.ok())
        throw std::runtime_error(utf8(result.errorEn) + " (" + utf8(result.error) + ")");
    // Reached only after both error checks, so on a failed restore the guard still clears away an
    // empty start.
    restored = true;
    // Nothing was there before: the empty start is not worth keeping.
    const bool keptSomething = !source.startedEmpty || !QFile::remove(result.keptPath);
    if (options.json) {
        printJson({{"restored", utf8(file)}, {"kept", keptSomething ? Json(utf8(result.keptPath)) : Json(nullptr)}});
        return kExitOk;
    }
    if (keptSomething)
        std::cout << "备份已恢复，原数据库已另存为 " << utf8(nativePath(result.keptPath)) << '\n';
    else
        std::cout << "备份已恢复" << '\n';
    return kExitOk;
}

} // namespace

void addFileCommands(CLI::App& cli, Chosen& chosen)
{
    // The lambda reads dryRun after parsing, so a dry run opens the database read-only and takes
    // no lock.
    CLI::App* import = addCommandWritingWhen(
        cli, chosen, "import", "Build stock from an xlsx workbook: preview, then book (the warehouse's goods)",
        runImport, [] { return !g_args.dryRun; });
    import->add_option("FILE", g_args.file, "The workbook (.xlsx)")->required();
    import->add_flag("--dry-run", g_args.dryRun, "Print the preview only; write nothing");

    // The false concerns the database, not the workbook: an export reads stock and needs no lock.
    CLI::App* exporting = addCommand(cli, chosen, "export", "Write a statistics workbook (.xlsx)", runExport, false);
    exporting->add_option("FILE", g_args.file, "The workbook to write")->required();
    exporting->add_flag("--force", g_args.force, "Replace an existing file");
    exporting->add_flag("--no-download", g_args.noDownload,
                        "Pictures from the synced goods icons only; none fetched over the network");
    // Other words are rejected while parsing, which runExport relies on when it compares just two
    // of the three.
    exporting->add_option("--records", g_args.records, "inventory (default), in (stock-in) or out (stock-out)")
        ->check(CLI::IsMember({"inventory", "in", "out"}));
    // The filter lives inside g_args, so the references bound here stay valid until runExport
    // builds the filter.
    g_args.filter.addTo(exporting, "Only this customer (out) or supplier (in) (repeatable)");

    CLI::App* backup = addCommand(cli, chosen, "backup", "Write the encrypted backup of the whole database",
                                  runBackup, false);
    backup->add_option("FILE", g_args.file, "The backup to write (Stockmere.hzt)")->required();
    backup->add_flag("--force", g_args.force, "Replace an existing file");

    // The two flags make restore take the lock and open read-write, and let it run where no
    // database file exists yet.
    CLI::App* restore = addCommand(cli, chosen, "restore",
                                   "Replace the database with a backup's (the current one is kept aside)",
                                   runRestore, true, true);
    restore->add_option("FILE", g_args.file, "The backup to restore")->required();
}

} // namespace Cli
