// stockmere-bench-extension-views: what a shopkeeper waits for in the stock
// taking, transfer and goods sorting views of a large shop. The views are the
// real QML ones in an offscreen window over a copy of the fixture; the
// controller and repository steps are timed alone beside them.

#include "common/bench_fixture.h"
#include "features/warehouse/controllers/goods_sorting_controller.h"
#include "features/warehouse/controllers/stock_taking_controller.h"
#include "features/warehouse/controllers/transfer_controller.h"
#include "features/warehouse/data/extension_repository.h"
#include "ui/app_context.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <iostream>
#include <memory>

// The QML module is linked in statically, so its plugin has to be imported by name here for
// "import Stockmere" in openView to resolve.
Q_IMPORT_QML_PLUGIN(StockmerePlugin)

namespace {

// Members are destroyed in reverse order: the window first, then the engine, then the context, and
// the directory with the database copy last. Keep them in this order, since each depends on those
// above it.
struct Bench {
    QTemporaryDir dir;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    // Plain goods (no specifications, batches or serial codes) of warehouse 1.
    QStringList plainNames;
};

// Set in main after the plain goods have been counted, so countFiveHundred can rely on at least
// 500 names.
Bench* g_bench = nullptr;

void await(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}

// Processes events in slices of about 5 ms until the condition holds, and returns at once if it
// already does. The work waited for must have been started before the call. There is no timeout.
void waitUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// Creating the view until its list is read and the next frame is drawn.
void openView(benchmark::State& state, const char* type, const char* busyProperty)
{
    QQmlComponent component(g_bench->engine.get());
    // The source is compiled once, outside the loop, so the iterations measure creating the view
    // and not parsing this small document.
    component.setData(QByteArray("import Stockmere\n") + type + " {}", QUrl());
    for (auto _ : state) {
        // The parent and size are passed as initial properties so that they are in place while the
        // view is being built, rather than causing a second layout afterwards. The visual parent
        // does not own the view; the unique_ptr does.
        std::unique_ptr<QObject> view(component.createWithInitialProperties(
            {{QStringLiteral("parent"), QVariant::fromValue(g_bench->window->contentItem())},
             {QStringLiteral("width"), 1000},
             {QStringLiteral("height"), 760}}));
        // createWithInitialProperties returns null when the type is unknown or fails to build; the
        // component then holds the reason.
        if (!view) {
            state.SkipWithError(qPrintable(component.errorString()));
            break;
        }
        // The controller is found by property name, so each view opened here must expose one
        // called controller, with a boolean property of the name passed as busyProperty.
        QObject* controller = view->property("controller").value<QObject*>();
        waitUntil([&] { return !controller->property(busyProperty).toBool(); });
        // The flag is fresh and connected after the list has been read, so a frame drawn earlier
        // does not count. requestUpdate asks for a frame even if nothing in the scene has changed,
        // which lets the wait below end.
        bool drawn = false;
        const auto connection = QObject::connect(g_bench->window.get(), &QQuickWindow::frameSwapped, [&] { drawn = true; });
        g_bench->window->requestUpdate();
        waitUntil([&] { return drawn; });
        // The lambda holds a reference to drawn, which goes out of scope with this iteration, so
        // it must not stay connected.
        QObject::disconnect(connection);
        state.PauseTiming();
        // Tearing down is untimed but complete: the view goes, objects queued with deleteLater are
        // deleted, and its background reads finish, so that none of this falls into the next
        // iteration.
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_bench->context->readPool.waitForDone();
        state.ResumeTiming();
    }
}

void stockTakingRead(benchmark::State& state)
{
    for (auto _ : state) {
        StockTakingController taking;
        taking.setDatabase(&g_bench->context->appDatabase);
        await(taking.read());
        benchmark::DoNotOptimize(taking.items()->rowCount());
    }
}

void stockTakingKeystroke(benchmark::State& state)
{
    StockTakingController taking;
    taking.setDatabase(&g_bench->context->appDatabase);
    await(taking.read());
    // Three texts that narrow the search step by step, then an empty one that lifts it. The
    // reported time is the mean over this cycle.
    const QStringList typed = {QStringLiteral("a"), QStringLiteral("a1"), QStringLiteral("a12"), QString()};
    std::size_t i = 0;
    for (auto _ : state) {
        taking.setSearchText(typed.at(qsizetype(i++ % std::size_t(typed.size()))));
        benchmark::DoNotOptimize(taking.items()->rowCount());
    }
}

// The 500 plain goods each counted one more than their book.
void countFiveHundred(StockTakingController& taking)
{
    // Taking begin() + 500 requires at least 500 names; main stops the program when there are
    // fewer.
    const QSet<QString> chosen(g_bench->plainNames.begin(), g_bench->plainNames.begin() + 500);
    StockTakingItemModel* items = taking.items();
    for (int row = 0; row < items->rowCount(); ++row) {
        const StockTakingItem* item = items->itemAt(row);
        // Rows are matched by goods name. One more than the book makes each a gain, whatever the
        // book says: a book of 10 is counted as 11.
        if (chosen.contains(item->goodsName))
            items->setCounted(row, item->count + 1);
    }
}

// "确定" in the question → booked → list read again → the button back.
void submitFiveHundred(benchmark::State& state)
{
    // One controller serves all iterations. submitTask reads the list again after booking, so the
    // next round counts from the new books: 10 is counted as 11, then 11 as 12.
    StockTakingController taking;
    taking.setDatabase(&g_bench->context->appDatabase);
    await(taking.read());
    for (auto _ : state) {
        state.PauseTiming();
        countFiveHundred(taking);
        // Checks that exactly the chosen goods differ. A name found on two rows would give more
        // than 500, a name missing from the list fewer, and the timing would be for another amount
        // of work.
        if (taking.gains() != 500) {
            state.SkipWithError("not 500 goods counted");
            break;
        }
        state.ResumeTiming();
        await(taking.submitTask());
        benchmark::DoNotOptimize(taking.gains());
    }
}

// The booking alone, on the UI thread, without the read that follows.
void repositorySubmitFiveHundred(benchmark::State& state)
{
    StockTakingController taking;
    taking.setDatabase(&g_bench->context->appDatabase);
    await(taking.read());
    ExtensionRepository repository(g_bench->context->database);
    for (auto _ : state) {
        state.PauseTiming();
        // The repository is called behind the controller's back, so its items still hold the books
        // and counts from before the last booking. Without this read the next round would start
        // from stale figures.
        await(taking.read());
        countFiveHundred(taking);
        // The differing items are picked out here, untimed, because the repository is handed a
        // ready list.
        QList<StockTakingItem> differing;
        for (const StockTakingItem& item : taking.items()->items()) {
            if (item.hasDiscrepancy())
                differing.append(item);
        }
        state.ResumeTiming();
        const StockTakingSubmitResult result = repository.submitStockTaking(differing);
        // Compared with what was booked, not with what was counted, so a booking that covered
        // fewer goods is reported as an error instead of a good time.
        if (result.gains != 500) {
            state.SkipWithError("not 500 gains booked");
            break;
        }
    }
}

void transferRead(benchmark::State& state)
{
    for (auto _ : state) {
        TransferController transfer;
        transfer.setDatabase(&g_bench->context->appDatabase);
        await(transfer.read());
        benchmark::DoNotOptimize(transfer.totalCount());
    }
}

void transferTickAll(benchmark::State& state)
{
    TransferController transfer;
    transfer.setDatabase(&g_bench->context->appDatabase);
    // The goods are read once, untimed; the loop covers toggling all of them and the check that
    // follows.
    await(transfer.read());
    for (auto _ : state) {
        transfer.toggleAll();
        benchmark::DoNotOptimize(transfer.check());
    }
}

void sortingKinds(benchmark::State& state)
{
    for (auto _ : state) {
        GoodsSortingController sorting;
        sorting.setDatabase(&g_bench->context->appDatabase);
        await(sorting.readKinds());
        benchmark::DoNotOptimize(sorting.kinds()->rowCount());
    }
}

// The largest kind's goods, then its order saved (which renumbers the warehouse).
void sortingGoodsOfLargestKind(benchmark::State& state, bool save)
{
    GoodsSortingController sorting;
    sorting.setDatabase(&g_bench->context->appDatabase);
    await(sorting.readKinds());
    // Finds the row with the highest count. The strict comparison keeps the first of equals:
    // counts of 4, 9, 9 give row 1.
    int largest = 0;
    for (int row = 0; row < sorting.kinds()->rowCount(); ++row) {
        if (sorting.kinds()->categories().at(row).count > sorting.kinds()->categories().at(largest).count)
            largest = row;
    }
    for (auto _ : state) {
        if (save) {
            state.PauseTiming();
            // Loading the goods again and moving the first one to the end happen with the clock
            // stopped, so saveGoods is timed alone and has a changed order to write each time.
            sorting.selectKind(largest);
            waitUntil([&] { return !sorting.loadingGoods(); });
            sorting.moveGoods(0, sorting.goods()->rowCount());
            state.ResumeTiming();
            sorting.saveGoods();
        } else {
            // Without saving, the selection and the wait for the goods are themselves what is
            // measured.
            sorting.selectKind(largest);
            waitUntil([&] { return !sorting.loadingGoods(); });
        }
        benchmark::DoNotOptimize(sorting.goods()->rowCount());
    }
}

void saveKindOrder(benchmark::State& state)
{
    GoodsSortingController sorting;
    sorting.setDatabase(&g_bench->context->appDatabase);
    await(sorting.readKinds());
    for (auto _ : state) {
        state.PauseTiming();
        // Moves the first kind to the end, so each save has a new order: A, B, C becomes B, C, A.
        sorting.moveKind(0, sorting.kinds()->rowCount());
        state.ResumeTiming();
        sorting.saveKinds();
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QGuiApplication, which picks its platform plugin when constructed. A
    // value already set in the environment is kept, so the views can be run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    auto [fixture, args] = BenchSupport::takeFixtureArgument(argc, argv);
    if (!BenchSupport::fixtureGiven(fixture, "stockmere-bench-extension-views"))
        return 2;
    Bench bench;
    if (!BenchSupport::copyFixture(fixture, bench.dir))
        return 1;
    bench.context = std::make_unique<AppContext>(bench.dir.path(), AppContext::CredentialStore::KeyFileOnly);
    // Registered before the engine is created and before any view is built, since the views get at
    // the context through QML.
    bench.context->registerWithQml();
    bench.engine = std::make_unique<QQmlEngine>();
    AppContext::configureEngine(*bench.engine);
    bench.window = std::make_unique<QQuickWindow>();
    bench.window->resize(1000, 760);
    // A window that is not shown draws no frames, and openView would wait for one in vain.
    bench.window->show();
    {
        // Opening the copy builds its indexes once; that is not part of any view.
        SQLite::Statement plain(bench.context->database.open(),
                                "select BG_goodsName from storage_1 where coalesce(trim(BG_goodsParamsArr), '') in "
                                "('', '[]') and coalesce(trim(BG_goodsSinglePrice), '') = '' and "
                                "coalesce(BG_isFreshGoodsModel, '') <> 'yes' order by BG_bg_id");
        // The statement lives in its own block, so it is finalized before the benchmarks start
        // writing to the same database.
        while (plain.executeStep())
            bench.plainNames.append(QString::fromStdString(plain.getColumn(0).getString()));
    }
    std::cerr << bench.plainNames.size() << " plain goods in warehouse 1\n";
    if (bench.plainNames.size() < 500)
        return 1;
    g_bench = &bench;

    const auto ms = benchmark::kMillisecond;
    // Much of the work can run on other threads, which the main thread's CPU time would miss, so
    // wall-clock time decides the number of iterations. The strings must match the QML type and
    // the controller's busy property.
    benchmark::RegisterBenchmark("open_stock_taking_view", openView, "StockTakingView", "loading")->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("open_transfer_view", openView, "WarehouseTransferView", "loading")->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("open_sorting_view", openView, "GoodsSortingView", "loadingKinds")->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("stock_taking_read", stockTakingRead)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("stock_taking_search_keystroke", stockTakingKeystroke)->Unit(ms);
    // Every iteration writes to the copy, so the count is fixed instead of being left to the
    // library; five rounds raise the chosen books by five.
    benchmark::RegisterBenchmark("stock_taking_submit_500_and_reload", submitFiveHundred)->Unit(ms)->UseRealTime()->Iterations(5);
    benchmark::RegisterBenchmark("repository_submit_500", repositorySubmitFiveHundred)->Unit(ms)->UseRealTime()->Iterations(5);
    benchmark::RegisterBenchmark("transfer_read", transferRead)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("transfer_tick_all", transferTickAll)->Unit(ms);
    benchmark::RegisterBenchmark("sorting_kinds_read", sortingKinds)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("sorting_goods_of_largest_kind", sortingGoodsOfLargestKind, false)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("save_goods_order_of_largest_kind", sortingGoodsOfLargestKind, true)
        ->Unit(ms)->UseRealTime()->Iterations(5);
    benchmark::RegisterBenchmark("save_kind_order", saveKindOrder)->Unit(ms)->UseRealTime()->Iterations(5);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The order matters: reads end first, then the window goes together with objects waiting for
    // deferred deletion, and then the engine, all while the context is still alive.
    bench.context->readPool.waitForDone();
    bench.window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bench.engine.reset();
    return 0;
}
