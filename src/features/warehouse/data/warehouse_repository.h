#pragma once

#include "database/db_helpers.h"
#include "features/warehouse/models/extension_records.h"
#include "features/warehouse/models/statistics_records.h"
#include "features/warehouse/models/warehouse_records.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class LocalDatabase;
enum class TableFamily;

namespace SQLite {
class Database;
class Statement;
}

// A stock operation refused by a business rule; the message is the user text.
class WarehouseStateError : public std::runtime_error {
public:
    explicit WarehouseStateError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Goods, kinds, images, stock in and stock out over the per-warehouse tables.
// Every write runs in one transaction; the change marker is written before its commit.
class WarehouseRepository {
public:
    using Clock = std::function<QDateTime()>;

    explicit WarehouseRepository(LocalDatabase& database, Clock clock = {});

    // Goods and kinds.
    QList<WarehouseRecord> fetchInventory(int warehouseId);
    std::optional<ProductDetail> fetchProductDetail(const QString& kind, const QString& name, int warehouseId);
    // None on success, else the text to show; always on warehouse 1.
    std::optional<QString> updateProduct(const ProductDetail& detail);
    QStringList fetchGoodsKinds();
    QStringList fetchGoodsKindList(int warehouseId);
    void saveGoodsKinds(const QStringList& kinds, int warehouseId);
    bool syncGoodsKindsFromRecords(int warehouseId);
    // The two halves of the above: the read (safe on a read-only connection)
    // and the write, which checks the list again before it adds.
    QStringList missingGoodsKinds(int warehouseId);
    bool addMissingGoodsKinds(const QStringList& kinds, int warehouseId);
    QList<GoodsImageItem> fetchGoodsImages(const QString& kind, const QString& name);
    void addGoodsImage(const QString& kind, const QString& name, const QString& address, int warehouseId);
    void removeGoodsImage(const QString& kind, const QString& name, const QString& address);

    // Stock in.
    void addStockIn(const QString& kind, const QString& name, const QString& supplier, int warehouseId,
                    double count, double purchasePrice, double salePrice, bool allowDecimal = false,
                    const QString& mark = {}, const QString& qrCode = {});
    void addSpecStockIn(const QString& kind, const QString& name, const QString& mark,
                        const QList<StockInSpecEntry>& entries, const QString& supplier, double salePrice,
                        int warehouseId, bool allowDecimal = false);
    void addSpecRestock(const QList<StockInSpecEntry>& entries, const QString& kind, const QString& name,
                        const QString& mark, const QString& supplier, double salePrice, int warehouseId);
    void addFreshStockIn(const QString& expirationTime, const QString& kind, const QString& name,
                         const QString& mark, const QString& supplier, double count, double purchasePrice,
                         double salePrice, int warehouseId, const QString& qrCode = {}, bool allowDecimal = false);
    void addSnStockIn(const QString& kind, const QString& name, const QString& mark, const QStringList& codes,
                      const QString& snPurchasePrice, double salePrice, const QString& supplier, int warehouseId,
                      const QList<StockInSnEntry>& snEntries = {});
    void addStockInFull(const StockInInput& input, int warehouseId);
    static QString nextAverageCostPrice(const QString& averageText, const QString& purchaseText, double inCount,
                                        double inPrice, double oldCount);

    // Stock out; a refusal throws WarehouseStateError and writes nothing.
    void addStockOut(const QString& customer, const QString& kind, const QString& name, int warehouseId,
                     double quantity, double amount, const QString& mark = {});
    void addStockOutDetailed(const QString& customer, const QList<FreshBatch>& batchPicks, const QString& kind,
                             const QString& name, const QString& mark, double quantity, double amount,
                             const QStringList& codes, const QList<SpecItem>& specPicks, int warehouseId);
    // What the stock-out dialog returns: detailed with its picks, else plain.
    void addStockOutFull(const StockOutInput& input, int warehouseId);

    // Records and statistics. Record pages run over the main database and then
    // the archives, newest archive first, as one list; 100 records a page
    // (a whole export asks for more at once: every file is then read once).
    static constexpr int kPageSize = 100;
    QList<WarehouseRecord> fetchStockIn(const StatisticsFilter& filter, int warehouseId, int offset = 0,
                                        int limit = kPageSize);
    QList<WarehouseRecord> fetchStockOut(const StatisticsFilter& filter, int warehouseId, int offset = 0,
                                         int limit = kPageSize);
    WarehouseSummary fetchSummary(int nearExpiryDays, int warehouseId);
    QList<TopSellingProduct> fetchTopSellingProducts();

    // Choices of the stock-in screen.
    SpecOptions fetchSpecOptions(int warehouseId);
    QStringList fetchCustomers(int warehouseId);
    QStringList fetchSuppliers(int warehouseId);

    // Shared forms and lookups used across the repositories.
    static QString _formatNumber(double value);
    static QString _numStr(double value);
    static QList<SpecItem> _parseSpecParams(const QString& text);
    static QString _encodeSpecParams(const QList<SpecItem>& specs);
    static bool _tableExists(SQLite::Database& db, const std::string& table);
    static bool _hasColumn(SQLite::Database& db, const std::string& table, const std::string& column);
    // Text of the first listed column whose trimmed value is not empty (untrimmed); "0" when none.
    static QString _firstNotEmpty(const SQLite::Statement& row, std::initializer_list<const char*> columns);
    static QString _imageKey(const QString& kind, const QString& name);
    // Serial codes of a barcode text: split on "¥", trimmed, empty pieces dropped.
    static QStringList splitSerialCodes(const QString& text);

    // The inventory listing reads the goods' row ids newest change first, then
    // the goods rows in table order.
    static std::string _inventoryOrderStatement(int warehouseId);
    static std::string _inventoryStatement(SQLite::Database& db, int warehouseId);

    // Stock value of one goods row: serial goods by their codes' prices, others by unit cost × count.
    // Texts are the raw column values (nullptr for null).
    static double _inventoryCostForRow(const char* singlePrice, const QString& qrCode, double count,
                                       const char* averageCost, const char* purchasePrice,
                                       const QHash<QString, double>& snPrices);

private:
    struct Stamp {
        QString recordTime;
        QString storageTime;
        qint64 milliseconds = 0;
    };
    // One reading of the clock; strictly increasing for the database, so two
    // bookings never share a batch id.
    Stamp stamp();
    // The next time after `previous` without reading the clock again.
    Stamp stampAfter(const Stamp& previous);
    Stamp stampAt(qint64 milliseconds) const;
    // Runs `work` in one transaction, then marks the database changed.
    void write(const std::function<void(SQLite::Database&)>& work);

    QList<WarehouseRecord> _queryStatisticsPaged(const StatisticsFilter& filter, int offset, int limit,
                                                 bool isStockOut, TableFamily family, int warehouseId);
    QHash<QString, double> _snPurchasePriceMap(SQLite::Database& db, int warehouseId);
    QStringList _goodsKindList(SQLite::Database& db, int warehouseId);
    // Batches by goods, keyed by the stored UTF-8 of name then kind, so the
    // inventory looks rows up before converting any text.
    struct FreshBatchMap {
        struct Goods {
            std::string kind;
            QList<RecordFreshBatch> batches;
        };
        std::unordered_map<std::string, std::vector<Goods>, Db::TextHash, std::equal_to<>> byName;
        // One bit per name hash: most goods hold no batch, and a probe of this
        // small table spares them a cache-missing walk of the map.
        std::vector<std::uint64_t> names = std::vector<std::uint64_t>(1024);
        void add(std::string_view kind, std::string_view name, RecordFreshBatch batch);
        QList<RecordFreshBatch> find(std::string_view kind, std::string_view name) const;
    };
    FreshBatchMap _freshBatchMap(SQLite::Database& db, int warehouseId);
    void saveKinds(SQLite::Database& db, const QStringList& kinds, int warehouseId);

    void insertStockInRecord(SQLite::Database& db, int warehouseId, const Stamp& stamp, const QString& kind,
                             const QString& name, double count, double amount, const QString& mark,
                             const QString& supplier);
    void specStockIn(SQLite::Database& db, const Stamp& stamp, const QString& kind, const QString& name,
                     const QString& mark, const QList<StockInSpecEntry>& entries, const QString& supplier,
                     double salePrice, int warehouseId, bool allowDecimal);

    LocalDatabase& m_database;
    Clock m_clock;
};
