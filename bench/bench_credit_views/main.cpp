// stockmere-bench-credit-views: what a shopkeeper waits for when opening the
// purchase-and-sales, credit and earnings views of a large shop, through the
// controllers the views use: from the call until the lists hold their rows.
// The fixture's copy gets parties for every name its records carry, special
// prices, and one record in 250 of each side marked as a credit (half of them settled).

#include "common/bench_fixture.h"
#include "features/warehouse/controllers/credit_controller.h"
#include "features/warehouse/controllers/earnings_controller.h"
#include "features/warehouse/controllers/purchase_sales_controller.h"
#include "ui/app_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <iostream>
#include <memory>

namespace {

using Shop = BenchSupport::ShopCopy;

// Points at the Shop in main. It is set after the copy has been prepared and cleared once the
// benchmarks have run.
Shop* g_shop = nullptr;

// Pumps the event loop in slices of about 5 ms and tests the condition before each one, so
// finished background work can be delivered to the controllers. If the condition already holds it
// returns without processing anything; a caller must therefore start the work first, and the
// loading flag must be up by the time that call returns. There is no timeout.
void until(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void openPurchaseSales(benchmark::State& state)
{
    for (auto _ : state) {
        // A new controller for each iteration, so its construction, first read and destruction are
        // all part of the measured time.
        PurchaseSalesController view;
        view.setProperty("database", QVariant::fromValue(g_shop->handle.get()));
        QCoro::waitFor(view.read());
        benchmark::DoNotOptimize(view.customers()->count());
    }
}

void openPartyRecords(benchmark::State& state)
{
    PurchaseSalesController view;
    view.setProperty("database", QVariant::fromValue(g_shop->handle.get()));
    // The party lists are read once, untimed; what is timed below is opening one party after
    // another.
    QCoro::waitFor(view.read());
    int row = 0;
    for (auto _ : state) {
        // Steps to the next customer each time: with 3 customers the rows are 0, 1, 2, 0. The max
        // avoids a modulo by zero when there are no customers, in which case row 0 is asked for.
        view.openParty(false, row++ % std::max(1, view.customers()->count()));
        until([&] { return !view.recordsLoading(); });
        benchmark::DoNotOptimize(view.records()->count());
    }
}

void openCredit(benchmark::State& state)
{
    for (auto _ : state) {
        CreditController view;
        view.setProperty("database", QVariant::fromValue(g_shop->handle.get()));
        view.load();
        until([&] { return !view.loading(); });
        benchmark::DoNotOptimize(view.receivables()->count());
    }
}

void openSettled(benchmark::State& state)
{
    // Unlike openCredit, one controller serves all iterations, so the time is that of loading the
    // settled list again and not of building the view.
    CreditController view;
    view.setProperty("database", QVariant::fromValue(g_shop->handle.get()));
    for (auto _ : state) {
        view.loadSettled();
        until([&] { return !view.settledLoading(); });
        benchmark::DoNotOptimize(view.settledReceivables()->count());
    }
}

// A part payment: the write and the list changed in place (the reads that
// follow run off the UI thread and are waited for untimed).
void settlePart(benchmark::State& state)
{
    CreditController view;
    view.setProperty("database", QVariant::fromValue(g_shop->handle.get()));
    view.load();
    until([&] { return !view.loading(); });
    int row = 0;
    for (auto _ : state) {
        // The number of receivables is asked anew in each iteration, because the payment and the
        // reads after it may have changed the list since the last one.
        view.beginSettle(0, row++ % view.receivables()->count());
        benchmark::DoNotOptimize(view.settlePart(QStringLiteral("0.01")));
        state.PauseTiming();
        // Both flags must be down, as reads of the open and of the settled credits can follow a
        // payment. One still running would spill into the next timed write.
        until([&] { return !view.loading() && !view.settledLoading(); });
        state.ResumeTiming();
    }
}

void openEarnings(benchmark::State& state)
{
    for (auto _ : state) {
        EarningsController view;
        view.setDatabase(g_shop->handle.get());
        view.reload();
        until([&] { return !view.loading(); });
        benchmark::DoNotOptimize(view.model()->count());
    }
}

void earningsNextPage(benchmark::State& state)
{
    EarningsController view;
    view.setDatabase(g_shop->handle.get());
    view.reload();
    until([&] { return !view.loading(); });
    for (auto _ : state) {
        // When the last page has been loaded, the list is reloaded to its beginning with the clock
        // stopped, so each timed loadMore has a further page to fetch.
        if (!view.hasMore()) {
            state.PauseTiming();
            view.reload();
            until([&] { return !view.loading(); });
            state.ResumeTiming();
        }
        view.loadMore();
        until([&] { return !view.loadingMore(); });
        benchmark::DoNotOptimize(view.model()->count());
    }
}

void earningsSearch(benchmark::State& state)
{
    EarningsController view;
    view.setDatabase(g_shop->handle.get());
    view.setSearchDelay(0);
    // The searches take turns, so the reported figure is a mean over two single characters and a
    // text chosen to find nothing.
    const QStringList words{QStringLiteral("陈"), QStringLiteral("饮"), QStringLiteral("zz-none")};
    int i = 0;
    for (auto _ : state) {
        view.setSearchText(words.at(i++ % words.size()));
        // Called outright instead of leaving the read to the search delay, so that a read is under
        // way when until() looks at loading().
        view.reload();
        until([&] { return !view.loading(); });
        benchmark::DoNotOptimize(view.model()->count());
    }
}

// Writes all the extra rows in one transaction. SQLiteCpp's exec throws on an SQL error, so after
// a failing statement the commit is not reached and nothing of this is kept.
void prepare(SQLite::Database& db)
{
    db.exec("begin");
    // Grouping gives one customer per distinct name, and names that are null or only spaces are
    // left out. Names are compared untrimmed, so a name with a trailing space becomes a customer
    // of its own. Seconds are random from 00 to 59; about a quarter of the customers get an empty
    // star value, the others 0 to 5.
    db.exec("insert into customer_1 (BG_bg_updateTime, BG_cName, BG_phoneNum, BG_starValue, BG_mark) "
            "select printf('2026-01-01 00:00:%02d.000', abs(random()) % 60), BG_customerName, '138', "
            "case abs(random()) % 4 when 0 then '' else abs(random()) % 6 end, '' from exwarehouse_1 "
            "where trim(coalesce(BG_customerName, '')) <> '' group by BG_customerName");
    // Suppliers come from the purchase records in the same way, but share one update time and
    // always have a star value from 0 to 5.
    db.exec("insert into suppliers_1 (BG_bg_updateTime, BG_cName, BG_phoneNum, BG_starValue, BG_mark) "
            "select '2026-01-01 00:00:00.000', BG_suppliersName, '021', abs(random()) % 6, '' from statisticsStorage_1 "
            "where trim(coalesce(BG_suppliersName, '')) <> '' group by BG_suppliersName");
    // One sale in about 997 yields a special price. The minute comes from the rowid: 997 % 60 is
    // 37, so that row is stamped 00:37:00.
    db.exec("insert into specialCustomerPrice_1 (BG_bg_updateTime, BG_cName, BG_wGoodsName, BG_wPrice, BG_specialPrice) "
            "select printf('2026-01-01 00:%02d:00.000', rowid % 60), BG_customerName, BG_goodsName, '10', '9' "
            "from exwarehouse_1 where rowid % 997 = 0");
    for (const char* table : {"exwarehouse_1", "statisticsStorage_1"}) {
        // Rowid 250 becomes an open credit and rowid 500 a settled one, and so on in turn. The
        // recall id is built from the rowid, for example bench-250, which keeps it unique within a
        // table, though the same id can occur in both tables.
        db.exec(std::string("update ") + table
                + " set BG_creditMark = '1', BG_paymentMark = case when rowid % 500 = 0 then '1' else '0' end, "
                  "BG_paymentPrice = '0', BG_recallGoodsId = 'bench-' || rowid where rowid % 250 = 0");
    }
    db.exec("commit");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    auto [fixture, args] = BenchSupport::takeFixtureArgument(argc, argv);
    if (!BenchSupport::fixtureGiven(fixture, "stockmere-bench-credit-views"))
        return 2;
    Shop shop;
    // The shop is put together step by step here because prepare has to run between opening the
    // database and creating the read pool.
    if (!BenchSupport::copyFixture(fixture, shop.dir))
        return 1;
    // The copy can inherit read-only permissions from the fixture, and prepare has to write to it.
    QFile::setPermissions(shop.dir.filePath(QStringLiteral("FMDB.db")), QFile::ReadOwner | QFile::WriteOwner);
    shop.database = std::make_unique<LocalDatabase>(shop.dir.path());
    prepare(shop.database->open());
    shop.readPool = std::make_unique<DatabaseReadPool>(shop.dir.path());
    // Built last because it is given both the database and the pool, which have to exist by then.
    shop.handle = std::make_unique<AppDatabase>(*shop.database, *shop.readPool);
    g_shop = &shop;

    benchmark::RegisterBenchmark("open_purchase_sales", openPurchaseSales)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open_party_records", openPartyRecords)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open_credit", openCredit)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open_settled_credit", openSettled)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("settle_part_payment", settlePart)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open_earnings", openEarnings)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("earnings_next_page", earningsNextPage)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("earnings_search", earningsSearch)->Unit(benchmark::kMillisecond);

    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_shop = nullptr;
    return 0;
}
