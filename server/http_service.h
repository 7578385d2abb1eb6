#pragma once

#include "accounts.h"
#include "api.h"
#include "options.h"
#include "storage.h"
#include "sync_files.h"

#include <httplib.h>

#include <memory>
#include <string>

// The whole server: storage, services and the HTTP(S) listener.
class HttpService {
public:
    explicit HttpService(ServeOptions options);
    ~HttpService();

    // Binds the listening socket; answers the port (the chosen one for port 0). Throws on failure.
    int bind();
    // Serves until stop(); false when the listener failed.
    bool run();
    void stop();
    bool isRunning() const;

    const std::string& publicUrl() const { return m_publicUrl; }

private:
    void installRoutes();
    void serveStoredFile(const httplib::Request& request, httplib::Response& response);
    static void streamFile(const std::filesystem::path& file, const char* contentType, httplib::Response& response);
    void serveUpdateInfo(const std::string& name, httplib::Response& response);
    void serveUpdateFile(const httplib::Request& request, httplib::Response& response);

    ServeOptions m_options;
    Storage m_storage;
    AccountService m_accounts;
    SyncFileService m_files;
    Api m_api;
    std::unique_ptr<httplib::Server> m_server;
    std::string m_publicUrl;
};
