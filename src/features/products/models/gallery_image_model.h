#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>

// The gallery of one goods: its images on this device (newest first), then
// the shop's server images, each address once.
class GalleryImageModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    struct Image {
        QString url;
        // A row of the goods' image table, which the gallery can delete.
        bool local = false;
    };
    enum Role { UrlRole = Qt::UserRole + 1, LocalRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Blank addresses are skipped, and an address already listed is not listed again.
    static QList<Image> merge(const QStringList& local, const QStringList& server);
    void setImages(QList<Image> images);
    const QList<Image>& images() const { return m_images; }
    Q_INVOKABLE QString urlAt(int row) const;
    Q_INVOKABLE QStringList urls() const;

signals:
    void countChanged();

private:
    QList<Image> m_images;
};
