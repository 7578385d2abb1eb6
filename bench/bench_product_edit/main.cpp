// stockmere-bench-product-edit: what a shopkeeper waits for when the product
// edit page of a goods opens on a large shop (kinds, the goods, the unit lists,
// all read off the UI thread), when a one-field edit is saved, and when the
// gallery lists the goods' images of this device.

#include "common/bench_fixture.h"
#include "features/products/controllers/product_edit_controller.h"
#include "features/products/controllers/product_gallery_controller.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "ui/app_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <iostream>
#include <memory>

namespace {

// The lists are filled once in main before the benchmarks run. A benchmark takes a record from
// them only for its kind and name, the pair a controller opens a goods by.
struct Shop : BenchSupport::ShopCopy {
    // Goods of warehouse 1 by type: ordinary, specification, dated, serial.
    QList<WarehouseRecord> goods[4];
};

Shop* g_shop = nullptr;

int typeIndex(const WarehouseRecord& goods)
{
    // The first test that holds wins: a goods with both isSN and hasSpecs counts as 3, one with
    // hasSpecs and isFresh as 1. The Arg values registered in main use the same numbers.
    return goods.isSN ? 3 : goods.hasSpecs ? 1 : goods.isFresh ? 2 : 0;
}

void openEditPage(benchmark::State& state)
{
    const QList<WarehouseRecord>& list = g_shop->goods[state.range(0)];
    std::size_t i = 0;
    for (auto _ : state) {
        // Strides through the list instead of opening neighbours: with 20,000 goods the indexes
        // run 0, 7919, 15838, 3757. The list must not be empty, or the remainder divides by zero;
        // main checks that.
        const WarehouseRecord& goods = list.at(qsizetype(i++ * 7919) % list.size());
        // Made anew in each iteration, so building and destroying the controller is part of the
        // time.
        ProductEditController page;
        page.setProperty("database", QVariant::fromValue(g_shop->handle.get()));
        QCoro::waitFor(page.read(goods.goodsKind, goods.goodsName));
        if (!page.exists())
            state.SkipWithError("goods not found");
        benchmark::DoNotOptimize(page.quantity());
    }
}

void saveRemark(benchmark::State& state)
{
    const QList<WarehouseRecord>& list = g_shop->goods[0];
    std::size_t i = 0;
    for (auto _ : state) {
        const WarehouseRecord& goods = list.at(qsizetype(i++ * 7919) % list.size());
        // Opening the page and changing the remark stay untimed. i has already advanced, so the
        // first remark ends in 1 and the fiftieth in 50, and no two edits of a run write the same
        // text.
        state.PauseTiming();
        ProductEditController page;
        page.setProperty("database", QVariant::fromValue(g_shop->handle.get()));
        QCoro::waitFor(page.read(goods.goodsKind, goods.goodsName));
        page.setRemark(QStringLiteral("备注 %1").arg(i));
        state.ResumeTiming();
        page.save();
        benchmark::DoNotOptimize(page.saving());
    }
}

void openGallery(benchmark::State& state)
{
    const QList<WarehouseRecord>& list = g_shop->goods[0];
    std::size_t i = 0;
    for (auto _ : state) {
        const WarehouseRecord& goods = list.at(qsizetype(i++ * 7919) % list.size());
        ProductGalleryController gallery;
        gallery.setProperty("database", QVariant::fromValue(g_shop->handle.get()));
        gallery.open(goods.goodsKind, goods.goodsName);
        // Nothing is awaited here: the row count is read as soon as open() returns.
        benchmark::DoNotOptimize(gallery.images()->rowCount());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Takes --fixture out of the arguments, so that benchmark::Initialize sees only what is left.
    auto [fixture, args] = BenchSupport::takeFixtureArgument(argc, argv);
    if (!BenchSupport::fixtureGiven(fixture, "stockmere-bench-product-edit"))
        return 2;
    Shop shop;
    if (!shop.open(fixture))
        return 1;
    for (const WarehouseRecord& goods : WarehouseRepository(*shop.database).fetchInventory(1))
        shop.goods[typeIndex(goods)].append(goods);
    for (const auto& list : shop.goods) {
        if (list.isEmpty()) {
            std::cerr << "the fixture lacks a goods type\n";
            return 1;
        }
    }
    g_shop = &shop;

    benchmark::RegisterBenchmark("open_edit_page/normal", openEditPage)->Arg(0)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open_edit_page/spec", openEditPage)->Arg(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open_edit_page/date", openEditPage)->Arg(2)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open_edit_page/serial", openEditPage)->Arg(3)->Unit(benchmark::kMillisecond);
    // The count is fixed because the library otherwise chooses it from timed work alone, and the
    // untimed page opening could then stretch the run.
    benchmark::RegisterBenchmark("save_remark_edit", saveRemark)->Unit(benchmark::kMillisecond)->Iterations(50);
    benchmark::RegisterBenchmark("open_gallery_local", openGallery)->Unit(benchmark::kMillisecond);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Waits while shop still owns the pool, the database and the handle.
    shop.readPool->waitForDone();
    return 0;
}
