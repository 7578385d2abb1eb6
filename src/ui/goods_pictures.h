#pragma once

#include <QObject>
#include <QString>

class ApiClient;
class AuthModel;
class IconStore;
class ServiceHosts;

// Where the pictures of goods come from, for the views that show them: the
// shop's icon files on this device, and the server that keeps the shop's
// high-resolution images for the signed-in manager.
class GoodsPictures : public QObject {
    Q_OBJECT
    // Rises whenever the icon files or the cached pictures were thrown away;
    // icon addresses carry it, so nothing drawn before is taken from memory.
    Q_PROPERTY(int generation READ generation NOTIFY picturesChanged)

public:
    GoodsPictures(IconStore& icons, ApiClient& api, const ServiceHosts& hosts, const AuthModel* auth,
                  QObject* parent = nullptr)
        : QObject(parent), m_icons(icons), m_api(api), m_hosts(hosts), m_auth(auth)
    {
    }

    // The image source of an address: a network address as it is, any other
    // non-empty one as a local file; "" for a blank address.
    Q_INVOKABLE static QString sourceFor(const QString& address);
    // The source of the shop's icon file for the goods, or "" when there is none.
    Q_INVOKABLE QString iconFor(const QString& kind, const QString& name) const;

    IconStore& icons() const { return m_icons; }
    int generation() const { return m_generation; }
    // After the icon index was rebuilt: pictures are looked up and loaded anew.
    void invalidate();

    ApiClient& api() const { return m_api; }
    const ServiceHosts& hosts() const { return m_hosts; }
    // The signed-in manager, or "" when none is known.
    QString managerId() const;

signals:
    void picturesChanged();

private:
    IconStore& m_icons;
    int m_generation = 0;
    ApiClient& m_api;
    const ServiceHosts& m_hosts;
    const AuthModel* m_auth;
};
