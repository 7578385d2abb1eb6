/*
 * Plain value types that carry the warehouse's templates, contacts, credit, categories, stock
 * taking, transfer and warning data. They hold no database handle, and their numbers and flags
 * start at zero or false, so a default-made record is valid but empty. The few methods derive a
 * figure or label from the fields whenever they are called, so nothing has to be refreshed after a
 * field changes.
 */
#pragma once

#include "features/warehouse/models/warehouse_records.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// ---------------------------------------------------------------- templates and units

struct SpecGroup {
    QString title;
    QStringList options;
};

// One colour or size template of goodsParams_<id>.
struct GoodsSpec {
    int id = 0;
    QString type;
    QList<SpecGroup> groups;
};

// Every colour and size option of the templates, first occurrence first.
struct SpecOptions {
    QStringList colors;
    QStringList sizes;
};

struct UnitSettings {
    QStringList firstUnits;
    QStringList secondUnits;
};

// ---------------------------------------------------------------- parties

struct ContactItem {
    QString name;
    QString phone;
    QString stars;
    QString mark;
};

struct ContactRecord {
    QString goodsKind;
    QString goodsName;
    double count = 0;
    double amount = 0;
    QString time;
    QString mark;
    bool isSupplier = false;
};

struct SpecialCustomerPriceItem {
    QString customerName;
    QString goodsName;
    double price = 0;
};

struct PurchaseSalesData {
    QList<ContactItem> suppliers;
    QList<ContactItem> customers;
    QList<SpecialCustomerPriceItem> specialPrices;
    // A name without an entry reads as 0 through value(), while operator[] on a non-const map
    // would insert it.
    QMap<QString, int> supplierRecordCounts;
    QMap<QString, int> customerRecordCounts;
};

// ---------------------------------------------------------------- credit

// receivable: customers owe us (stock-out records); payable: we owe suppliers (stock-in records).
enum class CreditSide { receivable, payable };

struct CreditItem {
    QString goodsKind;
    QString goodsName;
    QString party;
    double count = 0;
    double amount = 0;
    double paid = 0;
    QString time;
    QString recallGoodsId;
    QString mark;

    // The open amount, rounded as money: 100.10 with 40.05 paid leaves 60.05. It turns negative
    // when more was paid than owed.
    double rest() const;
};

struct CreditManagementData {
    QList<CreditItem> items;
    double total = 0;
};

// ---------------------------------------------------------------- categories

struct GoodsCategory {
    QString kind;
    int count = 0;
};

struct CategoryProduct {
    QString goodsKind;
    QString goodsName;
    double count = 0;
    QString firstUnit;
    QString secondUnit;
    double unitNum = 0;
};

// ---------------------------------------------------------------- stock taking

struct StockTakingItem {
    QString goodsKind;
    QString goodsName;
    double count = 0; // in the book when the list was loaded
    QString firstUnit;
    double purchasePrice = 0;
    double salePrice = 0;
    QString qrCode;
    bool isWeighed = false;
    // Starts at 0, not at the book count, so an item left untouched with stock in the book shows a
    // discrepancy.
    double countedQuantity = 0;

    // True when the two quantities differ by more than 0.001 in either direction.
    bool hasDiscrepancy() const;
};

struct StockTakingData {
    QList<StockTakingItem> items;
};

struct StockTakingSubmitResult {
    int gains = 0;
    int losses = 0;
};

// One row of the stock-taking log; texts as stored.
struct StockTakingRecord {
    int id = 0;
    QString goodsKind;
    QString goodsName;
    QString count;
    QString price;
    QString time;
    QString mark;
    bool isWeighed = false;

    // Divides the price, which is the total of the row, by the count: "30" over "4" gives 7.5. The
    // result is 0 when the count isn't positive.
    double singlePrice() const;
};

// ---------------------------------------------------------------- transfer

struct SortableProduct {
    QString goodsKind;
    QString goodsName;
    double count = 0;
    QString firstUnit;

    // Joins kind and name with a dot, or gives the name alone when the kind is empty.
    QString displayName() const;
};

// ---------------------------------------------------------------- warnings

struct WarningCategory {
    QString kind;
    int total = 0;
    int configured = 0;
};

struct WarningGoods {
    QString goodsKind;
    QString goodsName;
    double count = 0;
    // No value means no threshold is set, which differs from a threshold of 0.
    std::optional<double> minCount;
    std::optional<double> maxCount;
    QString firstUnit;
    QList<SpecItem> specs;

    // The presence of specs alone decides this, whether or not they have limits.
    bool isSpec() const { return !specs.isEmpty(); }
    // Counts the specs with at least one limit filled in, so it ranges from 0 to the number of
    // specs.
    int configuredSpecCount() const;
};

struct InventoryWarningItem {
    QString goodsKind;
    QString displayName;
    double count = 0;
    std::optional<double> minCount;
    std::optional<double> maxCount;
    QString firstUnit;
    QString time;
    bool isOver = false; // above the high threshold; false means at or below the low one
};
