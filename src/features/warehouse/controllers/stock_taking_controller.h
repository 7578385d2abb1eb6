#pragma once

#include "features/warehouse/models/extension_records.h"
#include "ui/app_database.h"
#include "ui/operation_guard.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <vector>

// The goods of a stock taking with their counted quantities, shown filtered
// by the search text and, on request, to the goods that differ. Every goods
// stays in memory; the rows shown are positions into it.
class StockTakingItemModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        BookTextRole,
        UnitRole,
        CountedRole,
        CountedTextRole,
        StateRole, // 0 normal, 1 gain, 2 loss
        StateTextRole,
        WeighedRole,
    };
    enum class State { normal, gain, loss };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setItems(QList<StockTakingItem> items);
    const QList<StockTakingItem>& items() const { return m_items; }
    void setFilter(const QString& search, bool onlyDifferences);
    // Sets the counted quantity of the shown row; false when the row is unknown.
    bool setCounted(int row, double counted);
    void resetCounts();
    const StockTakingItem* itemAt(int row) const;

    // Goods counted in whole units unless weighed or their book holds decimals,
    // the way the booking writes them.
    static bool holdsDecimals(const StockTakingItem& item);
    // The counted quantity as it will be booked.
    static double bookedCount(const StockTakingItem& item);
    static State stateOf(const StockTakingItem& item);
    static QString quantityText(const StockTakingItem& item, double value);
    static QString stateText(const StockTakingItem& item);

    int gains() const { return m_gains; }
    int losses() const { return m_losses; }

signals:
    void countChanged();
    void tallyChanged();

private:
    void refilter();
    void recount();

    QList<StockTakingItem> m_items;
    // Lower-cased kind + " " + name of each goods, for the search.
    std::vector<QString> m_keys;
    std::vector<int> m_rows;
    QString m_search;
    bool m_onlyDifferences = false;
    int m_gains = 0;
    int m_losses = 0;
};

// The stock-taking view: loads the goods of warehouse 1 off the UI thread,
// holds the counted quantities until they are submitted, and books the
// differences in one go.
class StockTakingController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppDatabase* database READ database WRITE setDatabase NOTIFY databaseChanged)
    Q_PROPERTY(StockTakingItemModel* items READ items CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY filterChanged)
    Q_PROPERTY(bool onlyDifferences READ onlyDifferences WRITE setOnlyDifferences NOTIFY filterChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY stateChanged)
    Q_PROPERTY(int gains READ gains NOTIFY tallyChanged)
    Q_PROPERTY(int losses READ losses NOTIFY tallyChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY stateChanged)

public:
    explicit StockTakingController(QObject* parent = nullptr);

    AppDatabase* database() const { return m_database; }
    void setDatabase(AppDatabase* database);
    StockTakingItemModel* items() { return &m_items; }
    QString searchText() const { return m_search; }
    void setSearchText(const QString& text);
    bool onlyDifferences() const { return m_onlyDifferences; }
    void setOnlyDifferences(bool only);
    bool loading() const { return m_loading; }
    bool submitting() const { return m_submitting; }
    int gains() const { return m_items.gains(); }
    int losses() const { return m_items.losses(); }
    bool canSubmit() const { return !m_submitting && !m_loading && gains() + losses() > 0; }

    Q_INVOKABLE void load() { read(); }
    QCoro::Task<> read();
    // An edit of the "实际数量" field; only a text that reads as a number counts.
    Q_INVOKABLE bool setCounted(int row, const QString& text);
    // Whether the field's text already stands for the row's counted quantity.
    Q_INVOKABLE bool fieldMatches(int row, const QString& text) const;
    // The row's counted quantity as its field shows it.
    Q_INVOKABLE QString countedTextAt(int row) const;
    Q_INVOKABLE void reset();
    // The question of the submit dialog, for the goods that differ now.
    Q_INVOKABLE QString submitQuestion() const;
    // Books the goods that differ; ends with finished(message). A press while
    // one runs does nothing.
    Q_INVOKABLE void submit() { submitTask(); }
    QCoro::Task<> submitTask();

    static std::optional<double> parseQuantity(const QString& text);

signals:
    void databaseChanged();
    void filterChanged();
    void stateChanged();
    void tallyChanged();
    void finished(const QString& message);

private:
    void setSubmitting(bool submitting);

    QPointer<AppDatabase> m_database;
    StockTakingItemModel m_items;
    QString m_search;
    bool m_onlyDifferences = false;
    bool m_loading = false;
    bool m_submitting = false;
    quint64 m_ticket = 0;
};

// The rows of the stock-taking log.
class StockTakingRecordModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        KindRole,
        NameRole,
        TitleRole,
        MarkRole,
        IsGainRole,
        DetailRole,
        TimeRole,
        ImageRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Records with the picture found for each (may be empty).
    void setRecords(QList<StockTakingRecord> records, QStringList images);
    const StockTakingRecord* recordAt(int row) const;
    // "数量: 4   单价: 2.50   总价: 10.00"; "重量" for weighed goods.
    static QString detailText(const StockTakingRecord& record);

signals:
    void countChanged();

private:
    QList<StockTakingRecord> m_records;
    QStringList m_images;
};

// The log page: up to 1000 rows read off the UI thread; a row is deleted after
// the question and the operation password (the settings promise it guards this).
class StockTakingLogController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppDatabase* database READ database WRITE setDatabase NOTIFY databaseChanged)
    Q_PROPERTY(StockTakingRecordModel* records READ records CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY stateChanged)
    Q_PROPERTY(OperationGuard* guard MEMBER m_guard NOTIFY databaseChanged)

public:
    explicit StockTakingLogController(QObject* parent = nullptr);

    AppDatabase* database() const { return m_database; }
    void setDatabase(AppDatabase* database);
    StockTakingRecordModel* records() { return &m_records; }
    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    bool deleting() const { return m_deleting; }

    Q_INVOKABLE void load() { read(); }
    QCoro::Task<> read();
    // The delete question for the row, "" when the row is unknown.
    Q_INVOKABLE QString deleteQuestion(int row) const;
    // Ends with finished("删除成功~" or "删除失败!") and a reload.
    Q_INVOKABLE void remove(int row) { removeTask(row); }
    QCoro::Task<> removeTask(int row);

signals:
    void databaseChanged();
    void stateChanged();
    void finished(const QString& message);

private:
    QPointer<AppDatabase> m_database;
    QPointer<OperationGuard> m_guard;
    StockTakingRecordModel m_records;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_deleting = false;
    quint64 m_ticket = 0;
};
