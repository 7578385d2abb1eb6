/*
 * Drives a panel that switches between stock-in, stock-out and statistics sections, and keeps its
 * goods model and record list in step with a dashboard. Data flows in through the follow methods,
 * which run on the dashboard's and settings' signals and compare before they replace anything.
 * User input flows through the setters, which first update the shared section, tab and search
 * state and then ask for records. Record loads go through reloadRecords or loadMore into one
 * coroutine, where a ticket decides whether a finished load still counts. Records are wanted only
 * in the statistics section on a tab other than preview.
 */
#include "operation_panel_controller.h"

#include "dashboard_controller.h"

#include "models/app_settings_model.h"

#include <QLoggingCategory>
#include <QMap>
#include <QSet>

Q_LOGGING_CATEGORY(lcStatistics, "stockmere.statistics")

namespace {

// A QSet has no stable iteration order, so sorting keeps the option lists from reshuffling between
// reads. The order is QString's plain code unit comparison, not a locale's.
QStringList sortedDistinct(const QSet<QString>& set)
{
    QStringList list(set.cbegin(), set.cend());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

OperationPanelController::OperationPanelController(QObject* parent) : StatisticsFilterPanel(parent)
{
    m_searchTimer.setSingleShot(true);
    // Each start() on a running timer begins the 350 ms again, so a burst of typing ends in one
    // reload.
    m_searchTimer.setInterval(350);
    connect(&m_searchTimer, &QTimer::timeout, this, &OperationPanelController::reloadRecords);
}

void OperationPanelController::setDashboard(DashboardController* dashboard)
{
    if (m_dashboard == dashboard)
        return;
    // Drops every connection from the old dashboard to this object; otherwise its signals would go
    // on running the follow methods.
    if (m_dashboard)
        disconnect(m_dashboard, nullptr, this, nullptr);
    m_dashboard = dashboard;
    if (m_dashboard) {
        connect(m_dashboard, &DashboardController::changed, this, &OperationPanelController::followInventory);
        connect(m_dashboard, &DashboardController::changed, this, &OperationPanelController::followRecords);
        connect(m_dashboard, &DashboardController::dependenciesChanged, this,
                &OperationPanelController::followSettings);
    }
    // Signals only report later changes, so the current state is pulled once here. With a null
    // dashboard the same calls empty the goods model and turn the switches off.
    followSettings();
    followInventory();
    followRecords();
    emit dashboardChanged();
}

void OperationPanelController::followInventory()
{
    // A named empty list lets the reference bind directly in both cases, without copying the
    // dashboard's list.
    static const QList<WarehouseRecord> none;
    const QList<WarehouseRecord>& goods = m_dashboard ? m_dashboard->inventory() : none;
    // The buffer address and the size stand for the list's identity, which avoids comparing
    // records one by one. An unchanged list leaves the model untouched.
    if (goods.constData() == m_inventoryData && goods.size() == m_inventorySize)
        return;
    m_inventoryData = goods.constData();
    m_inventorySize = goods.size();
    m_model.setInventory(goods);
    emit inventoryChanged();
    emit optionsChanged();
}

void OperationPanelController::followSettings()
{
    // Runs for a new dashboard, for changed dependencies and for each settings change, so it must
    // be cheap to repeat. The connection moves only when the settings object differs, and without
    // settings each toggle reads as false.
    AppSettingsModel* settings = m_dashboard ? m_dashboard->settings() : nullptr;
    if (m_settings != settings) {
        if (m_settings)
            disconnect(m_settings, nullptr, this, nullptr);
        m_settings = settings;
        if (m_settings)
            connect(m_settings, &AppSettingsModel::changed, this, &OperationPanelController::followSettings);
    }
    const bool ascending = m_settings && m_settings->toggle(QStringLiteral("positiveOrder"));
    if (ascending != m_ascending) {
        m_ascending = ascending;
        // The loaded pages are in the other order: the tab starts again from its first page.
        reloadRecords();
    }
    // Sent even when the order, hide and sort values are unchanged, because newGoodsType reads
    // another toggle that is not compared here.
    emit switchesChanged();
    const bool hide = m_settings && m_settings->toggle(QStringLiteral("hideNoStock"));
    const bool sort = m_settings && m_settings->toggle(QStringLiteral("stockSort"));
    if (hide == m_model.hideNoStock() && sort == m_model.sortByCount())
        return;
    m_model.setHideNoStock(hide);
    m_model.setSortByCount(sort);
    emit inventoryChanged();
}

QString OperationPanelController::newGoodsType() const
{
    return m_settings && m_settings->toggle(QStringLiteral("serialCode")) ? QStringLiteral("serial")
                                                                          : QStringLiteral("normal");
}

bool OperationPanelController::onRecordTab() const
{
    return m_section == QLatin1String("statistics") && m_statisticsTab != QLatin1String("preview");
}

void OperationPanelController::followRecords()
{
    if (!m_dashboard || !onRecordTab())
        return;
    // The same signal serves both record tabs, so the tab picks the list.
    const bool stockOut = m_statisticsTab == QLatin1String("stockOut");
    const QList<WarehouseRecord>& list = stockOut ? m_dashboard->stockOutRecords() : m_dashboard->stockInRecords();
    const QList<WarehouseRecord>& shown = m_records.records();
    // Lists count as the same when they belong to the same side, have equal size and share one
    // buffer. Empty lists match by size alone, since their addresses carry no meaning. The side is
    // checked as well, so an empty stock-in list still gives way to an empty stock-out list.
    const bool same = stockOut == m_records.isStockOut() && list.size() == shown.size()
        && (list.isEmpty() || list.constData() == shown.constData());
    if (!same) {
        m_records.setRecords(list, stockOut);
        emit optionsChanged();
    }
    // Sent even for the same rows, as hasMore depends on the dashboard and may have changed
    // without them.
    emit recordsStateChanged();
}

InventoryGroupModel::Mode OperationPanelController::mode() const
{
    if (m_section == QLatin1String("statistics"))
        return InventoryGroupModel::Mode::statistics;
    if (m_section == QLatin1String("stockOut"))
        return InventoryGroupModel::Mode::stockOut;
    // Any section name other than the two above falls back to stock-in.
    return InventoryGroupModel::Mode::stockIn;
}

void OperationPanelController::setSection(const QString& section)
{
    if (m_section == section)
        return;
    m_section = section;
    // Another section starts with an empty search; statistics on its first tab.
    m_searchTimer.stop();
    m_searchText.clear();
    m_model.setSearchText({});
    // mode() reads m_section, so this has to follow the assignment above.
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
    // Typing reloads the records once it pauses.
    if (onRecordTab())
        m_searchTimer.start();
}

void OperationPanelController::setStatisticsTab(const QString& tab)
{
    if (m_statisticsTab == tab)
        return;
    m_statisticsTab = tab;
    m_searchTimer.stop();
    m_searchText.clear();
    m_model.setSearchText({});
    setSelectedKind({});
    // Filters are cleared before the reload below, because the filter is built when the page load
    // starts.
    resetFilters();
    emit searchTextChanged();
    emit statisticsTabChanged();
    emit optionsChanged();
    if (onRecordTab()) {
        // The other tab's list until the reload lands would be the wrong records.
        m_records.setRecords({}, tab == QLatin1String("stockOut"));
        reloadRecords();
    }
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
        // Goods without a kind are counted under the empty key. Kinds "A", "A " and "" give A = 2
        // and "" = 1.
        usage[kind] = usage.value(kind).toInt() + 1;
    }
    return usage;
}

QStringList OperationPanelController::inventoryKinds() const
{
    // The map serves as a sorted set. Blank kinds are left out, but the others keep their stored
    // text, which is also what goodsOptions compares with.
    QMap<QString, bool> kinds;
    for (const WarehouseRecord& goods : m_model.inventory()) {
        if (!goods.goodsKind.trimmed().isEmpty())
            kinds.insert(goods.goodsKind, true);
    }
    return kinds.keys();
}

void OperationPanelController::clearSearch()
{
    // Read before the text is cleared, since afterwards there is no telling whether the records
    // were searched.
    const bool hadText = !m_searchText.isEmpty();
    setSearchText({});
    setSelectedKind({});
    // Clearing the text on a record tab starts the timer; stopping it leaves just the immediate
    // reload below.
    m_searchTimer.stop();
    if (hadText && onRecordTab())
        reloadRecords();
}

void OperationPanelController::takeScan(const QString& code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return;
    setSearchText(trimmed);
    // A scanned code is complete: the records follow at once.
    m_searchTimer.stop();
    // Runs even when the same code is scanned twice, where setSearchText returns early.
    if (onRecordTab())
        reloadRecords();
}

double OperationPanelController::selectKind(const QString& kind)
{
    setSelectedKind(kind);
    // Returns the offset of the kind's group, the inverse of the lookup in followScroll.
    return m_model.offsetOfKind(kind);
}

void OperationPanelController::followScroll(double offset)
{
    if (m_section == QLatin1String("statistics") && m_statisticsTab != QLatin1String("preview"))
        return;
    // With no rows there is no kind at any offset, so the current selection stays.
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

bool OperationPanelController::hasMore() const
{
    if (!m_dashboard || !onRecordTab())
        return false;
    return m_statisticsTab == QLatin1String("stockOut") ? m_dashboard->hasMoreStockOut() : m_dashboard->hasMoreStockIn();
}

QStringList OperationPanelController::goodsOptions() const
{
    const QStringList chosen = chosenKinds();
    const QSet<QString> kinds(chosen.cbegin(), chosen.cend());
    QSet<QString> names;
    for (const WarehouseRecord& goods : m_model.inventory()) {
        // No chosen kind means no restriction.
        if (!kinds.isEmpty() && !kinds.contains(goods.goodsKind))
            continue;
        const QString name = goods.goodsName.trimmed();
        if (!name.isEmpty())
            names.insert(name);
    }
    return sortedDistinct(names);
}

QStringList OperationPanelController::partyOptions() const
{
    const QStringList chosen = chosenParties();
    // Starts from the chosen parties, so a choice stays listed even when no loaded record carries
    // it.
    QSet<QString> parties(chosen.cbegin(), chosen.cend());
    if (onRecordTab()) {
        for (const WarehouseRecord& record : m_records.records()) {
            const QString party = record.party.trimmed();
            if (!party.isEmpty())
                parties.insert(party);
        }
    }
    return sortedDistinct(parties);
}

StatisticsFilter OperationPanelController::currentFilter() const
{
    return filterWith(m_searchText);
}

void OperationPanelController::reloadRecords()
{
    m_searchTimer.stop();
    if (!onRecordTab() || !m_dashboard)
        return;
    loadRecordsPage(0);
}

void OperationPanelController::loadMore()
{
    if (m_loadingMore || !hasMore() || !m_dashboard)
        return;
    const bool stockOut = m_statisticsTab == QLatin1String("stockOut");
    // Pages count from 0: with page 0 loaded, this asks for page 1.
    loadRecordsPage((stockOut ? m_dashboard->stockOutPage() : m_dashboard->stockInPage()) + 1);
}

// Callers check m_dashboard first. The rows are not handled here; they reach m_records through
// followRecords.
QCoro::Task<> OperationPanelController::loadRecordsPage(int page)
{
    // The panel may be destroyed while the load is suspended, so it is watched through a guarded
    // pointer.
    const QPointer<OperationPanelController> self(this);
    const QPointer<DashboardController> dashboard(m_dashboard);
    const bool stockOut = m_statisticsTab == QLatin1String("stockOut");
    // A reload supersedes a next page still loading: its rows would follow the old filter's.
    const quint64 ticket = page == 0 ? ++m_reloadTicket : m_reloadTicket;
    if (page == 0) {
        m_recordsLoading = true;
        // The superseded next page returns early below and will not clear its own flag, so the
        // reload does it.
        m_loadingMore = false;
    } else {
        m_loadingMore = true;
    }
    emit recordsStateChanged();
    QString failure;
    // No temporaries inside the co_await: g++ 12 destroys those twice.
    const StatisticsFilter filter = currentFilter();
    try {
        std::optional<QCoro::Task<>> loading;
        if (stockOut)
            loading.emplace(dashboard->loadStockOutPage(page, filter));
        else
            loading.emplace(dashboard->loadStockInPage(page, filter));
        co_await std::move(*loading);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // self is tested first, because reading the ticket needs a live object. If page 2 starts under
    // ticket 4 and a reload raises it to 5, page 2 ends here, and its failure is dropped too.
    if (!self || ticket != m_reloadTicket)
        co_return;
    if (page == 0)
        m_recordsLoading = false;
    else
        m_loadingMore = false;
    emit recordsStateChanged();
    if (!failure.isEmpty()) {
        qCWarning(lcStatistics).noquote() << "record page" << page << "failed:" << failure;
        emit toastRequested(QStringLiteral("加载失败：") + failure, QStringLiteral("Loading failed: ") + failure);
    }
}

QVariantMap OperationPanelController::recordDetail(int row) const
{
    if (row < 0 || row >= m_records.count())
        return {};
    // Without settings the detail falls back to ¥ and kg.
    const AppSettingsModel* settings = m_dashboard ? m_dashboard->settings() : nullptr;
    return StatisticsRecordModel::detailOf(m_records.records().at(row), m_records.isStockOut(),
                                           settings ? settings->currency() : QStringLiteral("¥"),
                                           settings ? settings->weightUnit() : QStringLiteral("kg"));
}

QVariantMap OperationPanelController::inventoryDetail(int row) const
{
    const WarehouseRecord* goods = m_model.goodsAt(row);
    if (!goods)
        return {};
    const AppSettingsModel* settings = m_dashboard ? m_dashboard->settings() : nullptr;
    // Passing false shows the goods in the stock-in form of the record detail.
    return StatisticsRecordModel::detailOf(*goods, false, settings ? settings->currency() : QStringLiteral("¥"),
                                           settings ? settings->weightUnit() : QStringLiteral("kg"));
}
