/*
 * Holds the base addresses of the API, web pages and file hosts, and joins page paths to the web
 * host. load() starts from the build's defaults, replaces those for which the JSON file has a
 * usable value, then gives the page and file hosts a trailing slash. forServer() derives all four
 * from one root and does not read the file.
 */
#include "network/service_hosts.h"

#include "storage/json_file_store.h"

namespace {

QString withTrailingSlash(QString url)
{
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

// Only absolute http(s) URLs are taken from the file; anything else keeps the default.
void override(QString& target, const nlohmann::ordered_json& json, const char* key)
{
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return;
    const QString value = QString::fromStdString(it->get<std::string>()).trimmed();
    const QUrl url(value);
    // QUrl lowercases the scheme, so "HTTPS" passes too. A bare host name has no scheme and leaves
    // the target unchanged.
    if (url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        target = value;
}

} // namespace

ServiceHosts::ServiceHosts()
    : m_apiBaseUrl(QStringLiteral(STOCKMERE_DEFAULT_API_BASE_URL)),
      m_webHost(QStringLiteral(STOCKMERE_DEFAULT_WEB_HOST)),
      m_fileHost(QStringLiteral(STOCKMERE_DEFAULT_FILE_HOST)),
      m_globalFileHost(QStringLiteral(STOCKMERE_DEFAULT_GLOBAL_FILE_HOST))
{
}

ServiceHosts ServiceHosts::load(const QString& supportDirectory)
{
    ServiceHosts hosts;
    const auto json = JsonFileStore(supportDirectory, kFileName).load();
    override(hosts.m_apiBaseUrl, json, "apiBaseUrl");
    override(hosts.m_webHost, json, "webHost");
    override(hosts.m_fileHost, json, "fileHost");
    override(hosts.m_globalFileHost, json, "globalFileHost");
    // The API base is left out: ApiClient::get() puts its own slash between base and action.
    hosts.m_webHost = withTrailingSlash(hosts.m_webHost);
    hosts.m_fileHost = withTrailingSlash(hosts.m_fileHost);
    hosts.m_globalFileHost = withTrailingSlash(hosts.m_globalFileHost);
    return hosts;
}

ServiceHosts ServiceHosts::forServer(const QString& baseUrl)
{
    ServiceHosts hosts;
    QString root = baseUrl.trimmed();
    // Removes every trailing slash, so a root ending in "//" still yields a single slash before
    // "php".
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    hosts.m_apiBaseUrl = root + QStringLiteral("/php");
    hosts.m_webHost = hosts.m_fileHost = hosts.m_globalFileHost = root + QLatin1Char('/');
    return hosts;
}

QUrl ServiceHosts::webPage(const QString& path) const
{
    QString base = m_webHost;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // Exactly one slash joins base and path, so "html/a" and "/html/a" name the same page.
    return QUrl(base + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path));
}
