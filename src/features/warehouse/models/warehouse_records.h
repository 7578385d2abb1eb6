#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "database/db_helpers.h"

enum class GoodsType { normal, spec, date, serial };

// "normal", "spec", "date", "serial".
QString goodsTypeName(GoodsType type);

// A stored yes/no flag: "yes" or "1" read as yes.
bool isYesFlag(const char* text);
bool isYesFlag(const QString& text);

// Joins the non-empty of colour and size with `separator`.
QString joinSpecLabel(const QString& color, const QString& size, const QString& separator);

// An expiry text read as a local date: "2025.03.09 00:00", "2025/3/9", "2025-03-09T…".
std::optional<QDate> parseExpiryDate(const QString& text);

// The expiry as a local date and time: the date as above, then "HH:mm" after the
// space or "T" (each part 0 when not a number; both 0 with fewer than two parts).
std::optional<QDateTime> parseExpiryDateTime(const QString& text);

// One specification of a specification goods.
struct SpecItem {
    QString color;
    QString size;
    double count = 0;
    QString purchasePrice;
    QString salePrice;
    QString goodsQRCode;
    QString minGoodsCount;
    QString maxGoodsCount;

    // Colour and size joined by " · "; "默认规格" when both are empty.
    QString label() const;
};

struct RecordSpecEntry {
    QString color;
    QString size;
    double count = 0;
    QString purchasePrice;
    // Colour and size joined by " / ".
    QString label() const { return joinSpecLabel(color, size, QStringLiteral(" / ")); }
};

struct RecordFreshBatch {
    double count = 0;
    QString storageTime;
    QString expirationTime;

    std::optional<QDate> expiryDate() const { return parseExpiryDate(expirationTime); }
    bool isExpired(const QDate& today = QDate::currentDate()) const;
    std::optional<int> daysLeft(const QDate& today = QDate::currentDate()) const;
};

// One goods row, stock-in record or stock-out record.
struct WarehouseRecord {
    int id = 0;
    QString goodsName;
    QString goodsKind;
    double count = 0;
    double price = 0;
    double salePrice = 0;
    QString time;
    QString party;
    QString mark;
    QString qrCode;
    QString firstUnit;
    // The small unit of a unit conversion: with one, counts and prices are in it.
    QString secondUnit;
    QString goodsTag;
    QString imageUrl;
    bool hasSpecs = false;
    bool isFresh = false;
    bool isWeighed = false;
    bool isSN = false;
    std::optional<double> costAmount;
    bool statsVisible = true;
    QString goodsParamsArr;
    QString expirationTime;
    QString batchNum;
    QList<RecordFreshBatch> freshBatches;

    QList<RecordSpecEntry> specEntries() const;

    // Reads the current row of a statement; columns it lacks read as null.
    class Reader {
    public:
        Reader(const Db::Query& statement, bool isStockOut);
        WarehouseRecord read() const;

    private:
        const Db::Query& m_statement;
        // Kinds, parties, units and tags repeat across rows.
        mutable Db::TextPool m_pool;
        bool m_isStockOut;
        int m_id, m_name, m_kind, m_count, m_goodsPrice, m_purchasePrice, m_singlePrice,
            m_salePrice, m_oldSalePrice, m_storageTime, m_updateTime, m_customer, m_suppliers,
            m_supplier, m_mark, m_qrCode, m_firstUnit, m_secondUnit, m_tag, m_imageUrl, m_params, m_fresh,
            m_weighed, m_expiration, m_batchNum;
    };

    // null → 0; otherwise the text as a decimal number, white space ignored; not a number → 0.
    static double parseDouble(const QString& value);
};

// Lists of records grow by moving bytes, not by copying each record.
Q_DECLARE_TYPEINFO(RecordFreshBatch, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(WarehouseRecord, Q_RELOCATABLE_TYPE);

struct SnItem {
    QString code;
    QString purchasePrice;
    QString goodsTag;
    QString updateTime;
};

struct FreshBatch {
    QString freshGoodsId;
    double count = 0;
    QString storageTime;
    QString expirationTime;
};

struct GoodsImageItem {
    QString imageUrl;
};

// The editable view of one goods.
struct ProductDetail {
    QString oldKind;
    QString oldName;
    QString goodsKind;
    QString goodsName;
    double count = 0;
    double purchasePrice = 0;
    double salePrice = 0;
    double averageCostPrice = 0;
    QString goodsSinglePrice;
    QString mark;
    QString qrCode;
    QStringList tags;
    bool isWeighed = false;
    bool isFresh = false;
    QList<SpecItem> specs;
    QList<SnItem> snItems;
    QList<FreshBatch> freshBatches;
    QString imageUrl;
    QString firstUnit;
    QString secondUnit;
    double unitNum = 0;

    bool isSN() const { return !goodsSinglePrice.trimmed().isEmpty(); }
    bool isSpec() const { return !specs.isEmpty(); }
    QStringList snCodes() const;
    bool hasUnit() const { return !firstUnit.isEmpty() && !secondUnit.isEmpty() && unitNum > 0; }
};

struct WarehouseSummary {
    double stockQuantity = 0;
    double monthInQuantity = 0;
    double monthOutQuantity = 0;
    double inventoryCost = 0;
    double monthInAmount = 0;
    double monthOutAmount = 0;
    double monthEarnings = 0;
    int nearExpiryCount = 0;
};

struct StockInSpecEntry {
    QString color;
    QString size;
    double count = 0;
    QString purchasePrice;
    QString salePrice;
    QString label() const { return SpecItem{color, size}.label(); }
};

struct StockInSnEntry {
    QString snCode;
    QString purchasePrice;
    QString goodsTag;
};

struct StockInInput {
    bool isRestock = false;
    QString goodsKind;
    QString goodsName;
    double count = 0;
    double purchasePrice = 0;
    double salePrice = 0;
    QString supplierName;
    QString mark;
    QString qrCode;
    bool allowDecimal = false;
    GoodsType goodsType = GoodsType::normal;
    QList<StockInSpecEntry> specEntries;
    QString snPurchasePrice;
    QStringList snCodes;
    QList<StockInSnEntry> snEntries;
    QString expirationTime;
    QString firstUnit;
    QString secondUnit;
    double unitNum = 0;

    bool hasUnit() const { return !firstUnit.isEmpty() && !secondUnit.isEmpty() && unitNum > 0; }
};

struct SpecOutPick {
    QString color;
    QString size;
    double count = 0;
};

struct FreshOutPick {
    QString freshGoodsId;
    double count = 0;
};

struct StockOutInput {
    QString goodsKind;
    QString goodsName;
    double count = 0;
    double totalPrice = 0;
    QString customerName;
    QString mark;
    QList<SpecOutPick> specPicks;
    QList<FreshOutPick> freshPicks;
    QStringList snCodes;

    bool hasAttributes() const { return !specPicks.isEmpty() || !freshPicks.isEmpty() || !snCodes.isEmpty(); }
};
