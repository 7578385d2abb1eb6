// The server's request handling without a socket: an action's parameters
// (a query text, parsed as the listener parses it) and an upload's multipart
// parts, given to the same handlers the listener calls.
//
// Input: the first byte picks the handler. Actions: "<action>\n<query text>".
// Uploads: parts separated by "\n--\n", each "<part name>\n<data>"; when the
// second byte is odd the request carries a signed-in shop's token.
#include "accounts.h"
#include "api.h"
#include "options.h"
#include "storage.h"
#include "sync_files.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// Sets up one complete server in a scratch folder and turns each input into a request for its
// action or upload handler, whose JSON answers must carry an error code. The server is built once
// and serves every input, so what one input stores is still there for the next, and a crash may
// depend on earlier inputs.
struct Server {
    std::filesystem::path dir;
    ServeOptions options;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<AccountService> accounts;
    std::unique_ptr<SyncFileService> files;
    std::unique_ptr<Api> api;
    std::string token;
};

Server& server()
{
    // The static runs the lambda once. The object is never deleted, so it is still valid when the
    // exit handler below asks for its folder.
    static Server* instance = [] {
        auto* s = new Server;
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/stockmere-fuzz-server-XXXXXX";
        if (!::mkdtemp(pattern))
            std::abort();
        s->dir = pattern;
        s->options.dataDir = s->dir;
        // 65536 bytes, low enough for a modest input to go over it.
        s->options.maxUploadBytes = 64 * 1024;
        s->options.kdfIterations = 1;
        // The order matters: each service is given references to the objects made before it.
        s->storage = std::make_unique<Storage>(s->dir);
        s->accounts = std::make_unique<AccountService>(*s->storage, s->options.kdfIterations);
        s->files = std::make_unique<SyncFileService>(*s->storage, s->options.maxUploadBytes, 2);
        s->api = std::make_unique<Api>(*s->accounts, *s->files, *s->storage, s->options);
        const SignedIn shop = s->accounts->registerManager(
            {"fuzzshop", "fuzz-pass-1", "shop@example.com", "blue", "device-1", "127.0.0.1"});
        s->token = shop.token;
        // Runs at exit, long after the static is set, so the call to server() only returns the
        // instance.
        std::atexit([] { std::filesystem::remove_all(server().dir); });
        return s;
    }();
    return *instance;
}

// Every answer is the JSON envelope with a numeric code.
void requireEnvelope(const httplib::Response& response)
{
    // A missing header reads as an empty string, so such an answer is passed over like any other
    // that is not JSON.
    if (response.get_header_value("Content-Type").find("json") == std::string::npos)
        return;
    std::string text = response.body;
    // An answer that ends the connection carries its body in a provider.
    if (response.content_provider_) {
        // Stands in for the connection: it collects what the provider writes and always reports
        // success so that the provider goes on.
        httplib::DataSink sink;
        sink.write = [&text](const char* data, std::size_t length) {
            text.append(data, length);
            return true;
        };
        sink.done = [] {};
        sink.is_writable = [] { return true; };
        response.content_provider_(0, 0, sink);
    }
    const auto body = nlohmann::json::parse(text, nullptr, false);
    if (body.is_discarded() || !body.is_object() || !body.contains("error_code"))
        std::abort();
}

void action(std::string_view input)
{
    // "GetUserInfo\ntype=data" calls GetUserInfo with type=data. Without a newline the whole input
    // is the name and the query is empty.
    const auto newline = input.find('\n');
    const std::string name(input.substr(0, newline));
    const std::string query(newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1));
    httplib::Request request;
    request.method = "GET";
    request.path = "/php/" + name;
    request.remote_addr = "127.0.0.1";
    static const std::regex route("/php/(.+)");
    // The matches hold iterators into request.path, so the path must be set before and not change
    // after. An empty name, or one with a carriage return, doesn't match and is dropped.
    if (!std::regex_match(request.path, request.matches, route))
        return;
    httplib::detail::parse_query_text(query, request.params);
    request.set_header("Authorization", server().token);
    httplib::Response response;
    server().api->handleAction(request, response);
    requireEnvelope(response);
}

void upload(std::string_view input, bool signedIn)
{
    httplib::Request request;
    request.method = "POST";
    request.path = "/php/UploadFilesHztData";
    request.remote_addr = "127.0.0.1";
    request.set_header("Content-Type", "multipart/form-data; boundary=fuzz");
    if (signedIn)
        request.set_header("Authorization", server().token);
    // The first function is for plain bodies and refuses; the second plays the multipart parser.
    const httplib::ContentReader reader(
        [](httplib::ContentReceiver) { return false; },
        [input](httplib::MultipartContentHeader header, httplib::ContentReceiver receiver) {
            std::string_view rest = input;
            while (true) {
                // In "type\ndata\n--\nupFile[]\nPK" the separator is at 9, so the first part is
                // type with data, and the rest starts at 13 with upFile[]. Without a separator,
                // end is npos and substr takes all that is left.
                const auto end = rest.find("\n--\n");
                const std::string_view part = rest.substr(0, end);
                const auto newline = part.find('\n');
                httplib::MultipartFormData form;
                form.name = std::string(part.substr(0, newline));
                if (!header(form))
                    return false;
                if (newline != std::string_view::npos) {
                    const std::string_view data = part.substr(newline + 1);
                    // An empty part gets its header call but no data call. A false from either
                    // callback ends the reading, as a handler that refuses expects.
                    if (!data.empty() && !receiver(data.data(), data.size()))
                        return false;
                }
                if (end == std::string_view::npos)
                    return true;
                rest = rest.substr(end + 4);
            }
        });
    httplib::Response response;
    server().api->handleUpload(request, response, reader);
    requireEnvelope(response);
}

} // namespace

// Builds the server before the first input, so that its cost doesn't count as that input's.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    server();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
    // An even first byte picks an action and leaves the second unused; bytes 3 and 1 make a
    // signed-in upload.
    if (data[0] % 2 == 0)
        action(input);
    else
        upload(input, data[1] % 2 == 1);
    return 0;
}
