#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

// The 25 per-warehouse table families of the shared database layout.
enum class TableFamily {
    checkoutgoods,
    checkoutlist,
    combinationGoodsInfo,
    combinationInfo,
    combinationOutGoodslist,
    combinationOutlist,
    customer,
    customerWishList,
    exwarehouse,
    freshGoodsStorageList,
    goodsImage,
    goodsParams,
    goodsSecondUnit,
    goodsUnit,
    inventoryWarningList,
    preStockGoodsInfo,
    preStockInfo,
    snGoodsInfo,
    specialCustomerPrice,
    statisticsStorage,
    stockTakingList,
    storage,
    suppliers,
    supplierWishList,
    userInfo,
};

inline constexpr int kFirstWarehouse = 1;
inline constexpr int kLastWarehouse = 10;
inline constexpr int kTableFamilyCount = 25;

class InvalidWarehouseError : public std::out_of_range {
public:
    explicit InvalidWarehouseError(int warehouse);
    int warehouse() const { return m_warehouse; }

private:
    int m_warehouse;
};

std::string_view familyName(TableFamily family);
const std::array<TableFamily, kTableFamilyCount>& allTableFamilies();

inline bool isValidWarehouse(int warehouse)
{
    return warehouse >= kFirstWarehouse && warehouse <= kLastWarehouse;
}

// The only way to build a table name: refuses a warehouse outside 1…10, so no
// other text can ever reach the SQL through a table name.
std::string tableName(TableFamily family, int warehouse);
