/*
 * Turns HTTP requests into calls on the account and sync-file services and answers them with a
 * JSON envelope. An ordinary action is looked up by name in a table filled at construction; its
 * handler reads parameters and checks rights through a per-request Context, and returns an Outcome
 * that is wrapped on the way out. Uploads take their own path: the token is checked first, then
 * the body streams through a receiver under two deadlines, and the stored file is handed on last.
 * Failures travel as exceptions and become envelopes in the two handle methods. The request log is
 * shared per thread, and a connection whose body was not read to its end is closed after the
 * answer.
 */
#include "api.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "api_error.h"
#include "text.h"

#include <SQLiteCpp/Exception.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

// Limit for one text field of an upload, counted over all the chunks it arrives in: 250 bytes held
// plus a chunk of 10 is refused, exactly 256 passes.
constexpr std::size_t kMaxFieldBytes = 256;
// A refused upload this small is read to its end before the answer, so the peer's
// connection is not reset under the answer.
constexpr std::uint64_t kDrainBodyBytes = 64 * 1024;
constexpr std::chrono::seconds kWatchdogGrace {2};

// An absent header reads as "", so callers test for empty instead of asking first whether the
// header was sent.
std::string headerValue(const httplib::Request& request, const char* name)
{
    return request.get_header_value(name);
}

// Details go to stderr here, while the client gets the general internal error message.
void logInternalError(const std::string& action, const char* what)
{
    const std::string line = text::isoUtc(Storage::now()) + " error in " + text::forLog(action, 64) + ": "
        + text::forLog(what, 300) + "\n";
    // The whole line goes out in a single write, so workers logging at the same time do not
    // interleave it piece by piece. A failed write is ignored, as there is no other place to
    // report it.
    [[maybe_unused]] const auto ignored = ::write(STDERR_FILENO, line.data(), line.size());
}

// Collects the multipart upload: the two text fields in memory, the file part on disk.
class UploadReceiver {
public:
    UploadReceiver(std::filesystem::path scratchDir, bool keepFile, std::uint64_t maxFileBytes,
                   std::chrono::steady_clock::time_point deadline)
        : m_scratchDir(std::move(scratchDir))
        , m_keepFile(keepFile)
        , m_maxFileBytes(maxFileBytes)
        , m_deadline(deadline)
    {
    }

    // Called by httplib at the start of a part, before its data; it picks the target that the
    // following onData calls write to. Returning false makes httplib stop reading the body.
    bool onPart(const httplib::MultipartFormData& part)
    {
        if (std::chrono::steady_clock::now() > m_deadline) {
            m_error = "上传超时";
            // Clearing the flag makes drained() answer false, so the caller treats the rest of the
            // body as unread and closes the connection.
            m_draining = false;
            return false;
        }
        // The upload is already refused, so later parts are let through without touching the
        // fields or opening a file; onData counts their bytes against the drain allowance.
        if (m_draining) {
            m_target = Target::Ignore;
            return true;
        }
        if (part.name == "upFile[]" || part.name == "upFile") {
            if (m_sawFile) {
                m_error = "只能上传一个文件";
                return false;
            }
            m_sawFile = true;
            // The client's file name is never used for storage.
            if (m_keepFile)
                m_file = std::make_unique<files::ScratchFile>(m_scratchDir, ".upload");
            m_target = Target::File;
        } else if (part.name == "type" || part.name == "manager_id" || part.name == "base_version") {
            m_target = Target::Field;
            m_fieldName = part.name;
            // A repeated field starts over, so the last one wins: type=a followed by type=b leaves
            // "b". The entry also exists from here on, which lets field() tell an empty part from
            // an absent one.
            m_fields[m_fieldName].clear();
        } else {
            m_target = Target::Ignore;
        }
        return true;
    }

    // Receives one chunk of the current part; a part may come in many chunks, so sizes are summed
    // across calls and checked before the bytes are kept.
    bool onData(const char* data, std::size_t length)
    {
        // A body that trickles in holds a worker: it has to arrive within the deadline.
        if (std::chrono::steady_clock::now() > m_deadline) {
            m_error = "上传超时";
            m_draining = false;
            return false;
        }
        if (m_draining)
            return drain(length);
        switch (m_target) {
        case Target::File:
            // Checked before the write, so no byte past the limit reaches the disk; a file of
            // exactly the limit is accepted.
            if (m_fileBytes + length > m_maxFileBytes) {
                // A little over the limit is read on and dropped, so the refusal
                // reaches the peer instead of a reset connection; more stays unread.
                m_error = "上传文件过大";
                m_draining = true;
                m_file.reset();
                // Just the part of this chunk beyond the limit counts as drained. With a limit of
                // 100, 90 bytes stored and a chunk of 30, that is 90 + 30 - 100 = 20.
                return drain(m_fileBytes + length - m_maxFileBytes);
            }
            // Without a scratch file the bytes are still counted and limited, just not written.
            if (m_file && !m_file->write(data, length)) {
                m_error = "服务器存储失败";
                return false;
            }
            m_fileBytes += length;
            return true;
        case Target::Field:
            if (m_fields[m_fieldName].size() + length > kMaxFieldBytes) {
                m_error = "参数无效: " + m_fieldName;
                return false;
            }
            m_fields[m_fieldName].append(data, length);
            return true;
        case Target::Ignore:
            return true;
        }
        return true;
    }

    const std::string& error() const { return m_error; }
    // Whether the rest of a refused body was read and dropped.
    bool drained() const { return m_draining; }
    bool sawFile() const { return m_sawFile; }
    std::uint64_t fileBytes() const { return m_fileBytes; }
    // Borrowed pointer; the receiver keeps ownership. It is null before a file part arrives, when
    // files are not kept, and after an oversized upload was dropped.
    files::ScratchFile* file() const { return m_file.get(); }
    // nullopt means the part was not sent; a part sent without content gives "".
    std::optional<std::string> field(const std::string& name) const
    {
        const auto found = m_fields.find(name);
        return found == m_fields.end() ? std::nullopt : std::optional<std::string>(found->second);
    }

private:
    enum class Target { File, Field, Ignore };
    std::filesystem::path m_scratchDir;
    bool m_keepFile;
    std::uint64_t m_maxFileBytes;
    // Steady clock, so a change of the system time neither shortens nor extends an upload.
    std::chrono::steady_clock::time_point m_deadline;
    // Where onData sends its bytes; each new part resets it.
    Target m_target = Target::Ignore;
    std::string m_fieldName;
    std::map<std::string, std::string> m_fields;
    std::unique_ptr<files::ScratchFile> m_file;
    // Counts bytes read after the refusal. A total of 65536 still continues; one more ends the
    // reading and clears m_draining, which tells the caller that the body was not finished.
    bool drain(std::uint64_t length)
    {
        m_drainedBytes += length;
        if (m_drainedBytes <= kDrainBodyBytes)
            return true;
        m_draining = false;
        return false;
    }

    bool m_sawFile = false;
    std::uint64_t m_fileBytes = 0;
    bool m_draining = false;
    std::uint64_t m_drainedBytes = 0;
    std::string m_error;
};

// The socket of this process connected to the request's peer: the one httplib
// reads the request from.
int socketOf(const httplib::Request& request)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        int fd = -1;
        const std::string name = entry.path().filename().string();
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc())
            continue;
        sockaddr_storage peer {};
        // Both lengths are set afresh for each descriptor, because the calls below overwrite them
        // with the size they filled in.
        socklen_t peerLength = sizeof peer;
        sockaddr_storage local {};
        socklen_t localLength = sizeof local;
        // Files, pipes and listening sockets have no peer, so the call fails for them and they are
        // skipped.
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0)
            continue;
        const auto describe = [](const sockaddr_storage& address, std::string& host, int& port) {
            char text[INET6_ADDRSTRLEN] = {};
            if (address.ss_family == AF_INET) {
                const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
                ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
                port = ntohs(v4->sin_port);
            } else if (address.ss_family == AF_INET6) {
                const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
                ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
                port = ntohs(v6->sin6_port);
            } else {
                return false;
            }
            host = text;
            return true;
        };
        std::string peerHost;
        int peerPort = -1;
        std::string localHost;
        int localPort = -1;
        // The peer's port alone is not enough: two clients on different hosts may use the same
        // one. Peer address, peer port and local port must all agree.
        if (describe(peer, peerHost, peerPort) && describe(local, localHost, localPort) && peerPort == request.remote_port
            && peerHost == request.remote_addr && localPort == request.local_port)
            return fd;
    }
    return -1;
}

} // namespace

// The thread starts inside the initializer and uses the mutex, the condition, the entries and the
// stop flag at once, so those members must be declared before m_thread.
BodyWatchdog::BodyWatchdog()
    : m_thread([this] { run(); })
{
}

BodyWatchdog::~BodyWatchdog()
{
    {
        // Set under the mutex, so the thread cannot test m_stop, miss the wake-up and then sleep
        // on, which would leave join() waiting.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

// Takes the entry out under the same mutex that run() holds while it shuts sockets down. Once this
// returns, the watchdog can no longer touch the descriptor, even if its number is reused. The
// watchdog must outlive its watches.
BodyWatchdog::Watch::~Watch()
{
    std::lock_guard lock(m_dog.m_mutex);
    m_dog.m_entries.erase(m_id);
}

bool BodyWatchdog::Watch::expired() const
{
    std::lock_guard lock(m_dog.m_mutex);
    const auto found = m_dog.m_entries.find(m_id);
    return found != m_dog.m_entries.end() && found->second.expired;
}

// Registers the request until the returned Watch is destroyed, so the caller has to hold on to it
// while reading.
std::unique_ptr<BodyWatchdog::Watch> BodyWatchdog::watch(const httplib::Request& request,
                                                         std::chrono::steady_clock::time_point deadline)
{
    // Looked up before the lock is taken, so scanning the descriptors does not hold up other
    // uploads. With -1 the entry still expires, but no socket is shut down.
    const int fd = socketOf(request);
    std::uint64_t id = 0;
    {
        std::lock_guard lock(m_mutex);
        id = m_next++;
        m_entries[id] = Entry {fd, deadline, false};
    }
    // The new deadline may be earlier than the one the thread sleeps towards, so it has to wake
    // and work out its next wait again.
    m_wake.notify_all();
    return std::make_unique<Watch>(*this, id);
}

// Each round marks what is overdue and finds the nearest deadline among the rest. The mutex is
// held except during the waits, and a spurious wake-up merely costs one more round.
void BodyWatchdog::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        auto next = std::chrono::steady_clock::time_point::max();
        const auto now = std::chrono::steady_clock::now();
        for (auto& [id, entry] : m_entries) {
            // An expired entry stays until its Watch goes, so that expired() can report it;
            // skipping it keeps the socket from being shut down twice and the loop from spinning
            // on a past deadline.
            if (entry.expired)
                continue;
            if (entry.deadline <= now) {
                // Still watched, so the handler is still reading and the socket is still
                // this connection's. httplib takes a socket it cannot read from for a
                // closed one and answers nothing, so both directions end here.
                entry.expired = true;
                if (entry.fd >= 0)
                    ::shutdown(entry.fd, SHUT_RDWR);
            } else {
                next = std::min(next, entry.deadline);
            }
        }
        // Nothing is pending, so sleep until a new watch or the destructor notifies.
        if (next == std::chrono::steady_clock::time_point::max())
            m_wake.wait(lock);
        else
            m_wake.wait_until(lock, next);
    }
}

// One log per thread, which lets any code on the worker reach it without passing it along. The
// object is reused by the thread's next request, so a value stays until it is overwritten.
RequestLog& currentRequestLog()
{
    thread_local RequestLog log;
    return log;
}

// One request as an action sees it. It holds references, so it must not be kept beyond the call.
// The readers throw ApiError, which handleAction turns into the answer.
struct Api::Context {
    Api& api;
    const httplib::Request& request;
    httplib::Response& response;
    bool wroteResponse = false;  // a test action answered without an envelope

    bool has(const char* name) const { return request.has_param(name); }

    // Absent parameters read as "".
    std::string optional(const char* name) const
    {
        std::string value = request.get_param_value(name);
        // Refused here, so the services and the JSON they build are not handed broken UTF-8 from a
        // parameter.
        if (!text::isValidUtf8(value))
            throw ApiError::invalid(name);
        return value;
    }

    // Just the presence is checked: a parameter sent as "name=" passes and gives "".
    std::string required(const char* name) const
    {
        if (!request.has_param(name))
            throw ApiError::missing(name);
        return optional(name);
    }

    // Stricter than required(): blanks around the number are trimmed, and a value of nothing but
    // blanks counts as missing, not invalid.
    std::int64_t id(const char* name) const
    {
        const std::string value = text::trim(required(name));
        if (value.empty())
            throw ApiError::missing(name);
        const auto parsed = text::parseId(value);
        if (!parsed)
            throw ApiError::invalid(name);
        return *parsed;
    }

    Caller caller() const
    {
        // The header's whole value is the token; no scheme word in front of it is stripped.
        const std::string token = headerValue(request, "Authorization");
        if (token.empty())
            throw ApiError::tokenExpired();
        // allowDisabled keeps its default, so a disabled account's token is answered like an
        // expired one.
        const auto found = api.m_accounts.callerForToken(token);
        if (!found)
            throw ApiError::tokenExpired();
        return *found;
    }

    // The shop owner's own actions.
    std::int64_t manager() const
    {
        // The token is checked before manager_id is read, so a caller without a valid one gets the
        // token error even when the parameter is missing too.
        const Caller who = caller();
        const auto managerId = id("manager_id");
        // For a clerk managerId is the shop's manager, so this passes in the clerk's own shop and
        // the role test below is what refuses. A clerk naming another shop gets the other-shop
        // error instead.
        if (who.managerId != managerId)
            throw ApiError::otherShop();
        if (who.isClerk)
            throw ApiError(ErrorCode::Refused, "仅店长可以进行此操作");
        return managerId;
    }

    // Reading and syncing the shop: its manager or one of its clerks.
    std::int64_t shop() const
    {
        const Caller who = caller();
        const auto managerId = id("manager_id");
        if (who.managerId != managerId)
            throw ApiError::otherShop();
        return managerId;
    }
};

// The action table is filled here and later read without a lock, so it must not change once
// requests are served. Its lambdas capture this, so the object must stay at its address.
Api::Api(AccountService& accounts, SyncFileService& files, Storage& storage, const ServeOptions& options)
    : m_accounts(accounts)
    , m_files(files)
    , m_storage(storage)
    , m_testRoutes(options.testRoutes)
    , m_maxUploadBytes(options.maxUploadBytes)
    , m_bodyTimeout(options.bodyTimeoutSeconds)
{
    addAccountActions();
    addShopActions();
    if (m_testRoutes)
        addTestActions();
}

// Rewraps a finished answer so that the connection ends with it. Needed after a body that was not
// read to its end: the leftover bytes would otherwise be taken for the next request. Call it last,
// once the body and its type are set.
void Api::closeAfterAnswer(httplib::Response& response)
{
    const std::string type = response.get_header_value("Content-Type");
    // Headers may repeat in httplib, and the provider call below adds a Content-Type of its own.
    response.headers.erase("Content-Type");
    // Shared ownership keeps the bytes alive until httplib calls the provider, which happens after
    // this method has returned.
    auto body = std::make_shared<std::string>(std::move(response.body));
    response.body.clear();
    response.set_header("Connection", "close");
    // A provider that reports failure after the last chunk makes httplib close the socket.
    response.set_chunked_content_provider(type.empty() ? "text/plain" : type,
                                          [body](std::size_t, httplib::DataSink& sink) {
                                              sink.write(body->data(), body->size());
                                              sink.done();
                                              return false;
                                          });
}

void Api::writeEnvelope(httplib::Response& response, int code, const std::string& message, Json data,
                        const Json& extras)
{
    Json envelope = Json::object();
    envelope["error_code"] = code;
    envelope["error_msg"] = message;
    envelope["data"] = std::move(data);
    // Extras go in last at the top level, beside data, so a key equal to one of the three above
    // would replace it.
    for (const auto& [key, value] : extras.items())
        envelope[key] = value;
    // Failures are answered with 200 as well; the client tells them apart by error_code. This also
    // replaces a status httplib set while reading.
    response.status = 200;
    // Invalid UTF-8 is replaced instead of throwing. The envelope is also written inside catch
    // blocks, where a second exception would escape the handler.
    response.set_content(envelope.dump(-1, ' ', false, Json::error_handler_t::replace),
                         "application/json; charset=utf-8");
    currentRequestLog().errorCode = code;
}

void Api::handleAction(const httplib::Request& request, httplib::Response& response)
{
    const std::string name = request.matches.size() > 1 ? request.matches[1].str() : std::string();
    currentRequestLog().action = text::forLog(name, 64);
    Context context {*this, request, response};
    try {
        // Canned names are not in the action table, so they are taken out by prefix first; the
        // prefix is 13 characters long, so "_test/canned/a.json" leaves "a.json".
        if (m_testRoutes && name.rfind("_test/canned/", 0) == 0) {
            serveCanned(name.substr(13), response);
            return;
        }
        const auto action = m_actions.find(name);
        if (action == m_actions.end())
            throw ApiError(ErrorCode::Mismatch, "不支持的接口");
        Outcome outcome = action->second(context);
        if (!context.wroteResponse)
            writeEnvelope(response, ErrorCode::Ok, outcome.message, std::move(outcome.data), outcome.extras);
    } catch (const ApiError& error) {
        writeEnvelope(response, error.code(), error.message());
    } catch (const std::exception& error) {
        logInternalError(name, error.what());
        writeEnvelope(response, ErrorCode::ServerError, ApiError::internal().message());
    }
}

void Api::handleUpload(const httplib::Request& request, httplib::Response& response,
                       const httplib::ContentReader& reader)
{
    currentRequestLog().action = "UploadFilesHztData";
    // Stays false when upload() throws before the body is finished, so such a connection is closed
    // below.
    bool bodyRead = false;
    try {
        Outcome outcome = upload(request, response, reader, bodyRead);
        writeEnvelope(response, ErrorCode::Ok, outcome.message, std::move(outcome.data), outcome.extras);
    } catch (const ApiError& error) {
        writeEnvelope(response, error.code(), error.message());
    } catch (const std::exception& error) {
        logInternalError("UploadFilesHztData", error.what());
        writeEnvelope(response, ErrorCode::ServerError, ApiError::internal().message());
    }
    if (!bodyRead)
        closeAfterAnswer(response);
}

Api::Outcome Api::upload(const httplib::Request& request, httplib::Response& response,
                         const httplib::ContentReader& reader, bool& bodyRead)
{
    // The token is known before the body: a stranger's bytes are read but never written.
    std::optional<Caller> who;
    // Kept instead of thrown at once, so that a small body can be drained before the refusal is
    // answered.
    std::optional<ApiError> refusal;
    try {
        const std::string token = headerValue(request, "Authorization");
        who = token.empty() ? std::nullopt : m_accounts.callerForToken(token);
    } catch (const ApiError& error) {
        refusal = error;
    }

    const bool multipart = request.is_multipart_form_data();
    if (!who || !multipart) {
        // Refused from the headers alone. A small body is read and dropped so the
        // answer reaches the peer intact; a large one stays unread.
        std::uint64_t declared = 0;
        const std::string length = headerValue(request, "Content-Length");
        std::from_chars(length.data(), length.data() + length.size(), declared);
        if (declared <= kDrainBodyBytes) {
            // The callbacks return true to read on and drop what they get. httplib wants the part
            // form for multipart bodies and the plain form for others.
            bodyRead = multipart ? reader([](const httplib::MultipartFormData&) { return true; },
                                          [](const char*, std::size_t) { return true; })
                                 : reader([](const char*, std::size_t) { return true; });
        }
        if (refusal)
            throw *refusal;
        if (!who)
            throw ApiError::tokenExpired();
        throw ApiError(ErrorCode::BadInput, "上传格式错误");
    }
    // Time counts from the start of the request where the log has it, so time spent before this
    // point is part of the allowance.
    const auto start = currentRequestLog().start.value_or(std::chrono::steady_clock::now());
    UploadReceiver receiver(m_storage.scratchDir(), true, m_maxUploadBytes, start + m_bodyTimeout);
    // Later than the receiver's own deadline: where data still moves, the receiver stops
    // first and answers; the watchdog only ends a connection stuck where no callback runs.
    const auto watch = m_watchdog.watch(request, start + m_bodyTimeout + kWatchdogGrace);
    const bool complete =
        reader([&](const httplib::MultipartFormData& part) { return receiver.onPart(part); },
               [&](const char* data, std::size_t length) { return receiver.onData(data, length); });
    // The connection can be kept only if the body really ended. A file slightly over the limit
    // also qualifies: its error is set, but the rest was drained, so the next request starts at
    // the right byte.
    bodyRead = complete && (receiver.error().empty() || receiver.drained()) && !watch->expired();
    // Tested before the general checks, because a socket shut by the watchdog also makes the read
    // incomplete and would otherwise be reported as a broken upload.
    if (watch->expired())
        throw ApiError(ErrorCode::BadInput, "上传超时");
    // httplib answers 413 itself when the declared length is past the limit.
    if (response.status == 413)
        throw ApiError(ErrorCode::BadInput, "上传文件过大");
    if (!receiver.error().empty())
        throw ApiError(ErrorCode::BadInput, receiver.error());
    if (!complete)
        throw ApiError(ErrorCode::BadInput, "上传内容不完整");

    // Blank counts as missing, and the trimmed value is what the checks below see.
    const auto field = [&](const char* name) {
        const auto value = receiver.field(name);
        if (!value || text::trim(*value).empty())
            throw ApiError::missing(name);
        return text::trim(*value);
    };
    const std::string kind = field("type");
    if (!SyncFileService::isKnownKind(kind))
        throw ApiError::invalid("type");
    const auto managerId = text::parseId(field("manager_id"));
    if (!managerId)
        throw ApiError::invalid("manager_id");
    // Clerks may upload too, as their managerId is that of the shop.
    if (who->managerId != *managerId)
        throw ApiError::otherShop();
    if (!receiver.sawFile())
        throw ApiError::missing("upFile[]");
    if (receiver.fileBytes() == 0)
        throw ApiError(ErrorCode::BadInput, "上传文件为空");
    // Optional: the version the device last installed. Without it an upload replaces
    // whatever is current, as other editions expect; with it a stale upload is refused.
    std::optional<std::int64_t> baseVersion;
    if (const auto base = receiver.field("base_version"); base && !text::trim(*base).empty()) {
        const std::string value = text::trim(*base);
        // "0" is taken as it stands without asking parseId; other text must parse. So "0" gives 0,
        // "7" gives 7, and a blank field leaves the version unset.
        baseVersion = value == "0" ? std::optional<std::int64_t>(0) : text::parseId(value);
        if (!baseVersion)
            throw ApiError::invalid("base_version");
    }

    Outcome outcome;
    // The pointer is not null here: files are kept, a file part was seen, and the one path that
    // drops the file sets an error already thrown above.
    outcome.data = m_files.storeUpload(*managerId, kind, *receiver.file(), baseVersion);
    outcome.message = "上传成功";
    return outcome;
}

void Api::addAccountActions()
{
    m_actions["UserLogin"] = [this](Context& c) {
        // One route serves both login and registration, chosen by this parameter. Absent
        // credentials reach the service as "", so judging them is left to it.
        const std::string action = c.required("action");
        Outcome outcome;
        if (action == "login") {
            SignedIn signedIn = m_accounts.login(c.optional("userName"), c.optional("password"), c.request.remote_addr);
            outcome.extras["user_token"] = signedIn.token;
            outcome.data = Json::array({std::move(signedIn.user)});
            outcome.message = "登录成功";
        } else if (action == "register") {
            // The values fill Registration in the order of its fields. All six are strings, so a
            // swapped pair would still compile.
            SignedIn signedIn = m_accounts.registerManager({c.optional("userName"), c.optional("password"),
                                                            c.optional("email"), c.optional("security"),
                                                            headerValue(c.request, "X-Device-Id"),
                                                            c.request.remote_addr});
            outcome.extras["user_token"] = signedIn.token;
            outcome.data = Json::array({std::move(signedIn.user)});
            outcome.message = "注册成功";
        } else {
            throw ApiError::invalid("action");
        }
        return outcome;
    };

    m_actions["GetUserInfo"] = [this](Context& c) {
        const std::string token = c.required("user_token");
        // The parameter names the account; a header, when sent, must name the same one.
        const std::string header = headerValue(c.request, "Authorization");
        // The parameter may be present but empty, which required() lets through, so it is tested
        // here.
        if (token.empty() || (!header.empty() && header != token))
            throw ApiError::tokenExpired();
        // The one lookup that lets a disabled account through, so its device can still read its
        // own record.
        const auto caller = m_accounts.callerForToken(token, true);
        if (!caller)
            throw ApiError::tokenExpired();
        Outcome outcome;
        outcome.data = Json::array({m_accounts.userInfo(*caller, token)});
        return outcome;
    };

    m_actions["CheckDeviceAccount"] = [this](Context& c) {
        Outcome outcome;
        for (const auto& name : m_accounts.namesForDevice(headerValue(c.request, "X-Device-Id")))
            outcome.data.push_back(name);
        return outcome;
    };

    // The name contains a slash, so the route's capture has to keep slashes for this entry to be
    // found.
    m_actions["PHPMailer/email"] = [this](Context& c) {
        m_accounts.sendMailCode(c.optional("userName"), c.optional("email"));
        Outcome outcome;
        outcome.message = "验证码已发送";
        return outcome;
    };

    m_actions["ResetPsdByEmail"] = [this](Context& c) {
        m_accounts.resetByEmail(c.optional("userName"), c.optional("email"), c.optional("code"), c.optional("password"),
                                c.request.remote_addr);
        Outcome outcome;
        outcome.message = "密码重置成功";
        return outcome;
    };

    m_actions["ResetPsdBySecurity"] = [this](Context& c) {
        m_accounts.resetBySecurity(c.optional("userName"), c.optional("security"), c.optional("password"),
                                   c.request.remote_addr);
        Outcome outcome;
        outcome.message = "密码重置成功";
        return outcome;
    };

    m_actions["UpdateUserInfo"] = [this](Context& c) {
        // Taken in a statement of its own, because the order in which call arguments are evaluated
        // is not fixed; this way rights are checked before the other parameters. The clerk actions
        // below do the same.
        const auto managerId = c.manager();
        m_accounts.updateShopName(managerId, c.required("shop_name"));
        Outcome outcome;
        outcome.message = "修改成功";
        return outcome;
    };

    m_actions["GetClerkList"] = [this](Context& c) {
        Outcome outcome;
        outcome.data = m_accounts.clerkList(c.manager());
        return outcome;
    };

    m_actions["CreateClerk"] = [this](Context& c) {
        const auto managerId = c.manager();
        Outcome outcome;
        outcome.data = Json::array({m_accounts.createClerk(managerId, c.required("userName"))});
        outcome.message = "创建成功";
        return outcome;
    };

    m_actions["UpdateClerkAuth"] = [this](Context& c) {
        const auto managerId = c.manager();
        // The clerk's id comes from the client, so the manager's id goes along for the service to
        // tie the two together.
        m_accounts.updateClerkPowerLevel(managerId, c.id("clerk_id"), c.required("power_level"));
        Outcome outcome;
        outcome.message = "修改成功";
        return outcome;
    };

    m_actions["UpdateClerkWarehouseAuth"] = [this](Context& c) {
        const auto managerId = c.manager();
        m_accounts.updateClerkWarehouses(managerId, c.id("clerk_id"), c.required("warehouse_level"));
        Outcome outcome;
        outcome.message = "修改成功";
        return outcome;
    };

    m_actions["ResetClerkToken"] = [this](Context& c) {
        const auto managerId = c.manager();
        SignedIn clerk = m_accounts.resetClerkToken(managerId, c.id("clerk_id"));
        Outcome outcome;
        outcome.data = Json::array({std::move(clerk.user)});
        // The token goes beside data under the same key as at login, while the clerk's record is
        // the single element of data.
        outcome.extras["user_token"] = clerk.token;
        outcome.message = "重置成功";
        return outcome;
    };
}

void Api::addShopActions()
{
    // The actions here use shop() instead of manager(), so clerks may call them as well.
    m_actions["GetManagerAllHDImages"] = [this](Context& c) {
        Outcome outcome;
        outcome.data = m_files.hdImages(c.shop());
        return outcome;
    };

    m_actions["CheckHztData"] = [this](Context& c) {
        const auto managerId = c.shop();
        const std::string kind = c.required("type");
        if (!SyncFileService::isKnownKind(kind))
            throw ApiError::invalid("type");
        Outcome outcome;
        outcome.data = m_files.currentCopy(managerId, kind);
        return outcome;
    };

    m_actions["GetArchiveFilesList"] = [this](Context& c) {
        Outcome outcome;
        outcome.data = m_files.archiveList(c.shop());
        return outcome;
    };
}

// Test runs only: answers the bytes a test left in DIR/canned/<name>, so the
// client can be shown answers this server never gives by itself.
void Api::serveCanned(const std::string& name, httplib::Response& response)
{
    // Excluding slashes and a leading dot keeps the name inside the canned directory: "a.json" is
    // plain, while "../a" and ".a" are not.
    const bool plain = !name.empty() && name.size() <= 64 && name.front() != '.'
        && std::all_of(name.begin(), name.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
           });
    std::ifstream file;
    if (plain)
        file.open(m_storage.dataDir() / "canned" / name, std::ios::binary);
    if (!file) {
        response.status = 404;
        response.set_content("no such canned answer\n", "text/plain; charset=utf-8");
        currentRequestLog().errorCode = 404;
        return;
    }
    std::string body((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    response.status = 200;
    response.set_content(body, name.size() > 5 && name.ends_with(".json") ? "application/json; charset=utf-8"
                                                                           : "application/octet-stream");
}

void Api::addTestActions()
{
    // Malformed answers for the client's own error handling.
    m_actions["_test/status"] = [](Context& c) {
        const std::string value = c.required("code");
        int status = 0;
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), status);
        // The whole text must be used up: "20x" parses as 20 but stops short of the end and is
        // refused. Codes below 200 are interim in HTTP and cannot stand as a final answer.
        if (ec != std::errc() || ptr != value.data() + value.size() || status < 200 || status > 599)
            throw ApiError::invalid("code");
        c.response.status = status;
        c.response.set_content("status " + value + "\n", "text/plain; charset=utf-8");
        c.wroteResponse = true;
        return Outcome {};
    };

    m_actions["_test/notjson"] = [](Context& c) {
        c.response.status = 200;
        c.response.set_content("<html>oops", "text/html; charset=utf-8");
        c.wroteResponse = true;
        return Outcome {};
    };

    m_actions["_test/array"] = [](Context& c) {
        c.response.status = 200;
        c.response.set_content("[1,2]", "application/json; charset=utf-8");
        c.wroteResponse = true;
        return Outcome {};
    };

    m_actions["_test/sleep"] = [](Context& c) {
        const std::string value = c.required("ms");
        long long ms = 0;
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), ms);
        if (ec != std::errc() || ptr != value.data() + value.size() || ms < 0)
            throw ApiError::invalid("ms");
        // Capped so a test cannot hold a worker for more than ten seconds: 20000 sleeps 10000 ms.
        // The normal envelope follows, as wroteResponse stays false.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(ms, 10000)));
        return Outcome {};
    };

    m_actions["_test/envelope"] = [](Context& c) {
        const std::string code = c.optional("code");
        Json codeValue = code;
        // Numeric text becomes a JSON number, anything else stays a string.
        if (!code.empty()) {
            // Parsed without exceptions, so bad text comes back as discarded. "12" becomes the
            // number 12, "abc" fails to parse, and "true" parses but is no number, so both stay
            // strings.
            const Json parsed = Json::parse(code, nullptr, false);
            if (!parsed.is_discarded() && parsed.is_number())
                codeValue = parsed;
        }
        Json envelope = Json::object();
        envelope["error_code"] = codeValue;
        envelope["error_msg"] = c.optional("msg");
        envelope["data"] = Json::array();
        c.response.status = 200;
        // Written here and not through writeEnvelope, whose code is an int and could not carry a
        // string.
        c.response.set_content(envelope.dump(-1, ' ', false, Json::error_handler_t::replace),
                               "application/json; charset=utf-8");
        c.wroteResponse = true;
        return Outcome {};
    };
}
