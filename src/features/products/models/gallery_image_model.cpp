#include "features/products/models/gallery_image_model.h"

#include <QSet>

int GalleryImageModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_images.size());
}

QVariant GalleryImageModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Image& image = m_images.at(index.row());
    switch (role) {
    case UrlRole:
    case Qt::DisplayRole:
        return image.url;
    case LocalRole:
        return image.local;
    default:
        return {};
    }
}

QHash<int, QByteArray> GalleryImageModel::roleNames() const
{
    return {{UrlRole, "url"}, {LocalRole, "local"}};
}

QList<GalleryImageModel::Image> GalleryImageModel::merge(const QStringList& local, const QStringList& server)
{
    QList<Image> images;
    QSet<QString> seen;
    const auto add = [&](const QString& url, bool isLocal) {
        if (url.trimmed().isEmpty() || seen.contains(url))
            return;
        seen.insert(url);
        images.append({url, isLocal});
    };
    for (const QString& url : local)
        add(url, true);
    for (const QString& url : server)
        add(url, false);
    return images;
}

void GalleryImageModel::setImages(QList<Image> images)
{
    const bool countMoves = images.size() != m_images.size();
    beginResetModel();
    m_images = std::move(images);
    endResetModel();
    if (countMoves)
        emit countChanged();
}

QString GalleryImageModel::urlAt(int row) const
{
    return row >= 0 && row < m_images.size() ? m_images.at(row).url : QString();
}

QStringList GalleryImageModel::urls() const
{
    QStringList list;
    for (const Image& image : m_images)
        list.append(image.url);
    return list;
}
