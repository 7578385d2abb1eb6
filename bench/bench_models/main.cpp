// stockmere-bench-models: the operation panel's grouped goods list
// (InventoryGroupModel) over the large fixture's goods, at what the panel does
// per user action: a new inventory, a keystroke of search, a kind picked on
// the rail. The goods come from WarehouseRepository::fetchInventory once,
// before any timing; there is no SQL baseline, since a model works on records
// already read.

#include "database/local_database.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "features/warehouse/models/inventory_group_model.h"
#include "features/warehouse/models/warehouse_records.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kWarehouse = 1;

struct Environment {
    QList<WarehouseRecord> goods;
    // Search texts taken from the fixture: the most common kind, then the
    // name and the barcode of the newest goods of that kind.
    QString kind, name, code;
};

Environment* env = nullptr;
// Five repetitions unless --benchmark_repetitions says otherwise.
bool defaultRepetitions = true;

// What the search field holds after each keystroke: the text typed one
// character at a time, then taken back one at a time down to empty.
QStringList keystrokes(const QString& text)
{
    QStringList steps;
    for (qsizetype n = 1; n <= text.size(); ++n)
        steps << text.left(n);
    for (qsizetype n = text.size() - 1; n >= 0; --n)
        steps << text.left(n);
    return steps;
}

void setInventory(benchmark::State& state)
{
    InventoryGroupModel model;
    for (auto _ : state) {
        model.setInventory(env->goods);
        benchmark::DoNotOptimize(model.rowCount());
    }
}

// One keystroke per iteration, cycling through keystrokes(text).
void typing(benchmark::State& state, const QString& text)
{
    InventoryGroupModel model;
    model.setInventory(env->goods);
    const QStringList steps = keystrokes(text);
    qsizetype step = 0;
    for (auto _ : state) {
        model.setSearchText(steps[step]);
        step = (step + 1) % steps.size();
        benchmark::DoNotOptimize(model.goodsCount());
    }
}

// The two dearest keystrokes: the first character, which still matches many
// goods, and the last backspace, which brings every goods back.
void firstCharacter(benchmark::State& state)
{
    InventoryGroupModel model;
    model.setInventory(env->goods);
    const QString first = env->name.left(1);
    for (auto _ : state) {
        model.setSearchText(first);
        benchmark::DoNotOptimize(model.goodsCount());
        state.PauseTiming();
        model.setSearchText(QString());
        state.ResumeTiming();
    }
}

void clearing(benchmark::State& state)
{
    InventoryGroupModel model;
    model.setInventory(env->goods);
    const QString first = env->name.left(1);
    for (auto _ : state) {
        state.PauseTiming();
        model.setSearchText(first);
        state.ResumeTiming();
        model.setSearchText(QString());
        benchmark::DoNotOptimize(model.goodsCount());
    }
}

// A kind picked on the rail: the list moves to the kind's header, and the
// rail follows the list's new position. Kinds in rail order, all goods shown.
void kindChange(benchmark::State& state)
{
    InventoryGroupModel model;
    model.setInventory(env->goods);
    const QStringList kinds = model.kinds();
    qsizetype next = 0;
    for (auto _ : state) {
        const double offset = model.offsetOfKind(kinds[next]);
        const QString shown = model.kindAtOffset(offset);
        benchmark::DoNotOptimize(shown.size());
        next = (next + 1) % kinds.size();
    }
}

void registerAll()
{
    auto add = [](const char* name, auto function, benchmark::TimeUnit unit) {
        auto* benchmark = benchmark::RegisterBenchmark(name, function)->Unit(unit)->ReportAggregatesOnly(true);
        if (defaultRepetitions)
            benchmark->Repetitions(5);
    };
    add("setInventory", setInventory, benchmark::kMillisecond);
    add("search_name", [](benchmark::State& s) { typing(s, env->name); }, benchmark::kMillisecond);
    add("search_kind", [](benchmark::State& s) { typing(s, env->kind); }, benchmark::kMillisecond);
    add("search_code", [](benchmark::State& s) { typing(s, env->code); }, benchmark::kMillisecond);
    add("search_firstCharacter", firstCharacter, benchmark::kMillisecond);
    add("search_clear", clearing, benchmark::kMillisecond);
    add("kindChange", kindChange, benchmark::kMicrosecond);
}

void pickTexts(Environment& e)
{
    QHash<QString, int> perKind;
    for (const WarehouseRecord& goods : e.goods) {
        if (!goods.goodsKind.trimmed().isEmpty())
            ++perKind[goods.goodsKind];
    }
    int most = 0;
    for (auto it = perKind.cbegin(); it != perKind.cend(); ++it) {
        if (it.value() > most || (it.value() == most && it.key() < e.kind)) {
            most = it.value();
            e.kind = it.key();
        }
    }
    // The inventory comes newest first.
    for (const WarehouseRecord& goods : e.goods) {
        if (goods.goodsKind == e.kind && !goods.qrCode.trimmed().isEmpty() && !goods.isSN) {
            e.name = goods.goodsName;
            e.code = goods.qrCode;
            break;
        }
    }
}

void usage()
{
    std::cerr << "usage: stockmere-bench-models --fixture PATH/FMDB.db [--benchmark_... options]\n"
                 "  Reads warehouse 1's goods from the fixture (read-only) and benchmarks the\n"
                 "  grouped goods list of the operation panel on them.\n";
}

} // namespace

int main(int argc, char** argv)
{
    QString fixture;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--fixture" && i + 1 < argc) {
            fixture = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        if (arg.substr(0, 10) == "--fixture=") {
            fixture = QString::fromLocal8Bit(argv[i] + 10);
            continue;
        }
        if (arg.substr(0, 24) == "--benchmark_repetitions=")
            defaultRepetitions = false;
        args.push_back(argv[i]);
    }
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (fixture.isEmpty() || !QFileInfo(fixture).isFile()) {
        usage();
        return 2;
    }
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;

    Environment environment;
    env = &environment;
    try {
        // Only read: a link under the expected file name spares copying the fixture.
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/stockmere-bench-XXXXXX"));
        if (!dir.isValid()
            || !QFile::link(QFileInfo(fixture).absoluteFilePath(), dir.filePath(LocalDatabase::kDatabaseFileName))) {
            std::cerr << "cannot prepare a temporary directory\n";
            return 1;
        }
        LocalDatabase database(dir.path(), LocalDatabase::Access::ReadOnly);
        environment.goods = WarehouseRepository(database).fetchInventory(kWarehouse);
    } catch (const std::exception& error) {
        std::cerr << "cannot read the fixture: " << error.what() << "\n";
        return 1;
    }
    pickTexts(environment);
    std::cerr << environment.goods.size() << " goods; searching for the kind \"" << environment.kind.toStdString()
              << "\", the name \"" << environment.name.toStdString() << "\" and the code \""
              << environment.code.toStdString() << "\"\n";
    if (environment.goods.isEmpty() || environment.name.isEmpty()) {
        std::cerr << "the fixture's warehouse 1 has no goods with a kind and a barcode\n";
        return 1;
    }

    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
