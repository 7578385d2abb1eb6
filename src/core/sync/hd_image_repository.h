#pragma once

#include "network/api_client.h"
#include "network/service_hosts.h"

#include <QHash>
#include <QStringList>

#include <optional>

// The shop's high-resolution goods images on the server, grouped by goods
// name; loaded once per repository and manager.
class HdImageRepository {
public:
    HdImageRepository(ApiClient& api, const ServiceHosts& hosts) : m_api(api), m_hosts(hosts) {}

    QCoro::Task<> refresh(QString managerId);
    QCoro::Task<QStringList> urlsForGoods(QString managerId, QString goodsName);
    static QString buildHdImageUrl(const ServiceHosts& hosts, const QString& path);

    int requestsSent() const { return m_requests; }

private:
    ApiClient& m_api;
    const ServiceHosts& m_hosts;
    std::optional<QHash<QString, QStringList>> m_images;
    QString m_managerId;
    int m_requests = 0;
};
