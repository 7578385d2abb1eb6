// stockmere-bench-stock-screens: what a shopkeeper waits for on the stock
// screens of a large shop, measured through the controllers the screens use:
// opening the stock-out and restock dialogs for a goods, and a booking from
// "confirm" to the dashboard holding the refreshed goods list.

#include "common/bench_fixture.h"
#include "features/dashboard/controllers/dashboard_controller.h"
#include "features/warehouse/controllers/operation_panel_controller.h"
#include "features/warehouse/controllers/restock_dialog_controller.h"
#include "features/warehouse/controllers/stock_out_dialog_controller.h"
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
    DashboardController dashboard;
    // Plain goods with enough stock to take one out many times.
    QList<WarehouseRecord> plain;
};

// Benchmark functions receive only a State, so they reach the shop through this pointer. It refers
// to a local of main and is set before any benchmark runs.
Shop* g_shop = nullptr;

// Blocks until the task has finished, running an event loop meanwhile, so a QCoreApplication must
// already exist.
void await(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}

void openStockOut(benchmark::State& state)
{
    std::size_t i = 0;
    for (auto _ : state) {
        // The stride spreads successive picks over the list: with 10000 goods the indexes are 0,
        // 7919, 5838. As it is prime, every goods gets a turn unless the list size is a multiple
        // of it. The list is not empty here, since main leaves when it finds no plain goods.
        const WarehouseRecord& goods = g_shop->dashboard.inventory().at(qsizetype(i++ * 7919) % g_shop->dashboard.inventory().size());
        // Created and destroyed inside the loop, so both count towards the time.
        StockOutDialogController dialog;
        dialog.setProperty("dashboard", QVariant::fromValue(&g_shop->dashboard));
        dialog.start(goods.goodsKind, goods.goodsName);
        benchmark::DoNotOptimize(dialog.rows());
    }
}

void openStockOutWithoutGoods(benchmark::State& state)
{
    for (auto _ : state) {
        StockOutDialogController dialog;
        dialog.setProperty("dashboard", QVariant::fromValue(&g_shop->dashboard));
        dialog.start();
        benchmark::DoNotOptimize(dialog.goodsLabels().size());
    }
}

void openRestock(benchmark::State& state)
{
    std::size_t i = 0;
    for (auto _ : state) {
        // Same stride and same start as in openStockOut, so both dialogs are opened for the same
        // sequence of goods.
        const WarehouseRecord& goods = g_shop->dashboard.inventory().at(qsizetype(i++ * 7919) % g_shop->dashboard.inventory().size());
        RestockDialogController dialog;
        dialog.setProperty("dashboard", QVariant::fromValue(&g_shop->dashboard));
        dialog.start(goods.goodsKind, goods.goodsName);
        benchmark::DoNotOptimize(dialog.form());
    }
}

// Confirm in the stock-out dialog → booked → goods list read again → the
// panel's grouped list rebuilt from it. The overview's figures are read on
// after that and are not part of the wait.
void bookStockOut(benchmark::State& state)
{
    OperationPanelController panel;
    panel.setDashboard(&g_shop->dashboard);
    panel.setSection(QStringLiteral("stockOut"));
    std::size_t i = 0;
    for (auto _ : state) {
        const WarehouseRecord goods = g_shop->plain.at(qsizetype(i++) % g_shop->plain.size());
        StockOutInput input;
        input.goodsKind = goods.goodsKind;
        input.goodsName = goods.goodsName;
        input.count = 1;
        input.totalPrice = goods.salePrice;
        await(g_shop->dashboard.onStockOut(input));
        benchmark::DoNotOptimize(panel.model()->rowCount());
        // The shop is idle before the next booking: the figures of this one finish untimed.
        state.PauseTiming();
        // The rest of the overview arrives through the event loop, so events are processed by hand
        // until it is complete. Otherwise that work would run into the time of the next booking.
        while (!g_shop->dashboard.overviewComplete())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    auto [fixture, args] = BenchSupport::takeFixtureArgument(argc, argv);
    if (!BenchSupport::fixtureGiven(fixture, "stockmere-bench-stock-screens"))
        return 2;
    Shop shop;
    if (!shop.open(fixture))
        return 1;
    shop.dashboard.setProperty("database", QVariant::fromValue(shop.handle.get()));
    await(shop.dashboard.load(1, 7));
    for (const WarehouseRecord& goods : shop.dashboard.inventory()) {
        if (!goods.hasSpecs && !goods.isFresh && !goods.isSN && goods.count >= 100)
            shop.plain.append(goods);
    }
    std::cerr << shop.dashboard.inventory().size() << " goods, " << shop.plain.size() << " plain goods with stock\n";
    if (shop.plain.isEmpty())
        return 1;
    g_shop = &shop;

    benchmark::RegisterBenchmark("open_stock_out_dialog", openStockOut)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open_stock_out_dialog_without_goods", openStockOutWithoutGoods)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open_restock_dialog", openRestock)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("reload_goods_only", [](benchmark::State& state) {
        for (auto _ : state) {
            await(g_shop->dashboard.load(1, 7, true));
            state.PauseTiming();
            while (!g_shop->dashboard.overviewComplete())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            state.ResumeTiming();
        }
    })->Unit(benchmark::kMillisecond)->Iterations(20);
    benchmark::RegisterBenchmark("panel_takes_new_goods", [](benchmark::State& state) {
        OperationPanelController panel;
        panel.setSection(QStringLiteral("stockOut"));
        for (auto _ : state) {
            panel.model()->setInventory(g_shop->dashboard.inventory());
            benchmark::DoNotOptimize(panel.model()->rowCount());
        }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("book_stock_out_to_refreshed_list", bookStockOut)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(30);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shop.readPool->waitForDone();
    return 0;
}
