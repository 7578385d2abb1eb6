#include "archive.h"
#include "http_service.h"
#include "options.h"
#include "storage.h"
#include "sync_files.h"
#include "text.h"

#include <pthread.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

int addHdImage(const AddHdImageOptions& options)
{
    // Beside a running server: its uploads in progress stay where they are.
    Storage storage(options.dataDir, Storage::Mode::Attach);
    SyncFileService files(storage, ServeOptions {}.maxUploadBytes);
    std::printf("%lld\n", static_cast<long long>(files.addHdImage(options)));
    return 0;
}

int archive(const ArchiveOptions& options)
{
    const ArchiveReport report = runArchive(options, [](const std::string& line) {
        std::fprintf(stderr, "stockmere-server: %s\n", line.c_str());
        std::fflush(stderr);
    });
    std::printf("%s\n", archiveSummary(report).c_str());
    return 0;
}

// Lists the kept database copies of a shop, or publishes one again as the newest.
int versions(const VersionsOptions& options)
{
    Storage storage(options.dataDir, Storage::Mode::Attach);
    SyncFileService files(storage, ServeOptions {}.maxUploadBytes, options.keepCopies);
    if (options.restoreVersion != 0) {
        const Json record = files.restoreDataCopy(options.managerId, options.restoreVersion);
        std::printf("restored manager=%lld version=%lld as version=%s\n", static_cast<long long>(options.managerId),
                    static_cast<long long>(options.restoreVersion), record["version_token"].get<std::string>().c_str());
        return 0;
    }
    const auto copies = files.dataCopies(options.managerId);
    if (copies.empty())
        throw std::runtime_error("manager " + std::to_string(options.managerId) + " has no uploaded database");
    for (const auto& copy : copies)
        std::printf("%lld %s%s\n", static_cast<long long>(copy.version), text::isoUtc(copy.uploadTime).c_str(),
                    copy.current ? " current" : "");
    return 0;
}

int serve(const ServeOptions& options)
{
    // Stop signals go to one waiting thread, never to httplib's workers.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that hangs up mid-answer must not end the process.
    std::signal(SIGPIPE, SIG_IGN);

    HttpService service(options);
    const int port = service.bind();
    // The first line of stdout is the port: whoever started us may have asked for port 0.
    std::printf("%d\n", port);
    std::fflush(stdout);
    std::fprintf(stderr, "stockmere-server listening on %s, data in %s\n", service.publicUrl().c_str(),
                 options.dataDir.c_str());

    std::atomic<bool> finished {false};
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // stop() only takes effect once the listener runs.
        while (!finished) {
            if (service.isRunning()) {
                service.stop();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const bool ok = service.run();
    finished = true;
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    std::fprintf(stderr, "stockmere-server stopped\n");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const Command command = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* usage = std::get_if<UsageError>(&command)) {
        std::fprintf(stderr, "stockmere-server: %s\n%s", usage->message.c_str(), usageText().c_str());
        return 2;
    }
    // Everything the server writes (database, key, copies, outbox) is for its own user only.
    ::umask(077);
    try {
        if (const auto* options = std::get_if<AddHdImageOptions>(&command))
            return addHdImage(*options);
        if (const auto* options = std::get_if<ArchiveOptions>(&command))
            return archive(*options);
        if (const auto* options = std::get_if<VersionsOptions>(&command))
            return versions(*options);
        return serve(std::get<ServeOptions>(command));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "stockmere-server: %s\n", error.what());
        return 1;
    }
}
