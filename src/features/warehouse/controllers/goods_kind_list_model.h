#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QVariantMap>
#include <qqmlintegration.h>

// The goods kind sheet's own copy of the kinds, shown filtered by the search
// text. Rows address kinds by their position in the whole list, since a
// rename may leave two equal names side by side (the store keeps the first).
// Every change announces the whole list at once, for the caller to store.
class GoodsKindListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList kinds READ kinds NOTIFY kindsChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // Dragging a tile only makes sense while every kind is shown.
    Q_PROPERTY(bool canRearrange READ canRearrange NOTIFY searchTextChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { KindRole = Qt::UserRole + 1, PositionRole, DeletableRole };

    static const QString kInUse;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QStringList kinds() const { return m_kinds; }
    QString searchText() const { return m_search; }
    void setSearchText(const QString& text);
    bool canRearrange() const;
    int count() const { return rowCount(); }

    // A fresh copy sorted as texts, with the number of goods of each kind.
    Q_INVOKABLE void load(const QStringList& kinds, const QVariantMap& usage);
    // A kind no goods use may be deleted.
    Q_INVOKABLE bool canDelete(const QString& kind) const;
    // A new name goes in front unless it is there already.
    Q_INVOKABLE bool add(const QString& name);
    // Replaces the kind at `position` (in the whole list) in place.
    Q_INVOKABLE bool rename(int position, const QString& name);
    // The refusal text, or empty when the kind was removed.
    Q_INVOKABLE QString remove(int position);
    // Takes the kind at `from` out and puts it where the kind at `to` stood,
    // in front of it; refused while searching. False when nothing moved.
    Q_INVOKABLE bool moveBefore(int from, int to);

signals:
    void kindsChanged();
    void searchTextChanged();
    void countChanged();
    // After each change the user made: the whole list.
    void edited(const QStringList& kinds);

private:
    void refresh();
    // Takes the new list and announces it; false when nothing changed.
    bool changeTo(QStringList kinds);

    QStringList m_kinds;
    QVariantMap m_usage;
    QString m_search;
    // Positions in m_kinds of the rows shown.
    QList<int> m_rows;
};
