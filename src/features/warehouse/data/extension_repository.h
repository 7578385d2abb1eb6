#pragma once

#include "features/warehouse/models/extension_records.h"
#include "features/warehouse/models/statistics_records.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class LocalDatabase;

namespace SQLite {
class Database;
}

// The data around the goods that the extension views work with: templates,
// units, parties, credit, categories, warehouse names; and stock taking,
// transfer, goods order and warnings. Every write runs in one transaction and
// marks the database changed after the commit.
class ExtensionRepository {
public:
    using Clock = std::function<QDateTime()>;

    explicit ExtensionRepository(LocalDatabase& database, Clock clock = {});

    // Specification templates (goodsParams_1) and the options offered at stock in.
    QList<GoodsSpec> fetchGoodsSpecs();
    void updateSpecOptions(int groupIndex, const QStringList& options, int templateId);
    SpecOptions fetchSpecOptions(int warehouseId);

    // Unit lists and the unit pair of one goods.
    UnitSettings fetchUnits(int warehouseId = 1);
    void saveUnits(const QStringList& firstUnits, const QStringList& secondUnits, int warehouseId = 1);
    void saveProductUnit(const QString& firstUnit, const QString& kind, const QString& name,
                         const QString& secondUnit, double unitNum, int warehouseId = 1);

    // Parties.
    QStringList fetchCustomers(int warehouseId);
    QStringList fetchSuppliers(int warehouseId);
    // The record counts take the longest; a caller may read them apart (fetchRecordCounts).
    PurchaseSalesData fetchPurchaseSales(bool withRecordCounts = true);
    // Records of each party name (stock-in records by supplier, stock-out records by customer).
    QMap<QString, int> fetchRecordCounts(bool isSupplier);
    // Adds a party row named `name` to suppliers_1 or customer_1; a blank name adds nothing.
    void addContact(bool isSupplier, const QString& name);
    void setContactStar(bool isSupplier, const QString& name, int stars);
    QList<ContactRecord> fetchCustomerRecords(const QString& name, int warehouseId = 1);
    QList<ContactRecord> fetchSupplierRecords(const QString& name, int warehouseId = 1);

    // Credit.
    CreditManagementData fetchCredits();
    CreditManagementData fetchPayables();
    CreditManagementData fetchSettledCredits(CreditSide side);
    void settleCredit(const CreditItem& item, CreditSide side, double paidNow);

    // Categories of storage_1.
    QList<GoodsCategory> fetchGoodsCategories();
    QList<CategoryProduct> fetchCategoryProducts(const QString& kind);

    // Warehouses.
    void saveWarehouseNames(const QMap<int, QString>& names);
    QMap<int, double> fetchWarehouseGoodsCounts();
    void clearWarehouseInventory(int warehouseId);

    // Earnings list of stock-out records, 100 a page.
    EarningsData fetchEarnings(const StatisticsFilter& filter, int offset, int warehouseId);

    // Stock taking on warehouse 1.
    StockTakingData fetchStockTakingItems();
    StockTakingSubmitResult submitStockTaking(const QList<StockTakingItem>& items);
    QList<StockTakingRecord> fetchStockTakingRecords();
    bool deleteStockTakingRecord(int id);

    // Transfer between warehouses; none on success, else the text to show.
    QList<SortableProduct> fetchTransferProducts(int warehouseId);
    std::optional<QString> transferStock(const QString& kind, const QString& name, double quantity, int fromWarehouse,
                                         int toWarehouse);

    // Goods order of warehouse 1.
    void saveCategoryOrder(const QStringList& kinds);
    void saveProductOrderWithinCategory(const QString& kind, const QStringList& names);

    // Warning thresholds and the warning list, on warehouse 1.
    QList<WarningCategory> fetchWarningCategories();
    QList<WarningGoods> fetchWarningGoods(const QString& kind);
    void setGoodsThreshold(const QString& kind, const QString& name, std::optional<double> maxCount,
                           std::optional<double> minCount);
    void setCategoryThreshold(const QString& kind, std::optional<double> maxCount, std::optional<double> minCount);
    void setSpecThreshold(const QString& color, const QString& kind, const QString& name,
                          std::optional<double> maxCount, std::optional<double> minCount, const QString& size);
    QList<InventoryWarningItem> fetchInventoryWarnings();

    // "" for none, an integer text for a whole value, double text otherwise.
    static QString _thresholdText(std::optional<double> value);

private:
    QDateTime now() const;
    // Runs `work` in one transaction; marks the database changed after the
    // commit when `work` answers that it wrote something.
    void write(const std::function<bool(SQLite::Database&)>& work);
    CreditManagementData fetchCreditRows(CreditSide side, bool settled);
    QList<ContactRecord> fetchContactRecords(const QString& name, int warehouseId, bool isSupplier);
    QStringList fetchContactNames(int warehouseId, bool isSupplier);
    void writeGlobalOrder(const std::function<QList<qint64>(SQLite::Database&)>& order);

    LocalDatabase& m_database;
    Clock m_clock;
};
