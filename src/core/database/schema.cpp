/*
 * Turns column lists and warehouse numbers into the SQL text for the shop database: one CREATE
 * TABLE per table family and warehouse, plus the indexes that speed up its reads. Nothing here
 * touches a database; callers get strings to run. familyColumns() picks a column list,
 * createTableStatement() renders it, and schemaStatements() collects the results. Tables must
 * exist before indexStatements() is run, since an index names its table. Each list of strings is
 * built on its first request and then kept, so the references handed out stay valid until the
 * program ends.
 */
#include "database/schema.h"

namespace {

// These words go into the SQL as written and set SQLite's column affinity. A text column turns a
// number bound to it into text, so counts and prices compare by characters: "10" sorts before "9"
// unless a query casts them.
constexpr std::string_view T = "text";
constexpr std::string_view I = "integer";

using Cols = std::vector<SchemaColumn>;

// The lists leave out BG_bg_id, which createTableStatement() puts first in every table. Three
// families share this one, so a change here alters all three; unlike the other record lists it has
// no create or update time.
const Cols kGoodsLineColumns{{"BG_param", T}, {"BG_index", I}, {"BG_hzt", I}};

// Serves both checkoutlist and combinationOutlist. The cancel flag is the one integer here;
// totals, rates and even the goods count are text.
const Cols kOrderColumns{
    {"BG_bg_createTime", T},       {"BG_bg_updateTime", T},    {"BG_isCancelCheckList", I},
    {"BG_checkGoodsTotalMoney", T}, {"BG_checkoutGoodsCount", T}, {"BG_listDiscountRate", T},
    {"BG_preferential", T},        {"BG_checkoutMan", T},      {"BG_actualAmount", T},
    {"BG_checkoutMark", T},        {"BG_checkoutListId", T},   {"BG_checkoutListTime", T},
    {"BG_checkoutStore", T},       {"BG_salemanName", T},
};

const Cols kCombinationColumns{
    {"BG_bg_createTime", T},   {"BG_bg_updateTime", T},
    {"BG_combinationGoodsTotalMoney", T}, {"BG_combinationGoodsCount", T},
    {"BG_combinationName", T}, {"BG_combinationId", T},
    {"BG_combinationMark", T}, {"BG_combinationStatus", T},
};

// Customers and suppliers have the same layout, so one list serves both; a column meant for one of
// them needs a list of its own.
const Cols kPartyColumns{{"BG_bg_createTime", T}, {"BG_bg_updateTime", T}, {"BG_cName", T},
                         {"BG_phoneNum", T},      {"BG_starValue", T},     {"BG_mark", T}};

const Cols kWishListColumns{{"BG_bg_createTime", T}, {"BG_bg_updateTime", T},
                            {"BG_wGoodsName", T},    {"BG_wGoodsKind", T},
                            {"BG_wGoodsCount", T},   {"BG_wCustomer", T}};

const Cols kParamsColumns{{"BG_bg_createTime", T}, {"BG_bg_updateTime", T},
                          {"BG_paramsType", T},    {"BG_titleArr", T},
                          {"BG_paramsArr", T}};

// BG_bg_createTime and BG_goodsStorageTime must stay in this list and in
// kStatisticsStorageColumns: the record indexes are built on them, and their CREATE INDEX would
// fail without the column. BG_hzt is text here but an integer in kGoodsLineColumns.
const Cols kExwarehouseColumns{
    {"BG_bg_createTime", T},  {"BG_bg_updateTime", T},      {"BG_goodsKind", T},
    {"BG_goodsName", T},      {"BG_goodsCount", T},         {"BG_goodsOldPurchasePrice", T},
    {"BG_goodsOldSalePrice", T}, {"BG_goodsPrice", T},      {"BG_goodsEarnings", T},
    {"BG_goodsStorageTime", T}, {"BG_goodsQRCode", T},      {"BG_goodsMark", T},
    {"BG_customerName", T},   {"BG_goodsParamsArr", T},     {"BG_isWeightSalesModel", T},
    {"BG_isFreshGoodsModel", T}, {"BG_batchNum", T},        {"BG_isReturn", T},
    {"BG_salesReturn", T},    {"BG_recallGoodsId", T},      {"BG_expirationTime", T},
    {"BG_creditMark", T},     {"BG_paymentMark", T},        {"BG_paymentPrice", T},
    {"BG_freshGoodsId", T},   {"BG_firstUnit", T},          {"BG_secondUnit", T},
    {"BG_unitNum", T},        {"BG_isAllot", T},            {"BG_totalPurchasePrice", T},
    {"BG_goodsTag", T},       {"BG_executor", T},           {"BG_hzt", T},
    {"BG_suppliersName", T},
};

const Cols kFreshGoodsColumns{
    {"BG_bg_createTime", T},   {"BG_bg_updateTime", T},   {"BG_goodsKind", T},
    {"BG_goodsName", T},       {"BG_goodsCount", T},      {"BG_goodsStorageTime", T},
    {"BG_goodsQRCode", T},     {"BG_goodsMark", T},       {"BG_goodsSinglePrice", T},
    {"BG_purchasePrice", T},   {"BG_salePrice", T},       {"BG_isWeightSalesModel", T},
    {"BG_goodsParamsArr", T},  {"BG_expirationTime", T},  {"BG_freshGoodsId", T},
    {"BG_batchNum", T},        {"BG_expirationDays", I},
};

const Cols kGoodsImageColumns{{"BG_bg_createTime", T}, {"BG_bg_updateTime", T},
                              {"BG_imageName", T},     {"BG_imageUrl", T},
                              {"BG_imageData", T}};

const Cols kInventoryWarningColumns{{"BG_bg_createTime", T}, {"BG_bg_updateTime", T},
                                    {"BG_goodsKind", T},     {"BG_maxGoodsCount", T},
                                    {"BG_minGoodsCount", T}};

const Cols kSnGoodsColumns{{"BG_bg_createTime", T}, {"BG_bg_updateTime", T},
                           {"BG_goodsKind", T},     {"BG_goodsName", T},
                           {"BG_snCode", T},        {"BG_goodsTag", T},
                           {"BG_count", T},         {"BG_purchasePrice", T},
                           {"BG_salePrice", T}};

const Cols kSpecialPriceColumns{{"BG_bg_createTime", T}, {"BG_bg_updateTime", T},
                                {"BG_cName", T},         {"BG_wGoodsName", T},
                                {"BG_wGoodsKind", T},    {"BG_wPrice", T},
                                {"BG_wRate", T},         {"BG_specialPrice", T}};

const Cols kStatisticsStorageColumns{
    {"BG_bg_createTime", T},  {"BG_bg_updateTime", T},  {"BG_goodsKind", T},
    {"BG_goodsName", T},      {"BG_goodsCount", T},     {"BG_goodsPrice", T},
    {"BG_goodsStorageTime", T}, {"BG_goodsQRCode", T},  {"BG_goodsMark", T},
    {"BG_suppliersName", T},  {"BG_goodsParamsArr", T}, {"BG_isWeightSalesModel", T},
    {"BG_isFreshGoodsModel", T}, {"BG_batchNum", T},    {"BG_recallGoodsId", T},
    {"BG_expirationTime", T}, {"BG_creditMark", T},     {"BG_paymentMark", T},
    {"BG_paymentPrice", T},   {"BG_freshGoodsId", T},   {"BG_firstUnit", T},
    {"BG_secondUnit", T},     {"BG_unitNum", T},        {"BG_isAllot", T},
    {"BG_goodsTag", T},       {"BG_executor", T},
};

const Cols kStockTakingColumns{
    {"BG_bg_createTime", T},  {"BG_bg_updateTime", T},   {"BG_goodsKind", T},
    {"BG_goodsName", T},      {"BG_goodsCount", T},      {"BG_goodsPrice", T},
    {"BG_goodsStorageTime", T}, {"BG_goodsQRCode", T},   {"BG_goodsMark", T},
    {"BG_isWeightSalesModel", T}, {"BG_isFreshGoodsModel", T},
};

// indexStatements() relies on the update time, kind and name columns of this list. The supplier
// column is BG_supplierName here, while both record tables spell it BG_suppliersName, so a query
// can't be carried over unchanged.
const Cols kStorageColumns{
    {"BG_bg_createTime", T},   {"BG_bg_updateTime", T},    {"BG_goodsKind", T},
    {"BG_goodsName", T},       {"BG_goodsCount", T},       {"BG_goodsStorageTime", T},
    {"BG_goodsQRCode", T},     {"BG_goodsMark", T},        {"BG_goodsSinglePrice", T},
    {"BG_snGoodsParamsArr", T}, {"BG_allSNpurchasePrice", T}, {"BG_purchasePrice", T},
    {"BG_salePrice", T},       {"BG_averageCostPrice", T}, {"BG_isWeightSalesModel", T},
    {"BG_goodsParamsArr", T},  {"BG_isFreshGoodsModel", T}, {"BG_sortNum", T},
    {"BG_firstUnit", T},       {"BG_secondUnit", T},       {"BG_unitNum", T},
    {"BG_maxGoodsCount", T},   {"BG_minGoodsCount", T},    {"BG_customerName", T},
    {"BG_supplierName", T},    {"BG_goodsTag", T},         {"BG_firstUnitPrice", T},
    {"BG_firstUnitSalePrice", T},
};

const Cols kUserInfoColumns{{"BG_bg_createTime", T}, {"BG_bg_updateTime", T},
                            {"BG_userInfoKey", T},   {"BG_goodsKindStr", T},
                            {"BG_userPsdStr", T},    {"BG_warehouseNameArr", T}};

// combinationGoodsInfo and the other goods-line tables keep their owner id as
// an integer; only the cashier's checkoutgoods keeps it as text.
const Cols kCheckoutGoodsColumns{{"BG_param", T}, {"BG_index", I}, {"BG_hzt", T}};

} // namespace

// Returns a reference to one of the constants above, so nothing is copied. Those constants are
// built at program start; code that runs in another file's static initialization can't count on
// them being filled yet.
const std::vector<SchemaColumn>& familyColumns(TableFamily family)
{
    // There is no default case, which lets a compiler warn when a new family has no list. The
    // throw below is reached only by a value that matches no case.
    switch (family) {
    case TableFamily::checkoutgoods: return kCheckoutGoodsColumns;
    case TableFamily::checkoutlist: return kOrderColumns;
    case TableFamily::combinationGoodsInfo: return kGoodsLineColumns;
    case TableFamily::combinationInfo: return kCombinationColumns;
    case TableFamily::combinationOutGoodslist: return kGoodsLineColumns;
    case TableFamily::combinationOutlist: return kOrderColumns;
    case TableFamily::customer: return kPartyColumns;
    case TableFamily::customerWishList: return kWishListColumns;
    case TableFamily::exwarehouse: return kExwarehouseColumns;
    case TableFamily::freshGoodsStorageList: return kFreshGoodsColumns;
    case TableFamily::goodsImage: return kGoodsImageColumns;
    case TableFamily::goodsParams: return kParamsColumns;
    case TableFamily::goodsSecondUnit: return kParamsColumns;
    case TableFamily::goodsUnit: return kParamsColumns;
    case TableFamily::inventoryWarningList: return kInventoryWarningColumns;
    case TableFamily::preStockGoodsInfo: return kGoodsLineColumns;
    case TableFamily::preStockInfo: return kCombinationColumns;
    case TableFamily::snGoodsInfo: return kSnGoodsColumns;
    case TableFamily::specialCustomerPrice: return kSpecialPriceColumns;
    case TableFamily::statisticsStorage: return kStatisticsStorageColumns;
    case TableFamily::stockTakingList: return kStockTakingColumns;
    case TableFamily::storage: return kStorageColumns;
    case TableFamily::suppliers: return kPartyColumns;
    case TableFamily::supplierWishList: return kWishListColumns;
    case TableFamily::userInfo: return kUserInfoColumns;
    }
    throw std::logic_error("unknown table family");
}

// The id column opens the list, so each further column can begin with its own comma and none is
// left trailing. For kGoodsLineColumns the columns come out as BG_bg_id, BG_param text, BG_index
// integer, BG_hzt integer. IF NOT EXISTS leaves an existing table as it is: a column added to a
// list reaches new tables only.
std::string createTableStatement(TableFamily family, int warehouse)
{
    std::string sql = "CREATE TABLE IF NOT EXISTS \"";
    sql += tableName(family, warehouse);
    // As an integer primary key the id is the row id itself, which the order of record pages
    // depends on. AUTOINCREMENT keeps the id of a deleted row from being given out again.
    sql += "\" (\n  \"BG_bg_id\" integer PRIMARY KEY AUTOINCREMENT";
    for (const SchemaColumn& column : familyColumns(family)) {
        sql += ",\n  \"";
        sql += column.name;
        sql += "\" ";
        sql += column.type;
    }
    sql += "\n)";
    return sql;
}

const std::vector<std::string>& schemaStatements()
{
    static const std::vector<std::string> statements = [] {
        std::vector<std::string> all;
        all.reserve(kTableFamilyCount * kLastWarehouse);
        // All warehouses of one family come first, then the next family. No table refers to
        // another, so the order carries no meaning.
        for (TableFamily family : allTableFamilies()) {
            for (int warehouse = kFirstWarehouse; warehouse <= kLastWarehouse; ++warehouse)
                all.push_back(createTableStatement(family, warehouse));
        }
        return all;
    }();
    return statements;
}

// Gives six statements per warehouse: two for the storage table and two for each of the two record
// tables. IF NOT EXISTS goes by the index name alone, so a changed definition needs a new name to
// replace an index already in a file.
const std::vector<std::string>& indexStatements()
{
    static const std::vector<std::string> statements = [] {
        std::vector<std::string> all;
        for (int warehouse = kFirstWarehouse; warehouse <= kLastWarehouse; ++warehouse) {
            const std::string storage = tableName(TableFamily::storage, warehouse);
            // Descending, so rows of equal time keep their row order, as a sort of
            // the table would give them. The column is not quoted: SQLite reads a
            // quoted name that is no column as a text, and would index a constant.
            all.push_back("CREATE INDEX IF NOT EXISTS \"" + storage + "_update_time\" ON \"" + storage
                          + "\" (BG_bg_updateTime DESC)");
            // Every booking and sale finds its goods by kind and name.
            all.push_back("CREATE INDEX IF NOT EXISTS \"" + storage + "_kind_name\" ON \"" + storage
                          + "\" (BG_goodsKind, BG_goodsName)");
            // The same pair of families is listed in recordIndexNames() and archiveIndexes(); a
            // family added here belongs there as well. For '2024-03%' the second index lets SQLite
            // read just the entries from '2024-03' up to, but not including, '2024-04'.
            for (TableFamily family : {TableFamily::statisticsStorage, TableFamily::exwarehouse}) {
                const std::string records = tableName(family, warehouse);
                all.push_back(recordTimeIndexStatement(family, warehouse));
                // The month figures pick records by `BG_bg_createTime like 'yyyy-MM%'`;
                // SQLite narrows a like to a range only along a NOCASE index.
                all.push_back("CREATE INDEX IF NOT EXISTS \"" + records + "_create_time\" ON \"" + records
                              + "\" (BG_bg_createTime COLLATE NOCASE)");
            }
        }
        return all;
    }();
    return statements;
}

// Four names per warehouse, those of the record tables only; the two storage indexes are left out
// and so stay in an upload copy.
const std::vector<std::string>& recordIndexNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (int warehouse = kFirstWarehouse; warehouse <= kLastWarehouse; ++warehouse) {
            for (TableFamily family : {TableFamily::statisticsStorage, TableFamily::exwarehouse}) {
                const std::string records = tableName(family, warehouse);
                // Both suffixes must match the names used in the CREATE INDEX statements, or the
                // index would not be found under the name given here.
                all.push_back(records + "_storage_time");
                all.push_back(records + "_create_time");
            }
        }
        return all;
    }();
    return names;
}

// Used for the live database and for archives, so both get the same index under the same name. The
// family must have a BG_goodsStorageTime column. With ids 5 and 6 at one time, the index holds 5
// before 6, and the backward walk yields 6, then 5.
std::string recordTimeIndexStatement(TableFamily family, int warehouse)
{
    const std::string records = tableName(family, warehouse);
    // Pages go newest first, equal times by descending id. The id is the row
    // id, which ends every index entry: walked backwards, this index gives
    // exactly that order, with no sort.
    return "CREATE INDEX IF NOT EXISTS \"" + records + "_storage_time\" ON \"" + records + "\" (BG_goodsStorageTime)";
}

// Archives get the storage time index alone, without the create time one. Each entry carries its
// table and index name beside the statement, so a caller can pass over a table the archive lacks
// or an index it already has without parsing SQL.
const std::vector<ArchiveIndex>& archiveIndexes()
{
    static const std::vector<ArchiveIndex> indexes = [] {
        std::vector<ArchiveIndex> all;
        for (int warehouse = kFirstWarehouse; warehouse <= kLastWarehouse; ++warehouse) {
            for (TableFamily family : {TableFamily::statisticsStorage, TableFamily::exwarehouse}) {
                const std::string table = tableName(family, warehouse);
                // The name is spelled out again here and must equal the one inside the statement.
                all.push_back({table, table + "_storage_time", recordTimeIndexStatement(family, warehouse)});
            }
        }
        return all;
    }();
    return indexes;
}
