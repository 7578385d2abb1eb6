// stockmere-bench-xls: the spreadsheet import over the large fixture: a
// 10,000-row workbook previewed (read, classified against 20,000 goods) and
// booked (one transaction, committed). Half the rows stock in goods the shop
// holds, half create new ones; every 50th names a held goods under another
// kind and is a conflict. The workbook is written once with the xlsx writer.

#include "database/local_database.h"
#include "export/xlsx_workbook.h"
#include "features/xls/data/xls_import_repository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr int kWarehouse = 1;
// Data rows, without the header row.
constexpr int kRows = 10000;

// Members are destroyed in reverse order, so the database goes before dir removes the directory
// its file lies in.
struct Environment {
    QTemporaryDir dir;
    QString pristine; // the untouched copy each booking starts from
    std::unique_ptr<LocalDatabase> database;
    QByteArray workbook;
    // Classified once against the untouched shop. Every booking can reuse it because each starts
    // from that same state.
    QList<XlsRow> preview;
};

Environment* env = nullptr;

// Ordinary goods of the fixture, as (kind, name).
QList<std::pair<QString, QString>> heldGoods(LocalDatabase& database, int count)
{
    QList<std::pair<QString, QString>> goods;
    // Main has closed the database by now, so open() is what makes it usable again. coalesce lets
    // a null column pass like an empty one. Without an "order by" the rows come as SQLite finds
    // them, and a shop with fewer matches yields a shorter list.
    SQLite::Statement query(database.open(),
                            "select BG_goodsKind, BG_goodsName from storage_1 where coalesce(BG_goodsSinglePrice, '') = '' "
                            "and coalesce(BG_isFreshGoodsModel, '') = '' and coalesce(BG_goodsParamsArr, '') in ('', '[]') "
                            "limit " + std::to_string(count));
    while (query.executeStep())
        goods.append({QString::fromStdString(query.getColumn(0).getString()),
                      QString::fromStdString(query.getColumn(1).getString())});
    return goods;
}

// Needs env set, since the file goes into its directory. Gives empty bytes when the written file
// cannot be opened.
QByteArray makeWorkbook(const QList<std::pair<QString, QString>>& held)
{
    const QString path = env->dir.filePath(QStringLiteral("import.xlsx"));
    {
        XlsxWorkbook book(path);
        lxw_worksheet* sheet = workbook_add_worksheet(book.get(), "Sheet1");
        // The temporary UTF-8 buffer lives until the call returns; the null format means default
        // formatting.
        const auto text = [sheet](int row, int column, const QString& value) {
            worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), value.toUtf8().constData(), nullptr);
        };
        // Headers take row 0, so record i lands in row i + 1. The column numbers below are fixed
        // and have to match the order of these headers; column 4 gets no value.
        const QStringList headers = XlsImportRepository::templateHeaders();
        for (int c = 0; c < headers.size(); ++c)
            text(0, c, headers.at(c));
        for (int i = 0; i < kRows; ++i) {
            const int row = i + 1;
            QString kind;
            QString name;
            // Even rows walk the held goods: i = 4 takes held[2]. If the shop has fewer than 5,000
            // such goods, the remaining even rows fall through to new ones.
            if (i % 2 == 0 && i / 2 < held.size()) {
                std::tie(kind, name) = held.at(i / 2);
                // 50 is even, so these rows always fall on the held side: i = 50 takes held[25]
                // and changes its kind. With enough held goods that makes 200 conflicts, 4,800
                // updates and 5,000 new goods.
                if (i % 50 == 0)
                    kind += QStringLiteral("（另类）");
            } else {
                // The name carries i and is therefore unique, while kinds repeat: i = 41 gives
                // kind number 1 and goods number 41.
                kind = QStringLiteral("导入类%1").arg(i % 40);
                name = QStringLiteral("导入商品%1").arg(i);
            }
            text(row, 0, kind);
            text(row, 1, name);
            worksheet_write_number(sheet, lxw_row_t(row), 2, 1 + i % 24, nullptr);
            worksheet_write_number(sheet, lxw_row_t(row), 3, 1.5 + (i % 100) / 10.0, nullptr);
            // Stays at least 1.5 above column 3: i = 0 gives 1.5 and 3, i = 99 gives 11.4 and
            // 22.8.
            worksheet_write_number(sheet, lxw_row_t(row), 5, 3 + (i % 100) / 5.0, nullptr);
            text(row, 6, QStringLiteral("69%1").arg(100000000 + i));
            text(row, 7, QStringLiteral("供应商%1").arg(i % 30));
            // With an empty text and no format the library writes no cell, so six rows in seven
            // have nothing here.
            text(row, 8, i % 7 == 0 ? QStringLiteral("批量导入") : QString());
        }
        // libxlsxwriter puts the file together on closing, so this has to come before the read
        // below.
        book.close();
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void preview(benchmark::State& state)
{
    XlsImportRepository repository(*env->database);
    for (auto _ : state) {
        const QList<XlsRow> rows = repository.parsePreview(env->workbook, kWarehouse);
        benchmark::DoNotOptimize(rows.size());
    }
}

// Each booking starts from the fixture as it was: the copy is put back between runs, untimed.
void apply(benchmark::State& state)
{
    const QString working = env->database->databasePath();
    for (auto _ : state) {
        state.PauseTiming();
        // The order matters: the connection lets go of the file before it is replaced, and
        // QFile::copy refuses to overwrite, so the old file is removed first. Reopening here keeps
        // that cost out of the booking's time.
        env->database->close();
        QFile::remove(working);
        QFile::copy(env->pristine, working);
        env->database->open();
        XlsImportRepository repository(*env->database);
        state.ResumeTiming();
        const XlsImportSummary summary = repository.applyImport(env->preview, kWarehouse);
        benchmark::DoNotOptimize(summary.created);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QString fixture;
    // Starts with the program name, as benchmark::Initialize expects. A --fixture without a value
    // is passed on too, and the empty path then ends in the usage text.
    std::vector<char*> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--fixture" && i + 1 < argc)
            fixture = QString::fromLocal8Bit(argv[++i]);
        else
            args.push_back(argv[i]);
    }
    if (fixture.isEmpty() || !QFileInfo::exists(fixture)) {
        std::cerr << "usage: stockmere-bench-xls --fixture PATH/FMDB.db [benchmark options]\n";
        return 2;
    }
    Environment environment;
    env = &environment;
    const QString working = environment.dir.filePath(LocalDatabase::kDatabaseFileName);
    if (!QFile::copy(fixture, working)) {
        std::cerr << "cannot copy the fixture\n";
        return 1;
    }
    environment.database = std::make_unique<LocalDatabase>(environment.dir.path());
    environment.database->open(); // schema and indexes before any timing
    // Closed before the copy below, so that pristine.db is taken from a file no connection of this
    // program is using.
    environment.database->close();
    environment.pristine = environment.dir.filePath(QStringLiteral("pristine.db"));
    QFile::copy(working, environment.pristine);
    environment.workbook = makeWorkbook(heldGoods(*environment.database, kRows / 2));
    environment.preview = XlsImportRepository(*environment.database).parsePreview(environment.workbook, kWarehouse);
    int counts[3] = {0, 0, 0};
    // The status serves as index: 0 create, 1 update, 2 conflict, as printed below. A further
    // status would need a larger array.
    for (const XlsRow& row : environment.preview)
        ++counts[int(row.status)];
    std::cout << "workbook: " << environment.workbook.size() << " bytes, " << environment.preview.size() << " rows ("
              << counts[0] << " create, " << counts[1] << " update, " << counts[2] << " conflict)\n";

    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RegisterBenchmark("preview_10000_rows", preview)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);
    // One iteration per repetition, so each of the three samples is a single booking on a restored
    // file.
    benchmark::RegisterBenchmark("apply_10000_rows", apply)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
