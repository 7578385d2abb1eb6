/*
 * Runs the command line as a separate process against a small shop and checks what it did from
 * outside. init() fills the shared directory m_dir, a test runs one command through cli() or
 * jsonOf(), and then opens the database itself to compare stock, records and orders. The booking
 * tests close that database and finish with the strict check command. Rejected commands are held
 * to leaving the database file byte for byte as it was. Further tests cover the directory lock,
 * and the read commands in both their text and JSON forms.
 */
#include "database/local_database.h"
#include "database/support_directory_lock.h"
#include "features/cashier/data/checkout_repository.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "support/shop_rows.h"
#include "support/cli_process.h"
#include "support/stock_fixture.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Run = TestSupport::CliRun;

// Specification counts, batches or serial codes of a goods in one line, to compare.
QString breakdown(const ProductDetail& detail)
{
    // The three lists share one format, and a goods without any of them gives "". Entries keep the
    // repository's order, so comparing the line also checks that order.
    QStringList parts;
    for (const SpecItem& spec : detail.specs)
        parts << spec.color + "/" + spec.size + "=" + QString::number(spec.count);
    for (const FreshBatch& batch : detail.freshBatches)
        parts << batch.expirationTime + "=" + QString::number(batch.count);
    for (const SnItem& item : detail.snItems)
        parts << item.code;
    return parts.join(";");
}

} // namespace

// The booking and the remaining read commands of the built command line, run
// as a process over a small shop in a temporary support directory.
class TestCliBookings : public QObject {
    Q_OBJECT

private slots:
    // Runs before each data row, so the rows do not see each other's bookings. The dirty mark left
    // by filling the shop is cleared, otherwise isDirty() after a command would prove nothing
    // about that command.
    void init()
    {
        QVERIFY(m_dir.isValid());
        LocalDatabase database(m_dir.path());
        TestSupport::fillBalancedShop(database);
        database.clearDirty();
    }
    // The directory outlives the single test, so its files are removed here, including an archive
    // a test may have copied in. Subdirectories such as xdg stay.
    void cleanup()
    {
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(name));
    }

    // `name` is the goods of the last item booked, `count` its whole stock afterwards rather than
    // the amount added, and `parts` its breakdown().
    void stockIn_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("count");
        QTest::addColumn<QString>("parts");

        // 5 in stock and 3 more make 8.
        QTest::newRow("normal, more of it") << QStringList{"--kind", "饮料", "--name", "可乐", "--count", "3"}
                                           << QByteArray() << "可乐" << 8.0 << "";
        QTest::newRow("normal, new goods of a new kind")
            << QStringList{"--stdin"}
            << QByteArray(R"({"kind": "文具", "name": "笔", "count": 10, "purchasePrice": 1, "salePrice": 2})")
            << "笔" << 10.0 << "";
        QTest::newRow("decimal goods") << QStringList{"--kind", "食品", "--name", "米", "--count", "2.5", "--decimal"}
                                       << QByteArray() << "米" << 2.5 << "";
        // 红/M grows from 2 to 4, 蓝/L keeps its 3 and 黑/S is added at the end with 1, so the total
        // is 8.
        QTest::newRow("spec, old and new specifications")
            << QStringList{"--kind", "服装", "--name", "T恤", "--spec", "红/M=2", "--spec", "黑/S=1"} << QByteArray()
            << "T恤" << 8.0 << "红/M=4;蓝/L=3;黑/S=1";
        // No count is given for the goods itself; the 2 comes from its single specification.
        QTest::newRow("spec, new goods")
            << QStringList{"--stdin"}
            << QByteArray(R"({"kind": "服装", "name": "裤子", "purchasePrice": 30,
                             "specs": [{"color": "灰", "size": "XL", "count": 2, "salePrice": 80}]})")
            << "裤子" << 2.0 << "灰/XL=2";
        // 4.5 + 2 = 6.5. The two older batches share an expiry date and still stay separate. The
        // date is typed as 2031-05-01 and stored in the dotted form with a time.
        QTest::newRow("date, a new batch")
            << QStringList{"--kind", "食品", "--name", "牛奶", "--count", "2", "--expiry", "2031-05-01"} << QByteArray()
            << "牛奶" << 6.5 << "2030.01.01 00:00=1.5;2030.01.01 00:00=3;2031.05.01 00:00=2";
        // A serial may be a bare code or an object with its own price, and both forms may stand in
        // one list. Two held and two new make 4.
        QTest::newRow("serial, codes with and without prices")
            << QStringList{"--stdin"}
            << QByteArray(R"({"kind": "电子", "name": "手机", "serials": ["SN3", {"code": "SN4", "purchasePrice": 120}]})")
            << "手机" << 4.0 << "SN1;SN2;SN3;SN4";
        // The test compares the last item, 平板; the 可乐 before it shows up in the number of records.
        QTest::newRow("a list, booked together")
            << QStringList{"--stdin"}
            << QByteArray(R"([{"kind": "饮料", "name": "可乐", "count": 1},
                              {"kind": "电子", "name": "平板", "type": "serial", "serials": ["P1"]}])")
            << "平板" << 1.0 << "P1";
    }
    // Checks the reply first, then the stored state through the repository, and last the
    // consistency of the whole database.
    void stockIn()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(QString, name);
        QFETCH(double, count);
        QFETCH(QString, parts);

        const Run run = cli(QStringList{"--data", m_dir.path(), "--json", "stock-in"} + args, input);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // Output that is not JSON yields an empty array here and fails on the next line.
        const QJsonArray booked = QJsonDocument::fromJson(run.out.toUtf8())["booked"].toArray();
        QVERIFY(!booked.isEmpty());
        const QJsonObject last = booked.last().toObject();
        // QJsonObject returns its keys sorted, so the expected list has to be alphabetical. A
        // field added to the reply or dropped from it fails here.
        QCOMPARE(last.keys(), (QStringList{"amount", "count", "kind", "name", "stock", "type"}));
        QCOMPARE(last["name"].toString(), name);
        QCOMPARE(last["stock"].toDouble(), count);

        LocalDatabase database(m_dir.path());
        WarehouseRepository repository(database);
        // The kind is taken from the reply, which lets one test body serve rows with different
        // kinds.
        const std::optional<ProductDetail> detail = repository.fetchProductDetail(last["kind"].toString(), name, 1);
        QVERIFY(detail);
        QCOMPARE(detail->count, count);
        QCOMPARE(breakdown(*detail), parts);
        QVERIFY(repository.fetchGoodsKindList(1).contains(last["kind"].toString()));
        // The shop starts with one stock-in record and each booked item adds one, so the list of
        // two items gives 3. The newest comes first, hence the last item's name at the front.
        const QList<WarehouseRecord> records = repository.fetchStockIn({}, 1);
        QCOMPARE(records.size(), 1 + booked.size());
        QCOMPARE(records.first().goodsName, name);
        // init() cleared the mark, so the command must have set it.
        QVERIFY(database.isDirty());
        database.close();
        expectCheckPasses();
    }

    // `count` and `parts` are what remains after the booking, and `amount` is the money for the
    // whole line.
    void stockOut_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("count");
        QTest::addColumn<QString>("parts");
        QTest::addColumn<double>("amount");

        // 2 pieces at 4 are 8, and 5 - 2 leaves 3.
        QTest::newRow("normal") << QStringList{"--kind", "饮料", "--name", "可乐", "--count", "2", "--price", "4"}
                                << QByteArray() << "可乐" << 3.0 << "" << 8.0;
        // Without a price the goods' sale price applies: 5 x 3.5 = 17.5. The stock falls to 0, yet
        // the goods must stay in the inventory, because the test looks it up there.
        QTest::newRow("normal at the sale price") << QStringList{"--kind", "饮料", "--name", "可乐", "--count", "5"}
                                                  << QByteArray() << "可乐" << 0.0 << "" << 17.5;
        // Two of the three 蓝/L go at 39 each, 78 in all; 红/M is untouched.
        QTest::newRow("spec pick") << QStringList{"--kind", "服装", "--name", "T恤", "--spec", "蓝/L=2"}
                                   << QByteArray() << "T恤" << 3.0 << "红/M=2;蓝/L=1" << 78.0;
        // The id picks the second batch, which falls from 3 to 2 while the first keeps its 1.5.
        // The amount is given outright and no price is involved.
        QTest::newRow("batch pick")
            << QStringList{"--stdin"}
            << QByteArray(R"({"kind": "食品", "name": "牛奶", "amount": 5, "customer": "李四",
                             "batches": [{"id": "食品_牛奶_20260102100000000", "count": 1}]})")
            << "牛奶" << 3.5 << "2030.01.01 00:00=1.5;2030.01.01 00:00=2" << 5.0;
        // With a bare count the batches are used up in order: 1.5 from the first and 0.5 from the
        // second, leaving 2.5. The emptied batch is no longer listed.
        QTest::newRow("date by count") << QStringList{"--kind", "食品", "--name", "牛奶", "--count", "2"}
                                       << QByteArray() << "牛奶" << 2.5 << "2030.01.01 00:00=2.5" << 10.0;
        QTest::newRow("serial") << QStringList{"--kind", "电子", "--name", "手机", "--serial", "SN2"} << QByteArray()
                                << "手机" << 1.0 << "SN1" << 150.0;
    }
    // Runs without --json, so the readable confirmation is covered here.
    void stockOut()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(QString, name);
        QFETCH(double, count);
        QFETCH(QString, parts);
        QFETCH(double, amount);

        const Run run = cli(QStringList{"--data", m_dir.path(), "stock-out"} + args, input);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains("booked out 1 goods"), qPrintable(run.out));

        LocalDatabase database(m_dir.path());
        WarehouseRepository repository(database);
        const QList<WarehouseRecord> goods = repository.fetchInventory(1);
        // The kind is not a column of the table, so it is found by name; the goods names in these
        // rows are distinct.
        const auto row = std::find_if(goods.begin(), goods.end(), [&](const auto& r) { return r.goodsName == name; });
        QVERIFY(row != goods.end());
        const std::optional<ProductDetail> detail = repository.fetchProductDetail(row->goodsKind, name, 1);
        QCOMPARE(detail->count, count);
        QCOMPARE(breakdown(*detail), parts);
        const QList<WarehouseRecord> records = repository.fetchStockOut({}, 1);
        // One record came with the shop and one is new, since every row books a single line.
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.first().goodsName, name);
        // The price field of a stock-out record holds the line's total: 8 for two pieces at 4, not
        // 4.
        QCOMPARE(records.first().price, amount);
        QVERIFY(database.isDirty());
        database.close();
        expectCheckPasses();
    }

    // `names` and `stock` run in parallel: stock[i] is what is left of names[i]. `actual` is the
    // order's total after all discounts.
    void sell_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<double>>("stock");
        QTest::addColumn<double>("actual");

        // Appended to the option rows because a sale without a store is refused, as badInput()
        // checks; the JSON rows carry the same two fields themselves.
        const QStringList staff{"--store", "总店", "--salesman", "小王"};
        QTest::newRow("normal") << QStringList{"--kind", "饮料", "--name", "可乐", "--count", "2"} + staff
                                << QByteArray() << QStringList{"可乐"} << QList<double>{3} << 7.0;
        // The count is left out and one piece is sold: 39 to pay, and 5 - 1 leaves 4 over both
        // specifications.
        QTest::newRow("spec") << QStringList{"--kind", "服装", "--name", "T恤", "--color", "红", "--size", "M"} + staff
                              << QByteArray() << QStringList{"T恤"} << QList<double>{4} << 39.0;
        // Two at 5 are 10. The 20 handed over must not change the order's amount.
        QTest::newRow("date, with the cash handed over")
            << QStringList{"--kind", "食品", "--name", "牛奶", "--count", "2", "--tendered", "20"} + staff
            << QByteArray() << QStringList{"牛奶"} << QList<double>{2.5} << 10.0;
        // The price on the line replaces the goods' own, which is 150 in the serial row of
        // stockOut_data().
        QTest::newRow("serial")
            << QStringList{"--stdin"}
            << QByteArray(R"({"store": "总店", "salesman": "小王",
                             "lines": [{"kind": "电子", "name": "手机", "serials": ["SN1"], "price": 140}]})")
            << QStringList{"手机"} << QList<double>{1} << 140.0;
        // Rates are the percentage still to pay. 2 x 3.5 = 7 at 50 is 3.5, plus 39 makes 42.5, and
        // the order's 90 brings that to 38.25.
        QTest::newRow("a cart on credit with an order discount")
            << QStringList{"--stdin"}
            << QByteArray(R"({"store": "总店", "salesman": "小王", "customer": "张三", "credit": true,
                             "discountRate": 90,
                             "lines": [{"kind": "饮料", "name": "可乐", "count": 2, "discountRate": 50},
                                       {"kind": "服装", "name": "T恤", "color": "蓝", "size": "L", "count": 1}]})")
            << QStringList{"可乐", "T恤"} << QList<double>{3, 4} << 38.25;
    }
    // Follows one sale through the reply, the stock, the order history, the stock-out records and
    // finally the orders command, all of which must agree.
    void sell()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(QStringList, names);
        QFETCH(QList<double>, stock);
        QFETCH(double, actual);

        const Run run = cli(QStringList{"--data", m_dir.path(), "--json", "sell"} + args, input);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QJsonObject sale = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(sale["actualAmount"].toDouble(), actual);
        QCOMPARE(sale["lines"].toArray().size(), names.size());
        const QString orderId = sale["orderId"].toString();
        QVERIFY(orderId.startsWith("HZT"));

        LocalDatabase database(m_dir.path());
        WarehouseRepository repository(database);
        const QList<WarehouseRecord> goods = repository.fetchInventory(1);
        for (qsizetype i = 0; i < names.size(); ++i) {
            const auto row = std::find_if(goods.begin(), goods.end(), [&](const auto& r) { return r.goodsName == names[i]; });
            QCOMPARE(row->count, stock[i]);
        }
        // The shop starts without orders, so the one found must be this sale.
        const QList<CheckoutOrder> orders = CheckoutRepository(database).fetchHistory(1);
        QCOMPARE(orders.size(), 1);
        QCOMPARE(orders.first().id, orderId);
        QCOMPARE(orders.first().actualAmount, actual);
        QCOMPARE(orders.first().store, QStringLiteral("总店"));
        QCOMPARE(orders.first().items.size(), names.size());
        // One stock-out record per line, with the customer; on credit marked as open.
        const bool credit = sale["credit"].toBool();
        QCOMPARE(TestSupport::firstValue(database, "select count(*) from exwarehouse_1 where BG_creditMark = '1'"),
                 QString::number(credit ? names.size() : 0));
        QCOMPARE(repository.fetchStockOut({}, 1).size(), 1 + names.size());
        QVERIFY(database.isDirty());
        database.close();
        expectCheckPasses();

        // The same order once more, now as the command line reports it rather than as the
        // repository returns it.
        const QJsonObject history = jsonOf({"--data", m_dir.path(), "--json", "orders"});
        const QJsonObject order = history["orders"].toArray().first().toObject();
        QCOMPARE(order.keys(), (QStringList{"actualAmount", "cancelled", "count", "discountRate", "id", "lines",
                                            "preferential", "remark", "salesman", "store", "time", "totalMoney"}));
        QCOMPARE(order["id"].toString(), orderId);
        const QJsonObject line = order["lines"].toArray().first().toObject();
        QCOMPARE(line.keys(), (QStringList{"barcode", "count", "discountPrice", "discountRate", "kind", "lineTotal",
                                           "name", "sellUnitPrice"}));
        QCOMPARE(line["name"].toString(), names.first());
        QVERIFY(cli({"--data", m_dir.path(), "orders"}).out.contains(orderId));
        // An ordinary sale must not turn up in the list that --combination selects.
        QCOMPARE(jsonOf({"--data", m_dir.path(), "--json", "orders", "--combination"})["orders"].toArray().size(), 0);
    }

    // `args` starts with the command itself, unlike in the tables above, so one test covers three
    // commands. `message` is a fragment that must occur in the error output; the rest of the
    // wording is free to change.
    void badInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("message");

        // Option sets for goods the shop already holds, so that a row differs from a valid command
        // by little more than its one mistake.
        const QStringList cola{"--kind", "饮料", "--name", "可乐"};
        const QStringList shirt{"--kind", "服装", "--name", "T恤"};
        const QStringList milk{"--kind", "食品", "--name", "牛奶"};
        const QStringList phone{"--kind", "电子", "--name", "手机"};
        const QStringList staff{"--store", "总店", "--salesman", "小王"};
        const QStringList in{"stock-in"};
        const QStringList out{"stock-out"};
        const QStringList sell{"sell"};
        const QStringList json{"--stdin"};

        QTest::newRow("nothing to book") << in << QByteArray() << "nothing to book";
        // Goods come either from options or from standard input, and mixing the two is refused
        // rather than merged.
        QTest::newRow("options and stdin") << in + json + cola << QByteArray("{}") << "leave out";
        QTest::newRow("bad JSON") << in + json << QByteArray(R"({"kind": "饮料", )") << "bad JSON";
        // This is valid JSON, unlike the row before, but its item is a number.
        QTest::newRow("not an object") << in + json << QByteArray("[3]") << "JSON object";
        // A misspelt field is an error, not something to skip, since skipping it would silently
        // lose what the user meant to book.
        QTest::newRow("unknown field") << in + json
                                       << QByteArray(R"({"kind": "饮料", "name": "可乐", "count": 1, "colour": "红"})")
                                       << "unknown field \"colour\"";
        // The text "1" is not converted to a number.
        QTest::newRow("text for a number") << in + json
                                           << QByteArray(R"({"kind": "饮料", "name": "可乐", "count": "1"})")
                                           << "must be a number";
        QTest::newRow("no name") << in + QStringList{"--kind", "饮料", "--count", "1"} << QByteArray() << "\"name\"";
        QTest::newRow("zero count") << in + cola + QStringList{"--count", "0"} << QByteArray() << "above 0";
        QTest::newRow("negative count") << in + cola + QStringList{"--count", "-2"} << QByteArray() << "above 0";
        QTest::newRow("negative price") << in + cola + QStringList{"--count", "1", "--purchase-price", "-1"}
                                        << QByteArray() << "negative";
        QTest::newRow("fraction of a whole goods") << in + cola + QStringList{"--count", "1.5"} << QByteArray()
                                                   << "whole number";
        // The same 1.5 as the row before. --decimal does not help, because the goods is already
        // kept in whole numbers.
        QTest::newRow("decimals for a whole goods") << in + cola + QStringList{"--count", "1.5", "--decimal"}
                                                    << QByteArray() << "whole numbers";
        QTest::newRow("type differs") << in + cola + QStringList{"--type", "spec", "--spec", "红/M=1"} << QByteArray()
                                      << "is a normal goods";
        QTest::newRow("specs for a normal goods")
            << in + json << QByteArray(R"({"kind": "饮料", "name": "可乐", "count": 1, "specs": [{"count": 1}]})")
            << "does not belong";
        // Two entries for one specification are refused, not added up to 3.
        QTest::newRow("spec listed twice") << in + shirt + QStringList{"--spec", "红/M=1", "--spec", "红/M=2"}
                                           << QByteArray() << "listed twice";
        QTest::newRow("date without expiry") << in + QStringList{"--kind", "食品", "--name", "面包", "--type", "date",
                                                                 "--count", "1"}
                                             << QByteArray() << "expiry";
        // The shape of the date is right but month 13 does not exist.
        QTest::newRow("bad expiry") << in + milk + QStringList{"--count", "1", "--expiry", "2031-13-01"}
                                    << QByteArray() << "expiry";
        // SN2 belongs to 手机 and is offered here for 平板, so a code has to be unique across
        // different goods.
        QTest::newRow("serial code already held")
            << in + json << QByteArray(R"({"kind": "电子", "name": "平板", "serials": ["SN2"]})") << "already in stock";
        QTest::newRow("serial code twice")
            << in + json << QByteArray(R"({"kind": "电子", "name": "手机", "serials": ["SN7", "SN7"]})")
            << "listed twice";
        QTest::newRow("serial codes for plain stock")
            << in + cola + QStringList{"--type", "serial", "--serial", "X1"} << QByteArray() << "is a normal goods";
        // Item 1 alone would be valid. Items are counted from 1 in the message, and the unchanged
        // file shows that the good one was not booked either.
        QTest::newRow("a bad item spoils the list")
            << in + json
            << QByteArray(R"([{"kind": "饮料", "name": "可乐", "count": 1}, {"kind": "饮料", "name": "可乐", "count": 0}])")
            << "item 2";

        QTest::newRow("out: unknown goods") << out + QStringList{"--kind", "饮料", "--name", "雪碧", "--count", "1"}
                                            << QByteArray() << "no goods";
        QTest::newRow("out: more than stock") << out + cola + QStringList{"--count", "6"} << QByteArray() << "holds 5";
        // The goods holds 5 in all, but the limit is the 2 of the named specification.
        QTest::newRow("out: more than a spec") << out + shirt + QStringList{"--spec", "红/M=3"} << QByteArray()
                                               << "holds 2";
        QTest::newRow("out: unknown spec") << out + shirt + QStringList{"--spec", "绿/M=1"} << QByteArray()
                                           << "no specification";
        // With two specifications in stock a bare count does not say which one to take.
        QTest::newRow("out: several specs, none named") << out + shirt + QStringList{"--count", "1"} << QByteArray()
                                                        << "nothing was booked";
        QTest::newRow("out: unknown batch") << out + milk + QStringList{"--batch", "x=1"} << QByteArray()
                                            << "no batch";
        // The goods has 4.5 in total, yet the named batch holds just 1.5 of the 2 asked for.
        QTest::newRow("out: batch too small")
            << out + milk + QStringList{"--batch", "食品_牛奶_20260101100000000=2"} << QByteArray() << "holds 1.5";
        QTest::newRow("out: serial not held") << out + phone + QStringList{"--serial", "SN9"} << QByteArray()
                                              << "not in stock";
        QTest::newRow("out: serial goods by count") << out + phone + QStringList{"--count", "1"} << QByteArray()
                                                    << "serial goods";
        // The picks add up to 1 while the count says 2.
        QTest::newRow("out: count differs from picks") << out + shirt + QStringList{"--spec", "红/M=1", "--count", "2"}
                                                       << QByteArray() << "differs";
        QTest::newRow("out: batches of a spec goods")
            << out + json
            << QByteArray(R"({"kind": "服装", "name": "T恤", "batches": [{"id": "a", "count": 1}]})")
            << "does not belong";
        // Price is per piece and amount is for the line. Both together are refused even here,
        // where 1 x 1 = 1 agrees.
        QTest::newRow("out: price and amount") << out + cola + QStringList{"--count", "1", "--price", "1", "--amount", "1"}
                                               << QByteArray() << "not both";
        // The first line could be booked alone; the second leaves open which specification is
        // meant, and that stops both.
        QTest::newRow("out: second line short")
            << out + json
            << QByteArray(R"([{"kind": "饮料", "name": "可乐", "count": 1}, {"kind": "服装", "name": "T恤", "count": 1}])")
            << "nothing was booked";

        QTest::newRow("sell: no store") << sell + cola << QByteArray() << "store";
        QTest::newRow("sell: more than stock") << sell + cola + staff + QStringList{"--count", "9"} << QByteArray()
                                               << "holds 5";
        QTest::newRow("sell: unknown goods") << sell + staff + QStringList{"--kind", "饮料", "--name", "雪碧"}
                                             << QByteArray() << "no goods";
        QTest::newRow("sell: spec not named") << sell + shirt + staff << QByteArray() << "several specifications";
        QTest::newRow("sell: serial without codes") << sell + phone + staff << QByteArray() << "serial goods";
        // One piece costs 3.5, so 3 in cash is not enough.
        QTest::newRow("sell: cash short") << sell + cola + staff + QStringList{"--tendered", "3"} << QByteArray()
                                          << "short";
        QTest::newRow("sell: line discount above 100")
            << sell + cola + staff + QStringList{"--line-discount", "120"} << QByteArray() << "1 to 100";
        // A rate and a final amount would each fix the order's total, so only one may be given.
        QTest::newRow("sell: two order discounts")
            << sell + cola + staff + QStringList{"--discount-rate", "90", "--actual", "3"} << QByteArray() << "one of";
        QTest::newRow("sell: no lines")
            << sell + json << QByteArray(R"({"store": "总店", "salesman": "小王", "lines": []})") << "not be empty";
        // The two lines together need 2 of the 5 in stock; it is the repeated goods that is
        // refused, not the quantity.
        QTest::newRow("sell: same goods twice")
            << sell + json
            << QByteArray(R"({"store": "总店", "salesman": "小王",
                             "lines": [{"kind": "饮料", "name": "可乐"}, {"kind": "饮料", "name": "可乐"}]})")
            << "twice";
    }
    // A rejected command exits with 2, explains itself on the error output, prints nothing on
    // standard output and changes nothing on disk.
    void badInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(QString, message);
        // Taken before the command, so that a change of any byte in the database file shows up
        // afterwards.
        const QByteArray before = fileHash();
        const Run run = cli(QStringList{"--data", m_dir.path()} + args, input);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(fileHash(), before);
        // init() removed the mark, so its absence means the command did not set it.
        QVERIFY(!QFile::exists(m_dir.filePath(LocalDatabase::kDirtyFileName)));
        // The lock goes with the command.
        QVERIFY(!QFile::exists(m_dir.filePath(SupportDirectoryLock::kLockFileName)));
    }

    // The test process takes the lock in place of the application. The command must then exit with
    // 3, which tells a busy directory apart from the 2 for bad input.
    void refusedWhileTheApplicationHoldsTheDirectory()
    {
        const QStringList args{"--data", m_dir.path(), "stock-in", "--kind", "饮料", "--name", "可乐", "--count", "1"};
        const QByteArray before = fileHash();
        {
            SupportDirectoryLock application(m_dir.path());
            QVERIFY(application.tryLock());
            const Run busy = cli(args);
            QCOMPARE(busy.exitCode, 3);
            // The holder named in the message is this test's own process.
            QVERIFY2(busy.err.contains("in use by process " + QString::number(QCoreApplication::applicationPid())),
                     qPrintable(busy.err));
            QCOMPARE(fileHash(), before);
            // Reads still work beside the application.
            QCOMPARE(cli({"--data", m_dir.path(), "detail", "饮料", "可乐"}).exitCode, 0);
        }
        // The lock went with the block above, so the same command now succeeds.
        QCOMPARE(cli(args).exitCode, 0);
        LocalDatabase database(m_dir.path());
        // 5 + 1 = 6: the accepted attempt was booked once and the refused one not at all.
        QCOMPARE(WarehouseRepository(database).fetchProductDetail("饮料", "可乐", 1)->count, 6.0);
    }

    // A command waiting for its input must not lock others out. The process is driven by hand
    // here, as cli() takes the whole input in advance and this test has to hold it back.
    void slowInputDoesNotHoldTheLock()
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The same directory that cli() passes on.
        env.insert("XDG_DATA_HOME", m_dir.filePath("xdg"));
        process.setProcessEnvironment(env);
        process.start(STOCKMERE_CLI_BIN, {"--data", m_dir.path(), "stock-in", "--stdin"});
        QVERIFY(process.waitForStarted());
        // While the JSON is still on its way the application can start.
        QTest::qWait(300);
        {
            // If the command had locked before reading its input, this would fail. The block gives
            // the lock back before the JSON is sent; otherwise the command would be refused when
            // it came to book.
            SupportDirectoryLock application(m_dir.path());
            QVERIFY(application.tryLock());
        }
        process.write(R"({"kind": "饮料", "name": "可乐", "count": 1})");
        // The end of input tells the command that the JSON is complete.
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        LocalDatabase database(m_dir.path());
        QCOMPARE(WarehouseRepository(database).fetchProductDetail("饮料", "可乐", 1)->count, 6.0);
    }

    // A holder that is killed cannot tidy up, so its lock file stays behind. The next command has
    // to recognise that and go ahead, while a living holder must still be respected.
    void staleLockOfAKilledHolderIsTaken()
    {
        // The child reports through this pipe, so the parent does not go on before the lock is
        // held.
        int ready[2];
        QCOMPARE(pipe(ready), 0);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        // The child stays in this branch until it is killed. Were it to leave, a second copy of
        // the test run would carry on from here.
        if (child == 0) {
            SupportDirectoryLock holder(m_dir.path());
            const char answer = holder.tryLock() ? 'y' : 'n';
            (void)!write(ready[1], &answer, 1);
            for (;;)
                pause();
        }
        // With the parent's copy of the write end closed, read() returns 0 if the child dies
        // before answering, instead of blocking for good.
        close(ready[1]);
        char answer = 0;
        QCOMPARE(read(ready[0], &answer, 1), ssize_t(1));
        close(ready[0]);
        QCOMPARE(answer, 'y');
        const QStringList args{"--data", m_dir.path(), "stock-out", "--kind", "饮料", "--name", "可乐", "--count", "1"};
        // The holder is still alive at this point, so the command is refused.
        QCOMPARE(cli(args).exitCode, 3);
        // SIGKILL cannot be caught, so the child's SupportDirectoryLock is not destroyed and has
        // no chance to remove its file.
        kill(child, SIGKILL);
        int status = 0;
        // Until it is reaped, a killed child remains as a zombie that still occupies its process
        // id and could pass for a running holder.
        QCOMPARE(waitpid(child, &status, 0), child);
        // Makes sure the next command really meets a leftover lock file; without one the test
        // would prove nothing.
        QVERIFY(QFile::exists(m_dir.filePath(SupportDirectoryLock::kLockFileName)));
        const Run run = cli(args);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        LocalDatabase database(m_dir.path());
        // 5 - 1 = 4, so just the second attempt was booked.
        QCOMPARE(WarehouseRepository(database).fetchProductDetail("饮料", "可乐", 1)->count, 4.0);
    }

    // `list` names the one JSON array that should be filled, or is empty for a normal goods.
    // `table` holds texts that must occur somewhere in the readable output, in no particular
    // order.
    void detail_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("table");

        QTest::newRow("normal") << "饮料" << "可乐" << "normal" << "" << QStringList{"count", "5", "瓶", "3.5"};
        QTest::newRow("spec") << "服装" << "T恤" << "spec" << "specs" << QStringList{"Colour", "红", "M", "蓝", "L"};
        QTest::newRow("date") << "食品" << "牛奶" << "date" << "batches"
                              << QStringList{"食品_牛奶_20260101100000000", "1.5", "2030.01.01 00:00"};
        QTest::newRow("serial") << "电子" << "手机" << "serial" << "serials" << QStringList{"SN1", "SN2", "100"};
    }
    // Asks for the same goods as text and as JSON, then for a name that does not exist.
    void detail()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, list);
        QFETCH(QStringList, table);

        const Run run = cli({"--data", m_dir.path(), "detail", kind, name});
        QCOMPARE(run.exitCode, 0);
        for (const QString& text : table)
            QVERIFY2(run.out.contains(text), qPrintable(text + " missing in:\n" + run.out));

        const QJsonObject json = jsonOf({"--data", m_dir.path(), "--json", "detail", kind, name});
        QCOMPARE(json.keys(), (QStringList{"averageCostPrice", "barcode", "batches", "count", "decimal", "kind",
                                           "mark", "name", "purchasePrice", "salePrice", "serials", "smallUnit",
                                           "specs", "tags", "type", "unit", "unitFactor", "warehouse"}));
        QCOMPARE(json["type"].toString(), type);
        // Each filled list has two entries in this shop and the others must be present but empty.
        // For a normal goods `list` matches no key, so all three are expected to be empty.
        for (const char* key : {"specs", "batches", "serials"})
            QCOMPARE(json[key].toArray().size(), QString::fromLatin1(key) == list ? 2 : 0);
        if (type == "spec") {
            QCOMPARE(json["specs"][1].toObject().keys(),
                     (QStringList{"barcode", "color", "count", "purchasePrice", "salePrice", "size"}));
            // The second specification is 蓝/L with its 3 pieces.
            QCOMPARE(json["specs"][1]["count"].toDouble(), 3.0);
        } else if (type == "date") {
            QCOMPARE(json["batches"][0].toObject().keys(), (QStringList{"count", "expiry", "id", "storageTime"}));
            // 1.5 + 3 = 4.5; adding the two makes the check independent of the order of the
            // batches.
            QCOMPARE(json["batches"][0]["count"].toDouble() + json["batches"][1]["count"].toDouble(), 4.5);
        } else if (type == "serial") {
            QCOMPARE(json["serials"][0].toObject().keys(), (QStringList{"code", "purchasePrice", "tags"}));
            QCOMPARE(json["serials"][1]["code"].toString(), QStringLiteral("SN2"));
        }

        // An unknown name is treated as bad input, exit code 2, and not as an empty result.
        const Run missing = cli({"--data", m_dir.path(), "detail", kind, name + "X"});
        QCOMPARE(missing.exitCode, 2);
        QVERIFY(missing.err.contains("no goods"));
    }

    // `names` is in the order of the output, newest first. The dated goods come from
    // addDatedRecords(), while 可乐 and 手机 are records the shop already has.
    void records_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("in, all") << QStringList{"in"} << QStringList{"笔", "本子", "胶水", "可乐"};
        // The first day counts in full: 本子 was booked on 2026-03-06 itself. 可乐 is expected to drop
        // out as soon as a date bound is given.
        QTest::newRow("in, from a day") << QStringList{"in", "--from", "2026-03-06"} << QStringList{"笔", "本子"};
        // The last day counts to its end, which 胶水, booked at 23:59, puts to the test.
        QTest::newRow("in, up to a day") << QStringList{"in", "--to", "2026-03-05"} << QStringList{"胶水"};
        QTest::newRow("in, one day") << QStringList{"in", "--from", "2026-03-06", "--to", "2026-03-06"}
                                     << QStringList{"本子"};
        // A repeated option widens the search: records of either supplier match.
        QTest::newRow("in, suppliers") << QStringList{"in", "--party", "甲", "--party", "乙"}
                                       << QStringList{"笔", "本子", "胶水"};
        // The direction is a positional argument and may follow the options.
        QTest::newRow("in, kinds, the direction last") << QStringList{"--kind", "饮料", "--kind", "服装", "in"}
                                                       << QStringList{"可乐"};
        QTest::newRow("in, names") << QStringList{"in", "--name", "本子", "--name", "胶水"}
                                   << QStringList{"本子", "胶水"};
        QTest::newRow("in, keyword in the mark") << QStringList{"in", "--keyword", "促销"} << QStringList{"本子"};
        // Finding nothing is a valid answer with exit code 0, not an error.
        QTest::newRow("in, no match") << QStringList{"in", "--kind", "服装"} << QStringList{};
        QTest::newRow("out, customer") << QStringList{"out", "--party", "丙"} << QStringList{"笔"};
        QTest::newRow("out, all") << QStringList{"out"} << QStringList{"笔", "手机"};
    }
    // Checks the order and fields of the JSON form, and then the count line of the readable one.
    void records()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, names);
        addDatedRecords();

        const QJsonObject json = jsonOf(QStringList{"--data", m_dir.path(), "--json", "records"} + args);
        // Searched for in the whole list, since the direction need not come first.
        const QString direction = args.contains("out") ? "out" : "in";
        QCOMPARE(json["direction"].toString(), direction);
        QCOMPARE(json["page"].toInt(), 1);
        QCOMPARE(json["pageSize"].toInt(), 100);
        QCOMPARE(json["more"].toBool(), false);
        QStringList got;
        for (const QJsonValue& record : json["records"].toArray())
            got << record["name"].toString();
        QCOMPARE(got, names);
        // An empty result has no first record whose fields could be compared.
        if (!names.isEmpty()) {
            QCOMPARE(json["records"][0].toObject().keys(),
                     (QStringList{"amount", "barcode", "count", "kind", "mark", "name", "party", "time"}));
        }
        const Run table = cli(QStringList{"--data", m_dir.path(), "records"} + args);
        QCOMPARE(table.exitCode, 0);
        QVERIFY2(table.out.contains(QString::number(names.size()) + " stock-" + direction),
                 qPrintable(table.out));
    }

    // Spreads 151 records over two pages and two database files, and checks that none is lost or
    // listed twice where one page ends and the next begins.
    void recordPages()
    {
        {
            LocalDatabase database(m_dir.path());
            Db::Transaction transaction(database.open());
            // The minute repeats after 60 rows, so 笔000, 笔060 and 笔120 share 10:00. Paging has to
            // stay steady even among records of equal time.
            for (int i = 0; i < 150; ++i) {
                TestSupport::insertRow(database, "statisticsStorage_1",
                                       {{"BG_goodsKind", QStringLiteral("文具")},
                                        {"BG_goodsName", QStringLiteral("笔%1").arg(i, 3, 10, QLatin1Char('0'))},
                                        {"BG_goodsCount", QStringLiteral("1")},
                                        {"BG_goodsStorageTime", QStringLiteral("2026.03.05 10:%1").arg(i % 60, 2, 10, QLatin1Char('0'))}});
            }
            transaction.commit();
        }
        {
            // An archive of older records: its page follows the main file's.
            QTemporaryDir other;
            LocalDatabase archive(other.path());
            TestSupport::insertRow(archive, "statisticsStorage_1",
                                   {{"BG_goodsKind", QStringLiteral("文具")}, {"BG_goodsName", QStringLiteral("旧笔")},
                                    {"BG_goodsCount", QStringLiteral("1")},
                                    {"BG_goodsStorageTime", QStringLiteral("2025.01.01 10:00")}});
            // Closed first, so that the file is no longer in use by this connection when it is
            // copied.
            archive.close();
            QVERIFY(QFile::copy(archive.databasePath(), m_dir.filePath("fmdb_archive_1.db")));
        }
        // The filter by kind keeps the shop's own 可乐 record out of the count.
        const QJsonObject first = jsonOf({"--data", m_dir.path(), "--json", "records", "in", "--kind", "文具"});
        QCOMPARE(first["records"].toArray().size(), 100);
        QCOMPARE(first["more"].toBool(), true);
        const QJsonObject second =
            jsonOf({"--data", m_dir.path(), "--json", "records", "in", "--kind", "文具", "--page", "2"});
        // The 50 remaining records of the main file and 1 from the archive.
        QCOMPARE(second["records"].toArray().size(), 51);
        QCOMPARE(second["more"].toBool(), false);
        QCOMPARE(second["records"].toArray().last()["name"].toString(), QStringLiteral("旧笔"));
        // The sizes alone would not reveal a record shown on both pages in place of another; 151
        // different names do.
        QSet<QString> names;
        for (const QJsonObject& page : {first, second}) {
            for (const QJsonValue& record : page["records"].toArray())
                names.insert(record["name"].toString());
        }
        QCOMPARE(names.size(), 151);
        // The readable form has no `more` field, so it has to name the next page instead.
        QVERIFY(cli({"--data", m_dir.path(), "records", "in", "--kind", "文具"}).out.contains("--page 2"));

        const Run badDate = cli({"--data", m_dir.path(), "records", "in", "--from", "5.3.2026"});
        QCOMPARE(badDate.exitCode, 2);
        QVERIFY(badDate.err.contains("YYYY-MM-DD"));
        // Pages count from 1.
        QCOMPARE(cli({"--data", m_dir.path(), "records", "in", "--page", "0"}).exitCode, 2);
        QCOMPARE(cli({"--data", m_dir.path(), "records", "sideways"}).exitCode, 2);
    }

private:
    // Three stock-in records on two days from two suppliers, one stock-out record to a customer.
    void addDatedRecords()
    {
        LocalDatabase database(m_dir.path());
        // Makes a clock that stands still at the given time. The inner lambda captures the time by
        // value, so it stays valid after `at` has returned.
        const auto at = [](const char* text) {
            const QDateTime time = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
            return [time] { return time; };
        };
        // One minute before midnight, for the row that filters up to this day.
        WarehouseRepository(database, at("2026-03-05T23:59:00"))
            .addStockIn("文具", "胶水", "甲", 1, 4, 1, 2);
        // The mark is what the keyword row searches for.
        WarehouseRepository(database, at("2026-03-06T09:00:00"))
            .addStockIn("文具", "本子", "乙", 1, 2, 3, 5, false, "[促销]");
        WarehouseRepository(database, at("2026-03-07T09:00:00"))
            .addStockIn("文具", "笔", "甲", 1, 10, 1, 2);
        // Follows the stock-in of ten 笔, so there is stock to take these 2 from.
        WarehouseRepository(database, at("2026-03-08T09:00:00")).addStockOut("丙", "文具", "笔", 1, 2, 4);
        database.clearDirty();
    }

    // The tests that book call this after closing their own database. A failure counts against the
    // running test, although QVERIFY2 leaves just this helper and the caller carries on.
    void expectCheckPasses()
    {
        const Run check = cli({"--data", m_dir.path(), "check", "--strict"});
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
    }

    // The xdg directory lies inside m_dir, so whatever is written there disappears with it.
    Run cli(const QStringList& args, const QByteArray& input = {})
    {
        return TestSupport::runCli(args, m_dir.filePath("xdg"), input);
    }

    // A failing command is only reported as a warning. Output that is no JSON object comes back as
    // an empty one, and the caller's comparisons then have to catch it.
    QJsonObject jsonOf(const QStringList& args)
    {
        const Run run = cli(args);
        if (run.exitCode != 0)
            qWarning() << run.err;
        return QJsonDocument::fromJson(run.out.toUtf8()).object();
    }

    // Covers the main database file alone; the dirty mark and the lock are separate files, which
    // badInput() checks by themselves.
    QByteArray fileHash() const
    {
        return QCryptographicHash::hash(TestSupport::readAll(m_dir.filePath("FMDB.db")), QCryptographicHash::Sha256);
    }

    // One directory for the whole run, removed when the test object is destroyed. Between tests it
    // is init() and cleanup() that renew its contents.
    QTemporaryDir m_dir;
};

// Starts a plain QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestCliBookings)
#include "tst_cli_bookings.moc"
