// Drives a running stockmere-server at a constant request rate with the mix a busy
// shop's devices send: sign-in refresh, checks for a newer copy, downloads of the
// current copy and multipart uploads of a database zip. Open loop: request i is due
// at start + i / rate whatever the answers before it did, and its latency counts from
// that moment, so a stalled server shows in the figures instead of slowing the load.
//
//   stockmere-load-gen --port N --upload FILE.zip --seconds S --rate R
//                      [--accounts K] [--workers W] [--server-pid PID]
//
// Prints one RESULT line per action and one for all, RSS samples of the server, and
// exits 1 when any answer was an error (non-2xx, or not the success envelope).
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

// Registers the shops, gives each a first copy, then spreads a fixed schedule of requests over
// worker threads. A request's index alone decides its due time, shop and action, so two runs with
// the same options send the same sequence. Once set-up ends the workers share the accounts, where
// only the download path still changes and is locked, and one atomic progress counter. Samples go
// into one vector per worker and are merged after the threads are joined, while the main thread
// watches the server's memory.
struct Options {
    std::string host = "127.0.0.1";
    int port = 0;
    std::string uploadFile;
    double seconds = 60;
    double rate = 500;
    int accounts = 4;
    int workers = 64;
    long serverPid = 0;
};

// The mutex makes this type neither copyable nor movable, so main sizes the vector once and never
// grows it. Token and ids are written by registerShop before the workers start and are read
// without the lock afterwards.
struct Account {
    std::string token;
    std::string managerId;
    std::string deviceId;
    // The newest copy this shop's checks have seen; downloads fetch it.
    std::mutex mutex;
    std::string downloadPath;
};

// ActionCount is no action: it sizes kActionNames and ends the report loop in main. A new action
// goes before it, with its name at the same position in the array.
enum Action { SignIn, Check, Download, Upload, ActionCount };
constexpr const char* kActionNames[ActionCount] = {"GetUserInfo", "CheckHztData", "download", "UploadFilesHztData"};

// Out of every 100 requests; a device refreshes its sign-in and checks for a newer copy
// far more often than it moves a whole database.
Action actionFor(std::uint64_t index)
{
    // The bounds are cumulative, giving 50, 38, 10 and 2 in 100. Index 149 has slot 49 and signs
    // in, 187 has slot 87 and checks, 198 has slot 98 and uploads. Each action fills one unbroken
    // run of slots, so both uploads of a hundred come back to back at its end.
    const auto slot = index % 100;
    if (slot < 50)
        return SignIn;
    if (slot < 88)
        return Check;
    if (slot < 98)
        return Download;
    return Upload;
}

struct Sample {
    Action action;
    double latencyMs;
    bool ok;
};

// Reads the arguments as name and value pairs; an unknown name, a missing value or an unusable
// number gives no options, and main prints the usage.
std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        try {
            if (name == "--host")
                options.host = value;
            else if (name == "--port")
                options.port = std::stoi(value);
            else if (name == "--upload")
                options.uploadFile = value;
            else if (name == "--seconds")
                options.seconds = std::stod(value);
            else if (name == "--rate")
                options.rate = std::stod(value);
            else if (name == "--accounts")
                options.accounts = std::stoi(value);
            else if (name == "--workers")
                options.workers = std::stoi(value);
            else if (name == "--server-pid")
                options.serverPid = std::stol(value);
            else
                return std::nullopt;
        } catch (const std::exception&) {
            // stoi, stol and stod throw both for text that is no number and for one out of range.
            return std::nullopt;
        }
    }
    // argc counts the program name, so complete pairs make it odd: "--port 80" gives 3. The loop
    // never looks at a last name without a value, and the even count catches it here.
    if (argc % 2 == 0 || options.port <= 0 || options.uploadFile.empty() || options.seconds <= 0 || options.rate <= 0
        || options.accounts <= 0 || options.workers <= 0)
        return std::nullopt;
    return options;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Returns -1 when no pid was given or the process has no readable status, so a missing figure
// can't pass for a size. For "VmRSS:   5120 kB" the six characters of the label are cut, and stol
// skips the blanks and stops before the unit, giving 5120.
long rssKb(long pid)
{
    if (pid <= 0)
        return -1;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    }
    return -1;
}

// Until registerShop has stored a token, the Authorization header goes out empty.
httplib::Headers headersFor(const Account& account)
{
    return {
        {"X-Api-Source", "linux"},   {"X-Api-Version", "1.0.0"}, {"X-Device-Id", account.deviceId},
        {"Authorization", account.token}, {"Clerk", ""},          {"Cache-Control", "no-cache"},
    };
}

// The answer of an action: HTTP 200 and the success envelope.
std::optional<Json> successEnvelope(const httplib::Result& result)
{
    // The result itself is false when no answer came, for example after a timeout, so it is tested
    // before the status.
    if (!result || result->status != 200)
        return std::nullopt;
    // With exceptions off, a body that is not JSON becomes a discarded value, which is_object
    // rejects below. The key must be known to exist before it is read, because operator[] on a
    // const object can't add it.
    const Json answer = Json::parse(result->body, nullptr, false);
    if (!answer.is_object() || !answer.contains("error_code") || answer["error_code"] != 0)
        return std::nullopt;
    return answer;
}

// Ids and tokens may come as JSON strings or numbers: "17" and 17 both give 17, where dump alone
// would keep the quotes of the string.
std::string fieldText(const Json& value)
{
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// Registers a shop through the API as the application's registration page does.
bool registerShop(httplib::Client& client, int index, Account& account)
{
    // Set before headersFor is called, which sends it. The names depend only on the index: shop 0
    // is load-device-0 and loadshop100.
    account.deviceId = "load-device-" + std::to_string(index);
    const std::string name = "loadshop" + std::to_string(100 + index);
    const httplib::Params params {{"action", "register"}, {"userName", name}, {"password", "load-pass-" + name},
                                  {"email", name + "@example.com"}, {"security", "answer"}};
    const auto result = client.Get("/php/UserLogin", params, headersFor(account));
    const auto answer = successEnvelope(result);
    if (!answer) {
        std::cerr << "load-gen: registration failed: " << (result ? result->body : httplib::to_string(result.error()))
                  << "\n";
        return false;
    }
    // The account is the data's one element.
    Json data = (*answer)["data"];
    // An empty array is left as it is and fails the object test below.
    if (data.is_array() && !data.empty())
        data = data.front();
    // The token comes beside the data, as the application reads it.
    if (!data.is_object() || !answer->contains("user_token") || !data.contains("manager_id")) {
        std::cerr << "load-gen: registration answered " << answer->dump() << "\n";
        return false;
    }
    account.token = fieldText((*answer)["user_token"]);
    account.managerId = fieldText(data["manager_id"]);
    return true;
}

// Keeps references to the options and accounts, which must outlive it, but its own copy of the
// zip. Several threads may call the actions at once as long as each brings its own client.
class Runner {
public:
    Runner(const Options& options, std::vector<Account>& accounts, std::string zip)
        : m_options(options), m_accounts(accounts), m_zip(std::move(zip))
    {
    }

    bool upload(httplib::Client& client, Account& account)
    {
        // Each item is name, content, file name and content type. The zip is copied into the item,
        // and in the timed run that copy counts in the upload's latency.
        const httplib::MultipartFormDataItems items {
            {"type", "data", "", ""},
            {"manager_id", account.managerId, "", ""},
            {"upFile[]", m_zip, "FMDB.zip", "application/zip"},
        };
        const auto answer = successEnvelope(client.Post("/php/UploadFilesHztData", headersFor(account), items));
        if (!answer)
            return false;
        // Here the data is the record itself, while a check answers with an array of records. An
        // answer without a path still counts as a success.
        remember(account, (*answer)["data"]);
        return true;
    }

    bool check(httplib::Client& client, Account& account)
    {
        const httplib::Params params {{"manager_id", account.managerId}, {"type", "data"}};
        const auto answer = successEnvelope(client.Get("/php/CheckHztData", params, headersFor(account)));
        // Every shop holds a copy once set-up is done, so an empty list is an error and not
        // "nothing newer".
        if (!answer || !(*answer)["data"].is_array() || (*answer)["data"].empty())
            return false;
        remember(account, (*answer)["data"].front());
        return true;
    }

    bool signIn(httplib::Client& client, Account& account)
    {
        const httplib::Params params {{"user_token", account.token}};
        return successEnvelope(client.Get("/php/GetUserInfo", params, headersFor(account))).has_value();
    }

    bool download(httplib::Client& client, Account& account)
    {
        std::string path;
        {
            // Held only while the path is copied, so that a slow transfer doesn't block other
            // workers on the same shop.
            std::lock_guard lock(account.mutex);
            path = account.downloadPath;
        }
        // No path known counts as an error without a request being sent.
        if (path.empty())
            return false;
        const auto result = client.Get("/" + path, headersFor(account));
        // Every stored copy is the one zip this program uploads.
        return result && result->status == 200 && result->body == m_zip;
    }

    // Takes every index congruent to its own, so the workers cover the schedule without sharing a
    // queue: of 64 workers, number 3 sends 3, 67, 131 and so on. A worker sends one request at a
    // time; when it is late, sleep_until returns at once and it works through its backlog.
    void worker(int index, Clock::time_point start, std::uint64_t total, std::vector<Sample>& samples)
    {
        httplib::Client client(m_options.host, m_options.port);
        client.set_keep_alive(true);
        client.set_connection_timeout(std::chrono::seconds(10));
        client.set_read_timeout(std::chrono::seconds(30));
        client.set_write_timeout(std::chrono::seconds(30));
        const auto step = std::chrono::duration<double>(1.0 / m_options.rate);
        for (std::uint64_t i = static_cast<std::uint64_t>(index); i < total; i += m_options.workers) {
            // Multiplied from the index rather than added up, so rounding errors don't accumulate:
            // at 500 per second, index 750 is due 1.5 s after the start.
            const auto due = start + std::chrono::duration_cast<Clock::duration>(step * static_cast<double>(i));
            std::this_thread::sleep_until(due);
            // The shop changes every 100 requests, so each one gets the whole mix. With 4 shops,
            // indexes 0 to 99 go to shop 0 and 400 is back at shop 0; a plain i % 4 would send
            // uploads to shops 2 and 3 only.
            Account& account = m_accounts[(i / 100) % m_accounts.size()];
            const Action action = actionFor(i);
            bool ok = false;
            switch (action) {
            case SignIn:
                ok = signIn(client, account);
                break;
            case Check:
                ok = check(client, account);
                break;
            case Download:
                ok = download(client, account);
                break;
            case Upload:
                ok = upload(client, account);
                break;
            case ActionCount:
                break;
            }
            const double latency = std::chrono::duration<double, std::milli>(Clock::now() - due).count();
            samples.push_back({action, latency, ok});
            // Relaxed is enough: the counter only shows progress, and the samples are handed over
            // by the join.
            m_done.fetch_add(1, std::memory_order_relaxed);
        }
    }

private:
    // A record without a path keeps the earlier one. When two workers serve one shop, the last to
    // get here wins.
    void remember(Account& account, const Json& record)
    {
        if (!record.is_object() || !record.contains("download_path"))
            return;
        std::lock_guard lock(account.mutex);
        account.downloadPath = fieldText(record["download_path"]);
    }

    const Options& m_options;
    std::vector<Account>& m_accounts;
    const std::string m_zip;

public:
    std::atomic<std::uint64_t> m_done {0};
};

// Expects ascending order and rounds to the nearest rank: with 200 values, p99 gives 197.01 + 0.5,
// cut to index 197.
double percentile(std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return 0;
    const auto rank = static_cast<std::size_t>(p / 100.0 * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(rank, sorted.size() - 1)];
}

void printResult(const char* name, const std::vector<Sample>& samples, std::optional<Action> only)
{
    std::vector<double> latencies;
    std::uint64_t errors = 0;
    for (const Sample& sample : samples) {
        if (only && sample.action != *only)
            continue;
        latencies.push_back(sample.latencyMs);
        if (!sample.ok)
            ++errors;
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("RESULT action=%s requests=%zu errors=%llu p50_ms=%.2f p90_ms=%.2f p99_ms=%.2f max_ms=%.2f\n", name,
                latencies.size(), static_cast<unsigned long long>(errors), percentile(latencies, 50),
                percentile(latencies, 90), percentile(latencies, 99), latencies.empty() ? 0.0 : latencies.back());
}

} // namespace

int main(int argc, char** argv)
{
    const auto options = parse(argc, argv);
    if (!options) {
        std::cerr << "usage: stockmere-load-gen --port N --upload FILE.zip [--seconds S] [--rate R] [--accounts K]\n"
                     "                          [--workers W] [--server-pid PID] [--host HOST]\n";
        return 2;
    }
    const std::string zip = readFile(options->uploadFile);
    // readFile gives an empty string for a missing file as well as an empty one, so both end here.
    if (zip.empty()) {
        std::cerr << "load-gen: cannot read " << options->uploadFile << "\n";
        return 2;
    }

    // Set-up outside the timed run: each shop registered and holding one copy.
    std::vector<Account> accounts(static_cast<std::size_t>(options->accounts));
    {
        httplib::Client client(options->host, options->port);
        Runner setup(*options, accounts, zip);
        for (int i = 0; i < options->accounts; ++i) {
            if (!registerShop(client, i, accounts[i]))
                return 1;
            // The upload has to come first, because check fails for a shop without a copy.
            if (!setup.upload(client, accounts[i]) || !setup.check(client, accounts[i])) {
                std::cerr << "load-gen: the first upload of shop " << i << " failed\n";
                return 1;
            }
        }
    }

    // The fraction is dropped: 1.5 s at 3 per second makes 4 requests.
    const auto total = static_cast<std::uint64_t>(options->seconds * options->rate);
    Runner runner(*options, accounts, zip);
    std::vector<std::vector<Sample>> perWorker(static_cast<std::size_t>(options->workers));
    const long rssStart = rssKb(options->serverPid);
    std::printf("RSS at=start kb=%ld\n", rssStart);
    std::fflush(stdout);

    // The short lead lets the threads start before index 0 is due; otherwise their creation would
    // count as latency.
    const auto start = Clock::now() + std::chrono::milliseconds(100);
    std::vector<std::thread> threads;
    for (int w = 0; w < options->workers; ++w) {
        // Room for the largest share, so no vector grows during the run: 30000 requests over 64
        // workers are at most 469 each. The thread captures w by value because the loop goes on
        // changing it.
        perWorker[w].reserve(total / options->workers + 1);
        threads.emplace_back([&, w] { runner.worker(w, start, total, perWorker[w]); });
    }

    // RSS every tenth of the run, so a growth shows as a trend, not one number.
    long rssMax = rssStart;
    long rssMiddle = -1;
    for (int tenth = 1; tenth <= 10; ++tenth) {
        // Waits for absolute times, so the time spent reading and printing doesn't shift later
        // samples.
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(options->seconds * tenth / 10.0)));
        const long rss = rssKb(options->serverPid);
        rssMax = std::max(rssMax, rss);
        if (tenth == 5)
            rssMiddle = rss;
        std::printf("RSS at=%ds kb=%ld done=%llu\n", static_cast<int>(options->seconds * tenth / 10.0), rss,
                    static_cast<unsigned long long>(runner.m_done.load()));
        std::fflush(stdout);
    }
    // perWorker may be read only after this.
    for (std::thread& thread : threads)
        thread.join();
    // Includes the time late workers needed past the schedule, so a backlog lowers the achieved
    // rate: 30000 requests in 62.5 s make 480 per second.
    const auto elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const long rssEnd = rssKb(options->serverPid);

    std::vector<Sample> all;
    for (const auto& samples : perWorker)
        all.insert(all.end(), samples.begin(), samples.end());
    for (int a = 0; a < ActionCount; ++a)
        printResult(kActionNames[a], all, static_cast<Action>(a));
    printResult("all", all, std::nullopt);
    std::printf("RATE target=%.0f achieved=%.1f seconds=%.1f upload_bytes=%zu\n", options->rate,
                static_cast<double>(all.size()) / elapsed, elapsed, zip.size());
    std::printf("RSS start_kb=%ld middle_kb=%ld end_kb=%ld max_kb=%ld\n", rssStart, rssMiddle, rssEnd, rssMax);
    const bool clean = std::all_of(all.begin(), all.end(), [](const Sample& s) { return s.ok; });
    return clean ? 0 : 1;
}
