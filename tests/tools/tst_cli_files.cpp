/*
 * Runs the command line program as processes over a small shop in a temporary directory and checks
 * import, export, backup and restore by exit code, printed text and what is left on disk. Qt Test
 * builds the shop anew before every test function and data row, and empties the directory
 * afterwards, so no case sees the files of another. Two witnesses recur: the hash of the database
 * file, which shows that a refused command changed nothing, and the dirty flag file, which shows
 * whether a command recorded a local change. The expected exit codes separate the outcomes: 0 for
 * done, 2 for refused input, 3 for a directory in use and 4 for a staff account.
 */
#include "database/local_database.h"
#include "database/support_directory_lock.h"
#include "export/warehouse_export_service.h"
#include "support/cli_test_support.h"
#include "support/stock_fixture.h"
#include "support/test_support.h"
#include "support/xlsx_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using CliTest::Run;

namespace {

// Stock in to the cola (5 at 2, now 5 at 4), a new goods, a kind clash.
QList<QStringList> importRows()
{
    // The columns run kind, name, count, purchase price, total, sale price, barcode. The total is
    // left blank, so the reader has to work it out: 3 × 1.5 gives the 4.5 that the dry run
    // expects. The second row mixes values with and without the n: prefix, and both kinds must
    // come back as numbers.
    return {{"饮料", "可乐", "n:5", "n:4", "", "n:4.5"},
            {"零食", "薯片", "n:3", "1.5", "", "2.5", "690123"},
            {"食品", "可乐", "n:1"}};
}

} // namespace

// The file commands of the command line run as processes over a small shop.
class TestCliFiles : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again for every data row. The database
    // object is local, so it is gone before a command starts on the same file.
    void init()
    {
        QVERIFY(m_dir.isValid());
        LocalDatabase database(m_dir.path());
        TestSupport::fillBalancedShop(database);
        // Three stock-in records of the same goods that differ only in time and supplier, so a
        // test can tell from the supplier alone which records were chosen and in what order. The
        // times are stored with dots, while the command options take dashes. The records are
        // history only: the cola in stock stays at 5.
        for (const auto& [time, name] : {std::pair{"2026.03.01 09:00", "早"}, std::pair{"2026.03.05 10:00", "中"},
                                         std::pair{"2026.04.02 11:00", "晚"}}) {
            TestSupport::insertRow(database, "statisticsStorage_1",
                                   {{"BG_goodsKind", QStringLiteral("饮料")}, {"BG_goodsName", QStringLiteral("可乐")},
                                    {"BG_goodsCount", QStringLiteral("2")}, {"BG_goodsPrice", QStringLiteral("4")},
                                    {"BG_goodsStorageTime", QString::fromUtf8(time)},
                                    {"BG_suppliersName", QString::fromUtf8(name)}});
        }
        // Filling the shop counts as a local change. Without this reset the dirty flag file could
        // exist already, and the tests that look for it would say nothing about the command they
        // ran.
        database.clearDirty();
    }
    void cleanup()
    {
        // The directory object lives as long as the test class, so its content must be removed by
        // hand between cases. The removal takes the directory itself too, hence it is made again
        // under the same path for the next init.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void importDryRunWritesNothing()
    {
        const QString book = writeBook(importRows());
        // Taken after the workbook is written and before any command runs, so the comparison at
        // the end covers both dry runs.
        const QByteArray before = dbHash();
        // A dry run only reads: it runs beside the application.
        SupportDirectoryLock application(m_dir.path());
        // The lock stays held until the end of the function, so both dry runs happen while the
        // directory is in use. The same import without --dry-run ends with exit code 3, as
        // writesWaitForTheApplication shows.
        QVERIFY(application.tryLock());

        const Run run = cli({"--data", m_dir.path(), "import", book, "--dry-run"});
        QCOMPARE(run.exitCode, 0);
        for (const QString& text : {"新增 create", "入库 update", "冲突 conflict", "商品名已存在但种类不一致（现:饮料）",
                                    "薯片", "1 new, 1 stock-in, 1 conflicts", "dry run: nothing was written"})
            QVERIFY2(run.out.contains(text), qPrintable(text + " missing in:\n" + run.out));

        // The option stands before the file name here and after it above, so both orders have to
        // be accepted.
        const QJsonObject json = jsonOf({"--data", m_dir.path(), "--json", "import", "--dry-run", book});
        QVERIFY(json["dryRun"].toBool());
        // Null rather than a set of zero counts: this tells a dry run from an import that ran and
        // booked nothing, which reports its counts.
        QVERIFY(json["imported"].isNull());
        const QJsonArray rows = json["rows"].toArray();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0]["status"].toString(), QStringLiteral("update"));
        // Rows are numbered as in the sheet. The header takes row 1, so the first data row is 2
        // although its index in the array is 0.
        QCOMPARE(rows[0]["row"].toInt(), 2);
        QCOMPARE(rows[1]["status"].toString(), QStringLiteral("create"));
        QCOMPARE(rows[1]["totalPrice"].toDouble(), 4.5);
        QCOMPARE(rows[1]["barcode"].toString(), QStringLiteral("690123"));
        // The cola exists as 饮料 and this row calls it 食品. A name may not change its kind through
        // an import, so the row is reported instead of booked.
        QCOMPARE(rows[2]["status"].toString(), QStringLiteral("conflict"));

        QCOMPARE(dbHash(), before);
        QVERIFY(!QFile::exists(m_dir.filePath(LocalDatabase::kDirtyFileName)));
    }

    void importBooksTheRows()
    {
        // One conflict doesn't fail the import: the other two rows are booked, the clash is
        // counted as skipped and the exit code stays 0.
        const Run run = cli({"--data", m_dir.path(), "import", writeBook(importRows())});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("建库完成：新增 1，入库 1，冲突跳过 1"), qPrintable(run.out));
        QVERIFY(QFile::exists(m_dir.filePath(LocalDatabase::kDirtyFileName)));

        const QJsonObject inventory = jsonOf({"--data", m_dir.path(), "--json", "inventory"});
        QHash<QString, QJsonObject> goods;
        for (const QJsonValue& value : inventory["goods"].toArray())
            goods.insert(value["name"].toString(), value.toObject());
        // The four goods of the fixture and the new one. The conflicting row must not have added a
        // second cola; since the hash is keyed by name, such a duplicate would show in the count
        // and cost below rather than here.
        QCOMPARE(goods.size(), 5);
        QCOMPARE(goods["可乐"]["count"].toDouble(), 10.0);
        // The purchase price is that of the latest stock-in, 4, and not the average of 3 that the
        // cost amount of 30 over 10 pieces gives.
        QCOMPARE(goods["可乐"]["purchasePrice"].toDouble(), 4.0);
        QCOMPARE(goods["可乐"]["costAmount"].toDouble(), 30.0); // average cost (5×2 + 5×4) / 10
        QCOMPARE(goods["薯片"]["kind"].toString(), QStringLiteral("零食"));
        QCOMPARE(goods["薯片"]["count"].toDouble(), 3.0);
        QCOMPARE(goods["薯片"]["salePrice"].toDouble(), 2.5);
        // The consistency check has to pass after the import too, so stock and records must still
        // agree.
        QCOMPARE(cli({"--data", m_dir.path(), "check"}).exitCode, 0);
    }

    void importOfConflictsOnlyWritesNothing()
    {
        const QByteArray before = dbHash();
        // The first row clashes in kind, the second has no name. Both are faults of a single row,
        // so the file as a whole is accepted and the counts are reported, but with nothing to book
        // neither the database nor the dirty flag may be touched.
        const QJsonObject json =
            jsonOf({"--data", m_dir.path(), "--json", "import", writeBook({{"食品", "可乐"}, {"零食", ""}})});
        QCOMPARE(json["imported"]["skipped"].toInt(), 2);
        QCOMPARE(json["imported"]["created"].toInt(), 0);
        QCOMPARE(json["rows"][1]["message"].toString(), QStringLiteral("缺少商品名"));
        QCOMPARE(dbHash(), before);
        QVERIFY(!QFile::exists(m_dir.filePath(LocalDatabase::kDirtyFileName)));
    }

    void importRefusesBadFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");

        QTest::newRow("not a zip") << QByteArray("kind,name\n饮料,可乐\n") << "文件不是有效的 xlsx 工作簿";
        QTest::newRow("a zip without a workbook")
            << XlsxTest::zip({{"notes.txt", "hello"}}) << "工作簿缺少必要的内容";
        QTest::newRow("header only") << XlsxTest::workbook({}) << "未解析到数据行";
        // No row reaches the second column, where the name belongs, so the whole file is refused.
        // A single row with a blank name beside a filled one is only skipped, as
        // importOfConflictsOnlyWritesNothing shows.
        QTest::newRow("no name column") << XlsxTest::workbook({{"饮料"}, {"零食"}}) << "column B";
        QTest::newRow("missing file") << QByteArray() << "文件不存在或无法读取";
    }
    void importRefusesBadFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString book = m_dir.filePath("book.xlsx");
        // Empty bytes stand for a file that does not exist, so nothing is written and the command
        // gets a path that leads nowhere.
        if (!bytes.isEmpty())
            TestSupport::writeAll(book, bytes);
        const QByteArray before = dbHash();
        // A dry run must refuse the same files with the same code and message, otherwise it would
        // promise an import that then fails.
        for (const QStringList& extra : {QStringList{}, QStringList{"--dry-run"}}) {
            const Run run = cli(QStringList{"--data", m_dir.path(), "import", book} + extra);
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(run.err.contains(message), qPrintable(run.err));
            // The message belongs on the error stream alone, so a script that reads the output
            // gets no half result.
            QVERIFY(run.out.isEmpty());
        }
        QCOMPARE(dbHash(), before);
        QVERIFY(!QFile::exists(m_dir.filePath(LocalDatabase::kDirtyFileName)));
    }

    void exportWorkbook_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("parties");

        QTest::newRow("inventory") << QStringList{} << "库存统计" << QStringList{"可乐", "T恤", "牛奶", "手机"}
                                   << QStringList{};
        // The records lie on 1 March, 5 March and 2 April. The range from 2 to 31 March leaves the
        // middle one.
        QTest::newRow("stock-in between two days")
            << QStringList{"--records", "in", "--from", "2026-03-02", "--to", "2026-03-31"} << "入库统计"
            << QStringList{"可乐"} << QStringList{"中"};
        // A repeated --party widens the choice: both suppliers' records are kept and the one of 中
        // is dropped. The expected suppliers must be listed in sorted order, because the test
        // sorts what it reads before comparing.
        QTest::newRow("stock-in of one supplier")
            << QStringList{"--records", "in", "--party", "早", "--party", "晚"} << "入库统计"
            << QStringList{"可乐", "可乐"} << QStringList{"早", "晚"};
        QTest::newRow("stock-out") << QStringList{"--records", "out"} << "出库统计" << QStringList{"手机"}
                                   << QStringList{};
    }
    void exportWorkbook()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, title);
        QFETCH(QStringList, names);
        QFETCH(QStringList, parties);
        // The workbook gets a folder of its own so that the listing at the end can show a leftover
        // file beside it. The folder must be made first, since the export refuses a missing one.
        const QString target = m_dir.filePath("out/stats.xlsx");
        QDir().mkpath(m_dir.filePath("out"));
        const QByteArray before = dbHash();

        const Run run = cli(QStringList{"--data", m_dir.path(), "export", target} + args);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QString::number(names.size()) + " rows written"), qPrintable(run.out));
        // A cell is an array with its type first and its text second. The sheet has the title in
        // A1, the export time in B1, the headers in row 3 and the data from row 4 on.
        const QJsonObject cells = XlsxTest::readBack(target)["cells"].toObject();
        QCOMPARE(cells["A1"].toArray()[1].toString(), title);
        QVERIFY(cells["B1"].toArray()[1].toString().startsWith("导出时间: "));
        QCOMPARE(cells["C3"].toArray()[1].toString(), QStringLiteral("商品名称"));
        QStringList written;
        QStringList writtenParties;
        // The name column decides where the data ends: the loop stops at the first row without a
        // cell in C.
        for (int row = 4; cells.contains(QStringLiteral("C%1").arg(row)); ++row) {
            written << cells[QStringLiteral("C%1").arg(row)].toArray()[1].toString();
            QCOMPARE(cells[QStringLiteral("D%1").arg(row)].toArray()[0].toString(), QString()); // a number cell
            // Column F is read as the supplier only where the case expects suppliers. For the
            // others both lists stay empty and the comparison below holds.
            if (!parties.isEmpty())
                writtenParties << cells[QStringLiteral("F%1").arg(row)].toArray()[1].toString();
        }
        // Order is left out here and tested in exportFollowsTheSettings. A set drops duplicates,
        // so the size is compared as well: two cola rows make a set of one but a list of two.
        QCOMPARE(QSet<QString>(written.begin(), written.end()), QSet<QString>(names.begin(), names.end()));
        QCOMPARE(written.size(), names.size());
        writtenParties.sort();
        QCOMPARE(writtenParties, parties);
        // Only the workbook: nothing half-written beside it, and the database as it was.
        QCOMPARE(QDir(m_dir.filePath("out")).entryList(QDir::Files), QStringList{"stats.xlsx"});
        QCOMPARE(dbHash(), before);
    }

    void exportFollowsTheSettings_data()
    {
        QTest::addColumn<bool>("toggles");
        QTest::addColumn<QStringList>("parties");
        QTest::addColumn<QString>("unitHeader");

        QTest::newRow("defaults: newest first") << false << QStringList{"晚", "中", "早"} << QString();
        QTest::newRow("oldest first, unit column") << true << QStringList{"早", "中", "晚"} << "单位";
    }
    void exportFollowsTheSettings()
    {
        QFETCH(bool, toggles);
        QFETCH(QStringList, parties);
        QFETCH(QString, unitHeader);
        // Without the settings file the defaults apply, so the first case also covers a directory
        // that has none.
        if (toggles)
            TestSupport::writeAll(m_dir.filePath("app_settings.json"),
                                  R"({"toggles": {"positiveOrder": true, "showExcelUnit": true}})");
        const QString target = m_dir.filePath("stats.xlsx");
        // The start date lies before all three records, so none is filtered out and only their
        // order is under test.
        QCOMPARE(cli({"--data", m_dir.path(), "export", target, "--records", "in", "--from", "2026-01-01"}).exitCode, 0);
        const QJsonObject cells = XlsxTest::readBack(target)["cells"].toObject();
        QStringList written;
        for (int row = 4; cells.contains(QStringLiteral("F%1").arg(row)); ++row)
            written << cells[QStringLiteral("F%1").arg(row)].toArray()[1].toString();
        // Compared unsorted, unlike in exportWorkbook, because the order is the result here.
        QCOMPARE(written, parties);
        // With the unit column off, J3 may be absent and its array empty. Reading it with at(1)
        // then gives an undefined value and an empty string, which equals the expected header; the
        // index operator on a non-const array requires a valid position.
        QCOMPARE(cells["J3"].toArray().at(1).toString(), unitHeader);
    }

    void exportKeepsAnExistingFile_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("export") << "export";
        QTest::newRow("backup") << "backup";
    }
    void exportKeepsAnExistingFile()
    {
        QFETCH(QString, command);
        // One name without an extension serves both commands, and the file must end up under
        // exactly that name.
        const QString target = m_dir.filePath("taken");
        TestSupport::writeAll(target, "precious");
        const Run refused = cli({"--data", m_dir.path(), command, target});
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.contains("--force"), qPrintable(refused.err));
        QCOMPARE(TestSupport::readAll(target), QByteArray("precious"));

        const Run forced = cli({"--data", m_dir.path(), command, target, "--force"});
        QCOMPARE(forced.exitCode, 0);
        // Only a change of content is asked for here, because the backup is encrypted and can't be
        // read back as simply as the workbook.
        QVERIFY(TestSupport::readAll(target) != QByteArray("precious"));
        if (command == QLatin1String("export"))
            QCOMPARE(XlsxTest::readBack(target)["cells"].toObject()["C4"].toArray()[1].toString(),
                     QStringLiteral("可乐"));
        // The pattern would also match a temporary file or a copy named after the target, so this
        // shows that replacing the file leaves nothing beside it.
        QVERIFY(QDir(m_dir.path()).entryList({"taken*"}, QDir::Files) == QStringList{"taken"});

        // Never over the database itself, forced or not.
        const QByteArray before = dbHash();
        const Run database = cli({"--data", m_dir.path(), command, m_dir.filePath("FMDB.db"), "--force"});
        QCOMPARE(database.exitCode, 2);
        QVERIFY2(database.err.contains("the database itself"), qPrintable(database.err));
        QCOMPARE(dbHash(), before);
    }

    void exportRefusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");

        QTest::newRow("not a date") << QStringList{"--records", "in", "--from", "March"} << "YYYY-MM-DD";
        QTest::newRow("from after to") << QStringList{"--records", "in", "--from", "2026-04-01", "--to", "2026-03-01"}
                                       << "after";
        QTest::newRow("nothing matches") << QStringList{"--records", "out", "--from", "2030-01-01"} << "暂无可导出的统计数据";
        QTest::newRow("filter on inventory") << QStringList{"--kind", "饮料"} << "--records in or out";
        QTest::newRow("unknown list") << QStringList{"--records", "sales"} << "sales";
        // The entry with @ is a marker for the test and no option of the program. It is taken out
        // of the arguments before the run.
        QTest::newRow("no such folder") << QStringList{"--to", "2026-01-01", "--records", "in", "@nofolder"}
                                        << "no such folder";
    }
    void exportRefusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QString target = m_dir.filePath("stats.xlsx");
        // removeOne returns true only if the marker was there, so the same call strips it and
        // chooses the path whose folder does not exist.
        if (args.removeOne("@nofolder"))
            target = m_dir.filePath("none/stats.xlsx");
        const Run run = cli(QStringList{"--data", m_dir.path(), "export", target} + args);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // A refused export must not leave an empty or partial workbook behind, in the missing
        // folder either.
        QVERIFY(!QFile::exists(target));
    }

    void backupRestoresIntoAnotherDirectory()
    {
        const QString backup = m_dir.filePath("shop.hzt");
        const Run saved = cli({"--data", m_dir.path(), "backup", backup});
        QCOMPARE(saved.exitCode, 0);
        QVERIFY2(saved.out.contains("备份已保存到"), qPrintable(saved.out));
        // The cipher text only, whole blocks, a full block of padding on a database file.
        QCOMPARE(QFileInfo(backup).size(), QFileInfo(m_dir.filePath("FMDB.db")).size() + 16);
        // Other accounts on the machine must be able neither to read nor to write the backup. The
        // mask ignores the owner's bits.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        QCOMPARE(QFile::permissions(backup) & others, QFile::Permissions());

        QTemporaryDir other;
        {
            // The block closes the database before the restore replaces its file. The single goods
            // 火柴 marks the old content so it can be recognized later, and the cleared flag lets
            // the check after the restore prove that the restore set it.
            LocalDatabase database(other.path());
            TestSupport::insertRow(database, "storage_1",
                                   {{"BG_goodsKind", QStringLiteral("杂货")}, {"BG_goodsName", QStringLiteral("火柴")},
                                    {"BG_goodsCount", QStringLiteral("1")}});
            database.clearDirty();
        }
        const Run restored = cli({"--data", other.path(), "restore", backup});
        QCOMPARE(restored.exitCode, 0);
        QVERIFY2(restored.out.contains("备份已恢复，原数据库已另存为"), qPrintable(restored.out));

        const QJsonObject original = jsonOf({"--data", m_dir.path(), "--json", "inventory"});
        // The whole inventory answer is compared, so every value in it must survive encryption,
        // decryption and the exchange of the file.
        QCOMPARE(jsonOf({"--data", other.path(), "--json", "inventory"}), original);
        QCOMPARE(original["goods"].toArray().size(), 4);
        // Restored content is a local change like an import, so the flag must be set.
        QVERIFY(QFile::exists(QDir(other.path()).filePath(LocalDatabase::kDirtyFileName)));
        QCOMPARE(cli({"--data", other.path(), "check"}).exitCode, 0);
        // The replaced database is kept beside, whole.
        const QStringList kept = QDir(other.path()).entryList({"FMDB.local-*.db"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        // --db names a database file directly, where --data names a directory. That way the kept
        // copy is opened as it lies, under its own name, and must still hold the one goods from
        // before.
        const QJsonObject before =
            jsonOf({"--db", QDir(other.path()).filePath(kept.first()), "--json", "inventory"});
        QCOMPARE(before["goods"].toArray().size(), 1);
        QCOMPARE(before["goods"].toArray().at(0)["name"].toString(), QStringLiteral("火柴"));
    }

    void restoreIntoANewDirectory()
    {
        const QString backup = m_dir.filePath("shop.hzt");
        QCOMPARE(cli({"--data", m_dir.path(), "backup", backup}).exitCode, 0);
        const QString junk = m_dir.filePath("junk.hzt");
        // 4096 bytes are 256 whole blocks of 16, so the length alone doesn't give the file away
        // and the refusal has to come from its content.
        TestSupport::writeAll(junk, QByteArray(4096, 'x'));

        // A refused restore leaves the new directory as empty as it was.
        QTemporaryDir fresh;
        QCOMPARE(cli({"--data", fresh.path(), "restore", junk}).exitCode, 2);
        // Hidden files are listed too, so a leftover temporary or dot file would also be noticed.
        QCOMPARE(QDir(fresh.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

        const Run restored = cli({"--data", fresh.path(), "--json", "restore", backup});
        QCOMPARE(restored.exitCode, 0);
        // There was no database to set aside, so the answer names no kept copy and no such file
        // may appear in the directory.
        QVERIFY(QJsonDocument::fromJson(restored.out.toUtf8()).object()["kept"].isNull());
        QCOMPARE(jsonOf({"--data", fresh.path(), "--json", "inventory"}),
                 jsonOf({"--data", m_dir.path(), "--json", "inventory"}));
        QVERIFY(QDir(fresh.path()).entryList({"FMDB.local-*.db"}, QDir::Files).isEmpty());
        QVERIFY(QFile::exists(QDir(fresh.path()).filePath(LocalDatabase::kDirtyFileName)));
    }

    void backupUsesTheShopsKey()
    {
        const QByteArray setting = R"({"keyText":"our-own-key-0123456789"})";
        // The setting has to be in place before the backup runs, because the key is chosen when
        // the file is encrypted.
        TestSupport::writeAll(m_dir.filePath(WarehouseExportService::kSettingsFileName), setting);
        const QString backup = m_dir.filePath("shop.hzt");
        QCOMPARE(cli({"--data", m_dir.path(), "backup", backup}).exitCode, 0);

        // A directory without the setting cannot open it; one with it can.
        QTemporaryDir other;
        {
            LocalDatabase database(other.path());
            database.open();
        }
        // Both attempts use the same directory and the same backup. The settings file written
        // between them is the only difference, so it alone accounts for the change from 2 to 0.
        QCOMPARE(cli({"--data", other.path(), "restore", backup}).exitCode, 2);
        TestSupport::writeAll(QDir(other.path()).filePath(WarehouseExportService::kSettingsFileName), setting);
        QCOMPARE(cli({"--data", other.path(), "restore", backup}).exitCode, 0);
        QCOMPARE(jsonOf({"--data", other.path(), "--json", "inventory"})["goods"].toArray().size(), 4);
    }

    void restoreRefusesABadBackup_data()
    {
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("empty") << QByteArray();
        // 4097 is 256 × 16 + 1, one byte past a whole block, so it can't be cipher text. The next
        // case has a fitting length and must fail later, at decryption.
        QTest::newRow("not whole blocks") << QByteArray(4097, 'x');
        QTest::newRow("not our cipher") << QByteArray(4096, 'x');
        // The service needs a database to be constructed. It is used here only to encrypt a text,
        // and the shop under test is not involved.
        LocalDatabase unused(QDir::tempPath());
        const WarehouseExportService service(unused);
        // This one decrypts without error, so the restore must also look at what comes out before
        // it replaces anything.
        QTest::newRow("a sealed text that is no database") << service._encrypt(QByteArray(8192, 'a'));
    }
    void restoreRefusesABadBackup()
    {
        QFETCH(QByteArray, bytes);
        const QString backup = m_dir.filePath("bad.hzt");
        TestSupport::writeAll(backup, bytes);
        const QByteArray before = dbHash();
        const Run run = cli({"--data", m_dir.path(), "restore", backup});
        QCOMPARE(run.exitCode, 2);
        // All four kinds of damage give the same message, wherever the restore notices them.
        QVERIFY2(run.err.contains("cannot be decrypted or is damaged"), qPrintable(run.err));
        QCOMPARE(dbHash(), before);
        QVERIFY(!QFile::exists(m_dir.filePath(LocalDatabase::kDirtyFileName)));
        // The old database may be set aside only once the backup has proved good, so a refusal
        // must leave no kept copy.
        QVERIFY(QDir(m_dir.path()).entryList({"FMDB.local-*"}).isEmpty());
    }

    void clerkIsRefused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("message");

        const QString clerk = R"({"isLogin": true, "isClerk": true, "userName": "c1"})";
        // Credentials this program cannot open still name a clerk.
        const QString sealed = R"({"isLogin": true, "isClerk": true, "user_token": "sealed1:k:AAAA"})";
        QTest::newRow("backup") << "backup" << clerk << "Staff accounts cannot export warehouse data.";
        QTest::newRow("restore") << "restore" << clerk << "Staff accounts cannot restore warehouse data.";
        QTest::newRow("restore, sealed session") << "restore" << sealed << "店员账号没有权限恢复仓库数据！";
    }
    void clerkIsRefused()
    {
        QFETCH(QString, command);
        QFETCH(QString, session);
        QFETCH(QString, message);
        const QString backup = m_dir.filePath("shop.hzt");
        // The backup is made before the session file exists. With the clerk signed in this command
        // would itself be refused, and there would be no file to restore from.
        QCOMPARE(cli({"--data", m_dir.path(), "backup", backup}).exitCode, 0);
        const QByteArray saved = TestSupport::readAll(backup);
        TestSupport::writeAll(m_dir.filePath("auth_session.json"), session.toUtf8());
        const QByteArray before = dbHash();

        QStringList args{"--data", m_dir.path(), command, backup};
        // The target already exists, and without --force the command could be refused for that
        // with exit code 2. The option leaves the staff account as the reason for the refusal.
        if (command == QLatin1String("backup"))
            args << "--force";
        const Run run = cli(args);
        QCOMPARE(run.exitCode, 4);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // For the backup case this shows that the existing file was not overwritten despite
        // --force.
        QCOMPARE(TestSupport::readAll(backup), saved);
        QCOMPARE(dbHash(), before);
        QVERIFY(!QFile::exists(m_dir.filePath(LocalDatabase::kDirtyFileName)));
    }

    void writesWaitForTheApplication_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("import") << "import";
        QTest::newRow("restore") << "restore";
    }
    void writesWaitForTheApplication()
    {
        QFETCH(QString, command);
        const QString backup = m_dir.filePath("shop.hzt");
        QCOMPARE(cli({"--data", m_dir.path(), "backup", backup}).exitCode, 0);
        const QString file = command == QLatin1String("import") ? writeBook(importRows()) : backup;
        const QByteArray before = dbHash();
        // The test plays the running application by holding the lock in its own process. The
        // command is another process and must give up with exit code 3 without touching the
        // database.
        SupportDirectoryLock application(m_dir.path());
        QVERIFY(application.tryLock());

        const Run run = cli({"--data", m_dir.path(), command, file});
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.contains("in use"), qPrintable(run.err));
        QCOMPARE(dbHash(), before);
        QVERIFY(!QFile::exists(m_dir.filePath(LocalDatabase::kDirtyFileName)));
    }

private:
    // The directory handed on here is the shop's even when a test works on another one. The
    // directory a command acts on comes from --data or --db in the arguments, which callers must
    // pass themselves.
    Run cli(const QStringList& args) { return CliTest::cli(m_dir.path(), args); }

    QJsonObject jsonOf(const QStringList& args) { return CliTest::jsonOf(m_dir.path(), args); }

    // The rows are data only; the header is added by the workbook helper. The file name is fixed,
    // so a second call within one test replaces the first book.
    QString writeBook(const QList<QStringList>& rows)
    {
        const QString path = m_dir.filePath("book.xlsx");
        TestSupport::writeAll(path, XlsxTest::workbook(rows));
        return path;
    }

    // Reads the file afresh on each call, so a value taken before a command can be compared with
    // one taken after it.
    QByteArray dbHash() const { return CliTest::fileHash(m_dir.filePath("FMDB.db")); }

    // Shared by all tests and kept for the whole run; init and cleanup give it fresh content for
    // each case.
    QTemporaryDir m_dir;
};

// Runs with a core application only, so the tests need no display. The moc file is included below
// because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestCliFiles)
#include "tst_cli_files.moc"
