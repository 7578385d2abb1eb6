/*
 * Keeps two ordered lists that between them hold each dashboard function once: the home column and
 * the more-features list. A fixed table gives each function its labels, look and placement
 * constraint. Edits change one or both lists and end in commit, which repairs them by those
 * constraints, emits the signal and saves the names; restoring repairs and emits but doesn't save.
 * An id's number serves as an index into the tables, so their order must follow the enum.
 */
#include "models/home_functions_model.h"

#include <algorithm>

namespace {

using Id = HomeFunctionId;
using C = HomeFnConstraint;
using S = DashboardSection;

// Rows must stand in the order of HomeFunctionId, because homeFnDef indexes by the id's number:
// stockOut is 2 and takes the third row. A new function needs a row here, a name in kNames and a
// larger kHomeFunctionCount.
const std::array<HomeFunctionDef, kHomeFunctionCount>& definitions()
{
    // A local static is built on first use and lives until the program ends, so references handed
    // out by homeFnDef stay valid.
    static const std::array<HomeFunctionDef, kHomeFunctionCount> defs{{
        {Id::preview, C::pinnedTop, QStringLiteral("预览"), QStringLiteral("Preview"), QStringLiteral("dashboard"),
         QStringLiteral("#00BFFF"), S::preview, QStringLiteral("库存 / 入库 / 出库概览"),
         QStringLiteral("Inventory / In / Out")},
        {Id::stockIn, C::fixedSecond, QStringLiteral("入库"), QStringLiteral("Stock In"), QStringLiteral("add_box"),
         QStringLiteral("#FF920F"), S::stockIn, QStringLiteral("扫码 / 新品 / Excel"), QStringLiteral("Scan / New / Excel")},
        {Id::stockOut, C::homeLocked, QStringLiteral("出库"), QStringLiteral("Stock Out"), QStringLiteral("outbox"),
         QStringLiteral("#98E5D8"), S::stockOut, QStringLiteral("销售 / 组合 / 预出库"),
         QStringLiteral("Sales / Bundle / Pre-stock")},
        {Id::statistics, C::homeLocked, QStringLiteral("统计"), QStringLiteral("Statistics"),
         QStringLiteral("query_stats"), QStringLiteral("#FF920F"), S::statistics, QStringLiteral("流水 / 排行 / 预警"),
         QStringLiteral("Flow / Rank / Alerts")},
        {Id::cashier, C::flexible, QStringLiteral("收银台"), QStringLiteral("Cashier"), QStringLiteral("point_of_sale"),
         QStringLiteral("#98E5D8"), std::nullopt, {}, {}},
        {Id::combo, C::flexible, QStringLiteral("组合"), QStringLiteral("Combo"), QStringLiteral("layers"),
         QStringLiteral("#EEE6FF"), std::nullopt, {}, {}},
        {Id::stocktaking, C::moreLocked, QStringLiteral("盘点"), QStringLiteral("Stock Taking"),
         QStringLiteral("fact_check"), QStringLiteral("#98E5D8"), std::nullopt, {}, {}},
        {Id::revenue, C::moreLocked, QStringLiteral("收益"), QStringLiteral("Revenue"), QStringLiteral("trending_up"),
         QStringLiteral("#EFC4D2"), std::nullopt, {}, {}},
        {Id::sorting, C::moreLocked, QStringLiteral("排序"), QStringLiteral("Sorting"), QStringLiteral("sort"),
         QStringLiteral("#FF920F"), std::nullopt, {}, {}},
        {Id::replenishment, C::flexible, QStringLiteral("补货"), QStringLiteral("Replenishment"),
         QStringLiteral("inventory"), QStringLiteral("#FF920F"), std::nullopt, {}, {}},
        {Id::warehouse, C::moreLocked, QStringLiteral("仓库"), QStringLiteral("Warehouse"), QStringLiteral("warehouse"),
         QStringLiteral("#00BFFF"), std::nullopt, {}, {}},
        {Id::transfer, C::moreLocked, QStringLiteral("调拨"), QStringLiteral("Transfer"), QStringLiteral("swap_horiz"),
         QStringLiteral("#00BFFF"), std::nullopt, {}, {}},
        {Id::purchaseSales, C::moreLocked, QStringLiteral("进销关系"), QStringLiteral("Purchase & Sales"),
         QStringLiteral("handshake"), QStringLiteral("#98E5D8"), std::nullopt, {}, {}},
        {Id::productSpecs, C::moreLocked, QStringLiteral("商品规格"), QStringLiteral("Product Specs"),
         QStringLiteral("style"), QStringLiteral("#EEE6FF"), std::nullopt, {}, {}},
        {Id::unitManagement, C::moreLocked, QStringLiteral("单位管理"), QStringLiteral("Unit Management"),
         QStringLiteral("straighten"), QStringLiteral("#FF920F"), std::nullopt, {}, {}},
        {Id::creditManagement, C::moreLocked, QStringLiteral("赊账管理"), QStringLiteral("Credit"),
         QStringLiteral("account_balance_wallet"), QStringLiteral("#EFC4D2"), std::nullopt, {}, {}},
        {Id::inventoryWarning, C::moreLocked, QStringLiteral("库存预警"), QStringLiteral("Inventory Alert"),
         QStringLiteral("warning_amber"), QStringLiteral("#FF920F"), std::nullopt, {}, {}},
        {Id::xlsBuild, C::moreLocked, QStringLiteral("XLS建库"), QStringLiteral("XLS Build"), QStringLiteral("table_view"),
         QStringLiteral("#98E5D8"), std::nullopt, {}, {}},
    }};
    return defs;
}

// Also indexed by the id's number. These names are what the file stores, so after renaming an
// entry restore skips the old name, and _normalize appends the function to its default list,
// losing the user's placement.
const std::array<const char*, kHomeFunctionCount> kNames{
    "preview",      "stockIn",       "stockOut",      "statistics",     "cashier",          "combo",
    "stocktaking",  "revenue",       "sorting",       "replenishment",  "warehouse",        "transfer",
    "purchaseSales", "productSpecs", "unitManagement", "creditManagement", "inventoryWarning", "xlsBuild",
};

// Besides seeding a new model, these four decide which list receives a function that is found in
// neither.
const QList<HomeFunctionId> kDefaultHome{Id::preview, Id::stockIn, Id::stockOut, Id::statistics};

bool isSectionFunction(HomeFunctionId id)
{
    return kDefaultHome.contains(id);
}

// The target is an index in the list as it stands after the removal, so callers must adjust for
// the gap first. The old index must be valid; only the target is clamped.
void moveWithin(QList<HomeFunctionId>& list, int oldIndex, int target)
{
    const HomeFunctionId id = list.takeAt(oldIndex);
    // The list is one shorter here, so the upper limit means the very end; a target of -3 goes to
    // the front.
    list.insert(std::clamp(target, 0, int(list.size())), id);
}

} // namespace

const std::array<HomeFunctionId, kHomeFunctionCount>& allHomeFunctionIds()
{
    static const std::array<HomeFunctionId, kHomeFunctionCount> ids = [] {
        std::array<HomeFunctionId, kHomeFunctionCount> result{};
        for (std::size_t i = 0; i < kHomeFunctionCount; ++i)
            result[i] = definitions()[i].id;
        return result;
    }();
    return ids;
}

const HomeFunctionDef& homeFnDef(HomeFunctionId id)
{
    return definitions()[std::size_t(id)];
}

QString homeFunctionName(HomeFunctionId id)
{
    return QString::fromLatin1(kNames[std::size_t(id)]);
}

std::optional<HomeFunctionId> homeFunctionFromName(const QString& name)
{
    for (std::size_t i = 0; i < kHomeFunctionCount; ++i) {
        // The match is exact and case-sensitive, and the position found is the id's number:
        // "cashier" is at index 4, "Cashier" gives nothing.
        if (name == QLatin1String(kNames[i]))
            return HomeFunctionId(i);
    }
    return std::nullopt;
}

QString constraintName(HomeFnConstraint constraint)
{
    switch (constraint) {
    case C::pinnedTop: return QStringLiteral("pinnedTop");
    case C::fixedSecond: return QStringLiteral("fixedSecond");
    case C::homeLocked: return QStringLiteral("homeLocked");
    case C::flexible: return QStringLiteral("flexible");
    case C::moreLocked: break;
    }
    return QStringLiteral("moreLocked");
}

QString sectionName(DashboardSection section)
{
    switch (section) {
    case S::preview: return QStringLiteral("preview");
    case S::stockIn: return QStringLiteral("stockIn");
    case S::stockOut: return QStringLiteral("stockOut");
    case S::statistics: break;
    }
    return QStringLiteral("statistics");
}

HomeFunctionsModel::HomeFunctionsModel(const QString& supportDirectory, QObject* parent)
    : QObject(parent), m_store(supportDirectory, kFileName), m_home(kDefaultHome)
{
    // The remaining functions follow in table order, so both lists are complete and usable even if
    // restore is never called.
    for (HomeFunctionId id : allHomeFunctionIds()) {
        if (!kDefaultHome.contains(id))
            m_more.append(id);
    }
}

QList<HomeFunctionId> HomeFunctionsModel::homeMovable() const
{
    QList<HomeFunctionId> movable;
    for (HomeFunctionId id : m_home) {
        const HomeFnConstraint constraint = homeFnDef(id).constraint;
        // With these two left out, movable index 0 is home index 2; reorderHomeMovable relies on
        // that numbering.
        if (constraint != C::pinnedTop && constraint != C::fixedSecond)
            movable.append(id);
    }
    return movable;
}

namespace {
QStringList namesOf(const QList<HomeFunctionId>& ids)
{
    QStringList names;
    for (HomeFunctionId id : ids)
        names.append(homeFunctionName(id));
    return names;
}

QList<HomeFunctionId> idsOf(const nlohmann::ordered_json& json, const char* key)
{
    QList<HomeFunctionId> ids;
    const auto it = json.find(key);
    if (it == json.end() || !it->is_array())
        return ids;
    // Unknown names and elements that aren't strings are skipped, so one bad entry doesn't cost
    // the rest. Duplicates pass through and are left to _normalize.
    for (const auto& element : *it) {
        if (!element.is_string())
            continue;
        if (const auto id = homeFunctionFromName(QString::fromStdString(element.get<std::string>())))
            ids.append(*id);
    }
    return ids;
}
} // namespace

QStringList HomeFunctionsModel::homeNames() const
{
    return namesOf(m_home);
}

QStringList HomeFunctionsModel::moreNames() const
{
    return namesOf(m_more);
}

QStringList HomeFunctionsModel::homeMovableNames() const
{
    return namesOf(homeMovable());
}

void HomeFunctionsModel::restore()
{
    const nlohmann::ordered_json json = m_store.load();
    const QList<HomeFunctionId> home = idsOf(json, "home");
    const QList<HomeFunctionId> more = idsOf(json, "more");
    // If neither array yields a known id, the present lists stay. If only one does, the other is
    // emptied here and _normalize puts the missing functions back.
    if (!home.isEmpty() || !more.isEmpty()) {
        m_home = home;
        m_more = more;
    }
    _normalize();
    emit changed();
}

// Works in passes whose order matters: remove duplicates, add what is missing, enforce the
// constraints, then fix the first two places. Lists that are already valid come out unchanged, so
// it can run after every edit without disturbing the user's order.
void HomeFunctionsModel::_normalize()
{
    QList<HomeFunctionId> home;
    QList<HomeFunctionId> more;
    QList<HomeFunctionId> seen;
    for (HomeFunctionId id : std::as_const(m_home)) {
        if (!seen.contains(id)) {
            seen.append(id);
            home.append(id);
        }
    }
    // The seen list is shared by both loops, so home wins: an id present in both lists keeps its
    // home place and its copy here is dropped.
    for (HomeFunctionId id : std::as_const(m_more)) {
        if (!seen.contains(id)) {
            seen.append(id);
            more.append(id);
        }
    }
    // Catches functions named in neither list, such as one the file doesn't mention: a missing
    // stockOut goes to the end of home, a missing cashier to the end of more.
    for (HomeFunctionId id : allHomeFunctionIds()) {
        if (!seen.contains(id))
            (isSectionFunction(id) ? home : more).append(id);
    }
    for (HomeFunctionId id : allHomeFunctionIds()) {
        switch (homeFnDef(id).constraint) {
        case C::pinnedTop:
        case C::fixedSecond:
        case C::homeLocked:
            // The constraint overrides what the file says: statistics listed under more is taken
            // out and appended to home. One already at home keeps its position.
            more.removeAll(id);
            if (!home.contains(id))
                home.append(id);
            break;
        case C::moreLocked:
            // The opposite case: revenue listed under home is moved to the end of more.
            home.removeAll(id);
            if (!more.contains(id))
                more.append(id);
            break;
        case C::flexible:
            break;
        }
    }
    // Both are removed and then prepended in reverse order, so preview ends up first and stockIn
    // second wherever they stood. A home list of cashier, stockIn, preview, stockOut, statistics
    // becomes preview, stockIn, cashier, stockOut, statistics.
    home.removeAll(Id::preview);
    home.removeAll(Id::stockIn);
    home.prepend(Id::stockIn);
    home.prepend(Id::preview);
    m_home = home;
    m_more = more;
}

void HomeFunctionsModel::commit()
{
    // Must come before the signal and the save, so that listeners and the file both get the
    // repaired lists.
    _normalize();
    emit changed();
    nlohmann::ordered_json json;
    json["home"] = nlohmann::ordered_json::array();
    json["more"] = nlohmann::ordered_json::array();
    for (HomeFunctionId id : std::as_const(m_home))
        json["home"].push_back(homeFunctionName(id).toStdString());
    for (HomeFunctionId id : std::as_const(m_more))
        json["more"].push_back(homeFunctionName(id).toStdString());
    m_store.save(json);
}

void HomeFunctionsModel::reorderHomeMovable(int oldIndex, int newIndex)
{
    // Both indexes count movable entries only. The new index names the gap to drop into, counted
    // while the entry is still in its old place.
    QList<HomeFunctionId> movable = homeMovable();
    const int count = int(movable.size());
    if (oldIndex < 0 || oldIndex >= count)
        return;
    int target = std::min(newIndex, count);
    // Removing the entry shifts later ones down by one. With stockOut, statistics, cashier, moving
    // 0 to gap 3 gives target 2 and the order statistics, cashier, stockOut. Moving 0 to gap 1
    // gives target 0 and leaves the order alone, but still emits and saves.
    if (oldIndex < target)
        --target;
    moveWithin(movable, oldIndex, target);
    // The movable list lacks the two fixed entries, so they are put back in front.
    m_home = QList<HomeFunctionId>{Id::preview, Id::stockIn} + movable;
    commit();
}

void HomeFunctionsModel::reorderMore(int oldIndex, int newIndex)
{
    if (oldIndex < 0 || oldIndex >= int(m_more.size()))
        return;
    // Uses the same gap numbering as the home column. An index past the end needs no limit here,
    // since moveWithin clamps it.
    int target = newIndex;
    if (oldIndex < target)
        --target;
    moveWithin(m_more, oldIndex, target);
    commit();
}

void HomeFunctionsModel::moveToMore(HomeFunctionId id)
{
    // Without the constraint check, statistics would go to more and be brought back by _normalize
    // at the end of home, losing its place.
    if (homeFnDef(id).constraint != C::flexible || !m_home.contains(id))
        return;
    m_home.removeAll(id);
    m_more.append(id);
    commit();
}

void HomeFunctionsModel::moveToHome(HomeFunctionId id)
{
    // A function already at home isn't in more, so a repeated call neither emits nor saves.
    if (homeFnDef(id).constraint != C::flexible || !m_more.contains(id))
        return;
    m_more.removeAll(id);
    m_home.append(id);
    commit();
}

void HomeFunctionsModel::moveToMore(const QString& name)
{
    // A name that matches no function is ignored, with no signal and no save.
    if (const auto id = homeFunctionFromName(name))
        moveToMore(*id);
}

void HomeFunctionsModel::moveToHome(const QString& name)
{
    if (const auto id = homeFunctionFromName(name))
        moveToHome(*id);
}

QVariantMap HomeFunctionsModel::definition(const QString& name) const
{
    const auto id = homeFunctionFromName(name);
    // An unknown name gives an empty map, so a caller can tell it from a real function by the
    // missing keys.
    if (!id)
        return {};
    const HomeFunctionDef& def = homeFnDef(*id);
    // A function without a section still has the "section" key, holding an empty string.
    return {
        {QStringLiteral("id"), name},
        {QStringLiteral("constraint"), constraintName(def.constraint)},
        {QStringLiteral("labelZh"), def.labelZh},
        {QStringLiteral("labelEn"), def.labelEn},
        {QStringLiteral("icon"), def.icon},
        {QStringLiteral("accent"), def.accent},
        {QStringLiteral("section"), def.section ? sectionName(*def.section) : QString()},
        {QStringLiteral("descriptionZh"), def.descriptionZh},
        {QStringLiteral("descriptionEn"), def.descriptionEn},
    };
}
