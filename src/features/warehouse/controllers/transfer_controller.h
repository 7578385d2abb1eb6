#pragma once

#include "features/warehouse/models/extension_records.h"
#include "ui/app_database.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <qqmlintegration.h>

#include <qcoro/qcorotask.h>

// The goods of the source warehouse with stock, each with its tick and the
// typed quantity (kept only while ticked).
class TransferProductModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { DisplayNameRole = Qt::UserRole + 1, StockTextRole, UnitRole, TickedRole, QuantityTextRole };

    struct Line {
        SortableProduct product;
        bool ticked = false;
        QString quantity;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setProducts(const QList<SortableProduct>& products);
    const QList<Line>& lines() const { return m_lines; }
    // Ticking fills the quantity with the whole stock unless `keepTyped` and
    // one is typed; unticking drops it.
    void setTicked(int row, bool ticked, bool keepTyped = false);
    void setQuantity(int row, const QString& text);
    void clearTicks();
    int tickedCount() const { return m_ticked; }

signals:
    void countChanged();
    void tickedChanged();

private:
    QList<Line> m_lines;
    int m_ticked = 0;
};

// The transfer view: source and target warehouse, ticked goods with their
// quantities, and the transfer of each in its own booking.
class TransferController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppDatabase* database READ database WRITE setDatabase NOTIFY databaseChanged)
    Q_PROPERTY(int sourceId READ sourceId WRITE setSourceId NOTIFY warehousesChanged)
    Q_PROPERTY(int targetId READ targetId WRITE setTargetId NOTIFY warehousesChanged)
    Q_PROPERTY(TransferProductModel* products READ products CONSTANT)
    Q_PROPERTY(int tickedCount READ tickedCount NOTIFY selectionChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY selectionChanged)
    Q_PROPERTY(bool allTicked READ allTicked NOTIFY selectionChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)

public:
    explicit TransferController(QObject* parent = nullptr);

    AppDatabase* database() const { return m_database; }
    void setDatabase(AppDatabase* database);
    int sourceId() const { return m_source; }
    // A source equal to the target moves the target (to 2, or to 1 from 2 on);
    // the goods are read again and every tick dropped.
    void setSourceId(int id);
    int targetId() const { return m_target; }
    void setTargetId(int id);
    TransferProductModel* products() { return &m_products; }
    int tickedCount() const { return m_products.tickedCount(); }
    int totalCount() const { return m_products.rowCount(); }
    bool allTicked() const { return totalCount() > 0 && tickedCount() == totalCount(); }
    bool loading() const { return m_loading; }
    bool running() const { return m_running; }

    Q_INVOKABLE void load() { read(); }
    QCoro::Task<> read();
    Q_INVOKABLE void setTicked(int row, bool ticked) { m_products.setTicked(row, ticked); }
    Q_INVOKABLE void setQuantity(int row, const QString& text) { m_products.setQuantity(row, text); }
    // "全选" ticks every goods, keeping quantities already typed; with every
    // goods ticked it unticks them all.
    Q_INVOKABLE void toggleAll();
    // "" when the ticked goods can be transferred, else the message to show.
    Q_INVOKABLE QString check() const;
    Q_INVOKABLE QString confirmQuestion() const;
    // Transfers every ticked goods in turn; ends with finished(message). A
    // second call while one runs does nothing.
    Q_INVOKABLE void confirm() { confirmTask(); }
    QCoro::Task<> confirmTask();

signals:
    void databaseChanged();
    void warehousesChanged();
    void selectionChanged();
    void stateChanged();
    void finished(const QString& message);

private:
    QPointer<AppDatabase> m_database;
    TransferProductModel m_products;
    int m_source = 1;
    int m_target = 2;
    bool m_loading = false;
    bool m_running = false;
    quint64 m_ticket = 0;
};
