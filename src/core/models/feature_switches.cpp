/*
 * Holds the fixed table of feature switches and carries out requests to flip one. The table stores
 * wording and classification only; the on/off state lives in the AppSettingsModel handed to
 * turn(). Lookups by list or by key read the one shared table and hand out copies of its entries.
 * turn() first tests the mutually exclusive pair, then stores the state, and last looks up the
 * entry to word the result. An entry's effect shapes that wording and does not block the store.
 */
#include "models/feature_switches.h"

#include <algorithm>

namespace FeatureSwitches {

namespace {

using enum List;
using enum Effect;

// The initializers are positional, so a new row must keep the column order given below; the text
// columns share a type, and swapping two of them still compiles. Row order matters as well,
// because of() keeps it. The key is what turn() passes to the settings, so renaming one here
// separates the row from a state stored under the old key.
QList<Entry> buildTable()
{
    // key, list, label zh/en, description zh/en, on/off message, effect.
    return {
        {"voiceOn", Basic, "出入库提示音", "Beep Sound", "出入库操作时播放提示音", "Play a beep on stock in/out",
         "提示音已开启", "提示音已关闭", Effective},
        {"saleDecimal", Basic, "计数方式（小数）", "Decimal Counting", "关闭则为整数计数", "Off means integer counting",
         "计数方式已设置为小数", "计数方式已设置为整数", Effective},
        {"goodsParams", Basic, "商品规格管理", "Product Specifications", "启用颜色/尺码等多规格",
         "Color / size specifications", "商品规格已开启", "商品规格已关闭", AlwaysOn},
        {"morePrice", Basic, "多规格多单价", "Multi-spec Unit Price", "不同规格设置不同单价", "Per-spec unit price",
         "多规格多单价已开启", "多规格多单价已关闭", AlwaysOn},
        {"scanPro", Basic, "S/N商品管理", "S/N Management", "按 SN 码管理商品", "Manage goods by S/N code",
         "已开启S/N码出入库管理", "已关闭S/N码出入库管理", AlwaysOn},
        {"dateManage", Basic, "商品日期管理", "Fresh Date Management", "管理生鲜/保质期商品", "Manage shelf-life goods",
         "商品日期管理功能已开启", "商品日期管理功能已关闭", AlwaysOn},
        {"leaseManage", Basic, "租赁商品管理", "Lease Management", "支持租赁出借商品", "Support leasing goods",
         "租赁商品管理功能已开启", "租赁商品管理功能已关闭", Absent},
        {"salesReturn", Basic, "销售退货管理", "Sales Return", "出库后支持退货", "Allow returns after outbound",
         "已开启", "已关闭", Absent},
        {"productPush", Basic, "商品推送提醒", "Product Push Reminder", "", "", "", "", Absent},
        {"stockSort", Basic, "库存数量排序", "Inventory Quantity Sorting", "库存列表按数量排序",
         "Sort inventory by quantity", "库存数量排序开启", "库存数量排序关闭", Effective},
        {"hideNoStock", Basic, "无库存不展出", "Hide Out-of-Stock", "库存为 0 的商品不显示", "Hide goods with zero stock",
         "无库存不展出开启", "无库存不展出关闭", Effective},

        {"storageAlert", Free, "建库提示", "Library Build Prompt", "新建商品入库时弹出确认提示",
         "Confirm prompt when building library", "建库提示已开启", "建库提示已关闭", Effective},
        {"editGoodsAlert", Free, "编辑提示", "Edit Prompt", "编辑商品时弹出确认提示", "Confirm prompt when editing goods",
         "商品编辑提示已开启", "商品编辑提示已关闭", Effective},
        {"customerSelect", Free, "客户默认", "Customer Default", "出入库默认带上次选择的客户",
         "Default to last selected customer", "客户默认已开启", "客户默认已关闭", Effective},
        {"checkstandIcon", Free, "收银图标", "Cash Register Icon", "收银台显示「财神爷」图标", "Show cashier mascot icon",
         "财神爷图标已开启", "财神爷图标已关闭", Absent},
        {"serialCode", Free, "默认串码", "Default Serial Code", "新增商品默认开启串码(SN)管理",
         "New goods default to S/N management", "默认串码已开启", "默认串码已关闭", Effective},
        {"combineSearch", Free, "整合搜索", "Integrated Search", "搜索整合商品名称与规格/标签",
         "Search across name and specs/tags", "整合搜索已开启", "整合搜索已关闭", Absent},
        {"combineTimeSearch", Free, "整合时间", "Integrated Time", "记录与统计按时间段整合显示",
         "Merge records/stats by time range", "整合时间已开启", "整合时间已关闭", Absent},
        {"positiveOrder", Free, "正序排列", "Ascending Order", "列表默认按时间正序排列", "List in ascending time order",
         "正序排列已开启", "正序排列已关闭", Effective},
        {"forceDelete", Free, "强制删除", "Force Delete", "允许强制删除有库存/记录的商品",
         "Allow deleting goods with stock/records", "强制删除已开启", "强制删除已关闭", Absent},
        {"debtDefault", Free, "默认欠款", "Default Debt", "收银默认按赊账(欠款)结算", "Checkout defaults to credit/debt",
         "默认欠款已开启", "默认欠款已关闭", Effective},
        {"showExcelUnit", Free, "表格单位", "Table Unit", "导出 Excel 时显示商品单位", "Show unit when exporting to Excel",
         "表格单位已开启", "表格单位已关闭", Effective},
        {"qrScanRect", Free, "扫码区域", "Scan Area", "扫码时显示取景扫描框", "Show framing rectangle while scanning",
         "扫码区域已开启", "扫码区域已关闭", Effective},
        {"unitPrice", Free, "单位价格", "Unit Price", "出入库/收银按单位显示单价", "Show price per unit",
         "单位价格已开启", "单位价格已关闭", Effective},
        {"defaultQRCode", Free, "默认QR", "Default QR", "新增商品默认生成二维码标签", "New goods default to QR code",
         "默认二维码已开启", "默认二维码已关闭", Effective},
        {"newSectionIndexView", Free, "新侧边栏", "New Sidebar", "使用新版侧边索引栏", "Use the new side index bar",
         "新侧边栏已开启", "新侧边栏已关闭", Absent},

        {"customerManage", Professional, "客户管理", "Customer Management", "建立客户档案，出入库关联客户",
         "Manage customers and link to records", "客户管理已开启", "客户管理已关闭", AlwaysOn},
        {"onePricePerCustomer", Professional, "一客一价", "One Price Per Customer", "为不同客户设置专属价格",
         "Per-customer pricing", "一客一价开启成功!", "一客一价关闭成功!", Absent},
        {"crossMonthQuery", Professional, "跨月查询", "Cross-month Query", "出入库与统计支持跨月份查询",
         "Query records across months", "数据跨月查询已开启", "数据跨月查询已关闭", AlwaysOn},
        {"overviewExport", Professional, "统览数据", "Overview Data Export", "汇总查看并导出经营数据",
         "Aggregate and export business data", "统览数据导出功能已开启", "统览数据导出功能已关闭", Absent},
        {"inventoryAlert", Professional, "库存预警", "Inventory Alert", "库存高于/低于阈值时提醒",
         "Alert on stock thresholds", "库存预警开启", "库存预警关闭", AlwaysOn},
        {"outboundRevenue", Professional, "出库收益", "Outbound Revenue", "出库时按进销差计算并显示收益",
         "Show profit on each outbound", "出库收益开启", "出库收益关闭", AlwaysOn},
        {"statsFilter", Professional, "统计筛选", "Statistics Filter", "统计按时间、种类等条件筛选",
         "Filter statistics by time/category", "统计筛选开启", "统计筛选关闭", AlwaysOn},
        {"inventoryCheck", Professional, "库存盘点", "Inventory Check", "盘点并校正实际库存数量",
         "Stock-taking and correction", "库存盘点开启", "库存盘点关闭", AlwaysOn},
        {"itemSorting", Professional, "商品排序", "Item Sorting", "自定义商品的显示顺序",
         "Customize product display order", "商品排序开启", "商品排序关闭", AlwaysOn},
        {"unitManage", Professional, "单位管理", "Unit Management", "自定义商品的计量单位",
         "Customize measurement units", "单位管理已开启", "单位管理已关闭", AlwaysOn},
        {"superLibrary", Professional, "超级库管", "Super Library Management", "出入库隐藏价格框，仅管理数量",
         "Hide price field, manage quantity only", "超级库管已开启", "超级库管已关闭", Absent},
        {"creditManage", Professional, "赊账管理", "Credit Management", "管理待收款/待付款赊账",
         "Manage receivables and payables", "赊账管理已开启", "赊账管理已关闭", AlwaysOn},
        {"xlsBuild", Professional, "XLS建库", "XLS Build Library", "用 Excel 模板批量导入建库",
         "Bulk build via Excel template", "XLS建库开启", "XLS建库关闭", AlwaysOn},
        {"newWarehouse", Professional, "新增仓库", "New Warehouse", "启用多仓库分别管理库存",
         "Enable multiple warehouses", "多仓库开启", "多仓库关闭", AlwaysOn},
        {"warehouseTransfer", Professional, "仓库调拨", "Warehouse Transfer", "在仓库之间调拨商品",
         "Transfer goods between warehouses", "仓库调拨开启", "仓库调拨关闭", AlwaysOn},
        {"bundledSales", Professional, "组合销售", "Bundled Sales", "多商品组合打包销售", "Sell products as bundles",
         "组合销售已开启", "组合销售已关闭", AlwaysOn},
        {"scanContinuously", Professional, "连续扫码", "Scan Continuously", "扫码后不退出，连续录入",
         "Keep scanning without exiting", "连续扫码已开启", "连续扫码已关闭", Effective},
    };
}

// The pair that excludes each other, and what a refused turn says.
struct Exclusion {
    // The switch being turned on; a row has no say when it is turned off.
    const char* key;
    // The switch that must be off for `key` to be accepted.
    const char* other;
    const char* refusal;
};
// Each row guards one direction only, so a pair needs two. With just the first, turning on
// serialCode and then defaultQRCode would leave both on.
constexpr Exclusion kExclusions[] = {
    {"serialCode", "defaultQRCode", "请先关闭默认二维码"},
    {"defaultQRCode", "serialCode", "请先关闭默认串码"},
};

} // namespace

const QList<Entry>& all()
{
    // Built on the first call and kept until the program ends, so the reference stays valid for
    // callers. Initialization of a local static is thread-safe, and the list is const afterwards.
    static const QList<Entry> table = buildTable();
    return table;
}

QList<Entry> of(List list)
{
    // Entries come out in table order, as copies: for Basic, voiceOn is first and hideNoStock
    // last. A list without rows gives an empty result.
    QList<Entry> entries;
    for (const Entry& entry : all()) {
        if (entry.list == list)
            entries.append(entry);
    }
    return entries;
}

std::optional<Entry> find(const QString& key)
{
    const auto& table = all();
    // Exact, case-sensitive match where the first hit wins. Keys must therefore be unique: a
    // second row with the same key would still appear in of() but could not be reached from here.
    const auto it = std::find_if(table.cbegin(), table.cend(), [&](const Entry& e) { return e.key == key; });
    if (it == table.cend())
        return std::nullopt;
    return *it;
}

Outcome turn(AppSettingsModel& settings, const QString& key, bool on)
{
    // Turning off skips this check, which is how a user gets out of a conflict: switch one of the
    // pair off, then the other on.
    if (on) {
        for (const Exclusion& exclusion : kExclusions) {
            // The test runs before anything is stored, so a refusal leaves both switches as they
            // were. With defaultQRCode on, a request to turn on serialCode matches the first row
            // and returns 请先关闭默认二维码. The keys compare as Latin-1 and so must stay ASCII, while the
            // refusal is decoded as UTF-8.
            if (key == QLatin1String(exclusion.key) && settings.toggle(QLatin1String(exclusion.other))) {
                const QString refusal = QString::fromUtf8(exclusion.refusal);
                return {false, refusal, refusal};
            }
        }
    }
    // Stored before the lookup and whatever its result: a key with no table row is passed on too,
    // as are switches marked AlwaysOn or Absent.
    settings.setToggle(key, on);
    const std::optional<Entry> entry = find(key);
    // A key without a row stands in for its own label, so the messages below have a name to show.
    const QString labelZh = entry ? entry->labelZh : key;
    const QString labelEn = entry ? entry->labelEn : key;
    // Covers both AlwaysOn and Absent, with the same text for on and off. It has to come before
    // the entry's own messages, which would announce a change: turning on leaseManage reports its
    // state as saved, not 租赁商品管理功能已开启. An unknown key has no effect to test and goes on to the
    // general wording.
    if (entry && entry->effect != Effective) {
        // Kept for the other editions: say it was stored, not that anything changed.
        return {true, QStringLiteral("「%1」状态已保存，本版本中不改变任何功能").arg(labelZh),
                QStringLiteral("%1: state saved; it changes nothing in this edition").arg(labelEn)};
    }
    // The table has one message per state, so it fills both language slots of the outcome. Turning
    // off scanContinuously gives 连续扫码已关闭 in each.
    const QString own = entry ? (on ? entry->onMessage : entry->offMessage) : QString();
    if (!own.isEmpty())
        return {true, own, own};
    // General wording for a key without a row or an entry without its own message. An unknown key
    // "abc" turned on yields "abc已开启" and "abc enabled"; the leading space belongs to the English
    // suffix only.
    return {true, labelZh + (on ? QStringLiteral("已开启") : QStringLiteral("已关闭")),
            labelEn + (on ? QStringLiteral(" enabled") : QStringLiteral(" disabled"))};
}

} // namespace FeatureSwitches
