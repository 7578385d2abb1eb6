#pragma once

#include "features/warehouse/models/extension_records.h"

#include <QAbstractListModel>
#include <QMap>

#include <vector>

// One party of the purchase-and-sales lists with its rating and record count.
struct PartyEntry {
    ContactItem contact;
    int stars = 0;
    int records = 0;
};

// Suppliers or customers: ordered by stars, then records (both descending),
// then name; the search keeps names or remarks containing the text. A rating
// changed on screen updates its row in place; the order follows at the next load.
class PartyListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int total READ total NOTIFY countChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, InitialRole, DetailRole, StarsRole, RecordsRole };

    explicit PartyListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setParties(const QList<ContactItem>& parties, const QMap<QString, int>& recordCounts);
    QString searchText() const { return m_search; }
    void setSearchText(const QString& text);
    int count() const { return int(m_shown.size()); }
    int total() const { return int(m_all.size()); }
    // The party of a shown row, or null.
    const PartyEntry* partyAt(int row) const;
    // Stores a new rating on every party of that name, rows staying where they are.
    void setStars(const QString& name, int stars);

    // The stored rating as a whole number of stars: 0 when blank or not a number.
    static int starValue(const QString& stored);

signals:
    void searchTextChanged();
    void countChanged();

private:
    void fillShown();
    void refilter();

    std::vector<PartyEntry> m_all;
    std::vector<int> m_shown;
    QString m_search;
};

// The newest records of one party.
class PartyRecordModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { IncomingRole = Qt::UserRole + 1, TitleRole, DetailRole, QuantityRole, AmountRole };

    explicit PartyRecordModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRecords(QList<ContactRecord> records);
    int count() const { return int(m_records.size()); }

signals:
    void countChanged();

private:
    QList<ContactRecord> m_records;
};

// The special customer prices, as read.
class SpecialPriceModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { CustomerRole = Qt::UserRole + 1, GoodsRole, PriceRole };

    explicit SpecialPriceModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setItems(QList<SpecialCustomerPriceItem> items);
    int count() const { return int(m_items.size()); }

signals:
    void countChanged();

private:
    QList<SpecialCustomerPriceItem> m_items;
};
