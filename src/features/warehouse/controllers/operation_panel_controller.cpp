#include "operation_panel_controller.h"

#include "dashboard_controller.h"

#include <QMap>

OperationPanelController::OperationPanelController(QObject* parent) : QObject(parent) {}

void OperationPanelController::setDashboard(DashboardController* dashboard)
{
    if (m_dashboard == dashboard)
        return;
    if (m_dashboard)
        disconnect(m_dashboard, nullptr, this, nullptr);
    m_dashboard = dashboard;
    if (m_dashboard)
        connect(m_dashboard, &DashboardController::changed, this, &OperationPanelController::followInventory);
    followInventory();
    emit dashboardChanged();
}

void OperationPanelController::followInventory()
{
    static const QList<WarehouseRecord> none;
    const QList<WarehouseRecord>& goods = m_dashboard ? m_dashboard->inventory() : none;
    if (goods.constData() == m_inventoryData && goods.size() == m_inventorySize)
        return;
    m_inventoryData = goods.constData();
    m_inventorySize = goods.size();
    m_model.setInventory(goods);
    emit inventoryChanged();
}

InventoryGroupModel::Mode OperationPanelController::mode() const
{
    if (m_section == QLatin1String("statistics"))
        return InventoryGroupModel::Mode::statistics;
    if (m_section == QLatin1String("stockOut"))
        return InventoryGroupModel::Mode::stockOut;
    return InventoryGroupModel::Mode::stockIn;
}

void OperationPanelController::setSection(const QString& section)
{
    if (m_section == section)
        return;
    m_section = section;
    // Another section starts with an empty search; statistics on its first tab.
    m_searchText.clear();
    m_model.setSearchText({});
    m_model.setMode(mode());
    setSelectedKind({});
    if (m_section == QLatin1String("statistics"))
        setStatisticsTab(QStringLiteral("preview"));
    emit searchTextChanged();
    emit sectionChanged();
}

void OperationPanelController::setSearchText(const QString& text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    m_model.setSearchText(text);
    emit searchTextChanged();
}

void OperationPanelController::setStatisticsTab(const QString& tab)
{
    if (m_statisticsTab == tab)
        return;
    m_statisticsTab = tab;
    m_searchText.clear();
    m_model.setSearchText({});
    setSelectedKind({});
    emit searchTextChanged();
    emit statisticsTabChanged();
}

void OperationPanelController::setSelectedKind(const QString& kind)
{
    if (m_selectedKind == kind)
        return;
    m_selectedKind = kind;
    emit selectedKindChanged();
}

QVariantMap OperationPanelController::kindUsage() const
{
    QVariantMap usage;
    for (const WarehouseRecord& goods : m_model.inventory()) {
        const QString kind = goods.goodsKind.trimmed();
        usage[kind] = usage.value(kind).toInt() + 1;
    }
    return usage;
}

QStringList OperationPanelController::inventoryKinds() const
{
    QMap<QString, bool> kinds;
    for (const WarehouseRecord& goods : m_model.inventory()) {
        if (!goods.goodsKind.trimmed().isEmpty())
            kinds.insert(goods.goodsKind, true);
    }
    return kinds.keys();
}

void OperationPanelController::clearSearch()
{
    setSearchText({});
    setSelectedKind({});
}

void OperationPanelController::takeScan(const QString& code)
{
    const QString trimmed = code.trimmed();
    if (!trimmed.isEmpty())
        setSearchText(trimmed);
}

double OperationPanelController::selectKind(const QString& kind)
{
    setSelectedKind(kind);
    return m_model.offsetOfKind(kind);
}

void OperationPanelController::followScroll(double offset)
{
    if (m_section == QLatin1String("statistics") && m_statisticsTab != QLatin1String("preview"))
        return;
    if (m_model.rowCount() == 0)
        return;
    const QString kind = m_model.kindAtOffset(offset);
    setSelectedKind(kind);
}

void OperationPanelController::reset()
{
    clearSearch();
    if (m_section == QLatin1String("statistics"))
        setStatisticsTab(QStringLiteral("preview"));
}

QVariantMap OperationPanelController::goodsAt(int row) const
{
    const WarehouseRecord* goods = m_model.goodsAt(row);
    if (!goods)
        return {};
    return {{QStringLiteral("kind"), goods->goodsKind},
            {QStringLiteral("name"), goods->goodsName},
            {QStringLiteral("count"), goods->count}};
}
