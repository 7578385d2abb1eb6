#pragma once

#include "accounts.h"
#include "options.h"
#include "sync_files.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <optional>
#include <string>
#include <unordered_map>

// What the request log line says about the request being handled on this thread.
struct RequestLog {
    std::optional<std::chrono::steady_clock::time_point> start;
    std::string action;
    std::optional<int> errorCode;
};
RequestLog& currentRequestLog();

// Ends the connection of an upload whose body has not arrived by its deadline.
// httplib calls back only when a part's data moves, so a body that trickles
// inside a part's header lines would otherwise hold its worker for as long as
// each byte comes within the read timeout.
class BodyWatchdog {
public:
    BodyWatchdog();
    ~BodyWatchdog();
    BodyWatchdog(const BodyWatchdog&) = delete;
    BodyWatchdog& operator=(const BodyWatchdog&) = delete;

    // Watches the connection of `request` while it lives.
    class Watch {
    public:
        Watch(BodyWatchdog& dog, std::uint64_t id) : m_dog(dog), m_id(id) {}
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        bool expired() const;

    private:
        BodyWatchdog& m_dog;
        std::uint64_t m_id;
    };
    std::unique_ptr<Watch> watch(const httplib::Request& request, std::chrono::steady_clock::time_point deadline);

private:
    struct Entry {
        int fd = -1;
        std::chrono::steady_clock::time_point deadline;
        bool expired = false;
    };
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<std::uint64_t, Entry> m_entries;
    std::uint64_t m_next = 1;
    bool m_stop = false;
    std::thread m_thread;
};

// The actions under /php/: parameters in, JSON envelope out.
class Api {
public:
    Api(AccountService& accounts, SyncFileService& files, Storage& storage, const ServeOptions& options);

    // GET /php/<action>
    void handleAction(const httplib::Request& request, httplib::Response& response);
    // POST /php/UploadFilesHztData, read as a stream so large files go straight to disk.
    void handleUpload(const httplib::Request& request, httplib::Response& response,
                      const httplib::ContentReader& reader);

    static void writeEnvelope(httplib::Response& response, int code, const std::string& message,
                              Json data = Json::array(), const Json& extras = Json::object());
    // Sends the answer already in `response`, then ends the connection: a request
    // body left unread is never read, neither as this body nor as a next request.
    static void closeAfterAnswer(httplib::Response& response);

private:
    struct Context;
    struct Outcome {
        Json data = Json::array();
        std::string message = "成功";
        Json extras = Json::object();
    };
    using Action = std::function<Outcome(Context&)>;

    void addAccountActions();
    void addShopActions();
    void addTestActions();
    void serveCanned(const std::string& name, httplib::Response& response);
    Outcome upload(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader,
                   bool& bodyRead);

    AccountService& m_accounts;
    SyncFileService& m_files;
    Storage& m_storage;
    std::unordered_map<std::string, Action> m_actions;
    bool m_testRoutes = false;
    std::uint64_t m_maxUploadBytes = 0;
    std::chrono::seconds m_bodyTimeout {120};
    BodyWatchdog m_watchdog;
};
