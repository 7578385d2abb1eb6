#pragma once

#include "features/warehouse/models/extension_records.h"
#include "ui/app_database.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <qqmlintegration.h>

#include <qcoro/qcorotask.h>

// Where a row taken from `from` lands when dropped into gap `gap` (0 … count,
// counted before the row left): a later gap is one less once the row is out.
// -1 when nothing moves.
int reorderTarget(int from, int gap, int count);

// The kinds of warehouse 1 in their order, reorderable.
class SortKindModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { KindRole = Qt::UserRole + 1, LabelRole, CountTextRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setCategories(QList<GoodsCategory> categories);
    const QList<GoodsCategory>& categories() const { return m_categories; }
    bool move(int from, int gap);

signals:
    void countChanged();

private:
    QList<GoodsCategory> m_categories;
};

// The goods of one kind in their order, reorderable.
class SortGoodsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, PositionRole, StockTextRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setProducts(QList<CategoryProduct> products);
    const QList<CategoryProduct>& products() const { return m_products; }
    bool move(int from, int gap);

signals:
    void countChanged();

private:
    QList<CategoryProduct> m_products;
};

// The goods sorting view: the kinds on the left, the goods of the chosen kind
// on the right; each order is written only when saved.
class GoodsSortingController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppDatabase* database READ database WRITE setDatabase NOTIFY databaseChanged)
    Q_PROPERTY(SortKindModel* kinds READ kinds CONSTANT)
    Q_PROPERTY(SortGoodsModel* goods READ goods CONSTANT)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedKind READ selectedKind NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedLabel READ selectedLabel NOTIFY selectionChanged)
    Q_PROPERTY(bool loadingKinds READ loadingKinds NOTIFY stateChanged)
    Q_PROPERTY(bool loadingGoods READ loadingGoods NOTIFY stateChanged)
    Q_PROPERTY(bool kindOrderChanged READ kindOrderChanged NOTIFY stateChanged)
    Q_PROPERTY(bool goodsOrderChanged READ goodsOrderChanged NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)

public:
    explicit GoodsSortingController(QObject* parent = nullptr);

    AppDatabase* database() const { return m_database; }
    void setDatabase(AppDatabase* database);
    SortKindModel* kinds() { return &m_kinds; }
    SortGoodsModel* goods() { return &m_goods; }
    bool hasSelection() const { return m_selected.has_value(); }
    QString selectedKind() const { return m_selected.value_or(QString()); }
    // The kind as shown: "未分类" for the empty kind.
    QString selectedLabel() const;
    bool loadingKinds() const { return m_loadingKinds; }
    bool loadingGoods() const { return m_loadingGoods; }
    bool kindOrderChanged() const { return m_kindOrderChanged; }
    bool goodsOrderChanged() const { return m_goodsOrderChanged; }
    bool saving() const { return m_saving; }

    static QString kindLabel(const QString& kind);

    Q_INVOKABLE void load() { readKinds(); }
    QCoro::Task<> readKinds();
    // Shows the goods of the kind in that row; an unsaved goods order is dropped.
    Q_INVOKABLE void selectKind(int row);
    QCoro::Task<> readGoods();
    Q_INVOKABLE bool moveKind(int from, int gap);
    Q_INVOKABLE bool moveGoods(int from, int gap);
    // Each ends with finished(message).
    Q_INVOKABLE void saveKinds();
    Q_INVOKABLE void saveGoods();

signals:
    void databaseChanged();
    void selectionChanged();
    void stateChanged();
    void finished(const QString& message);

private:
    void save(bool kinds);

    QPointer<AppDatabase> m_database;
    SortKindModel m_kinds;
    SortGoodsModel m_goods;
    std::optional<QString> m_selected;
    bool m_loadingKinds = false;
    bool m_loadingGoods = false;
    bool m_kindOrderChanged = false;
    bool m_goodsOrderChanged = false;
    bool m_saving = false;
    quint64 m_kindsTicket = 0;
    quint64 m_goodsTicket = 0;
};
