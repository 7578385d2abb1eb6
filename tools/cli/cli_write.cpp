// The booking commands: stock in, stock out and sales, through the
// application's own repositories and transactions.
#include "cli_common.h"

namespace Cli {

void addWriteCommands(CLI::App& cli, Chosen& chosen)
{
    (void)cli;
    (void)chosen;
}

} // namespace Cli
