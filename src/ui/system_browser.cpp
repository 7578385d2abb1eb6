/*
 * Turns a page path into a full URL through ServiceHosts and passes it to the launcher; both are
 * held by reference and must outlive this object.
 */
#include "ui/system_browser.h"

SystemBrowser::SystemBrowser(const SystemBrowserLauncher& launcher, const ServiceHosts& hosts,
                             QObject* parent)
    : QObject(parent), m_launcher(launcher), m_hosts(hosts)
{
}

bool SystemBrowser::openWebPage(const QString& path) const
{
    return m_launcher.open(m_hosts.webPage(path));
}

QString SystemBrowser::webPageUrl(const QString& path) const
{
    return m_hosts.webPage(path).toString();
}
