// The file commands: spreadsheet import and export, backup and restore.
#include "cli_common.h"

namespace Cli {

void addFileCommands(CLI::App& cli, Chosen& chosen)
{
    (void)cli;
    (void)chosen;
}

} // namespace Cli
