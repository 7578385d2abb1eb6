// Books a random mix on a support directory until it is killed, the way the
// screens book: stock in of every goods type, plain and detailed stock out,
// cashier sales, stock taking and transfers. Before each booking it writes
// what it is about to do to the journal, after its commit what it wrote,
// each line flushed to the disk, so its killer knows what must be there.
//
//   stockmere-crash-child SUPPORT_DIR JOURNAL SEED

#include "crash_shop.h"

#include "database/local_database.h"
#include "database/support_directory_lock.h"
#include "database/table_names.h"
#include "features/cashier/data/checkout_repository.h"
#include "features/cashier/models/cashier_item.h"
#include "features/warehouse/data/extension_repository.h"
#include "features/warehouse/data/warehouse_repository.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

using namespace CrashShop;

namespace {

// Owns the descriptor for its whole life. The constructor reports nothing when the open fails, so
// a caller has to check isOpen() before the first line(). O_APPEND keeps what an earlier run wrote
// to the same path, and each write lands at the end of the file.
class Journal {
public:
    explicit Journal(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644))
    {
    }
    ~Journal()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isOpen() const { return m_fd >= 0; }

    // One whole line in one write, on the disk before the next booking starts.
    void line(const QString& text)
    {
        const QByteArray bytes = text.toUtf8() + '\n';
        // write() may take fewer bytes than asked, so the loop carries on from the first unwritten
        // byte. A call interrupted by a signal is repeated; any other error, and a write of zero
        // bytes, ends the process.
        qsizetype written = 0;
        while (written < bytes.size()) {
            const ssize_t n = ::write(m_fd, bytes.constData() + written, size_t(bytes.size() - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                fail("journal write");
            written += n;
        }
        // The line counts as journaled only once fsync has returned. Without it the line could
        // still sit in the system's cache when the next booking begins.
        if (::fsync(m_fd) != 0)
            fail("journal fsync");
    }

private:
    // Ends the process on the spot instead of throwing, so neither the catch in book() nor the one
    // in main can swallow a lost journal line. _Exit runs no destructors, and the status 5 differs
    // from the 2, 3 and 4 that main returns.
    [[noreturn]] static void fail(const char* what)
    {
        std::fprintf(stderr, "%s failed: %s\n", what, std::strerror(errno));
        std::_Exit(5);
    }
    int m_fd = -1;
};

// The record tables a booking can write, as the journal names them.
struct RecordTable {
    QString label;
    std::string table;
};

// Gives two entries per warehouse, for example in1 and out1 for warehouse 1. The order matters:
// book() stores one row id per entry and recordsSince() pairs them up again by index.
std::vector<RecordTable> recordTables()
{
    std::vector<RecordTable> tables;
    for (int w : kWarehouses) {
        tables.push_back({QStringLiteral("in%1").arg(w), tableName(TableFamily::statisticsStorage, w)});
        tables.push_back({QStringLiteral("out%1").arg(w), tableName(TableFamily::exwarehouse, w)});
    }
    return tables;
}

qint64 maxRowId(SQLite::Database& db, const std::string& table)
{
    // An empty table has no max(rowid), so coalesce makes it 0 and the later "rowid > 0" picks up
    // the first record ever written. The name is joined into the text because SQL cannot bind a
    // table name as a parameter.
    SQLite::Statement query(db, "select coalesce(max(rowid), 0) from " + table);
    query.executeStep();
    return query.getColumn(0).getInt64();
}

QString goodsWord(const Goods& goods)
{
    return kindOf(goods) + QLatin1Char('/') + nameOf(goods);
}

QString number(double value)
{
    // Twelve significant digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3.
    return QString::number(value, 'g', 12);
}

// Draws one random booking after another. The three repositories share the one LocalDatabase,
// which like the journal is held by reference and must outlive this object. Every random choice
// comes from m_random, so adding, dropping or reordering a draw changes all that follows for a
// given seed.
class Booker {
public:
    Booker(LocalDatabase& database, Journal& journal, quint64 seed)
        : m_database(database), m_warehouse(database), m_checkout(database), m_extension(database),
          m_journal(journal), m_seed(seed), m_random(seed), m_tables(recordTables())
    {
    }

    void bookOne()
    {
        // The thresholds are cumulative. Out of 100 rolls, 30 go to stock in, 15 each to plain
        // stock out, detailed stock out, sale and transfer, and 10 to stock taking.
        const int roll = between(0, 99);
        if (roll < 30)
            stockIn();
        else if (roll < 45)
            stockOut();
        else if (roll < 60)
            stockOutDetailed();
        else if (roll < 75)
            sale();
        else if (roll < 85)
            stockTaking();
        else
            transfer();
        // Counted after the booking, so its begin and its done or refused line carry the same
        // number. A booking that finds nothing to do returns without journaling but still uses up
        // a number, so gaps in the journal are normal.
        ++m_n;
    }

private:
    // Both ends are included, and low must not exceed high. Callers that derive high from stock
    // have to keep it at 1 or more.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(int percent) { return between(0, 99) < percent; }
    int anyWarehouse() { return kWarehouses[std::size_t(between(0, int(kWarehouses.size()) - 1))]; }
    const Goods& anyGoods() { return kGoods[std::size_t(between(0, int(kGoods.size()) - 1))]; }
    // Draws until the type fits, which keeps the choice even among the matching goods. It would
    // loop forever if kGoods held none of the given types.
    const Goods& goodsOf(std::initializer_list<GoodsType> types)
    {
        for (;;) {
            const Goods& goods = anyGoods();
            for (GoodsType type : types) {
                if (goods.type == type)
                    return goods;
            }
        }
    }
    double quantity(const Goods& goods, int most)
    {
        // Weighed goods move in steps of a half: with most = 5 the draw is 1 to 10 and the result
        // 0.5 to 5.0. Halves are exact in binary, so adding and subtracting them leaves no
        // rounding residue.
        return goods.weighed ? between(1, 2 * most) * 0.5 : double(between(1, most));
    }

    QString head(const char* word, const char* op) const
    {
        // Seed 7 and the first booking give "begin 7 0 in". Seed and number together tie a begin
        // line to its outcome.
        return QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(word)).arg(m_seed).arg(m_n).arg(QLatin1String(op));
    }

    // Journals the intent, books, and journals what the booking wrote.
    template <typename Work>
    void book(const char* op, int warehouseId, const QString& args, Work work)
    {
        std::vector<qint64> before;
        // The highest row ids must be taken before work runs, since whatever lies above them
        // afterwards is reported as written by this booking.
        for (const RecordTable& table : m_tables)
            before.push_back(maxRowId(m_database.open(), table.table));
        m_journal.line(head("begin", op) + QLatin1Char(' ') + args);
        std::optional<QString> extra;
        try {
            extra = work();
        } catch (const WarehouseStateError&) {
            m_journal.line(head("refused", op));
            return;
        }
        if (!extra) {
            m_journal.line(head("refused", op));
            return;
        }
        // The two strings go into one arg() call, which fills both places in a single pass;
        // chained calls would treat a percent sign followed by a digit inside the first text as a
        // place to fill.
        m_journal.line(head("done", op) + QStringLiteral(" %1 %2 %3").arg(warehouseId).arg(*extra, recordsSince(before)));
    }

    // Lists the rows added above the given ids, fields joined by commas and records by semicolons,
    // such as "in1,7,kind,name,2,time". When no row was added it returns kNone.
    QString recordsSince(const std::vector<qint64>& before)
    {
        QStringList records;
        SQLite::Database& db = m_database.open();
        for (std::size_t i = 0; i < m_tables.size(); ++i) {
            SQLite::Statement query(db, "select rowid, BG_goodsKind, BG_goodsName, BG_goodsCount, BG_bg_createTime from "
                                            + m_tables[i].table + " where rowid > ? order by rowid");
            query.bind(1, static_cast<int64_t>(before[i]));
            while (query.executeStep()) {
                QStringList parts{m_tables[i].label, QString::number(query.getColumn(0).getInt64())};
                for (int c = 1; c <= 4; ++c)
                    parts.append(QString::fromStdString(query.getColumn(c).getString()));
                // Spaces separate the fields of a journal line, so a time like "2030-01-02
                // 10:00:00" is written as "2030-01-02_10:00:00".
                parts.last().replace(QLatin1Char(' '), QLatin1Char('_'));
                records.append(parts.join(QLatin1Char(',')));
            }
        }
        return records.isEmpty() ? QString::fromLatin1(kNone) : records.join(QLatin1Char(';'));
    }

    void stockIn()
    {
        const Goods& goods = anyGoods();
        const int w = anyWarehouse();
        StockInInput input;
        input.goodsKind = kindOf(goods);
        input.goodsName = nameOf(goods);
        input.goodsType = goods.type;
        input.supplierName = QStringLiteral("供应商A");
        input.purchasePrice = 2;
        input.salePrice = 3;
        input.allowDecimal = goods.weighed;
        input.count = quantity(goods, 5);
        switch (goods.type) {
        case GoodsType::normal:
            break;
        case GoodsType::spec: {
            const int first = between(0, 1);
            const int lines = between(1, 2);
            for (int i = 0; i < lines; ++i) {
                // Stepping on from a random start modulo 2 keeps two lines from naming the same
                // specification: first = 1 with two lines takes entry 1, then entry 0.
                const auto& [color, size] = kSpecs[std::size_t((first + i) % 2)];
                input.specEntries.append({QString::fromUtf8(color), QString::fromUtf8(size), double(between(1, 3)),
                                          QStringLiteral("20"), QStringLiteral("39")});
            }
            break;
        }
        case GoodsType::date:
            // Month and day are padded to two digits, so 3 and 7 give 2030-03-07. Stopping at day
            // 28 keeps the date valid in every month.
            input.expirationTime = QStringLiteral("2030-%1-%2")
                                       .arg(between(1, 12), 2, 10, QLatin1Char('0'))
                                       .arg(between(1, 28), 2, 10, QLatin1Char('0'));
            break;
        case GoodsType::serial: {
            input.snPurchasePrice = QStringLiteral("100");
            const int codes = between(1, 3);
            for (int i = 0; i < codes; ++i)
                input.snCodes.append(QStringLiteral("SN%1-%2").arg(m_seed, 0, 16).arg(++m_serials));
            // Replaces the quantity drawn above, because each serial code stands for one piece.
            input.count = codes;
            break;
        }
        }
        // The restock dialog books a specification goods through its own path.
        const bool restock = goods.type == GoodsType::spec && chance(50);
        book(restock ? "restock" : "in", w, goodsWord(goods), [&]() -> std::optional<QString> {
            if (restock)
                m_warehouse.addSpecRestock(input.specEntries, input.goodsKind, input.goodsName, {}, input.supplierName,
                                           39, w);
            else
                m_warehouse.addStockInFull(input, w);
            return QString::fromLatin1(kNone);
        });
    }

    void stockOut()
    {
        // Mostly goods a plain count can take; now and then one it must refuse or
        // can only take from its one specification holding stock.
        const Goods& goods = chance(80) ? goodsOf({GoodsType::normal, GoodsType::date}) : anyGoods();
        const int w = anyWarehouse();
        const double q = quantity(goods, 3);
        book("out", w, goodsWord(goods), [&]() -> std::optional<QString> {
            m_warehouse.addStockOut(QStringLiteral("顾客B"), kindOf(goods), nameOf(goods), w, q, q * 3);
            return QString::fromLatin1(kNone);
        });
    }

    void stockOutDetailed()
    {
        const Goods& goods = goodsOf({GoodsType::spec, GoodsType::date, GoodsType::serial});
        const int w = anyWarehouse();
        // The current stock is read before book(), so the picks below are drawn from what is
        // really there. Without a detail for these goods the booking is dropped and nothing is
        // journaled.
        const std::optional<ProductDetail> detail = m_warehouse.fetchProductDetail(kindOf(goods), nameOf(goods), w);
        if (!detail)
            return;
        QList<FreshBatch> batches;
        QList<SpecItem> specs;
        QStringList codes;
        double total = 0;
        if (goods.type == GoodsType::spec) {
            for (const SpecItem& spec : detail->specs) {
                if (spec.count >= 1 && chance(70)) {
                    SpecItem pick;
                    pick.color = spec.color;
                    pick.size = spec.size;
                    // The count was checked to be at least 1, so the upper bound stays valid after
                    // the cast cuts off the fraction: a stock of 1.5 allows 1, a stock of 5 allows
                    // 2.
                    pick.count = between(1, int(std::min(2.0, spec.count)));
                    total += pick.count;
                    specs.append(pick);
                }
            }
        } else if (goods.type == GoodsType::date) {
            for (const FreshBatch& batch : detail->freshBatches) {
                if (batch.count >= 1 && chance(50)) {
                    const double count = between(1, int(std::min(2.0, batch.count)));
                    total += count;
                    batches.append(FreshBatch{batch.freshGoodsId, count, {}, {}});
                }
            }
        } else {
            for (const SnItem& item : detail->snItems) {
                if (chance(30))
                    codes.append(item.code);
            }
            total = codes.size();
        }
        // Every entry may have been passed over by chance, which would leave an empty stock out.
        if (!(total > 0))
            return;
        book("outd", w, goodsWord(goods), [&]() -> std::optional<QString> {
            m_warehouse.addStockOutDetailed(QStringLiteral("顾客C"), batches, kindOf(goods), nameOf(goods), {}, total,
                                            total * 5, codes, specs, w);
            return QString::fromLatin1(kNone);
        });
    }

    void sale()
    {
        const int w = anyWarehouse();
        QList<CashierItem> cart;
        QStringList words;
        for (const WarehouseRecord& record : m_warehouse.fetchInventory(w)) {
            // A cart takes at most three lines. The chance is drawn before the size is tested, so
            // records with stock keep using up random numbers after the cart is full.
            if (!(record.count > 0) || !chance(40) || cart.size() == 3)
                continue;
            CashierItem line = CashierItem::fromRecord(record);
            if (line.withSerials) {
                const QStringList codes = WarehouseRepository::splitSerialCodes(record.qrCode);
                if (codes.isEmpty())
                    continue;
                // One random code out of those in stock, so the count is fixed at 1.
                line.serialCodes = {codes.at(between(0, int(codes.size()) - 1))};
                line.count = 1;
            } else if (line.weighed) {
                // Between 0.5 and 2.0, capped at the stock so that the cart does not ask for more
                // than there is.
                line.count = std::min(line.stock, between(1, 4) * 0.5);
            } else {
                line.count = std::min(line.stock, double(between(1, 2)));
            }
            if (!(line.count > 0))
                continue;
            cart.append(line);
            words.append(record.goodsKind + QLatin1Char('/') + record.goodsName);
        }
        if (cart.isEmpty())
            return;
        CheckoutOrder order;
        order.debt = chance(30);
        if (order.debt)
            order.customerName = QStringLiteral("顾客D");
        // The amount paid is the exact sum of the lines, so no discount or rounding comes into the
        // sale.
        double total = 0;
        for (const CashierItem& line : cart)
            total += line.lineTotal();
        order.actualAmount = total;
        order.salesman = QStringLiteral("店员");
        book("sale", w, words.join(QLatin1Char(' ')), [&]() -> std::optional<QString> {
            // A result that tests true means the sale was turned down, which book() journals as
            // refused.
            if (m_checkout.settle(cart, order, w))
                return std::nullopt;
            // The newest row is this sale, since nothing else is booked between settle() and this
            // query. The done line then carries its row id, the order id and the number of cart
            // lines.
            SQLite::Statement last(m_database.open(), "select rowid from " + tableName(TableFamily::checkoutlist, w)
                                                          + " order by rowid desc limit 1");
            last.executeStep();
            return QStringLiteral("%1,%2,%3").arg(last.getColumn(0).getInt64()).arg(order.id).arg(cart.size());
        });
    }

    void stockTaking()
    {
        QList<StockTakingItem> counted;
        QStringList words;
        for (StockTakingItem item : m_extension.fetchStockTakingItems().items) {
            if (!chance(30))
                continue;
            const double step = item.isWeighed ? 0.5 : 1;
            // Moves the count by up to two steps either way but not below zero: 3.5 weighed with a
            // draw of -2 becomes 2.5, while 1 piece becomes 0. A draw of 0 confirms the recorded
            // count.
            item.countedQuantity = std::max(0.0, item.count + between(-2, 2) * step);
            counted.append(item);
            words.append(item.goodsKind + QLatin1Char('/') + item.goodsName);
        }
        if (counted.isEmpty())
            return;
        book("take", 1, words.join(QLatin1Char(' ')), [&]() -> std::optional<QString> {
            m_extension.submitStockTaking(counted);
            return QString::fromLatin1(kNone);
        });
    }

    void transfer()
    {
        const Goods& goods = chance(85) ? goodsOf({GoodsType::normal, GoodsType::spec}) : anyGoods();
        const int from = anyWarehouse();
        // The target differs from the source in every case: 1 goes to 2, any other warehouse goes
        // to 1.
        const int to = from == 1 ? 2 : 1;
        const double q = quantity(goods, 2);
        book("move", from, QStringLiteral("%1 %2 %3 %4").arg(goodsWord(goods)).arg(from).arg(to).arg(number(q)), [&]() -> std::optional<QString> {
            if (m_extension.transferStock(kindOf(goods), nameOf(goods), q, from, to))
                return std::nullopt;
            // Source, target, goods and quantity are repeated here, so the done line describes the
            // move without its begin line.
            return QStringLiteral("%1,%2,%3,%4,%5").arg(from).arg(to).arg(kindOf(goods), nameOf(goods), number(q));
        });
    }

    LocalDatabase& m_database;
    WarehouseRepository m_warehouse;
    CheckoutRepository m_checkout;
    ExtensionRepository m_extension;
    Journal& m_journal;
    quint64 m_seed;
    std::mt19937_64 m_random;
    std::vector<RecordTable> m_tables;
    qint64 m_n = 0;
    int m_serials = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("stockmere-crash-child"));
    const QStringList args = QCoreApplication::arguments();
    bool seedOk = false;
    // With a wrong number of arguments seedOk stays false, so the one check below covers both a
    // bad count and a seed that is not a number.
    const quint64 seed = args.size() == 4 ? args.at(3).toULongLong(&seedOk) : 0;
    if (!seedOk) {
        std::fprintf(stderr, "usage: stockmere-crash-child SUPPORT_DIR JOURNAL SEED\n");
        return 2;
    }
    // The application's own lock: a killed predecessor left it behind, stale.
    QDir().mkpath(args.at(1));
    // Taken before the database is opened and declared outside the try block, so on an ordinary
    // exit it is released only after the database object is gone.
    SupportDirectoryLock lock(args.at(1));
    if (!lock.tryLock(10000)) {
        std::fprintf(stderr, "support directory held by %s\n", qPrintable(lock.holder()));
        return 3;
    }
    Journal journal(args.at(2));
    if (!journal.isOpen()) {
        std::fprintf(stderr, "cannot open the journal: %s\n", std::strerror(errno));
        return 2;
    }
    try {
        LocalDatabase database(args.at(1));
        database.open();
        Booker booker(database, journal, seed);
        // Printed once the database is open, and flushed because output to a pipe is buffered and
        // a waiting parent would not see it. The loop below has no exit of its own: it ends by an
        // exception, a journal failure or a kill.
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        for (;;)
            booker.bookOne();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "booking failed: %s\n", error.what());
        return 4;
    }
}
