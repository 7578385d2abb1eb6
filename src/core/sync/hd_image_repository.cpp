/*
 * Fetches a manager's image list once, turns it into lists of full addresses by goods name, and
 * answers lookups from memory. A lookup runs the load first, which returns at once when that
 * manager's images are already held.
 */
#include "sync/hd_image_repository.h"

#include "sync/db_data_model.h"

#include <algorithm>

using nlohmann::ordered_json;

QString HdImageRepository::buildHdImageUrl(const ServiceHosts& hosts, const QString& path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.startsWith(QLatin1String("http://")) || trimmed.startsWith(QLatin1String("https://")))
        return trimmed;
    // The path's folder picks the host. No slash is added between the two, so one of them has to
    // bring it.
    const QString& base = trimmed.contains(QLatin1String("hzt_hd_images2/")) ? hosts.globalFileHost() : hosts.fileHost();
    return base + trimmed;
}

QCoro::Task<> HdImageRepository::refresh(QString managerId)
{
    if (managerId.isEmpty() || (m_images && m_managerId == managerId))
        co_return;
    ++m_requests;
    const ApiParams params{{QStringLiteral("manager_id"), managerId}};
    const ApiResponse response = co_await m_api.get(QStringLiteral("GetManagerAllHDImages"), params);
    // Nothing is stored on this path, so the next call sends the request again.
    if (!response.isSuccess() || !response.data.is_array())
        co_return;

    struct Entry {
        qlonglong index;
        // Points into response.data, which must stay unchanged until the grouping loop is done.
        const ordered_json* record;
    };
    std::vector<Entry> entries;
    for (const auto& element : response.data) {
        if (!element.is_object())
            continue;
        bool ok = false;
        const qlonglong index = jsonMemberText(element, "img_index").trimmed().toLongLong(&ok);
        // A missing or non-numeric index counts as 0. Comparison is by number, so 10 follows 9,
        // and the stable sort keeps the server's order among equals: 2, none, 1 becomes none, 1,
        // 2.
        entries.push_back({ok ? index : 0, &element});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.index < b.index; });

    QHash<QString, QStringList> images;
    for (const Entry& entry : entries) {
        if (jsonMemberText(*entry.record, "is_forbidden") == QLatin1String("1"))
            continue;
        const QString name = jsonMemberText(*entry.record, "goods_name").trimmed();
        const QString address = jsonMemberText(*entry.record, "image_url").trimmed();
        if (name.isEmpty() || address.isEmpty())
            continue;
        // Another shop's relative paths never show here.
        if (!address.startsWith(QLatin1String("http")) && !address.contains(managerId))
            continue;
        images[name].append(buildHdImageUrl(m_hosts, address));
    }
    m_images = std::move(images);
    m_managerId = managerId;
}

QCoro::Task<QStringList> HdImageRepository::urlsForGoods(QString managerId, QString goodsName)
{
    co_await refresh(managerId);
    if (!m_images)
        co_return QStringList();
    // Names were trimmed when stored, so the lookup trims too; an unknown name gives an empty
    // list.
    co_return m_images->value(goodsName.trimmed());
}
