#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Views of the profile page that other screens open directly, passed as the
// route's extra value of "/profile".
namespace ProfileQuickTarget {
Q_NAMESPACE
QML_ELEMENT

// QML wants enum values in upper camel case.
enum Target {
    TeamManagement,
    WarehouseManagement,
    WarehouseTransfer,
    StockTaking,
    GoodsSorting,
    InventoryWarning,
    XlsBuild,
    Earnings,
    PurchaseSales,
    ProductSpecs,
    UnitManagement,
    CreditManagement,
};
Q_ENUM_NS(Target)

} // namespace ProfileQuickTarget
