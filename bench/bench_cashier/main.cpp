// stockmere-bench-cashier: what a cashier waits for on a large shop, through
// the controller the cashier panel uses: a scanned code into the cart, a
// settle of 20 lines, and the checkout history of 20,000 orders.

#include "common/bench_fixture.h"
#include "database/db_helpers.h"
#include "features/cashier/controllers/cashier_controller.h"
#include "features/cashier/data/checkout_repository.h"
#include "ui/app_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <iostream>
#include <memory>

namespace {

// One instance lives in main and every benchmark here works on it, so a cart left filled or stock
// sold by one benchmark is what the next one finds. For that reason scanIntoCart and
// settleTwentyLines end with an empty cart, and fillCart starts by emptying it.
struct Shop : BenchSupport::ShopCopy {
    std::unique_ptr<CashierController> cashier;
    // Plain goods with a barcode and enough stock to sell many times.
    QList<WarehouseRecord> plain;
};

// Benchmark functions receive nothing but their State, so the shop reaches them through this
// pointer. It is set in main once the list of plain goods has passed its size check, before
// anything is registered.
Shop* g_shop = nullptr;
constexpr int kOrders = 20000;

// Blocks the caller while an event loop runs, so a QCoreApplication must exist. The task is moved
// in because waitFor takes it over; the result, such as the refusal text of settle, comes back by
// value.
template <class T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// Overload resolution prefers this non-template form for tasks that yield nothing.
void await(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}

// Enter from a scanner to the cart model holding the goods.
void scanIntoCart(benchmark::State& state)
{
    CashierController& cashier = *g_shop->cashier;
    std::size_t i = 0;
    for (auto _ : state) {
        // The stride scatters the picks over the list instead of walking it in order: with 1000
        // goods the indexes run 0, 919, 838. As 7919 is prime, every goods is reached before one
        // repeats, unless the list size is a multiple of 7919.
        const WarehouseRecord& goods = g_shop->plain.at(qsizetype(i++ * 7919) % g_shop->plain.size());
        benchmark::DoNotOptimize(cashier.addByQrCode(goods.qrCode));
        benchmark::DoNotOptimize(cashier.cartModel()->rowCount());
        // Keeps the cart below 50 lines at the start of each timed scan, so the time per scan does
        // not grow with the number of iterations. Emptying it is left out of the timing.
        if (cashier.cart().size() >= 50) {
            state.PauseTiming();
            cashier.clearCart();
            state.ResumeTiming();
        }
    }
    cashier.clearCart();
}

void unknownCode(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_shop->cashier->addByQrCode(QStringLiteral("no-such-code")));
}

// Goes on scanning until the cart has the wanted number of lines, however many scans that takes,
// so the plain list must hold at least that many different goods. next belongs to the caller and
// keeps rising, so consecutive carts take consecutive stretches of the list: with 100 goods, 0 to
// 19, then 20 to 39, wrapping after 99.
void fillCart(std::size_t& next, int lines)
{
    CashierController& cashier = *g_shop->cashier;
    cashier.clearCart();
    while (cashier.cart().size() < lines)
        cashier.addByQrCode(g_shop->plain.at(qsizetype(next++) % g_shop->plain.size()).qrCode);
}

// Twenty lines booked and the order stored, in one transaction.
void settleTwentyLines(benchmark::State& state)
{
    std::size_t next = 0;
    // Goes straight to the repository, so the time covers the booking without the reads that
    // settleToRefreshedPanel includes.
    CheckoutRepository repository(*g_shop->database);
    for (auto _ : state) {
        state.PauseTiming();
        fillCart(next, 20);
        CheckoutOrder order;
        order.actualAmount = g_shop->cashier->totalMoney();
        order.salesman = QStringLiteral("bench");
        state.ResumeTiming();
        const std::optional<QString> refusal = repository.settle(g_shop->cashier->cart(), order, 1);
        // A value here is the reason for a refusal, an empty optional means the order was booked.
        // After SkipWithError the loop has to be left at once, hence the break.
        if (refusal) {
            state.SkipWithError(refusal->toStdString().c_str());
            break;
        }
    }
    g_shop->cashier->clearCart();
}

// Confirm → booked → history and goods snapshot read again: the panel's whole wait.
void settleToRefreshedPanel(benchmark::State& state)
{
    // Another starting point than settleTwentyLines uses; fillCart reduces it modulo the list
    // size, so 5000 is valid for a list of any length above zero.
    std::size_t next = 5000;
    for (auto _ : state) {
        state.PauseTiming();
        fillCart(next, 20);
        CashierSettlement settlement;
        settlement.actualAmount = g_shop->cashier->totalMoney();
        settlement.salesman = QStringLiteral("bench");
        state.ResumeTiming();
        const std::optional<QString> refusal = await(g_shop->cashier->settle(settlement));
        if (refusal) {
            state.SkipWithError(refusal->toStdString().c_str());
            break;
        }
    }
}

void openHistory(benchmark::State& state)
{
    for (auto _ : state) {
        await(g_shop->cashier->readHistory());
        benchmark::DoNotOptimize(g_shop->cashier->historyModel()->rowCount());
    }
}

void seedOrders(LocalDatabase& database)
{
    CheckoutRepository repository(database);
    SQLite::Database& db = database.open();
    // A single transaction spans all 20,000 saves and is handed to commitChange after the last
    // one, so the orders are not committed one by one.
    Db::Transaction all(db);
    for (int i = 0; i < kOrders; ++i) {
        CheckoutOrder order;
        // The running number makes each id unique, from HZT1700000000000 to HZT1700000019999.
        order.id = QStringLiteral("HZT%1").arg(1700000000000LL + i);
        for (int line = 0; line < 3; ++line) {
            CashierItem item;
            item.goodsKind = QStringLiteral("种类%1").arg(line);
            // All three lines of an order carry the same goods name and differ in kind and count.
            // Names repeat after 977 orders, so order 977 sells the same goods name as order 0.
            item.goodsName = QStringLiteral("商品%1").arg(i % 977);
            item.count = 1 + line;
            item.sellUnitPrice = item.discountPrice = 2.5;
            order.items.append(item.toJson());
            // The lines count 1, 2 and 3 pieces, so every order ends with a count of 6.
            order.count += item.count;
            order.totalMoney += item.lineTotal();
        }
        // Set after the loop over the lines, when the total is complete; the order is thus paid in
        // full.
        order.actualAmount = order.totalMoney;
        repository.saveOrder(order, 1);
    }
    database.commitChange(all);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    auto [fixture, args] = BenchSupport::takeFixtureArgument(argc, argv);
    if (!BenchSupport::fixtureGiven(fixture, "stockmere-bench-cashier"))
        return 2;
    Shop shop;
    if (!shop.open(fixture))
        return 1;
    // The orders must be in place before openHistory is timed, and are written before the
    // controller exists.
    seedOrders(*shop.database);
    shop.cashier = std::make_unique<CashierController>();
    shop.cashier->setProperty("database", QVariant::fromValue(shop.handle.get()));
    // The inventory has to be read completely before the loop below goes through it.
    await(shop.cashier->readInventory(1));
    QSet<QString> codes;
    for (const WarehouseRecord& goods : shop.cashier->inventory()) {
        // Keeps goods that a bare barcode should be enough to sell. The set of codes lets the
        // first goods with a given barcode in and drops later ones, so no code appears twice in
        // the list.
        if (!goods.hasSpecs && !goods.isFresh && !goods.isSN && goods.count >= 50 && !goods.qrCode.isEmpty()
            && !codes.contains(goods.qrCode)) {
            codes.insert(goods.qrCode);
            shop.plain.append(goods);
        }
    }
    std::cerr << shop.cashier->inventory().size() << " goods, " << shop.plain.size()
              << " plain goods with a barcode and stock, " << kOrders << " orders\n";
    // fillCart cannot reach 20 lines from too few different goods; 40 leaves room for two carts
    // without overlap.
    if (shop.plain.size() < 40)
        return 1;
    g_shop = &shop;

    benchmark::RegisterBenchmark("scan_into_cart", scanIntoCart)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("scan_unknown_code", unknownCode)->Unit(benchmark::kMillisecond);
    // The fixed count bounds how much stock is used up. With the minimum of 40 goods, 30 carts of
    // 20 lines take each goods 15 times and the 10 carts of the next benchmark 5 times more,
    // against the 50 pieces the list demands.
    benchmark::RegisterBenchmark("settle_20_lines", settleTwentyLines)->Unit(benchmark::kMillisecond)->Iterations(30);
    benchmark::RegisterBenchmark("settle_20_lines_to_refreshed_panel", settleToRefreshedPanel)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::RegisterBenchmark("open_history", openHistory)->Unit(benchmark::kMillisecond)->Iterations(10);
    // Initialize takes the count by pointer and lowers it as it consumes its own flags, so it
    // needs a variable of its own.
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Background reads must have ended before shop, a local of main, is destroyed on return.
    shop.readPool->waitForDone();
    return 0;
}
