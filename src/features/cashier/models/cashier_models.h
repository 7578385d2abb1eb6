#pragma once

#include "features/cashier/models/cashier_item.h"
#include "features/warehouse/models/warehouse_records.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVector>

#include <functional>

// The cart lines, for the cart view. The controller owns the lines and
// tells the model what changed.
class CartModel : public QAbstractListModel {
    Q_OBJECT
    // Unit prices read per unit: "/箱" after the price of goods that have a unit.
    Q_PROPERTY(bool unitPrices READ unitPrices WRITE setUnitPrices NOTIFY unitPricesChanged)

public:
    enum Role {
        GoodsKindRole = Qt::UserRole + 1,
        GoodsNameRole,
        TypeIconRole,
        StockTextRole,
        CountTextRole,
        LineTotalTextRole,
        DiscountRateRole,
        UnitPriceTextRole,
        RateTextRole,
        DiscountPriceTextRole,
        WeighedRole,
        SpecLabelRole,
        SpecCountRole,
        SerialCodesRole,
        ExpiryRole,
        PriceUnitRole, // "/" + the count's unit with unit prices on and a unit, else ""
    };

    explicit CartModel(const QList<CashierItem>& lines, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void beginAppend();
    void endAppend();
    void beginRemove(int row);
    void endRemove();
    void resetAll(const std::function<void()>& change);
    void lineChanged(int row);

    // Quantity on a cart row: no decimals, 2 when the line is weighed and the count not whole.
    static QString countText(const CashierItem& line);

    bool unitPrices() const { return m_unitPrices; }
    void setUnitPrices(bool on);

signals:
    void unitPricesChanged();

private:
    const QList<CashierItem>& m_lines;
    bool m_unitPrices = false;
};

// The inventory snapshot filtered by a search text, for the goods picker.
class GoodsPickerModel : public QAbstractListModel {
    Q_OBJECT
    // Goods without stock (count 0 or less) are not offered.
    Q_PROPERTY(bool hideNoStock READ hideNoStock WRITE setHideNoStock NOTIFY hideNoStockChanged)

public:
    enum Role {
        GoodsNameRole = Qt::UserRole + 1,
        GoodsKindRole,
        StockTextRole,
        PriceTextRole,
        SerialRole,
        UnitRole,
    };

    explicit GoodsPickerModel(QObject* parent = nullptr);

    void setInventory(QList<WarehouseRecord> inventory);
    const QList<WarehouseRecord>& inventory() const { return m_inventory; }
    // Goods whose name, kind or barcode contains the trimmed text (case-sensitive).
    void setSearch(const QString& text);
    // The inventory position of a shown row, or -1.
    int sourceRow(int row) const;
    bool hideNoStock() const { return m_hideNoStock; }
    void setHideNoStock(bool hide);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void hideNoStockChanged();

private:
    void refilter();

    QList<WarehouseRecord> m_inventory;
    QString m_search;
    bool m_hideNoStock = false;
    QVector<int> m_rows;
};

// Checkout orders of one tab (normal or cancelled), newest first, or oldest
// first when `ascending`.
class CheckoutHistoryModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(bool ascending READ ascending WRITE setAscending NOTIFY ascendingChanged)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        SubtitleRole,
        OrderIdRole,
        CancelledRole,
        OrderRole,
    };

    explicit CheckoutHistoryModel(QObject* parent = nullptr);

    void setOrders(const QList<CheckoutOrder>* orders);
    void setCancelledTab(bool cancelled);
    bool cancelledTab() const { return m_cancelled; }
    void setEnglish(bool english);
    bool ascending() const { return m_ascending; }
    void setAscending(bool ascending);
    // Combination sales: the subtitle names the combination and the customer.
    void setCombination(bool combination) { m_combination = combination; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "2024.05.01 09:05" from an ISO or stored time text; unreadable text unchanged.
    static QString shortTime(const QString& text);

signals:
    void ascendingChanged();

private:
    void refilter();

    const QList<CheckoutOrder>* m_orders = nullptr;
    bool m_cancelled = false;
    bool m_combination = false;
    bool m_english = false;
    QVector<int> m_rows;
    bool m_ascending = false;
};
