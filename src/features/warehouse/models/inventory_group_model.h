#pragma once

#include "features/warehouse/models/warehouse_records.h"

#include <QAbstractListModel>
#include <QStringList>

#include <vector>

// The operation panel's goods grouped by kind: kind headers and goods rows,
// filtered by the search text, with the vertical offset of every entry so the
// kind rail and the list can follow each other. Everything a keystroke needs
// (the sort order and the lower-case search text of each goods) is prepared
// once per inventory, so a keystroke only filters.
class InventoryGroupModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QStringList kinds READ kinds NOTIFY entriesChanged)
    Q_PROPERTY(int goodsCount READ goodsCount NOTIFY entriesChanged)
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY entriesChanged)

public:
    enum class Mode { stockIn, stockOut, statistics };
    enum Role {
        IsHeaderRole = Qt::UserRole + 1,
        TitleRole,
        HeaderCountRole,
        KindKeyRole,
        OffsetRole,
        HeightRole,
        GoodsIndexRole, // position of the goods in the inventory given, -1 for a header
        NameRole,
        KindRole,
        CountRole,
        PriceRole,
        SalePriceRole,
        TimeRole,
        QrCodeRole,
        FirstUnitRole,
        ImageUrlRole,
        IsSerialRole,
        HasSpecsRole,
        IsFreshRole,
        IsWeighedRole,
        // The inventory statistics list.
        CountTextRole,   // count in the number form
        StockValueRole,  // stock value, two decimals
        SumsTextRole,    // header: "数量合计: …  成本合计: …"; the total bar: "总数量: …   总成本: …"
        BatchCountRole,
        ExpiredBatchesRole,
        NearestExpiryRole, // expiry text of the first batch, "-" when blank
    };

    static inline const QString kNoKind = QStringLiteral("(无种类)");

    explicit InventoryGroupModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A new inventory; in the statistics mode only goods shown in statistics count.
    void setInventory(const QList<WarehouseRecord>& goods);
    void setMode(Mode mode);
    void setSearchText(const QString& text);
    // Goods with no stock (count 0 or less) left out of the stock-in and stock-out lists.
    void setHideNoStock(bool hide);
    // Within each kind the largest count first; equal counts keep the name order.
    void setSortByCount(bool sort);
    bool hideNoStock() const { return m_hideNoStock; }
    bool sortByCount() const { return m_sortByCount; }
    Q_INVOKABLE void search(const QString& text) { setSearchText(text); }

    const QList<WarehouseRecord>& inventory() const { return m_goods; }
    // The distinct non-blank kinds of the current goods, sorted: the rail after "all".
    QStringList kinds() const { return m_kindOrder; }
    int goodsCount() const { return m_visibleGoods; }
    double contentHeight() const { return m_contentHeight; }
    // Where the header of a kind starts; -1 when none of its goods is shown, 0 for "" (all).
    Q_INVOKABLE double offsetOfKind(const QString& kind) const;
    // The kind key of the last entry starting at or above `offset` (the rail follows the list).
    Q_INVOKABLE QString kindAtOffset(double offset) const;
    // The goods of a goods row, for the dialogs.
    const WarehouseRecord* goodsAt(int row) const;
    // The expiry batches of a goods row for the batch dialog: expiry, storage
    // time, status text, expired flag and count, in stored order.
    Q_INVOKABLE QVariantList batchesAt(int row) const;

    // Costs count the stored stock value, else count × price.
    static double stockValue(const WarehouseRecord& goods)
    {
        return goods.costAmount ? *goods.costAmount : goods.count * goods.price;
    }
    // "已过期N天", "今天到期", "N天后过期", or "" without a readable expiry.
    static QString batchStatus(const RecordFreshBatch& batch, const QDate& today);
    // Today for the expiry figures; tests fix it.
    void setToday(const QDate& today) { m_today = today; }

    static QString kindKey(const QString& kind) { return kind.trimmed().isEmpty() ? kNoKind : kind; }

signals:
    void entriesChanged();

private:
    struct Entry {
        int goods = -1; // index into m_goods; -1 for a header
        QString title;  // header: the kind key ("" for the statistics total)
        int count = 0;  // header: visible goods under it
        double offset = 0;
        double height = 0;
        double quantity = 0; // header: sums over its goods
        double cost = 0;
    };
    void rebuild();
    double headerHeight(bool titled) const;
    double goodsHeight() const;

    QList<WarehouseRecord> m_goods;
    std::vector<int> m_order;       // goods in display order: kind position, then name
    std::vector<QString> m_haystack; // lower-case search text of each goods
    QStringList m_kindOrder;
    Mode m_mode = Mode::stockIn;
    QString m_search;
    bool m_hideNoStock = false;
    bool m_sortByCount = false;
    std::vector<Entry> m_entries;
    int m_visibleGoods = 0;
    double m_contentHeight = 0;
    QDate m_today;
};
