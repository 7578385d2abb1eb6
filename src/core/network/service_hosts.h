#pragma once

#include <QString>
#include <QUrl>

// Base URLs of the server's API, web pages and file hosts. Defaults are fixed
// at build time; "service_hosts.json" in the support directory overrides them
// (keys "apiBaseUrl", "webHost", "fileHost", "globalFileHost").
class ServiceHosts {
public:
    static inline const QString kFileName = QStringLiteral("service_hosts.json");

    ServiceHosts();
    static ServiceHosts load(const QString& supportDirectory);
    // Every host on one server: the API under "/php", pages and files at its root.
    // Plain http is taken here because the caller named the server explicitly.
    static ServiceHosts forServer(const QString& baseUrl);

    const QString& apiBaseUrl() const { return m_apiBaseUrl; }
    const QString& webHost() const { return m_webHost; }
    const QString& fileHost() const { return m_fileHost; }
    const QString& globalFileHost() const { return m_globalFileHost; }

    // A page of the web host, e.g. "/html/app_download.html".
    QUrl webPage(const QString& path) const;

private:
    QString m_apiBaseUrl;
    QString m_webHost;
    QString m_fileHost;
    QString m_globalFileHost;
};
