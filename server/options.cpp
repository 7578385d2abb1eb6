/*
 * Turns the command-line arguments into one Command: the options of the chosen command, or a
 * UsageError holding the message to print. The first argument picks the parser, and anything that
 * is not a known command word is read as server options. Each parser walks its arguments with an
 * ArgReader and returns at the first bad one. Required options are checked after the loop, so
 * options may come in any order, and a repeated one overwrites the earlier value. The shop
 * commands offer each pair to readShopOption first and handle only what it leaves.
 */
#include "options.h"

#include "text.h"

#include <charconv>
#include <limits>

namespace {

// The whole text must be the number: from_chars stops at the first foreign character, so "80x"
// leaves ptr before the end and is refused. Leading spaces, a '+' and overflow are refused too. A
// minus sign passes for signed types, so callers check the range themselves.
template <typename Int>
std::optional<Int> parseNumber(const std::string& value)
{
    Int result {};
    const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), result);
    if (value.empty() || ec != std::errc() || ptr != value.data() + value.size())
        return std::nullopt;
    return result;
}

// "host:port" or "[v6]:port".
bool parseListen(const std::string& value, ServeOptions& options)
{
    std::string host;
    std::string port;
    if (value.starts_with('[')) {
        // For "[::1]:8080" the match is at 4: the host is the 3 characters after the bracket,
        // "::1", and the port starts at 6, "8080".
        const auto close = value.find("]:");
        if (close == std::string::npos)
            return false;
        host = value.substr(1, close - 1);
        port = value.substr(close + 2);
    } else {
        const auto colon = value.rfind(':');
        // The first and last colon must be the same one, so an IPv6 address without brackets, such
        // as "::1:80", is refused instead of being split at a guess.
        if (colon == std::string::npos || value.find(':') != colon)
            return false;
        host = value.substr(0, colon);
        port = value.substr(colon + 1);
    }
    const auto number = parseNumber<int>(port);
    // Port 0 passes and leaves the choice of port to bind(). The options are written only after
    // both parts are accepted, so a refused value changes nothing.
    if (host.empty() || !number || *number < 0 || *number > 65535)
        return false;
    options.listenHost = host;
    options.listenPort = *number;
    return true;
}

// Walks "--name value" pairs; flags without a value are listed in `flags`.
class ArgReader {
public:
    // The server options start at 0; the other commands pass 1 to step over the command word.
    explicit ArgReader(const std::vector<std::string>& args, std::size_t start) : m_args(args), m_pos(start) {}

    bool done() const { return m_pos >= m_args.size(); }
    // Valid only while done() is false, as the position is not checked here.
    const std::string& name() const { return m_args[m_pos]; }

    // Steps over name and value together, so callers copy name() first: afterwards it is the next
    // option. The value is taken as it stands, even when it begins with "--". With no value left
    // the position does not move.
    std::optional<std::string> takeValue()
    {
        if (m_pos + 1 >= m_args.size())
            return std::nullopt;
        m_pos += 2;
        return m_args[m_pos - 1];
    }
    void skipFlag() { ++m_pos; }

private:
    // A reference, not a copy: the argument list must outlive the reader.
    const std::vector<std::string>& m_args;
    std::size_t m_pos;
};

// One row ties an option name to the ServeOptions member it sets and the largest value allowed;
// the smallest is 1 for every row.
struct IntOption {
    const char* name;
    int ServeOptions::*field;
    int max;
};

// Nothing means the name is not in this table, and parseServe goes on to its remaining options.
std::optional<IntOption> positiveOption(const std::string& name)
{
    static constexpr IntOption kOptions[] = {
        {"--read-timeout", &ServeOptions::readTimeoutSeconds, 3600},
        {"--body-timeout", &ServeOptions::bodyTimeoutSeconds, 86400},
        {"--threads", &ServeOptions::threads, 1024},
        {"--hash-actions-per-minute", &ServeOptions::hashActionsPerMinute, 1000000},
        {"--registrations-per-day", &ServeOptions::registrationsPerAddressPerDay, 1000000},
        {"--mail-codes-per-day", &ServeOptions::mailCodesPerDay, 1000},
        {"--keep-copies", &ServeOptions::keepCopies, 1000},
    };
    for (const IntOption& option : kOptions) {
        if (name == option.name)
            return option;
    }
    return std::nullopt;
}

Command parseServe(const std::vector<std::string>& args)
{
    ServeOptions options;
    bool haveListen = false;
    ArgReader reader(args, 0);
    while (!reader.done()) {
        const std::string name = reader.name();
        // Flags are handled before takeValue(), which would otherwise swallow the next argument as
        // their value.
        if (name == "--test-routes") {
            options.testRoutes = true;
            reader.skipFlag();
            continue;
        }
        const auto value = reader.takeValue();
        // This comes before the name is looked up, so an unknown option at the very end is
        // reported as missing its value.
        if (!value)
            return UsageError {"missing value for " + name};
        if (name == "--listen") {
            if (!parseListen(*value, options))
                return UsageError {"--listen needs HOST:PORT"};
            haveListen = true;
        } else if (name == "--data") {
            if (value->empty())
                return UsageError {"--data needs a directory"};
            options.dataDir = *value;
        } else if (name == "--updates") {
            if (value->empty())
                return UsageError {"--updates needs a directory"};
            options.updatesDir = *value;
        } else if (name == "--public-url") {
            if (!(value->starts_with("http://") || value->starts_with("https://")))
                return UsageError {"--public-url needs an http:// or https:// URL"};
            options.publicUrl = *value;
            while (options.publicUrl.ends_with('/'))
                options.publicUrl.pop_back();
        } else if (name == "--tls-cert") {
            options.tlsCert = *value;
        } else if (name == "--tls-key") {
            options.tlsKey = *value;
        } else if (name == "--max-upload-bytes") {
            // Parsed as unsigned, so a negative number already fails here and only zero needs its
            // own check.
            const auto number = parseNumber<std::uint64_t>(*value);
            if (!number || *number == 0)
                return UsageError {"--max-upload-bytes needs a positive number"};
            options.maxUploadBytes = *number;
        } else if (const auto limit = positiveOption(name); limit) {
            const auto number = parseNumber<int>(*value);
            if (!number || *number <= 0 || *number > limit->max)
                return UsageError {name + " needs a number from 1 to " + std::to_string(limit->max)};
            // Writes through the member pointer of the matched row: "--threads 1024" sets
            // options.threads, while 1025 was refused above.
            options.*(limit->field) = *number;
        } else if (name == "--kdf-iterations") {
            const auto number = parseNumber<int>(*value);
            // Only a lower bound applies here: 999 is refused and 1000 is accepted.
            if (!number || *number < kMinKdfIterations)
                return UsageError {"--kdf-iterations needs a number of at least " + std::to_string(kMinKdfIterations)};
            options.kdfIterations = *number;
        } else {
            return UsageError {"unknown option " + name};
        }
    }
    // The port cannot show whether the option was given, because 0 is both its default and a valid
    // choice.
    if (!haveListen)
        return UsageError {"--listen is required"};
    if (options.dataDir.empty())
        return UsageError {"--data is required"};
    // True when exactly one of the two is set; both or neither pass. An empty value counts as not
    // given.
    if (options.tlsCert.empty() != options.tlsKey.empty())
        return UsageError {"--tls-cert and --tls-key go together"};
    return options;
}

// What the shop commands share: --data, --manager and, where the command keeps
// copies, --keep-copies.
struct ShopTarget {
    // These references point into the caller's options, so readShopOption stores its results there
    // directly.
    std::filesystem::path& dataDir;
    std::int64_t& managerId;
    // Null for a command that keeps no copies; --keep-copies then comes back as other and ends as
    // an unknown option.
    int* keepCopies = nullptr;
};

// other leaves the pair to the calling command, taken means it is stored, and bad means the error
// argument has been filled.
enum class Parsed { other, taken, bad };

Parsed readShopOption(const std::string& name, const std::string& value, const ShopTarget& target, UsageError& error)
{
    if (name == "--data") {
        target.dataDir = value;
        return Parsed::taken;
    }
    if (name == "--manager") {
        // parseId accepts positive numbers only, which leaves 0 free to mean "not given" in the
        // checks after each loop.
        const auto id = text::parseId(value);
        if (!id) {
            error = UsageError {"--manager needs a manager id"};
            return Parsed::bad;
        }
        target.managerId = *id;
        return Parsed::taken;
    }
    if (name == "--keep-copies" && target.keepCopies) {
        const auto number = parseNumber<int>(value);
        // The minimum is 2 here, while parseServe accepts 1 for the option of the same name.
        if (!number || *number < 2 || *number > 1000) {
            error = UsageError {"--keep-copies needs a number from 2 to 1000"};
            return Parsed::bad;
        }
        *target.keepCopies = *number;
        return Parsed::taken;
    }
    return Parsed::other;
}

Command parseAddHdImage(const std::vector<std::string>& args)
{
    AddHdImageOptions options;
    ArgReader reader(args, 1);
    while (!reader.done()) {
        const std::string name = reader.name();
        if (name == "--forbidden") {
            options.forbidden = true;
            reader.skipFlag();
            continue;
        }
        const auto value = reader.takeValue();
        if (!value)
            return UsageError {"missing value for " + name};
        UsageError error;
        switch (readShopOption(name, *value, {options.dataDir, options.managerId}, error)) {
        case Parsed::bad:
            return error;
        case Parsed::taken:
            // Goes on with the next turn of the while loop, whereas the break below leaves only
            // the switch and falls to this command's own options.
            continue;
        case Parsed::other:
            break;
        }
        if (name == "--goods") {
            options.goodsName = *value;
        } else if (name == "--url") {
            options.url = *value;
        } else if (name == "--index") {
            const auto number = parseNumber<int>(*value);
            // 0 is allowed and is also the default.
            if (!number || *number < 0)
                return UsageError {"--index needs a number"};
            options.index = *number;
        } else {
            return UsageError {"unknown option " + name};
        }
    }
    // An option given with an empty value is treated like a missing one.
    if (options.dataDir.empty() || options.managerId == 0 || options.goodsName.empty() || options.url.empty())
        return UsageError {"add-hd-image needs --data, --manager, --goods and --url"};
    return options;
}

Command parseArchive(const std::vector<std::string>& args)
{
    ArchiveOptions options;
    ArgReader reader(args, 1);
    while (!reader.done()) {
        const std::string name = reader.name();
        const auto value = reader.takeValue();
        if (!value)
            return UsageError {"missing value for " + name};
        UsageError error;
        switch (readShopOption(name, *value, {options.dataDir, options.managerId, &options.keepCopies}, error)) {
        case Parsed::bad:
            return error;
        case Parsed::taken:
            continue;
        case Parsed::other:
            break;
        }
        if (name == "--before") {
            options.before = *value;
        } else {
            return UsageError {"unknown option " + name};
        }
    }
    if (options.dataDir.empty() || options.managerId == 0 || options.before.empty())
        return UsageError {"archive needs --data, --manager and --before"};
    return options;
}

// versions --data DIR --manager ID; restore --data DIR --manager ID --version N
Command parseVersions(const std::vector<std::string>& args, bool restore)
{
    VersionsOptions options;
    ArgReader reader(args, 1);
    while (!reader.done()) {
        const std::string name = reader.name();
        const auto value = reader.takeValue();
        if (!value)
            return UsageError {"missing value for " + name};
        UsageError error;
        switch (readShopOption(name, *value, {options.dataDir, options.managerId, &options.keepCopies}, error)) {
        case Parsed::bad:
            return error;
        case Parsed::taken:
            continue;
        case Parsed::other:
            break;
        }
        // Under "versions" this name falls through to the unknown option error.
        if (restore && name == "--version") {
            const auto id = text::parseId(*value);
            if (!id)
                return UsageError {"--version needs a version number"};
            options.restoreVersion = *id;
        } else {
            return UsageError {"unknown option " + name};
        }
    }
    // The first argument is the command word, so the message names the one typed. parseCommandLine
    // calls this only with a non-empty list.
    if (options.dataDir.empty() || options.managerId == 0)
        return UsageError {args.front() + " needs --data and --manager"};
    if (restore && options.restoreVersion == 0)
        return UsageError {"restore needs --version"};
    return options;
}

} // namespace

// A command word counts only in first place. An empty list reaches parseServe and ends as
// "--listen is required".
Command parseCommandLine(const std::vector<std::string>& args)
{
    if (!args.empty() && args.front() == "add-hd-image")
        return parseAddHdImage(args);
    if (!args.empty() && args.front() == "archive")
        return parseArchive(args);
    if (!args.empty() && (args.front() == "versions" || args.front() == "restore"))
        return parseVersions(args, args.front() == "restore");
    return parseServe(args);
}

std::string usageText()
{
    return "usage: stockmere-server --listen HOST:PORT --data DIR [--public-url URL] [--updates DIR]\n"
           "                        [--tls-cert FILE --tls-key FILE] [--max-upload-bytes N]\n"
           "                        [--kdf-iterations N] [--test-routes] [--read-timeout SECONDS]\n"
           "                        [--body-timeout SECONDS] [--threads N] [--hash-actions-per-minute N]\n"
           "                        [--registrations-per-day N] [--mail-codes-per-day N] [--keep-copies N]\n"
           "       stockmere-server add-hd-image --data DIR --manager ID --goods NAME --url PATH_OR_URL\n"
           "                        [--index N] [--forbidden]\n"
           "       stockmere-server archive --data DIR --manager ID --before YYYY-MM-DD [--keep-copies N]\n"
           "       stockmere-server versions --data DIR --manager ID\n"
           "       stockmere-server restore --data DIR --manager ID --version N [--keep-copies N]\n"
           "\n"
           "  --updates DIR  serves DIR/update_api_win.json and DIR/update_api_linux.json as\n"
           "                 /php/update_api_win.json and /php/update_api_linux.json, and each regular\n"
           "                 file directly in DIR as /updates/NAME (the installers they name)\n";
}
