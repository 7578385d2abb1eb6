// stockmere-bench-warning-views: opening the inventory warning, specification
// template and unit management views of a large shop, measured through the
// controllers the views use, from creation until every list is read.

#include "common/bench_fixture.h"
#include "features/warehouse/controllers/goods_specs_controller.h"
#include "features/warehouse/controllers/inventory_warning_controller.h"
#include "features/warehouse/controllers/unit_management_controller.h"
#include "features/warehouse/data/extension_repository.h"
#include "ui/app_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <iostream>
#include <memory>

namespace {

struct Shop : BenchSupport::ShopCopy {
    QStringList kinds;
};

Shop* g_shop = nullptr;

void await(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}

// The kinds, and the warning list over all goods.
void openWarningView(benchmark::State& state)
{
    for (auto _ : state) {
        InventoryWarningController view;
        view.setDatabase(g_shop->handle.get());
        await(view.reloadTask());
        benchmark::DoNotOptimize(view.warnings()->rowCount());
    }
}

// Until the settings pane shows its kinds; the warning list goes on reading
// behind it for its own tab, and finishes untimed.
void openWarningViewKinds(benchmark::State& state)
{
    for (auto _ : state) {
        InventoryWarningController view;
        view.setDatabase(g_shop->handle.get());
        view.reload();
        while (!view.kindsLoaded())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        benchmark::DoNotOptimize(view.kinds()->rowCount());
        state.PauseTiming();
        while (view.warningsLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.ResumeTiming();
    }
}

// A kind tapped in the settings pane: its goods with their descriptions.
void warningKindGoods(benchmark::State& state)
{
    InventoryWarningController view;
    view.setDatabase(g_shop->handle.get());
    await(view.reloadTask());
    std::size_t i = 0;
    for (auto _ : state) {
        await(view.selectKindTask(g_shop->kinds.at(qsizetype(i++ * 37) % g_shop->kinds.size())));
        for (int row = 0; row < std::min(view.goods()->rowCount(), 20); ++row)
            benchmark::DoNotOptimize(view.goods()->index(row).data(WarningGoodsModel::DescriptionRole));
    }
}

// One threshold saved: the write, and the three lists read again.
void saveThreshold(benchmark::State& state)
{
    InventoryWarningController view;
    view.setDatabase(g_shop->handle.get());
    await(view.selectKindTask(g_shop->kinds.first()));
    int n = 0;
    for (auto _ : state) {
        view.openGoodsThreshold(0);
        view.saveThreshold(QString::number(1000 + n++ % 7), QStringLiteral("20"));
        await(view.reloadTask());
        benchmark::DoNotOptimize(view.warnings()->rowCount());
    }
}

void openSpecsView(benchmark::State& state)
{
    for (auto _ : state) {
        GoodsSpecsController view;
        view.setDatabase(g_shop->handle.get());
        await(view.reloadTask());
        benchmark::DoNotOptimize(view.groups()->rowCount());
    }
}

// The kinds and both unit lists.
void openUnitView(benchmark::State& state)
{
    for (auto _ : state) {
        UnitManagementController view;
        view.setDatabase(g_shop->handle.get());
        await(view.reloadTask());
        benchmark::DoNotOptimize(view.kinds()->rowCount());
    }
}

void unitKindGoods(benchmark::State& state)
{
    UnitManagementController view;
    view.setDatabase(g_shop->handle.get());
    await(view.reloadTask());
    std::size_t i = 0;
    for (auto _ : state) {
        await(view.selectKindTask(g_shop->kinds.at(qsizetype(i++ * 37) % g_shop->kinds.size())));
        benchmark::DoNotOptimize(view.goods()->rowCount());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    auto [fixture, args] = BenchSupport::takeFixtureArgument(argc, argv);
    if (!BenchSupport::fixtureGiven(fixture, "stockmere-bench-warning-views"))
        return 2;
    Shop shop;
    if (!shop.open(fixture))
        return 1;
    // A shop that uses warnings: every kind has limits, so a good part of the goods is listed.
    ExtensionRepository extension(*shop.database);
    for (const WarningCategory& kind : extension.fetchWarningCategories()) {
        shop.kinds.append(kind.kind);
        extension.setCategoryThreshold(kind.kind, 500, 20);
    }
    std::cerr << shop.kinds.size() << " kinds, " << extension.fetchInventoryWarnings().size() << " warnings\n";
    if (shop.kinds.isEmpty())
        return 1;
    g_shop = &shop;

    benchmark::RegisterBenchmark("openWarningView", openWarningView)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("openWarningViewKinds", openWarningViewKinds)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("warningKindGoods", warningKindGoods)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("saveThreshold", saveThreshold)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("openSpecsView", openSpecsView)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("openUnitView", openUnitView)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("unitKindGoods", unitKindGoods)->Unit(benchmark::kMillisecond);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
