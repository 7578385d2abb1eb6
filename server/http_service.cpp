/*
 * Sets up the HTTP or HTTPS server and connects its routes to the API, the update files, the
 * stored copies and the built-in pages. A parsed request first meets the pre-routing handler,
 * which judges it by its headers and may refuse it before the body is read; otherwise it goes on
 * to the first matching route. Error statuses left without a body get one from the error handler.
 * The per-thread RequestLog is started by the pre-routing handler, filled in along the way, then
 * printed and cleared by the logger. Call bind() before run(); run() blocks, so stop() comes from
 * another thread.
 */
#include "http_service.h"

#include "connection_pool.h"

#include "api_error.h"
#include "pages.h"
#include "text.h"
#include "update_files.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Both the header check and the POST route use this constant; if they differed, large uploads
// would be refused as ordinary bodies.
constexpr std::string_view kUploadPath = "/php/UploadFilesHztData";
// Only the upload has a body worth the name; anything else past this is refused unread.
constexpr std::size_t kMaxOtherBodyBytes = 64 * 1024;
constexpr std::uintmax_t kMaxUpdateInfoBytes = 1024 * 1024;
constexpr std::size_t kMaxHeaderBytes = 32 * 1024;
// Multipart framing and the two text fields around the file of an upload.
constexpr std::uint64_t kUploadFramingBytes = 64 * 1024;
// Requests one kept-alive connection may carry before the server closes it.
constexpr std::size_t kKeepAliveRequests = 1000;

// Matches exactly 32 lowercase hex digits; a name of another length, or one with uppercase
// letters, does not match.
bool isHexSegment(std::string_view segment)
{
    if (segment.size() != 32)
        return false;
    for (const char ch : segment) {
        if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f')))
            return false;
    }
    return true;
}

// The random directory of a stored file is what keeps its URL private, so it stays out of the log.
std::string pathForLog(std::string_view path)
{
    std::string out;
    std::size_t start = 0;
    // After a trailing slash, start equals path.size(); substr() still accepts that position and
    // yields an empty last segment.
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const auto segment = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        out += isHexSegment(segment) ? std::string("<dir>") : std::string(segment);
        if (slash == std::string_view::npos)
            break;
        out += '/';
        start = slash + 1;
    }
    return text::forLog(out, 200);
}

// Plain-text body shared by early refusals and the error handler. A status without its own case
// gives just the number, so 500 becomes "500" and a newline.
std::string statusText(int status)
{
    switch (status) {
    case 400:
        return "400 Bad Request\n";
    case 404:
        return "404 Not Found\n";
    case 405:
        return "405 Method Not Allowed\n";
    case 413:
        return "413 Payload Too Large\n";
    case 411:
        return "411 Length Required\n";
    case 415:
        return "415 Unsupported Media Type\n";
    case 414:
        return "414 URI Too Long\n";
    case 431:
        return "431 Request Header Fields Too Large\n";
    default:
        return std::to_string(status) + "\n";
    }
}

// Adds up names and values only, without separators and line ends, so the total is somewhat below
// the bytes received.
std::size_t headerBytes(const httplib::Request& request)
{
    std::size_t total = 0;
    for (const auto& [name, value] : request.headers)
        total += name.size() + value.size();
    return total;
}

// The declared body length: nullopt when absent; throws on a value that is not a plain number.
std::optional<std::uint64_t> declaredLength(const httplib::Request& request)
{
    if (!request.has_header("Content-Length"))
        return std::nullopt;
    const std::string length = request.get_header_value("Content-Length");
    std::uint64_t value = 0;
    // from_chars takes neither a sign nor leading spaces, and it reports overflow through ec.
    // "12a" stops at the "a", so ptr is not at the end and the value is rejected instead of being
    // read as 12.
    const auto [ptr, ec] = std::from_chars(length.data(), length.data() + length.size(), value);
    if (length.empty() || ec != std::errc() || ptr != length.data() + length.size())
        throw std::invalid_argument("Content-Length");
    return value;
}

// These methods may leave out Content-Length. Others, such as PUT, must declare one or the
// pre-routing handler answers 411.
bool carriesNoBody(const std::string& method)
{
    return method == "GET" || method == "HEAD" || method == "OPTIONS" || method == "DELETE";
}

void writeLogLine(const httplib::Request& request, const httplib::Response& response)
{
    RequestLog& log = currentRequestLog();
    std::string line = text::isoUtc(Storage::now());
    line += ' ';
    line += text::forLog(request.method, 10);
    line += ' ';
    line += pathForLog(request.path);
    line += " action=" + (log.action.empty() ? std::string("-") : log.action);
    // An envelope's own code tells more than the HTTP status, so the status is logged only when no
    // code was set.
    line += log.errorCode ? " code=" + std::to_string(*log.errorCode) : " http=" + std::to_string(response.status);
    // A request that httplib rejects while parsing never reaches the pre-routing handler and so
    // has no start time.
    if (log.start) {
        const auto elapsed = std::chrono::steady_clock::now() - *log.start;
        line += ' ' + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) + "ms";
    }
    line += '\n';
    // One write per line keeps lines of parallel requests whole.
    [[maybe_unused]] const auto ignored = ::write(STDERR_FILENO, line.data(), line.size());
    // The thread goes on to serve other requests; without this reset, one that fails before the
    // pre-routing handler would be logged with this one's action and code.
    log = RequestLog {};
}

std::unique_ptr<httplib::Server> makeServer(const ServeOptions& options)
{
    if (!options.tls())
        return std::make_unique<httplib::Server>();
    auto server = std::make_unique<httplib::SSLServer>(options.tlsCert.c_str(), options.tlsKey.c_str());
    // SSLServer does not throw on a bad certificate or key, it only becomes invalid, so the check
    // here turns that into a startup failure.
    if (!server->is_valid())
        throw std::runtime_error("cannot load the TLS certificate or key");
    return server;
}

std::string defaultPublicUrl(const ServeOptions& options, int port)
{
    const bool v6 = options.listenHost.find(':') != std::string::npos;
    const std::string host = v6 ? "[" + options.listenHost + "]" : options.listenHost;
    return std::string(options.tls() ? "https://" : "http://") + host + ":" + std::to_string(port);
}

} // namespace

// The account service and the API keep references to m_storage, so it must outlive them. Members
// are initialised in the order the class declares them, whatever the order of this list.
HttpService::HttpService(ServeOptions options)
    : m_options(std::move(options))
    , m_storage(m_options.dataDir)
    , m_accounts(m_storage, m_options.kdfIterations,
                 AccountLimits {m_options.hashActionsPerMinute, m_options.registrationsPerAddressPerDay,
                                m_options.mailCodesPerDay})
    , m_files(m_storage, m_options.maxUploadBytes, m_options.keepCopies)
    , m_api(m_accounts, m_files, m_storage, m_options)
    , m_server(makeServer(m_options))
{
    // An empty path means no updates directory was configured; a wrong one stops the start instead
    // of showing up later as missing files.
    if (!m_options.updatesDir.empty() && !std::filesystem::is_directory(m_options.updatesDir))
        throw std::runtime_error("--updates: " + m_options.updatesDir.string() + " is not a directory");
    installRoutes();
}

HttpService::~HttpService() = default;

// Port 0 lets the system choose a free port; the port returned is the real one. Both ways of
// failing end up as -1 and throw.
int HttpService::bind()
{
    int port = m_options.listenPort;
    if (port == 0)
        port = m_server->bind_to_any_port(m_options.listenHost);
    else if (!m_server->bind_to_port(m_options.listenHost, port))
        port = -1;
    if (port <= 0)
        throw std::runtime_error("cannot listen on " + m_options.listenHost + ":" + std::to_string(m_options.listenPort));
    // Set only now because the default URL contains the port, which is not known until binding has
    // succeeded.
    m_publicUrl = m_options.publicUrl.empty() ? defaultPublicUrl(m_options, port) : m_options.publicUrl;
    return port;
}

// Blocks while serving and needs the socket opened by bind(). When the accept loop ends, httplib
// shuts down the task queue, which finishes the connections already queued.
bool HttpService::run()
{
    return m_server->listen_after_bind();
}

void HttpService::stop()
{
    m_server->stop();
}

bool HttpService::isRunning() const
{
    return m_server->is_running();
}

void HttpService::installRoutes()
{
    httplib::Server& server = *m_server;
    // The limit covers the whole multipart body, so a file of exactly maxUploadBytes still fits
    // with its framing. With a maximum of 1000000, a declared length of 1065536 passes and 1065537
    // is refused.
    const std::uint64_t uploadLimit = m_options.maxUploadBytes + kUploadFramingBytes;
    server.set_payload_max_length(static_cast<std::size_t>(uploadLimit));
    // Each read and write waits this long at most; the body deadline bounds the whole.
    server.set_read_timeout(m_options.readTimeoutSeconds, 0);
    server.set_write_timeout(m_options.readTimeoutSeconds, 0);
    // Small answers on kept-alive connections must not wait for the peer's delayed ACK.
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(kKeepAliveRequests);
    const int threads = m_options.threads;
    // httplib owns and deletes the returned queue. The thread count is captured by value because
    // the factory runs later, when the server starts listening.
    server.new_task_queue = [threads] { return new ConnectionPool(static_cast<std::size_t>(threads)); };

    server.set_pre_routing_handler([this, uploadLimit](const httplib::Request& request, httplib::Response& response) {
        // Replaces the whole record, so the elapsed time starts here and no action or code is
        // carried over.
        currentRequestLog() = RequestLog {std::chrono::steady_clock::now(), {}, {}};
        const bool underApi = request.path.starts_with("/php/");
        // Every refusal here comes before the body is read, and ends the connection so it never is.
        const auto refuse = [&](int status, int code, const std::string& message) {
            // Under /php/ the client reads the envelope's code, so the status argument is used
            // only for other paths.
            if (underApi)
                Api::writeEnvelope(response, code, message);
            else
                response.set_content(statusText(status), "text/plain; charset=utf-8");
            if (!underApi)
                response.status = status;
            Api::closeAfterAnswer(response);
            return httplib::Server::HandlerResponse::Handled;
        };
        // httplib limits each header line, not how many there are.
        if (headerBytes(request) > kMaxHeaderBytes)
            return refuse(431, ErrorCode::BadInput, "请求格式错误");
        // httplib would inflate a compressed body without any bound.
        const std::string encoding = request.get_header_value("Content-Encoding");
        // "identity" means uncompressed and passes in any letter case or with spaces around it; a
        // header that is present but empty is refused.
        if (request.has_header("Content-Encoding") && text::asciiLower(text::trim(encoding)) != "identity")
            return refuse(415, ErrorCode::BadInput, "不支持压缩的请求内容");
        // Every body here must announce its size, so the limits apply before reading.
        if (request.has_header("Transfer-Encoding"))
            return refuse(411, ErrorCode::BadInput, "请求格式错误");
        std::optional<std::uint64_t> length;
        try {
            length = declaredLength(request);
        } catch (const std::invalid_argument&) {
            return refuse(400, ErrorCode::BadInput, "请求格式错误");
        }
        // An absent length counts as 0 here, and an explicit "Content-Length: 0" passes as well.
        if (carriesNoBody(request.method)) {
            if (length.value_or(0) > 0)
                return refuse(413, ErrorCode::BadInput, "请求内容过大");
            return httplib::Server::HandlerResponse::Unhandled;
        }
        // httplib would wait for the peer to close before it sees a body without a length.
        if (!length)
            return refuse(411, ErrorCode::BadInput, "请求格式错误");
        if (request.method == "POST" && request.path == kUploadPath) {
            // A stranger's upload is refused from its headers: not one byte of a
            // large body is read (a small one is dropped by the upload handler).
            if (*length > kMaxOtherBodyBytes) {
                // callerForToken() is called without allowDisabled, so a disabled account cannot
                // start a large upload either. An ApiError it throws keeps its own code and
                // message instead of becoming the expired-token answer.
                try {
                    const std::string token = request.get_header_value("Authorization");
                    if (token.empty() || !m_accounts.callerForToken(token))
                        return refuse(200, ErrorCode::TokenExpired, ApiError::tokenExpired().message());
                } catch (const ApiError& error) {
                    return refuse(200, error.code(), error.message());
                }
            }
            // Comes after the token check, so a caller without a valid token learns that first,
            // whatever the size.
            if (*length > uploadLimit)
                return refuse(413, ErrorCode::BadInput, "上传文件过大");
            return httplib::Server::HandlerResponse::Unhandled;
        }
        // Applies to every other path and method that may carry a body: 65536 bytes pass, 65537
        // are refused.
        if (*length > kMaxOtherBodyBytes)
            return refuse(413, ErrorCode::BadInput, "请求内容过大");
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // Failures httplib produces itself: an envelope under /php/, plain text elsewhere.
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& request,
                                                                     httplib::Response& response) {
        // An answer that already has a body or ends the connection was composed on purpose;
        // writing here would replace its message with a general one.
        if (!response.body.empty() || response.get_header_value("Connection") == "close")
            return httplib::Server::HandlerResponse::Unhandled;
        if (request.path.starts_with("/php/")) {
            switch (response.status) {
            case 413:
                Api::writeEnvelope(response, ErrorCode::BadInput, "请求内容过大");
                break;
            case 400:
            case 414:
            case 431:
                Api::writeEnvelope(response, ErrorCode::BadInput, "请求格式错误");
                break;
            case 404:
            case 405:
                Api::writeEnvelope(response, ErrorCode::Mismatch, "不支持的接口");
                break;
            default:
                Api::writeEnvelope(response, ErrorCode::ServerError, ApiError::internal().message());
                break;
            }
            return httplib::Server::HandlerResponse::Handled;
        }
        response.set_content(statusText(response.status), "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    }));

    // Sets only the status. The error handler then supplies the body, so the exception's text does
    // not reach the client.
    server.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
    });

    // httplib calls the logger after writing the answer, on the same thread, so the logged time
    // includes sending the body.
    server.set_logger(writeLogLine);

    // httplib takes the first matching route, so these must be registered before the general /php/
    // pattern, which would otherwise pass them to handleAction(). The name is captured by copy
    // because the handlers outlive the loop.
    for (const std::string name : {"update_api_win.json", "update_api_linux.json"}) {
        server.Get("/php/" + name, [this, name](const httplib::Request&, httplib::Response& response) {
            currentRequestLog().action = name;
            serveUpdateInfo(name, response);
        });
    }
    server.Get(std::string(update_files::kPrefix) + "(.*)",
               [this](const httplib::Request& request, httplib::Response& response) {
                   serveUpdateFile(request, response);
               });
    // The pattern needs at least one character after the slash, so a bare "/php/" does not reach
    // handleAction().
    server.Get(R"(/php/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
        m_api.handleAction(request, response);
    });
    // Must stay ahead of the catch-all POST route below, which would answer uploads as an
    // unsupported action.
    server.Post(std::string(kUploadPath),
                [this](const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader) {
                    m_api.handleUpload(request, response, reader);
                });
    // No other action takes a body: it is never read, and the connection ends after the answer.
    server.Post(R"(/php/(.*))", [](const httplib::Request& request, httplib::Response& response,
                                   const httplib::ContentReader&) {
        currentRequestLog().action = text::forLog(request.matches[1].str(), 64);
        Api::writeEnvelope(response, ErrorCode::Mismatch, "不支持的接口");
        Api::closeAfterAnswer(response);
    });

    server.Get(R"(/hzt_db_files/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        serveStoredFile(request, response);
    });
    // set_content() copies the bytes into the response, so the page data is not needed after the
    // handler returns.
    server.Get("/html/privacy_new.html", [](const httplib::Request&, httplib::Response& response) {
        const auto page = pages::termsHtml();
        response.set_content(page.data(), page.size(), "text/html; charset=utf-8");
    });
    server.Get("/html/app_download.html", [](const httplib::Request&, httplib::Response& response) {
        const auto page = pages::appDownloadHtml();
        response.set_content(page.data(), page.size(), "text/html; charset=utf-8");
    });
    server.Get("/html/privacy_person.html", [](const httplib::Request&, httplib::Response& response) {
        const auto page = pages::privacyHtml();
        response.set_content(page.data(), page.size(), "text/html; charset=utf-8");
    });
}

// Every failure ends in the same "no update" answer: no file, one over 1 MiB, or one that cannot
// be opened. The Linux description is looked up only when an updates directory is set.
void HttpService::serveUpdateInfo(const std::string& name, httplib::Response& response)
{
    // Without an updates directory the Windows description may sit in the data directory.
    std::optional<std::filesystem::path> file;
    if (!m_options.updatesDir.empty())
        file = update_files::find(m_options.updatesDir, name);
    else if (name == "update_api_win.json")
        file = update_files::find(m_options.dataDir, name);
    // With the error_code overload, a file that vanishes after find() leads to the fallback
    // instead of an exception.
    std::error_code error;
    const auto size = file ? std::filesystem::file_size(*file, error) : 0;
    if (file && !error && size <= kMaxUpdateInfoBytes) {
        std::ifstream in(*file, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        if (in) {
            response.set_content(content.str(), "application/json; charset=utf-8");
            return;
        }
    }
    const auto fallback = pages::noUpdateJson();
    response.set_content(fallback.data(), fallback.size(), "application/json; charset=utf-8");
}

void HttpService::serveUpdateFile(const httplib::Request& request, httplib::Response& response)
{
    currentRequestLog().action = "update-file";
    const auto file = update_files::find(m_options.updatesDir, request.matches[1].str());
    if (!file) {
        // Only the status is set; the error handler adds the text.
        response.status = 404;
        return;
    }
    streamFile(*file, "application/octet-stream", response);
}

void HttpService::serveStoredFile(const httplib::Request& request, httplib::Response& response)
{
    // Drops the leading slash, so the lookup receives a relative path beginning with
    // "hzt_db_files/". The route pattern guarantees that the slash is there.
    const auto file = m_files.storedFile(std::string_view(request.path).substr(1));
    if (!file) {
        response.status = 404;
        return;
    }
    streamFile(*file, "application/zip", response);
}

void HttpService::streamFile(const std::filesystem::path& file, const char* contentType, httplib::Response& response)
{
    // The provider runs after this function has returned, so it shares ownership of the stream. A
    // file deleted during the download stays readable through the open stream on POSIX systems.
    auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    // Checked before any header goes out, while a 404 is still possible.
    if (!*stream || error) {
        response.status = 404;
        return;
    }
    // httplib calls the provider repeatedly with the current offset and the bytes still to send. A
    // file of 150000 bytes goes out as 65536, 65536 and 18928, so memory use does not grow with
    // the file.
    response.set_content_provider(
        static_cast<std::size_t>(size), contentType,
        [stream](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            char buffer[64 * 1024];
            // The offset need not follow the previous read, for example when the client asks for a
            // range.
            stream->seekg(static_cast<std::streamoff>(offset));
            stream->read(buffer, static_cast<std::streamsize>(std::min(length, sizeof buffer)));
            const auto got = stream->gcount();
            // Nothing read means the file has become shorter than the announced size; returning
            // false aborts the transfer, since the promised length can no longer be met.
            if (got <= 0)
                return false;
            return sink.write(buffer, static_cast<std::size_t>(got));
        });
}
