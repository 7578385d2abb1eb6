#pragma once

#include "network/service_hosts.h"
#include "platform/native_channels.h"

#include <QObject>

// QML face of the system browser launcher for pages of the service's web host.
class SystemBrowser : public QObject {
    Q_OBJECT
public:
    SystemBrowser(const SystemBrowserLauncher& launcher, const ServiceHosts& hosts,
                  QObject* parent = nullptr);

    Q_INVOKABLE bool openWebPage(const QString& path) const;
    Q_INVOKABLE QString webPageUrl(const QString& path) const;

private:
    const SystemBrowserLauncher& m_launcher;
    const ServiceHosts& m_hosts;
};
