#pragma once

#include "features/warehouse/models/item_picker_model.h"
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
    enum Role { UpRole = Qt::UserRole + 1, TitleRole, DetailRole, IncomeRole, ProfitRole };

    explicit EarningsListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setCurrency(const QString& currency);
    void reset(QList<EarningsItem> items);
    void append(QList<EarningsItem> items);
    int count() const { return int(m_items.size()); }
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

// The earnings view of one warehouse: the filter bar's choices (the same
// members the statistics filter bar reads), the debounced search, and the
// list loaded 100 at a time. An answer for an older filter or warehouse is dropped.
class EarningsController : public QObject {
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

    // The filter bar.
    Q_PROPERTY(QString fromDate READ fromDateText NOTIFY filtersChanged)
    Q_PROPERTY(QString toDate READ toDateText NOTIFY filtersChanged)
    Q_PROPERTY(QString timeLabelZh READ timeLabelZh NOTIFY filtersChanged)
    Q_PROPERTY(QString timeLabelEn READ timeLabelEn NOTIFY filtersChanged)
    Q_PROPERTY(QStringList chosenKinds READ chosenKinds NOTIFY filtersChanged)
    Q_PROPERTY(QStringList chosenGoods READ chosenGoods NOTIFY filtersChanged)
    Q_PROPERTY(QStringList chosenParties READ chosenParties NOTIFY filtersChanged)
    Q_PROPERTY(bool hasAnyFilter READ hasAnyFilter NOTIFY filtersChanged)
    Q_PROPERTY(bool hasKindOptions READ hasKindOptions NOTIFY optionsChanged)
    Q_PROPERTY(bool hasGoodsOptions READ hasGoodsOptions NOTIFY optionsChanged)
    Q_PROPERTY(bool hasPartyOptions READ hasPartyOptions NOTIFY optionsChanged)
    Q_PROPERTY(ItemPickerModel* picker READ picker CONSTANT)
    Q_PROPERTY(int currentYear READ currentYear NOTIFY filtersChanged)
    Q_PROPERTY(int currentMonth READ currentMonth NOTIFY filtersChanged)

public:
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
    EarningsListModel* model() { return &m_model; }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_hasMore; }
    QString incomeText() const;
    QString profitText() const;
    QString countText() const;
    QString footerText() const;

    QString fromDateText() const;
    QString toDateText() const;
    QString timeLabelZh() const;
    QString timeLabelEn() const;
    QStringList chosenKinds() const { return m_chosenKinds; }
    QStringList chosenGoods() const { return m_chosenGoods; }
    QStringList chosenParties() const { return m_chosenParties; }
    bool hasAnyFilter() const;
    bool hasKindOptions() const { return !m_kindOptions.isEmpty(); }
    bool hasGoodsOptions() const { return !m_goodsOptions.isEmpty(); }
    bool hasPartyOptions() const { return !partyOptions().isEmpty(); }
    QStringList kindOptions() const { return m_kindOptions; }
    QStringList goodsOptions() const { return m_goodsOptions; }
    // The customers met so far and the chosen ones, sorted.
    QStringList partyOptions() const;
    ItemPickerModel* picker() { return &m_picker; }
    int currentYear() const { return today().year(); }
    int currentMonth() const { return today().month(); }
    StatisticsFilter currentFilter() const;

    // Today for the date choices, and the search pause; tests set them.
    void setClock(std::function<QDate()> today) { m_today = std::move(today); }
    void setSearchDelay(int ms) { m_searchTimer.setInterval(ms); }
    int searchDelay() const { return m_searchTimer.interval(); }

    // The first page for the current filter; the view calls it on open.
    Q_INVOKABLE void reload();
    QCoro::Task<> readPage(int page);
    // The next page, unless one is loading or there is none.
    Q_INVOKABLE void loadMore();

    Q_INVOKABLE void setDates(const QString& from, const QString& to);
    Q_INVOKABLE void chooseThisMonth();
    Q_INVOKABLE void chooseMonth(int year, int month);
    Q_INVOKABLE void chooseThisYear();
    Q_INVOKABLE void chooseYear(int year);
    Q_INVOKABLE void clearDates() { setDates({}, {}); }
    Q_INVOKABLE void setChosenKinds(const QStringList& kinds);
    Q_INVOKABLE void setChosenGoods(const QStringList& goods);
    Q_INVOKABLE void setChosenParties(const QStringList& parties);
    Q_INVOKABLE void clearFilters();
    Q_INVOKABLE void openPicker(const QString& which);
    Q_INVOKABLE void applyPicker();

signals:
    void databaseChanged();
    void warehouseIdChanged();
    void currencyChanged();
    void searchTextChanged();
    void stateChanged();
    void filtersChanged();
    void optionsChanged();
    void message(const QString& text);

private:
    QDate today() const { return m_today ? m_today() : QDate::currentDate(); }
    void storeDates(std::optional<QDate> from, std::optional<QDate> to);
    void takeOptions(const QList<EarningsItem>& items);

    QPointer<AppDatabase> m_database;
    int m_warehouseId = 1;
    QString m_currency = QStringLiteral("¥");
    QString m_searchText;
    EarningsListModel m_model;
    bool m_loading = false;
    bool m_loadingMore = false;
    bool m_hasMore = false;
    int m_pages = 0;
    quint64 m_ticket = 0;
    QTimer m_searchTimer;

    std::optional<QDate> m_fromDate;
    std::optional<QDate> m_toDate;
    QStringList m_chosenKinds;
    QStringList m_chosenGoods;
    QStringList m_chosenParties;
    QStringList m_kindOptions;
    QStringList m_goodsOptions;
    QStringList m_customerOptions;
    ItemPickerModel m_picker;
    QString m_pickerFor;
    std::function<QDate()> m_today;
};
