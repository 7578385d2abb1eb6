#pragma once

#include "features/warehouse/models/extension_records.h"

#include <QAbstractListModel>
#include <QHash>

#include <vector>

// The words of a side: "收款" / "还款", "客户" / "供应商", "收" / "付".
struct CreditWords {
    QString action;
    QString party;
    QString due;

    static CreditWords of(CreditSide side);
};

// The open credits of one side; the search keeps items whose
// kind + " " + name + " " + party contains the text. Total and number are
// over every open item, whatever the search shows.
class CreditListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int openCount READ openCount NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)

public:
    enum Role { TitleRole = Qt::UserRole + 1, DetailRole, RestRole };

    explicit CreditListModel(CreditSide side, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    CreditSide side() const { return m_side; }
    void setItems(QList<CreditItem> items);
    QString searchText() const { return m_search; }
    void setSearchText(const QString& text);
    int count() const { return int(m_shown.size()); }
    int openCount() const { return int(m_items.size()); }
    double total() const;
    // Two decimals and "￥".
    QString totalText() const;
    const CreditItem* itemAt(int row) const;
    // After a settlement: a settled credit leaves the list, a part payment
    // raises what is paid.
    void applyPayment(const QString& recallGoodsId, double paidTotal, bool settled);

signals:
    void searchTextChanged();
    void changed();

private:
    void refilter();

    CreditSide m_side;
    QList<CreditItem> m_items;
    std::vector<int> m_shown;
    QString m_search;
};

// The settled credits of one side.
class SettledCreditModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        NameRole,
        ImageRole,
        TitleRole,
        DetailRole,
        TimeRole,
        AmountRole,
    };

    explicit SettledCreditModel(CreditSide side, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // `images`: goods picture by image key (WarehouseRepository::_imageKey).
    void setSettled(CreditManagementData data, QHash<QString, QString> images);
    int count() const { return int(m_data.items.size()); }
    QString totalText() const;

signals:
    void changed();

private:
    CreditSide m_side;
    CreditManagementData m_data;
    QHash<QString, QString> m_images;
};
