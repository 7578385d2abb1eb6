/*
 * Runs the built command line against a small shop database and compares exit codes, printed text
 * and JSON with known values. init() builds a fresh shop for each data row and cleanup() deletes
 * its files, so a row that alters the database cannot affect the next. The tests start the process
 * through cli(); jsonOf() adds the parsing. Hashes from fileHash() before and after a run show
 * whether the command changed the database. The rows expect exit code 0 for success, 1 for a
 * failed check and 2 for unusable input.
 */
#include "database/local_database.h"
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

namespace {

using Run = TestSupport::CliRun;

} // namespace

// The built command line run as a process over a small shop in a temporary support directory.
class TestStockmereCli : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // A failed check in init() makes Qt Test skip the test body, so nothing runs against an
        // unusable directory.
        QVERIFY(m_dir.isValid());
        LocalDatabase database(m_dir.path());
        TestSupport::fillBalancedShop(database);
        // tables() expects no dirty file after a command, so a mark left by filling the shop must
        // not linger.
        database.clearDirty();
    }
    void cleanup()
    {
        // Files written by single tests have to go: a leftover warehouse_pref.json with activeId 2
        // would make the next inventory run list an empty warehouse. Subdirectories stay.
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(name));
    }

    void tables_data()
    {
        QTest::addColumn<QStringList>("args");
        // Each text must appear somewhere in the output; order and layout are not checked.
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("inventory") << QStringList{"inventory"}
                                   << QStringList{"Kind", "可乐", "3.5", "T恤", "spec", "牛奶", "date", "手机",
                                                  "serial", "4 goods in warehouse 1"};
        QTest::newRow("summary") << QStringList{"summary"}
                                 << QStringList{"stockQuantity", "16.5", "inventoryCost", "323.5"};
        // The shop holds 5 of this article against a minimum of 10, hence "under" and a single
        // warning.
        QTest::newRow("warnings") << QStringList{"warnings"} << QStringList{"可乐", "10", "under", "1 warnings"};
        QTest::newRow("check") << QStringList{"check"} << QStringList{"integrity: ok", "0 errors, 0 warnings", "OK"};
        QTest::newRow("options after the command") << QStringList{"check", "--warehouse", "1"}
                                                    << QStringList{"warehouse 1: 0 errors"};
    }
    void tables()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, expected);
        const QByteArray before = fileHash();
        const Run run = cli(QStringList{"--data", m_dir.path()} + args);
        QCOMPARE(run.exitCode, 0);
        for (const QString& text : expected)
            QVERIFY2(run.out.contains(text), qPrintable(text + " missing in:\n" + run.out));
        // Read-only: the file is untouched and nothing is marked for upload.
        QCOMPARE(fileHash(), before);
        // SQLite keeps a rollback journal beside the database during a write transaction, so a
        // leftover one would reveal an unfinished write that the hash alone could miss.
        QVERIFY(!QFile::exists(m_dir.filePath(LocalDatabase::kDatabaseFileName + "-journal")));
        QVERIFY(!QFile::exists(m_dir.filePath(LocalDatabase::kDirtyFileName)));
    }

    void inventoryJson()
    {
        // This call names the database file itself instead of its directory and gives no
        // warehouse, so it also covers the fallback to warehouse 1.
        const QJsonObject json = jsonOf({"--db", m_dir.filePath("FMDB.db"), "--json", "inventory"});
        QCOMPARE(json["warehouse"].toInt(), 1);
        const QJsonArray goods = json["goods"].toArray();
        QCOMPARE(goods.size(), 4);
        // Indexing by name keeps the test independent of the order in which goods are listed.
        QHash<QString, QJsonObject> byName;
        for (const QJsonValue& value : goods)
            byName.insert(value["name"].toString(), value.toObject());
        const QJsonObject cola = byName.value("可乐");
        // QJsonObject returns its keys sorted, so the expected list is alphabetical. It is also
        // exact: a field added to the output has to be added here.
        QCOMPARE(cola.keys(), (QStringList{"costAmount", "count", "kind", "name", "purchasePrice", "salePrice",
                                           "type", "unit"}));
        QCOMPARE(cola["kind"].toString(), QStringLiteral("饮料"));
        QCOMPARE(cola["type"].toString(), QStringLiteral("normal"));
        QCOMPARE(cola["count"].toDouble(), 5.0);
        QCOMPARE(cola["unit"].toString(), QStringLiteral("瓶"));
        QCOMPARE(cola["purchasePrice"].toDouble(), 2.0);
        QCOMPARE(cola["salePrice"].toDouble(), 3.5);
        // 5 bottles at a purchase price of 2.0 give 10.0.
        QCOMPARE(cola["costAmount"].toDouble(), 10.0);
        QCOMPARE(byName.value("T恤")["type"].toString(), QStringLiteral("spec"));
        QCOMPARE(byName.value("牛奶")["type"].toString(), QStringLiteral("date"));
        QCOMPARE(byName.value("手机")["type"].toString(), QStringLiteral("serial"));
        QCOMPARE(byName.value("手机")["costAmount"].toDouble(), 200.0);
    }

    void summaryAndWarningsJson()
    {
        const QJsonObject summary = jsonOf({"--data", m_dir.path(), "--json", "summary"});
        QCOMPARE(summary.keys().size(), 10);
        QCOMPARE(summary["stockQuantity"].toDouble(), 16.5);
        QCOMPARE(summary["inventoryCost"].toDouble(), 323.5);
        QVERIFY(summary.contains("monthEarnings"));
        QVERIFY(summary.contains("nearExpiryCount"));

        const QJsonObject warnings = jsonOf({"--data", m_dir.path(), "--json", "warnings"});
        const QJsonArray list = warnings["warnings"].toArray();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0]["name"].toString(), QStringLiteral("可乐"));
        QCOMPARE(list[0]["minCount"].toDouble(), 10.0);
        // An unset maximum has to be present as JSON null; a missing key would read as undefined
        // and fail here.
        QVERIFY(list[0]["maxCount"].isNull());
        QCOMPARE(list[0]["state"].toString(), QStringLiteral("under"));
    }

    void checkVerdict_data()
    {
        // SQL run on the shop before the check; empty leaves the shop balanced.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("strict");
        QTest::addColumn<int>("exitCode");
        // Rule expected in the report; empty means that no breach may be reported.
        QTest::addColumn<QString>("rule");

        QTest::newRow("clean") << QString() << false << 0 << QString();
        QTest::newRow("error breach") << "update storage_1 set BG_goodsCount = '9' where BG_goodsName = 'T恤'" << false
                                      << 1 << "spec-count";
        // This row and the next make the same change, so only --strict accounts for the different
        // exit codes.
        QTest::newRow("warning alone passes") << "delete from storage_1 where BG_goodsName = '可乐'" << false << 0
                                              << "orphan-records";
        QTest::newRow("warning fails when strict") << "delete from storage_1 where BG_goodsName = '可乐'" << true
                                                   << 1 << "orphan-records";
    }
    void checkVerdict()
    {
        QFETCH(QString, change);
        QFETCH(bool, strict);
        QFETCH(int, exitCode);
        QFETCH(QString, rule);
        if (!change.isEmpty()) {
            // The block scope destroys this object before the process starts, so the test holds no
            // connection of its own while the command reads the file.
            LocalDatabase database(m_dir.path());
            database.open().exec(change.toStdString());
        }
        QStringList args{"--data", m_dir.path(), "check"};
        if (strict)
            args << "--strict";
        const Run table = cli(args);
        QCOMPARE(table.exitCode, exitCode);
        if (!rule.isEmpty())
            QVERIFY2(table.out.contains(rule), qPrintable(table.out));

        // The same arguments run again as JSON, so both output forms must reach the same verdict.
        const Run json = cli(QStringList{"--json"} + args);
        QCOMPARE(json.exitCode, exitCode);
        const QJsonObject result = QJsonDocument::fromJson(json.out.toUtf8()).object();
        // "ok" follows the verdict, not the number of breaches: the orphan-records row has one
        // breach and is still ok without --strict, but not with it.
        QCOMPARE(result["ok"].toBool(), exitCode == 0);
        QCOMPARE(result["integrity"].toArray(), QJsonArray{"ok"});
        const QJsonArray breaches = result["breaches"].toArray();
        QCOMPARE(breaches.size(), rule.isEmpty() ? 0 : 1);
        if (!rule.isEmpty()) {
            QCOMPARE(breaches[0]["rule"].toString(), rule);
            QVERIFY(!breaches[0]["name"].toString().isEmpty());
            QVERIFY(!breaches[0]["kind"].toString().isEmpty());
        }
    }

    void defaultWarehouseIsTheCurrentOne()
    {
        TestSupport::writeAll(m_dir.filePath("warehouse_pref.json"), R"({"activeId": 2, "names": {}})");
        const QJsonObject json = jsonOf({"--data", m_dir.path(), "--json", "inventory"});
        QCOMPARE(json["warehouse"].toInt(), 2);
        // The four goods belong to warehouse 1, so an empty list shows that the preference was
        // applied.
        QCOMPARE(json["goods"].toArray().size(), 0);
        // An explicit --warehouse wins over the stored preference.
        QCOMPARE(jsonOf({"--data", m_dir.path(), "--warehouse", "1", "--json", "inventory"})["goods"].toArray().size(),
                 4);
    }

    void badInput_data()
    {
        // DIR stands for the temporary directory and is replaced in badInput() before the run.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");

        QTest::newRow("unknown option") << QStringList{"--colour", "inventory"} << "colour";
        QTest::newRow("no command") << QStringList{"--data", "DIR"} << "subcommand";
        QTest::newRow("unknown command") << QStringList{"--data", "DIR", "explode"} << "explode";
        QTest::newRow("warehouse 11") << QStringList{"--data", "DIR", "--warehouse", "11", "check"} << "11";
        QTest::newRow("warehouse not a number") << QStringList{"--data", "DIR", "--warehouse", "two", "check"}
                                                << "two";
        QTest::newRow("both sources") << QStringList{"--data", "DIR", "--db", "DIR/FMDB.db", "inventory"}
                                      << "excludes";
        QTest::newRow("missing file") << QStringList{"--db", "DIR/none.db", "inventory"} << "no database file";
        QTest::newRow("missing directory") << QStringList{"--data", "DIR/none", "summary"}
                                           << "no such support directory";
        QTest::newRow("not a database") << QStringList{"--db", "DIR/notes.txt", "check"} << "cannot read";
    }
    void badInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // 4096 bytes of 'x' make a file that exists and can be read but lacks the SQLite header.
        TestSupport::writeAll(m_dir.filePath("notes.txt"), QByteArray(4096, 'x'));
        // Replaces DIR inside longer arguments too, so DIR/none.db becomes a path in the temporary
        // directory. args is a fetched copy, so the data table keeps its placeholder.
        args.replaceInStrings("DIR", m_dir.path());
        const QByteArray before = fileHash();
        const Run run = cli(args);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message, Qt::CaseInsensitive), qPrintable(run.err));
        // Errors belong on stderr alone, so a script reading stdout gets no partial result.
        QVERIFY(run.out.isEmpty());
        QCOMPARE(fileHash(), before);
    }

private:
    Run cli(const QStringList& args) { return TestSupport::runCli(args, m_dir.filePath("xdg")); }

    // Problems are only logged here, because the Qt Test macros leave with a bare return and do
    // not fit a function returning a value. Unparsable output yields an empty object, which makes
    // the caller's comparisons fail.
    QJsonObject jsonOf(const QStringList& args)
    {
        const Run run = cli(args);
        if (run.exitCode != 0)
            qWarning() << run.err;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            qWarning() << error.errorString() << run.out;
        return document.object();
    }

    // Hashes the content, so a rewrite with identical bytes counts as unchanged.
    QByteArray fileHash() const
    {
        return QCryptographicHash::hash(TestSupport::readAll(m_dir.filePath("FMDB.db")), QCryptographicHash::Sha256);
    }

    QTemporaryDir m_dir;
};

// No window is needed, so this main creates only a core application and runs without a display.
QTEST_GUILESS_MAIN(TestStockmereCli)
#include "tst_stockmere_cli.moc"
