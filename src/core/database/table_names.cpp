/*
 * Turns a table family and a warehouse number into the name of one SQL table. The family gives the
 * stem through a fixed switch, the number is checked against the allowed range and appended after
 * an underscore, and a number out of range ends in an exception that carries it.
 */
#include "database/table_names.h"

// The range in the message is plain text, so it must be changed together with kFirstWarehouse and
// kLastWarehouse.
InvalidWarehouseError::InvalidWarehouseError(int warehouse)
    : std::out_of_range("warehouse number " + std::to_string(warehouse) + " is outside 1…10"),
      m_warehouse(warehouse)
{
}

// The returned view points at a string literal and so stays valid for the whole run.
std::string_view familyName(TableFamily family)
{
    switch (family) {
    case TableFamily::checkoutgoods: return "checkoutgoods";
    case TableFamily::checkoutlist: return "checkoutlist";
    case TableFamily::combinationGoodsInfo: return "combinationGoodsInfo";
    case TableFamily::combinationInfo: return "combinationInfo";
    case TableFamily::combinationOutGoodslist: return "combinationOutGoodslist";
    case TableFamily::combinationOutlist: return "combinationOutlist";
    case TableFamily::customer: return "customer";
    case TableFamily::customerWishList: return "customerWishList";
    case TableFamily::exwarehouse: return "exwarehouse";
    case TableFamily::freshGoodsStorageList: return "freshGoodsStorageList";
    case TableFamily::goodsImage: return "goodsImage";
    case TableFamily::goodsParams: return "goodsParams";
    case TableFamily::goodsSecondUnit: return "goodsSecondUnit";
    case TableFamily::goodsUnit: return "goodsUnit";
    case TableFamily::inventoryWarningList: return "inventoryWarningList";
    case TableFamily::preStockGoodsInfo: return "preStockGoodsInfo";
    case TableFamily::preStockInfo: return "preStockInfo";
    case TableFamily::snGoodsInfo: return "snGoodsInfo";
    case TableFamily::specialCustomerPrice: return "specialCustomerPrice";
    case TableFamily::statisticsStorage: return "statisticsStorage";
    case TableFamily::stockTakingList: return "stockTakingList";
    case TableFamily::storage: return "storage";
    case TableFamily::suppliers: return "suppliers";
    case TableFamily::supplierWishList: return "supplierWishList";
    case TableFamily::userInfo: return "userInfo";
    }
    // Each enumerator returns above, so only a value cast from some other integer gets here.
    throw std::logic_error("unknown table family");
}

const std::array<TableFamily, kTableFamilyCount>& allTableFamilies()
{
    // The order is that of the enum. If kTableFamilyCount grew without a new entry here, this
    // would still compile, and the spare slot would be value-initialised to checkoutgoods, the
    // enumerator with value 0.
    static constexpr std::array<TableFamily, kTableFamilyCount> families{
        TableFamily::checkoutgoods,        TableFamily::checkoutlist,
        TableFamily::combinationGoodsInfo, TableFamily::combinationInfo,
        TableFamily::combinationOutGoodslist, TableFamily::combinationOutlist,
        TableFamily::customer,             TableFamily::customerWishList,
        TableFamily::exwarehouse,          TableFamily::freshGoodsStorageList,
        TableFamily::goodsImage,           TableFamily::goodsParams,
        TableFamily::goodsSecondUnit,      TableFamily::goodsUnit,
        TableFamily::inventoryWarningList, TableFamily::preStockGoodsInfo,
        TableFamily::preStockInfo,         TableFamily::snGoodsInfo,
        TableFamily::specialCustomerPrice, TableFamily::statisticsStorage,
        TableFamily::stockTakingList,      TableFamily::storage,
        TableFamily::suppliers,            TableFamily::supplierWishList,
        TableFamily::userInfo,
    };
    return families;
}

std::string tableName(TableFamily family, int warehouse)
{
    // Checked before any text is built: storage with 3 gives "storage_3", while 0 and 11 throw.
    if (!isValidWarehouse(warehouse))
        throw InvalidWarehouseError(warehouse);
    std::string name(familyName(family));
    name += '_';
    name += std::to_string(warehouse);
    return name;
}
