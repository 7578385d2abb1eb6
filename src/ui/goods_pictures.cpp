#include "ui/goods_pictures.h"

#include "features/auth/data/auth_model.h"
#include "sync/icon_store.h"

#include <QUrl>

QString GoodsPictures::sourceFor(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (trimmed.startsWith(QLatin1String("http")) || trimmed.startsWith(QLatin1String("file:"))
        || trimmed.startsWith(QLatin1String("qrc:")))
        return trimmed;
    return QUrl::fromLocalFile(trimmed).toString();
}

QString GoodsPictures::iconFor(const QString& kind, const QString& name) const
{
    const std::optional<QString> path = m_icons.pathFor(kind, name);
    if (!path)
        return {};
    QUrl url = QUrl::fromLocalFile(*path);
    // The image cache keys by address: a new generation never meets an old picture.
    if (m_generation > 0)
        url.setQuery(QStringLiteral("g=%1").arg(m_generation));
    return url.toString();
}

void GoodsPictures::invalidate()
{
    ++m_generation;
    emit picturesChanged();
}

QString GoodsPictures::managerId() const
{
    return m_auth && m_auth->signedIn() ? m_auth->managerId() : QString();
}
