#pragma once

#include "features/warehouse/models/extension_records.h"
#include "features/warehouse/models/inventory_warning_model.h"
#include "features/warehouse/models/statistics_records.h"
#include "models/home_functions_model.h"
#include "features/warehouse/models/warehouse_records.h"
#include "features/auth/data/auth_model.h"
#include "features/profile/data/profile_data_model.h"
#include "models/app_settings_model.h"
#include "storage/party_memory.h"
#include "models/warehouse_model.h"
#include "sync/data_sync_service.h"
#include "ui/app_database.h"
#include "ui/app_router.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>


// One card of the overview.
struct SummaryCardData {
    QString titleZh;
    QString titleEn;
    QString value;
    QString icon;
    QString color;
};

// The dashboard's data and the rules for when it loads. Reads run on the
// database's read pool; an answer that arrives after a newer load, a warehouse
// switch or a database replacement is dropped. Bookings write on the UI
// thread's connection and then reload.
class DashboardController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppDatabase* database MEMBER m_database NOTIFY dependenciesChanged)
    Q_PROPERTY(AuthModel* authModel MEMBER m_auth NOTIFY dependenciesChanged)
    Q_PROPERTY(ProfileDataModel* profileData MEMBER m_profile NOTIFY dependenciesChanged)
    Q_PROPERTY(DataSyncService* dataSync READ dataSync WRITE setDataSync NOTIFY dependenciesChanged)
    Q_PROPERTY(WarehouseModel* warehouseModel MEMBER m_warehouses NOTIFY dependenciesChanged)
    Q_PROPERTY(AppSettingsModel* settings MEMBER m_settings NOTIFY dependenciesChanged)
    Q_PROPERTY(PartyMemory* partyMemory MEMBER m_partyMemory NOTIFY dependenciesChanged)
    Q_PROPERTY(AppRouter* router MEMBER m_router NOTIFY dependenciesChanged)

    Q_PROPERTY(int warehouseId READ warehouseId NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QVariantList summaryCards READ summaryCardList NOTIFY changed)
    Q_PROPERTY(int inventoryCount READ inventoryCount NOTIFY changed)
    Q_PROPERTY(int stockInCount READ stockInCount NOTIFY changed)
    Q_PROPERTY(int stockOutCount READ stockOutCount NOTIFY changed)
    Q_PROPERTY(bool hasMoreStockIn READ hasMoreStockIn NOTIFY changed)
    Q_PROPERTY(bool hasMoreStockOut READ hasMoreStockOut NOTIFY changed)
    Q_PROPERTY(bool statisticsLoaded READ statisticsLoaded NOTIFY changed)
    Q_PROPERTY(QString section READ sectionName NOTIFY selectionChanged)
    Q_PROPERTY(QString panelFunction READ panelFunctionName NOTIFY selectionChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(bool banShown READ banShown NOTIFY changed)
    // The overview's best sellers and inventory alerts, read after the figures.
    Q_PROPERTY(bool topSellingLoading READ topSellingLoading NOTIFY changed)
    Q_PROPERTY(QVariantList topSelling READ topSellingList NOTIFY changed)
    Q_PROPERTY(bool warningsLoading READ warningsLoading NOTIFY changed)
    Q_PROPERTY(InventoryWarningModel* inventoryWarnings READ inventoryWarnings CONSTANT)
    // Every card of the overview shows its data.
    Q_PROPERTY(bool overviewComplete READ overviewComplete NOTIFY changed)
    // The goods list is current (the stock screens need nothing else).
    Q_PROPERTY(bool goodsReady READ goodsReady NOTIFY changed)

public:
    explicit DashboardController(QObject* parent = nullptr);
    ~DashboardController() override;

    DataSyncService* dataSync() const { return m_dataSync; }
    AppDatabase* database() const { return m_database; }
    AppSettingsModel* settings() const { return m_settings; }
    PartyMemory* partyMemory() const { return m_partyMemory; }
    // Record pages oldest first (the "positiveOrder" switch).
    bool recordsAscending() const;
    void setDataSync(DataSyncService* service);

    int warehouseId() const { return m_warehouseId; }
    bool loading() const { return m_loading; }
    bool goodsReady() const { return m_goodsReady; }
    QString error() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    const WarehouseSummary& summary() const { return m_summary; }
    const QList<WarehouseRecord>& inventory() const { return m_inventory; }
    const QList<WarehouseRecord>& stockInRecords() const { return m_stockInRecords; }
    const QList<WarehouseRecord>& stockOutRecords() const { return m_stockOutRecords; }
    int inventoryCount() const { return int(m_inventory.size()); }
    int stockInCount() const { return int(m_stockInRecords.size()); }
    int stockOutCount() const { return int(m_stockOutRecords.size()); }
    int stockInPage() const { return m_stockInPage; }
    int stockOutPage() const { return m_stockOutPage; }
    bool hasMoreStockIn() const { return m_hasMoreStockIn; }
    bool hasMoreStockOut() const { return m_hasMoreStockOut; }
    bool statisticsLoaded() const { return m_statisticsLoaded; }
    const StatisticsFilter& stockInFilter() const { return m_stockInFilter; }
    const StatisticsFilter& stockOutFilter() const { return m_stockOutFilter; }
    DashboardSection section() const { return m_section; }
    std::optional<HomeFunctionId> panelFunction() const { return m_panelFunction; }
    QString sectionName() const;
    QString panelFunctionName() const;
    bool refreshing() const { return m_refreshing; }
    bool banShown() const { return m_banShown; }
    bool topSellingLoading() const { return m_topSellingLoading; }
    bool warningsLoading() const { return m_warningsLoading; }
    const QList<TopSellingProduct>& topSellingProducts() const { return m_topSelling; }
    const QList<InventoryWarningItem>& warnings() const { return m_warnings.items(); }
    InventoryWarningModel* inventoryWarnings() { return &m_warnings; }
    // Name, total (amount form), share text and the arc's angles of each best seller.
    QVariantList topSellingList() const;
    // The best seller under a tap on the ring (a square of side `side`), -1 for none.
    Q_INVOKABLE int topSellingIndexAt(double x, double y, double side) const;
    bool overviewComplete() const { return !m_loading && !m_topSellingLoading && !m_warningsLoading; }

    // The eight overview cards, figures with two decimals but the last.
    static QList<SummaryCardData> summaryCards(const WarehouseSummary& summary, int nearExpiryDays);
    QVariantList summaryCardList() const;
    // Whether a record page of this many records may have a next one.
    static bool pageIsFull(qsizetype count) { return count > 99; }

    // With `untilGoods` the task ends once the goods list is in; the figures
    // and lists of the overview go on arriving (`loading` stays true till then).
    QCoro::Task<> load(std::optional<int> warehouseId = std::nullopt, int nearExpiryDays = 7, bool untilGoods = false);
    QCoro::Task<> loadStockInPage(int page, StatisticsFilter filter);
    QCoro::Task<> loadStockOutPage(int page, StatisticsFilter filter);
    QCoro::Task<> ensureStatisticsLoaded();
    // Bookings; a refusal or failure is thrown to the caller.
    QCoro::Task<> addStockInFull(StockInInput input);
    QCoro::Task<> addRestockFull(StockInInput input);
    QCoro::Task<> addStockOut(QString customerName, QString goodsKind, QString goodsName, double count,
                              double totalPrice, QString mark);
    QCoro::Task<> addStockOutFull(StockOutInput input);
    // The operation panel's callbacks.
    QCoro::Task<> onStockIn(StockInInput input);
    QCoro::Task<> onStockOut(StockOutInput input);
    QCoro::Task<> reloadActive();

    // The page was shown: follows the warehouse, the near-expiry setting and
    // the team data from now on; the first time it syncs with the server first.
    Q_INVOKABLE void start();
    Q_INVOKABLE void reload() { reloadActive(); }
    // The top bar's refresh: the user, the server, then the data; ends with a toast.
    Q_INVOKABLE void refreshAll() { refreshAllTask(); }
    QCoro::Task<> refreshAllTask();
    QCoro::Task<> refreshUserInfo();
    QCoro::Task<DbSyncResult> syncFromServer();
    // A home function chosen on the module panel or on the more-features sheet.
    Q_INVOKABLE void handleFunction(const QString& name, bool fromMoreSheet);
    // Drops the answers of every read started before (the database was replaced).
    Q_INVOKABLE void discardPendingReads();
    static std::optional<int> profileTargetFor(HomeFunctionId id);
    static QString routeFor(HomeFunctionId id);

signals:
    void dependenciesChanged();
    void changed();
    void selectionChanged();
    void refreshingChanged();
    // The blocking dialog of a banned account should show.
    void banDialogRequested();
    void toastRequested(const QString& zh, const QString& en);

private:
    void followState();
    void followReturn();
    QCoro::Task<> firstShow();
    QCoro::Task<> finishFigures(quint64 ticket, int id, QFuture<ReadOutcome<QStringList>> missing,
                                QFuture<ReadOutcome<WarehouseSummary>> summary, bool goodsRead,
                                QString failure, QFuture<ReadOutcome<QList<TopSellingProduct>>> top,
                                QFuture<ReadOutcome<QList<InventoryWarningItem>>> alerts, QElapsedTimer clock);
    QCoro::Task<> finishOverviewExtras(quint64 ticket, QFuture<ReadOutcome<QList<TopSellingProduct>>> top,
                                       QFuture<ReadOutcome<QList<InventoryWarningItem>>> alerts);
    QCoro::Task<> loadPage(bool stockOut, int page, StatisticsFilter filter);
    QList<double> topSellingTotals() const;
    int activeWarehouse() const;
    int nearExpiryDays() const;
    void setSelection(DashboardSection section, std::optional<HomeFunctionId> panel);

    AppDatabase* m_database = nullptr;
    AuthModel* m_auth = nullptr;
    ProfileDataModel* m_profile = nullptr;
    DataSyncService* m_dataSync = nullptr;
    WarehouseModel* m_warehouses = nullptr;
    AppSettingsModel* m_settings = nullptr;
    PartyMemory* m_partyMemory = nullptr;
    AppRouter* m_router = nullptr;
    // The database's change count when the lists were last read.
    quint64 m_loadedChangeCount = 0;
    QMetaObject::Connection m_replacedConnection;
    // The process-wide objects outlive every page; these are not owned.

    int m_warehouseId = 1;
    int m_nearExpiryDays = 7;
    bool m_loading = true;
    bool m_goodsReady = false;
    std::optional<QString> m_error;
    WarehouseSummary m_summary;
    QList<WarehouseRecord> m_inventory;
    QList<WarehouseRecord> m_stockInRecords;
    QList<WarehouseRecord> m_stockOutRecords;
    int m_stockInPage = 0;
    int m_stockOutPage = 0;
    StatisticsFilter m_stockInFilter;
    StatisticsFilter m_stockOutFilter;
    bool m_hasMoreStockIn = true;
    bool m_hasMoreStockOut = true;
    bool m_statisticsLoaded = false;
    bool m_topSellingLoading = true;
    bool m_warningsLoading = true;
    QList<TopSellingProduct> m_topSelling;
    InventoryWarningModel m_warnings;

    DashboardSection m_section = DashboardSection::preview;
    std::optional<HomeFunctionId> m_panelFunction;
    std::optional<int> m_seenWarehouseId;
    std::optional<int> m_seenNearExpiryDays;
    bool m_seenAscending = false;
    bool m_refreshing = false;
    bool m_initialSyncDone = false;
    int m_seenSyncGeneration = 0;
    bool m_banShown = false;
    bool m_started = false;

    // Answers carry the ticket of their request; a newer request or a database
    // replacement moves these on and the old answers are dropped.
    quint64 m_loadTicket = 0;
    quint64 m_dataEpoch = 0;
    quint64 m_pageTicket[2] = {0, 0};
    quint64 m_statisticsTicket = 0;
};
