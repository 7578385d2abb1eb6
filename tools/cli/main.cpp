// stockmere-cli: a shop's database from a terminal or a script.
// Exit status: 0 done (check: every invariant holds), 1 check found a breach,
// 2 bad input (options, a missing or unreadable file, a warehouse outside 1…10;
// nothing written), 3 a write refused because the support directory is in use,
// 4 refused to the signed-in account (a clerk: backup, restore).
#include "cli_common.h"

#include "database/table_names.h"

#include <QCoreApplication>

#include <iostream>

using namespace Cli;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The same names as the application, so the default support directory is its own.
    QCoreApplication::setOrganizationName(QStringLiteral("Stockmere"));
    QCoreApplication::setApplicationName(QStringLiteral("Stockmere"));

    Options options;
    CLI::App cli{"Reads and books a Stockmere shop database."};
    cli.name("stockmere-cli");
    cli.require_subcommand(1);
    // The shared options may also follow the command ("check --db FILE").
    cli.fallthrough();
    auto* data = cli.add_option("--data", options.dataDir,
                                "Support directory holding FMDB.db (default: the application's)");
    auto* db = cli.add_option("--db", options.dbFile, "A database file to work on instead of a support directory");
    data->excludes(db);
    db->excludes(data);
    cli.add_option("--warehouse", options.warehouse, "Warehouse 1 to 10 (default: the current one)")
        ->check(CLI::Range(kFirstWarehouse, kLastWarehouse));
    cli.add_flag("--json", options.json, "Print JSON instead of a table");

    Chosen chosen;
    addReadCommands(cli, chosen);
    addWriteCommands(cli, chosen);
    addFileCommands(cli, chosen);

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
        std::string names;
        for (const CLI::App* sub : cli.get_subcommands({}))
            names += (names.empty() ? "" : ", ") + sub->get_name();
        std::cerr << "Commands: " << names << ". Run with --help for the options.\n";
        return kExitBadInput;
    }
    if (!chosen)
        return kExitBadInput;

    // A booking's JSON is read before its lock is taken.
    for (const CLI::App* sub : cli.get_subcommands()) {
        if (sub->get_option_no_throw("--stdin") && sub->count("--stdin") > 0)
            standardInput();
    }

    try {
        Source source = openSource(options, *chosen);
        return chosen->run(source, options);
    } catch (const UsageError& e) {
        std::cerr << "stockmere-cli: " << e.what() << '\n';
        return kExitBadInput;
    } catch (const BusyError& e) {
        std::cerr << "stockmere-cli: " << e.what() << '\n';
        return kExitBusy;
    } catch (const std::exception& e) {
        std::cerr << "stockmere-cli: " << (chosen->writes ? "nothing was written: " : "cannot read the database: ")
                  << e.what() << '\n';
        return chosen->writes ? 1 : kExitBadInput;
    }
}
