/*
 * Holds the earnings rows of one warehouse for a QML list and carries the choices that decide
 * which rows are read. The controller inherits the kind, goods and party choices from its filter
 * panel base and adds the search text; filterWith joins them into one filter. A choice made in the
 * panel arrives through filtersChosen and starts again at the first page, while loadMore extends
 * the list already shown. The sums live in the list model beside the rows, so they cover what is
 * loaded so far.
 */
#pragma once

#include "features/warehouse/controllers/statistics_filter_panel.h"
#include "features/warehouse/models/statistics_records.h"
#include "ui/app_database.h"

#include <QAbstractListModel>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The loaded earnings rows, page after page, with their sums.
class EarningsListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY changed)

public:
    // Custom roles start above Qt::UserRole, so they cannot collide with the roles Qt itself asks
    // for, such as DisplayRole.
    enum Role { UpRole = Qt::UserRole + 1, TitleRole, DetailRole, IncomeRole, ProfitRole };

    explicit EarningsListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setCurrency(const QString& currency);
    // Both reset and append take their list by value, so a caller done with its rows can move them
    // in without a copy.
    void reset(QList<EarningsItem> items);
    void append(QList<EarningsItem> items);
    int count() const { return int(m_items.size()); }
    // A reference into the model: copy the list if it must outlive the next reset or append.
    const QList<EarningsItem>& items() const { return m_items; }
    double income() const { return m_income; }
    double profit() const { return m_profit; }

signals:
    void changed();

private:
    void sum();

    QList<EarningsItem> m_items;
    QString m_currency = QStringLiteral("¥");
    double m_income = 0;
    double m_profit = 0;
};

// The earnings view of one warehouse: the filter bar's choices, the
// debounced search, and the list loaded 100 at a time. An answer for an older
// filter or warehouse is dropped.
class EarningsController : public StatisticsFilterPanel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppDatabase* database READ database WRITE setDatabase NOTIFY databaseChanged)
    Q_PROPERTY(int warehouseId READ warehouseId WRITE setWarehouseId NOTIFY warehouseIdChanged)
    Q_PROPERTY(QString currency READ currency WRITE setCurrency NOTIFY currencyChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(EarningsListModel* model READ model CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY stateChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY stateChanged)
    Q_PROPERTY(QString incomeText READ incomeText NOTIFY stateChanged)
    Q_PROPERTY(QString profitText READ profitText NOTIFY stateChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY stateChanged)
    Q_PROPERTY(QString footerText READ footerText NOTIFY stateChanged)


public:
    // With 250 matching rows the list takes three readings: 100, 100 and 50.
    static constexpr int kPageSize = 100;

    explicit EarningsController(QObject* parent = nullptr);

    AppDatabase* database() const { return m_database; }
    void setDatabase(AppDatabase* database);
    int warehouseId() const { return m_warehouseId; }
    void setWarehouseId(int id);
    QString currency() const { return m_currency; }
    void setCurrency(const QString& currency);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    // The model is a member, so the pointer stays the same for the controller's whole life, which
    // is what CONSTANT promises to QML.
    EarningsListModel* model() { return &m_model; }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_hasMore; }
    QString incomeText() const;
    QString profitText() const;
    QString countText() const;
    QString footerText() const;

    // What the loaded rows held so far, sorted; the customers with the chosen ones.
    QStringList kindOptions() const override { return m_kindOptions; }
    QStringList goodsOptions() const override { return m_goodsOptions; }
    QStringList partyOptions() const override;
    // Built anew on each call from the panel's choices and the search text held at that moment.
    StatisticsFilter currentFilter() const { return filterWith(m_searchText); }

    // The search pause; tests shorten it.
    void setSearchDelay(int ms) { m_searchTimer.setInterval(ms); }
    int searchDelay() const { return m_searchTimer.interval(); }

    // The first page for the current filter; the view calls it on open.
    Q_INVOKABLE void reload();
    QCoro::Task<> readPage(int page);
    // The next page, unless one is loading or there is none.
    Q_INVOKABLE void loadMore();

signals:
    void databaseChanged();
    void warehouseIdChanged();
    void currencyChanged();
    void searchTextChanged();
    // One signal serves the loading flags and the header and footer texts alike. The model's own
    // changed() does not refresh those bindings, so a change of rows or sums needs this signal
    // too.
    void stateChanged();
    void message(const QString& text);

private:
    // The rows already loaded belong to the old choice, so a new one begins at the first page
    // instead of appending.
    void filtersChosen() override { reload(); }
    void takeOptions(const QList<EarningsItem>& items);

    // Turns null by itself when the database object is destroyed, so test it before use.
    QPointer<AppDatabase> m_database;
    int m_warehouseId = 1;
    // The model holds its own currency with the same default; the two have to change together.
    QString m_currency = QStringLiteral("¥");
    QString m_searchText;
    EarningsListModel m_model;
    bool m_loading = false;
    bool m_loadingMore = false;
    bool m_hasMore = false;
    int m_pages = 0;
    quint64 m_ticket = 0;
    QTimer m_searchTimer;

    QStringList m_kindOptions;
    QStringList m_goodsOptions;
    QStringList m_customerOptions;
};
