#pragma once

#include "features/warehouse/controllers/statistics_filter_panel.h"
#include "features/warehouse/models/inventory_group_model.h"
#include "features/warehouse/models/statistics_record_model.h"
#include "features/warehouse/models/statistics_records.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppSettingsModel;
class DashboardController;

// State of the warehouse operation panel of one dashboard section: the
// grouped goods list, the search, the kind rail's choice and the statistics
// tab. The list follows the dashboard's inventory; the panel never writes.
class OperationPanelController : public StatisticsFilterPanel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DashboardController* dashboard READ dashboard WRITE setDashboard NOTIFY dashboardChanged)
    // "stockIn", "stockOut" or "statistics".
    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(InventoryGroupModel* model READ model CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString selectedKind READ selectedKind NOTIFY selectedKindChanged)
    // "preview" (inventory statistics), "stockIn" or "stockOut".
    Q_PROPERTY(QString statisticsTab READ statisticsTab WRITE setStatisticsTab NOTIFY statisticsTabChanged)
    // Goods per trimmed kind, for the stock-in page's kind sheet.
    Q_PROPERTY(QVariantMap kindUsage READ kindUsage NOTIFY inventoryChanged)
    // The inventory's distinct non-blank kinds, sorted (whatever the section shows).
    Q_PROPERTY(QStringList inventoryKinds READ inventoryKinds NOTIFY inventoryChanged)
    // The goods type the "新增商品" menu starts on: "serial" when new goods default to S/N, else "normal".
    Q_PROPERTY(QString newGoodsType READ newGoodsType NOTIFY switchesChanged)

    // The record tabs of the statistics section: the tab's loaded records and their filters.
    Q_PROPERTY(StatisticsRecordModel* records READ records CONSTANT)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY recordsStateChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY recordsStateChanged)
    Q_PROPERTY(bool recordsLoading READ recordsLoading NOTIFY recordsStateChanged)

public:
    explicit OperationPanelController(QObject* parent = nullptr);

    DashboardController* dashboard() const { return m_dashboard; }
    void setDashboard(DashboardController* dashboard);
    QString section() const { return m_section; }
    void setSection(const QString& section);
    InventoryGroupModel* model() { return &m_model; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    QString selectedKind() const { return m_selectedKind; }
    QString statisticsTab() const { return m_statisticsTab; }
    void setStatisticsTab(const QString& tab);
    QVariantMap kindUsage() const;
    QStringList inventoryKinds() const;
    QString newGoodsType() const;

    // The clear button: empty search, rail on "all".
    Q_INVOKABLE void clearSearch();
    // A scanned code goes into the search, trimmed; a blank one does nothing.
    Q_INVOKABLE void takeScan(const QString& code);
    // Selects a kind on the rail; answers where the list should scroll, or -1
    // when none of the kind's goods is shown (the row is selected, nothing scrolls).
    Q_INVOKABLE double selectKind(const QString& kind);
    // The list scrolled to `offset`: the rail follows.
    Q_INVOKABLE void followScroll(double offset);
    // After a booking the panel starts afresh: empty search, all kinds, first tab.
    Q_INVOKABLE void reset();
    // The goods of a goods row as a plain map for the dialogs (kind, name, count…).
    Q_INVOKABLE QVariantMap goodsAt(int row) const;

    StatisticsRecordModel* records() { return &m_records; }
    bool hasMore() const;
    bool loadingMore() const { return m_loadingMore; }
    bool recordsLoading() const { return m_recordsLoading; }

    QStringList kindOptions() const override { return inventoryKinds(); }
    // Goods names of the inventory (trimmed, distinct, sorted), only of the chosen kinds when any are chosen.
    QStringList goodsOptions() const override;
    // Parties of the current tab's records (trimmed, non-empty) with the chosen ones, distinct, sorted.
    QStringList partyOptions() const override;
    // The filter the record tabs load with.
    StatisticsFilter currentFilter() const;
    // The pause between the last keystroke and the records' reload.
    void setSearchDelay(int ms) { m_searchTimer.setInterval(ms); }

    // The next page of the tab's records (ignored while one loads or when there is none).
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void reloadRecords();
    // What the detail page shows: a record of the current tab, or an
    // inventory goods (row of the grouped list) as a stock-in record.
    Q_INVOKABLE QVariantMap recordDetail(int row) const;
    Q_INVOKABLE QVariantMap inventoryDetail(int row) const;

signals:
    void dashboardChanged();
    void sectionChanged();
    void searchTextChanged();
    void selectedKindChanged();
    void statisticsTabChanged();
    void inventoryChanged();
    void recordsStateChanged();
    void switchesChanged();
    void toastRequested(const QString& zh, const QString& en);

private:
    void followInventory();
    void followRecords();
    void followSettings();
    bool onRecordTab() const;
    void filtersChosen() override { reloadRecords(); }
    QCoro::Task<> loadRecordsPage(int page);
    void setSelectedKind(const QString& kind);
    InventoryGroupModel::Mode mode() const;

    QPointer<DashboardController> m_dashboard;
    QPointer<AppSettingsModel> m_settings;
    bool m_ascending = false;
    InventoryGroupModel m_model;
    QString m_section = QStringLiteral("stockIn");
    QString m_searchText;
    QString m_selectedKind;
    QString m_statisticsTab = QStringLiteral("preview");
    // Identity of the inventory the model shows: a reload hands over a new list.
    const void* m_inventoryData = nullptr;
    qsizetype m_inventorySize = -1;

    StatisticsRecordModel m_records;
    bool m_loadingMore = false;
    bool m_recordsLoading = false;
    quint64 m_reloadTicket = 0;
    QTimer m_searchTimer;
};
