// Kills a booking process with SIGKILL at random moments, round after round,
// and checks the data after every kill: the file is sound, the stock agrees
// with itself, every booking the child reported is there, and the counts
// reconcile with the records, so no booking was kept in half.
//
// Reconciliation, per warehouse and goods:
//   count = Σ stock-in records − Σ stock-out records + Σ transfers in − Σ transfers out
// Stock in, stock out, sales and stock taking (gains as stock-in records,
// losses as stock-out records) all write records; transfers write none, so
// their quantities come from the journal. The shop is seeded by stock in, so
// there is no opening count. The one booking a kill can leave unreported
// (begun, maybe committed) must be wholly there or wholly absent.
//
// STOCKMERE_CRASH_ROUNDS sets the number of kills (50 by default).

#include "crash/crash_shop.h"

#include "database/local_database.h"
#include "database/stock_invariants.h"
#include "database/table_names.h"
#include "features/warehouse/data/warehouse_repository.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <signal.h>

#include <map>
#include <set>

using namespace CrashShop;

namespace {

// Counts are parsed from text and summed as doubles, so a correct sum can miss by a rounding
// error. Differences up to this size pass as equal.
constexpr double kTolerance = 1e-6;

// Joins the names as KIND/NAME, the same form a begin line uses for its goods. Keys built from
// database rows can therefore be compared directly with the pending line's words.
QString key(const QString& kind, const QString& name)
{
    return kind + QLatin1Char('/') + name;
}

// One stock record as the journal reports it. The count and time stay text because
// checkReportedBookings compares them with the stored columns character for character.
struct Record {
    QString table; // "in1", "out2", …
    qint64 rowId = 0;
    QString kind;
    QString name;
    QString count;
    QString time;
};

// One journal line split into words. For a done line, rest holds WAREHOUSE, EXTRA and RECORDS at
// 0, 1 and 2. For a transfer's begin line it holds the goods key, FROM, TO and QUANTITY at 0 to 3.
struct Line {
    QString word; // begin, done, refused
    QString seed;
    QString n;
    QString op;
    QStringList rest;
};

// Maps a journal label to its table: "in1" gives the stock-in records of warehouse 1, and a label
// without the "in" prefix gives stock-out records. Only the last character is read as the number,
// so warehouses must have a single digit.
std::string recordTable(const QString& label)
{
    const int w = label.right(1).toInt();
    return tableName(label.startsWith(QLatin1String("in")) ? TableFamily::statisticsStorage : TableFamily::exwarehouse,
                     w);
}

QString text(const SQLite::Column& column)
{
    return QString::fromStdString(column.getString());
}

// What the test carries from one round to the next. The database and journal keep growing across
// kills, so the marks let a round look at new rows and lines only. The moved quantities must stay
// cumulative, because reconcile sums the whole tables every time.
class Ledger {
public:
    // Rows of the record and order tables that are accounted for.
    std::map<QString, qint64> seen;
    // Highest checked rowid of the order table, keyed by warehouse number.
    std::map<int, qint64> seenOrders;
    // Net quantity moved into each warehouse by committed transfers, by goods.
    std::map<std::pair<int, QString>, double> moved;
    // Byte position just after the last complete journal line already read.
    qint64 journalOffset = 0;
};

} // namespace

class CrashSafetyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void killedBookingsLeaveWholeData();

private:
    void seedShop();
    QStringList checkRound(const QList<Line>& lines);
    QStringList checkReportedBookings(SQLite::Database& db, const QList<Line>& lines);
    QStringList checkUnreportedRows(SQLite::Database& db, const QList<Line>& lines, const Line* pending);
    QStringList reconcile(SQLite::Database& db, const Line* pending);
    QStringList checkOrders(SQLite::Database& db);
    QStringList checkWithCommandLine();
    QList<Line> readNewJournalLines();

    QTemporaryDir m_dir;
    // Data directory handed to the booking child and to the command line tool, so all of them work
    // on the same database.
    QString m_support;
    QString m_journal;
    Ledger m_ledger;
    // Well-formed done lines over all rounds. The test requires at least one, and the upload mark
    // is expected only once there is one.
    qint64 m_bookings = 0;
    // Kills that landed inside a booking, and how many of those had committed.
    int m_midBooking = 0;
    int m_committedUnreported = 0;
};

// Runs once before the rounds. The shop is not reset between kills, so each round starts from
// whatever the previous one left behind.
void CrashSafetyTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_support = m_dir.filePath(QStringLiteral("support"));
    m_journal = m_dir.filePath(QStringLiteral("journal.txt"));
    seedShop();
}

// Fills both warehouses through the repository, so every opening count has a stock-in record
// behind it, and then marks the rows written so far as seen. Without those marks, the first round
// would report the seed records as belonging to no booking.
void CrashSafetyTest::seedShop()
{
    LocalDatabase database(m_support);
    WarehouseRepository repository(database);
    for (int w : kWarehouses) {
        for (const Goods& goods : kGoods) {
            StockInInput input;
            input.goodsKind = kindOf(goods);
            input.goodsName = nameOf(goods);
            input.goodsType = goods.type;
            input.purchasePrice = 2;
            input.salePrice = 3;
            input.allowDecimal = goods.weighed;
            // The weighed goods start at a half, so fractional counts are part of the
            // reconciliation from the first round.
            input.count = goods.weighed ? 10.5 : 20;
            if (goods.type == GoodsType::spec) {
                // One goods with a single specification, so a plain count can take from it.
                const int specs = goods.name == std::string_view("T恤") ? 2 : 1;
                for (int i = 0; i < specs; ++i)
                    input.specEntries.append({QString::fromUtf8(kSpecs[i].first), QString::fromUtf8(kSpecs[i].second),
                                              8, QStringLiteral("20"), QStringLiteral("39")});
            } else if (goods.type == GoodsType::date) {
                input.expirationTime = QStringLiteral("2030-06-01");
            } else if (goods.type == GoodsType::serial) {
                input.snPurchasePrice = QStringLiteral("100");
                // The warehouse number is part of each code, SEED-1-1 to SEED-1-5 and SEED-2-1 to
                // SEED-2-5, so no serial number occurs twice in the shop.
                for (int i = 1; i <= 5; ++i)
                    input.snCodes.append(QStringLiteral("SEED-%1-%2").arg(w).arg(i));
            }
            repository.addStockInFull(input, w);
        }
    }
    SQLite::Database& db = database.open();
    for (int w : kWarehouses) {
        for (const char* direction : {"in", "out"}) {
            const QString label = QStringLiteral("%1%2").arg(QLatin1String(direction)).arg(w);
            // max() over an empty table is null. The coalesce turns that into 0, which is below
            // the first rowid SQLite assigns, so nothing written later is skipped.
            SQLite::Statement max(db, "select coalesce(max(rowid), 0) from " + recordTable(label));
            max.executeStep();
            m_ledger.seen[label] = max.getColumn(0).getInt64();
        }
        // Seeding sells nothing, so the order marks start at 0 and every order row gets checked.
        m_ledger.seenOrders[w] = 0;
    }
}

// Returns the complete lines added since the last call and moves the offset past them. Each line
// is handed out once, so this must be called once per round and the result shared by all checks. A
// journal that can't be opened gives an empty list.
QList<Line> CrashSafetyTest::readNewJournalLines()
{
    QList<Line> lines;
    QFile file(m_journal);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    file.seek(m_ledger.journalOffset);
    const QByteArray bytes = file.readAll();
    // A line cut short by the kill was never written as far as the child knew.
    const qsizetype end = bytes.lastIndexOf('\n') + 1;
    // Without any newline, lastIndexOf gives -1 and end is 0, so the offset stays put and no line
    // is returned.
    m_ledger.journalOffset += end;
    for (const QByteArray& raw : bytes.left(end).split('\n')) {
        const QStringList words = QString::fromUtf8(raw).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The shortest valid line, "refused SEED N OP", has four words, and the indexing below
        // relies on them. This also drops the empty piece that split leaves after the final
        // newline.
        if (words.size() < 4)
            continue;
        lines.append({words[0], words[1], words[2], words[3], words.mid(4)});
    }
    return lines;
}

namespace {

// Unpacks the RECORDS word of a done line. A "-" or a line with too few words gives an empty list,
// which callers read as no records written.
QList<Record> recordsOf(const Line& done)
{
    QList<Record> records;
    // done … WAREHOUSE EXTRA RECORDS
    if (done.rest.size() < 3 || done.rest[2] == QLatin1String(kNone))
        return records;
    for (const QString& entry : done.rest[2].split(QLatin1Char(';'))) {
        const QStringList parts = entry.split(QLatin1Char(','));
        if (parts.size() != 6)
            continue;
        QString time = parts[5];
        records.append({parts[0], parts[1].toLongLong(), parts[2], parts[3], parts[4], time.replace('_', ' ')});
    }
    return records;
}

} // namespace

// Looks up everything the done lines claim: each record by rowid, and for a sale its order and
// line count. It also adds reported transfers to the ledger, so it must run before reconcile, and
// only once for the same lines, or quantities would be counted twice.
QStringList CrashSafetyTest::checkReportedBookings(SQLite::Database& db, const QList<Line>& lines)
{
    QStringList problems;
    for (const Line& line : lines) {
        if (line.word != QLatin1String("done"))
            continue;
        const QString where = QStringLiteral("booking %1 %2 (%3)").arg(line.seed, line.n, line.op);
        // The code below reads rest[0] to rest[2], so a line of another length is reported and
        // skipped before it is counted as a booking.
        if (line.rest.size() != 3) {
            problems.append(where + QStringLiteral(": malformed journal line"));
            continue;
        }
        ++m_bookings;
        const QList<Record> records = recordsOf(line);
        const bool writesRecords = line.op != QLatin1String("move");
        // A take whose counts all matched the book writes nothing; every other booking writes records.
        if (writesRecords && records.isEmpty() && line.op != QLatin1String("take"))
            problems.append(where + QStringLiteral(": committed without a stock record"));
        if (!writesRecords && !records.isEmpty())
            problems.append(where + QStringLiteral(": a transfer wrote stock records"));
        for (const Record& record : records) {
            SQLite::Statement row(db, "select BG_goodsKind, BG_goodsName, BG_goodsCount, BG_bg_createTime from "
                                          + recordTable(record.table) + " where rowid = ?");
            row.bind(1, static_cast<int64_t>(record.rowId));
            if (!row.executeStep()) {
                problems.append(where + QStringLiteral(": record %1 #%2 is missing").arg(record.table).arg(record.rowId));
                continue;
            }
            const QStringList stored{text(row.getColumn(0)), text(row.getColumn(1)), text(row.getColumn(2)),
                                     text(row.getColumn(3))};
            // The comparison is on text, so "5" and "5.0" would count as different.
            const QStringList reported{record.kind, record.name, record.count, record.time};
            if (stored != reported)
                problems.append(where + QStringLiteral(": record %1 #%2 is %3, reported %4")
                                            .arg(record.table)
                                            .arg(record.rowId)
                                            .arg(stored.join(QLatin1Char(',')), reported.join(QLatin1Char(','))));
        }
        const QStringList extra = line.rest[1].split(QLatin1Char(','));
        if (line.op == QLatin1String("sale") && extra.size() == 3) {
            // Each warehouse has its own order tables, so the line's WAREHOUSE word selects which
            // ones to search.
            const int w = line.rest[0].toInt();
            SQLite::Statement order(db, "select BG_checkoutListId from " + tableName(TableFamily::checkoutlist, w)
                                            + " where rowid = ?");
            order.bind(1, static_cast<int64_t>(extra[0].toLongLong()));
            // The rowid must exist and carry the reported order id. The step comes first because a
            // column can be read only when there is a row.
            if (!order.executeStep() || text(order.getColumn(0)) != extra[1]) {
                problems.append(where + QStringLiteral(": order %1 is missing").arg(extra[1]));
            } else {
                SQLite::Statement count(db, "select count(*) from " + tableName(TableFamily::checkoutgoods, w)
                                                + " where BG_hzt = ?");
                count.bind(1, extra[1].toStdString());
                count.executeStep();
                if (count.getColumn(0).getInt64() != extra[2].toLongLong())
                    problems.append(where + QStringLiteral(": order %1 has %2 lines, reported %3")
                                                .arg(extra[1])
                                                .arg(count.getColumn(0).getInt64())
                                                .arg(extra[2]));
            }
            // A sale writes one stock-out record per order line, so a sale reporting 3 lines must
            // list 3 records.
            if (records.size() != extra[2].toInt())
                problems.append(where + QStringLiteral(": %1 stock-out records for %2 lines")
                                            .arg(records.size())
                                            .arg(extra[2]));
        } else if (line.op == QLatin1String("move") && extra.size() == 5) {
            // A transfer of 2.5 from warehouse 1 to 2 adds -2.5 to the goods' entry for 1 and +2.5
            // to the one for 2. New entries start at zero.
            const double q = extra[4].toDouble();
            m_ledger.moved[{extra[0].toInt(), key(extra[2], extra[3])}] -= q;
            m_ledger.moved[{extra[1].toInt(), key(extra[2], extra[3])}] += q;
        } else if (extra != QStringList{QString::fromLatin1(kNone)}) {
            // Reached when EXTRA is not "-" for an operation that has none, or when a sale or
            // transfer has the wrong number of parts.
            problems.append(where + QStringLiteral(": malformed journal line"));
        }
    }
    return problems;
}

// Looks from the database side: takes the rows above the ledger's marks, removes those a done line
// reported, and asks whether the pending booking explains the rest. It moves the marks as it goes,
// so a second call in the same round would find nothing.
QStringList CrashSafetyTest::checkUnreportedRows(SQLite::Database& db, const QList<Line>& lines, const Line* pending)
{
    QStringList problems;
    std::set<std::pair<QString, qint64>> reported;
    for (const Line& line : lines) {
        if (line.word == QLatin1String("done")) {
            for (const Record& record : recordsOf(line))
                reported.insert({record.table, record.rowId});
        }
    }
    // Rows no reported booking wrote can only be the unreported booking's, and only its goods.
    QStringList pendingGoods;
    // A transfer writes no stock records, so a pending one excuses no row. With no pending booking
    // the list stays empty and every unreported row is a problem.
    if (pending && pending->op != QLatin1String("move"))
        pendingGoods = pending->rest;
    bool committed = false;
    // The reference binding matters: assigning to seen below updates the ledger itself.
    for (auto& [label, seen] : m_ledger.seen) {
        SQLite::Statement rows(db, "select rowid, BG_goodsKind, BG_goodsName from " + recordTable(label)
                                       + " where rowid > ? order by rowid");
        // The old mark is copied into the query here, so moving seen inside the loop does not
        // change which rows come back.
        rows.bind(1, static_cast<int64_t>(seen));
        while (rows.executeStep()) {
            const qint64 rowId = rows.getColumn(0).getInt64();
            // The mark moves past faulty rows too, so a stray record is reported in one round and
            // not again in each later one.
            seen = rowId;
            if (reported.count({label, rowId}))
                continue;
            const QString goods = key(text(rows.getColumn(1)), text(rows.getColumn(2)));
            committed = true;
            if (!pendingGoods.contains(goods))
                problems.append(QStringLiteral("record %1 #%2 of %3 belongs to no booking").arg(label).arg(rowId).arg(goods));
        }
    }
    for (auto& [w, seen] : m_ledger.seenOrders) {
        SQLite::Statement rows(db, "select rowid, BG_checkoutListId from " + tableName(TableFamily::checkoutlist, w)
                                       + " where rowid > ? order by rowid");
        rows.bind(1, static_cast<int64_t>(seen));
        while (rows.executeStep()) {
            seen = rows.getColumn(0).getInt64();
            const QString id = text(rows.getColumn(1));
            // A pending sale may have committed its order without reporting it, so a new order is
            // accepted while one is pending. Otherwise its id must appear in a done line.
            bool known = pending && pending->op == QLatin1String("sale");
            // The order id is the second part of a sale's EXTRA: "7,A12,2" yields "A12".
            for (const Line& line : lines) {
                if (line.word == QLatin1String("done") && line.op == QLatin1String("sale")
                    && line.rest[1].section(QLatin1Char(','), 1, 1) == id)
                    known = true;
            }
            if (!known)
                problems.append(QStringLiteral("order %1 in warehouse %2 belongs to no sale").arg(id).arg(w));
        }
    }
    // Counted once per round however many rows were found, since a single booking can write
    // several records.
    if (committed)
        ++m_committedUnreported;
    return problems;
}

namespace {

// Totals the count column per goods, adding up rows that share a kind and name. It serves the
// stock table and both record tables, which use the same column names.
std::map<QString, double> sums(SQLite::Database& db, const std::string& table)
{
    std::map<QString, double> out;
    SQLite::Statement query(db, "select BG_goodsKind, BG_goodsName, BG_goodsCount from " + table);
    while (query.executeStep())
        out[key(text(query.getColumn(0)), text(query.getColumn(1)))] +=
            WarehouseRecord::parseDouble(text(query.getColumn(2)));
    return out;
}

} // namespace

// Recomputes every count from the full tables and the ledger's transfers, and collects the
// differences. If they are exactly what the pending transfer would cause, it is taken as
// committed. Anything else is returned as a problem.
QStringList CrashSafetyTest::reconcile(SQLite::Database& db, const Line* pending)
{
    // What each count is off by, after every record and reported transfer.
    std::map<std::pair<int, QString>, double> off;
    for (int w : kWarehouses) {
        const std::map<QString, double> counts = sums(db, tableName(TableFamily::storage, w));
        const std::map<QString, double> ins = sums(db, tableName(TableFamily::statisticsStorage, w));
        const std::map<QString, double> outs = sums(db, tableName(TableFamily::exwarehouse, w));
        // Goods from all three tables are compared, so a record without a stock row, or a stock
        // row without records, still shows up. The missing side counts as 0.
        std::set<QString> goods;
        for (const auto* map : {&counts, &ins, &outs}) {
            for (const auto& entry : *map)
                goods.insert(entry.first);
        }
        for (const QString& g : goods) {
            const auto value = [&g](const std::map<QString, double>& map) {
                const auto it = map.find(g);
                return it == map.end() ? 0.0 : it->second;
            };
            const auto moved = m_ledger.moved.find({w, g});
            // With 20 stocked in, 3 sold and 4 transferred away, the count should be 13: 13 - (20
            // - 3) - (-4) = 0.
            const double diff = value(counts) - (value(ins) - value(outs))
                - (moved == m_ledger.moved.end() ? 0.0 : moved->second);
            if (std::fabs(diff) > kTolerance)
                off[{w, g}] = diff;
        }
    }
    if (off.empty())
        return {};
    // An unreported transfer that committed accounts for exactly its quantity on both sides.
    if (pending && pending->op == QLatin1String("move") && pending->rest.size() == 4) {
        const int from = pending->rest[1].toInt();
        const int to = pending->rest[2].toInt();
        const double q = pending->rest[3].toDouble();
        const QString g = pending->rest[0];
        const std::map<std::pair<int, QString>, double> whole{{{from, g}, -q}, {{to, g}, q}};
        // For a pending transfer of 5 from 1 to 2, the differences must be -5 in 1 and +5 in 2 and
        // nothing else. A change on one side only fails the size test, so half a transfer is
        // reported.
        bool matches = off.size() == whole.size();
        for (const auto& [at, diff] : whole)
            matches = matches && off.count(at) && std::fabs(off.at(at) - diff) <= kTolerance;
        if (matches) {
            // No done line will ever report this transfer, so it is entered in the ledger now.
            // Otherwise every later round would be off by the same quantity.
            for (const auto& [at, diff] : whole)
                m_ledger.moved[at] += diff;
            ++m_committedUnreported;
            return {};
        }
    }
    QStringList problems;
    for (const auto& [at, diff] : off)
        problems.append(QStringLiteral("warehouse %1 %2: count is off its records by %3")
                            .arg(at.first)
                            .arg(at.second)
                            .arg(diff));
    return problems;
}

// Compares order ids in both directions over the whole tables. A sale kept in part would leave
// either an order without lines or lines without an order.
QStringList CrashSafetyTest::checkOrders(SQLite::Database& db)
{
    // Sets, not a correlated query: the line table has no index on its order id.
    const auto ids = [&db](const std::string& sql) {
        std::set<QString> out;
        SQLite::Statement query(db, sql);
        while (query.executeStep())
            out.insert(text(query.getColumn(0)));
        return out;
    };
    QStringList problems;
    for (int w : kWarehouses) {
        const std::set<QString> orders =
            ids("select BG_checkoutListId from " + tableName(TableFamily::checkoutlist, w));
        const std::set<QString> lined = ids("select distinct BG_hzt from " + tableName(TableFamily::checkoutgoods, w));
        for (const QString& id : orders) {
            if (!lined.count(id))
                problems.append(QStringLiteral("order %1 in warehouse %2 has no lines").arg(id).arg(w));
        }
        for (const QString& id : lined) {
            if (!orders.count(id))
                problems.append(QStringLiteral("lines of order %1 in warehouse %2 without their order").arg(id).arg(w));
        }
    }
    return problems;
}

// Runs the command line tool's own check on the same data directory, once per warehouse, and
// includes its output in the problem text.
QStringList CrashSafetyTest::checkWithCommandLine()
{
    QStringList problems;
    for (int w : kWarehouses) {
        QProcess cli;
        cli.start(QStringLiteral(STOCKMERE_CLI_BIN),
                  {QStringLiteral("--data"), m_support, QStringLiteral("--warehouse"), QString::number(w),
                   QStringLiteral("check")});
        // waitForFinished is false when the tool could not start or ran past two minutes. The exit
        // status then catches a crash, and the exit code a failed check.
        if (!cli.waitForFinished(120000) || cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0)
            problems.append(QStringLiteral("stockmere-cli check of warehouse %1 failed (%2): %3")
                                .arg(w)
                                .arg(cli.exitCode())
                                .arg(QString::fromUtf8(cli.readAllStandardOutput() + cli.readAllStandardError())));
    }
    return problems;
}

// Examines the data after one kill and returns every problem found instead of stopping at the
// first. The order of the checks matters: reported transfers must reach the ledger before the
// counts are reconciled.
QStringList CrashSafetyTest::checkRound(const QList<Line>& lines)
{
    // The booking begun last and neither reported nor refused: the kill's.
    const Line* pending = nullptr;
    // A begin followed by its done or refused line is settled, so only a begin at the very end can
    // be open. The pointer refers into lines, which must outlive the checks that use it.
    if (!lines.isEmpty() && lines.last().word == QLatin1String("begin"))
        pending = &lines.last();
    if (pending)
        ++m_midBooking;

    QStringList problems;
    // Read-write, as the next start opens it: a hot journal is rolled back here.
    SQLite::Database db(QFile::encodeName(m_support + QLatin1Char('/') + LocalDatabase::kDatabaseFileName).toStdString(),
                        SQLite::OPEN_READWRITE, LocalDatabase::kBusyTimeoutMs);
    {
        SQLite::Statement integrity(db, "PRAGMA integrity_check");
        QStringList verdict;
        while (integrity.executeStep())
            verdict.append(text(integrity.getColumn(0)));
        // SQLite answers a single row "ok" for a sound file, and otherwise rows describing what is
        // wrong.
        if (verdict != QStringList{QStringLiteral("ok")})
            problems.append(QStringLiteral("integrity_check: ") + verdict.join(QStringLiteral("; ")));
    }
    for (int w : kWarehouses) {
        for (const InvariantBreach& breach : StockInvariants::check(db, w)) {
            // Breaches of lower severity do not fail the round.
            if (breach.severity == InvariantBreach::Severity::Error)
                problems.append(QStringLiteral("warehouse %1 %2 %3: %4 (%5)")
                                    .arg(w)
                                    .arg(breach.goodsKind, breach.goodsName, breach.message, breach.rule));
        }
    }
    problems += checkReportedBookings(db, lines);
    problems += checkUnreportedRows(db, lines, pending);
    problems += reconcile(db, pending);
    problems += checkOrders(db);
    // The marker file is expected only after a reported booking, since an early kill may come
    // before anything was committed.
    if (m_bookings > 0 && !QFile::exists(m_support + QLatin1Char('/') + LocalDatabase::kDirtyFileName))
        problems.append(QStringLiteral("committed bookings left the database unmarked for upload"));
    return problems;
}

// Each round starts a child on the shared shop, lets it run for a random time, kills it and checks
// what remains. Failures are collected so that later rounds still run, and the verdict comes at
// the end.
void CrashSafetyTest::killedBookingsLeaveWholeData()
{
    const int rounds = qEnvironmentVariableIsSet("STOCKMERE_CRASH_ROUNDS")
        ? qEnvironmentVariableIntValue("STOCKMERE_CRASH_ROUNDS")
        : 50;
    QRandomGenerator random(QRandomGenerator::global()->generate());
    QElapsedTimer clock;
    clock.start();
    int survived = 0;
    QStringList failures;
    for (int round = 1; round <= rounds; ++round) {
        // The child gets its seed as an argument, and the failure text repeats it, so a failing
        // round can be told apart by the seed its bookings used.
        const quint64 seed = random.generate64();
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QStringLiteral(STOCKMERE_CRASH_CHILD_BIN), {m_support, m_journal, QString::number(seed)});
        QVERIFY2(child.waitForStarted(30000), qPrintable(child.errorString()));
        // Mostly from the first booking on; now and then while it still opens the file.
        if (round % 8 != 0) {
            // Also ends when the child exits before it says it is ready, which is then reported
            // below.
            while (!child.readAllStandardOutput().contains("ready") && child.state() == QProcess::Running)
                child.waitForReadyRead(30000);
        }
        // The upper bound is exclusive, so the delay is 20 to 300 ms.
        QThread::msleep(random.bounded(20, 301));
        // Noted before the kill, so a child that had already stopped is not mistaken for a killed
        // one.
        const bool alive = child.state() == QProcess::Running;
        if (alive)
            ::kill(pid_t(child.processId()), SIGKILL);
        // The child must be gone before the database is opened, as a living one could still write
        // or hold locks.
        child.waitForFinished(30000);
        QStringList problems;
        // QProcess reports death by a signal as CrashExit. A normal exit means the child stopped
        // by itself, and its error output is kept for the message.
        if (!alive || child.exitStatus() != QProcess::CrashExit)
            problems.append(QStringLiteral("the child ended by itself (%1): %2")
                                .arg(child.exitCode())
                                .arg(QString::fromUtf8(child.readAllStandardError())));
        problems += checkRound(readNewJournalLines());
        // The tool runs in rounds 10, 20 and so on, and after the last one, so the final state is
        // checked whatever the number of rounds.
        if (round % 10 == 0 || round == rounds)
            problems += checkWithCommandLine();
        if (problems.isEmpty()) {
            ++survived;
        } else {
            failures.append(QStringLiteral("round %1 (seed %2):\n  ").arg(round).arg(seed)
                            + problems.join(QStringLiteral("\n  ")));
            qWarning().noquote() << failures.last();
        }
        if (round % 100 == 0)
            qInfo().noquote() << QStringLiteral("%1 kills, %2 failed rounds").arg(round).arg(failures.size());
    }
    qInfo().noquote() << QStringLiteral("kills survived: %1 of %2; failed rounds: %3; bookings reported: %4; "
                                        "kills inside a booking: %5 (committed but unreported: %6); %7 s")
                             .arg(survived)
                             .arg(rounds)
                             .arg(failures.size())
                             .arg(m_bookings)
                             .arg(m_midBooking)
                             .arg(m_committedUnreported)
                             .arg(clock.elapsed() / 1000.0, 0, 'f', 1);
    // Without a single reported booking the other checks would have had almost nothing to compare,
    // so that alone fails the test.
    QVERIFY2(m_bookings > 0, "the child never got to book");
    QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 5).join(QLatin1Char('\n'))));
}

// Provides a main with a QCoreApplication and no GUI, so the test runs without a display.
QTEST_GUILESS_MAIN(CrashSafetyTest)
#include "tst_crash_safety.moc"
