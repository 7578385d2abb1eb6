/*
 * Checks packing a single file and unpacking archives that may be unreadable, too large or full of
 * unwanted entries. Packing is verified with the external unzip program, so an error shared by the
 * service's own writer and reader would still show. For unpacking, unzip takes all acceptable
 * entries, unzipAndFindFile unpacks and then picks one file, and unzipRootFile takes only a named
 * entry at the top level. An unwanted entry is left out quietly, while an unreadable archive or an
 * exceeded limit throws.
 */
#include "support/test_support.h"
#include "support/zip_test_support.h"
#include "sync/zip_service.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns standard output only. A program that cannot start, fails or runs over 30 seconds gives
// empty or partial text and no error, so callers have to compare the result with something that is
// not empty.
QString run(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    // Gives the child its end of input, so a program that reads standard input does not wait for
    // more.
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestZipService : public QObject {
    Q_OBJECT

private slots:
    void singleEntryReadByAnotherProgram();
    void missingSourceFails();
    void entryNames_data();
    void entryNames();
    void hostileArchiveWritesOnlyInside();
    void findFilePrefersTheName();
    void notAZip();
    void onlyTheRootFileIsTaken();
    void unpackingStopsAtTheLimits_data();
    void unpackingStopsAtTheLimits();
};

void TestZipService::singleEntryReadByAnotherProgram()
{
    QTemporaryDir dir;
    QByteArray content;
    // Repetitive rows compress well, which the size check below needs (under half), while the row
    // numbers make lost or swapped data visible.
    for (int i = 0; i < 5000; ++i)
        content += "row " + QByteArray::number(i) + " of the shop\n";
    const QString source = dir.filePath("copy-of-anything.db");
    QVERIFY(TestSupport::writeAll(source, content));
    // The directory out does not exist yet, so zipSingleFile has to create it.
    const QString zip = dir.filePath("out/FMDB.zip");
    ZipService::zipSingleFile(source, zip);

    // The entry is called FMDB.db although the source has another name. -Z1 prints bare entry
    // names, one per line, so a second entry would fail here too.
    QCOMPARE(run("unzip", {"-Z1", zip}).trimmed(), QStringLiteral("FMDB.db"));
    // -p writes the bytes of the entry to standard output. The content is plain ASCII, so passing
    // through QString loses nothing.
    QCOMPARE(run("unzip", {"-p", zip, "FMDB.db"}).toUtf8(), content);
    // The verbose listing marks a compressed entry with Defl; an entry that was merely stored
    // would not show it.
    QVERIFY(run("unzip", {"-v", zip}).contains(QStringLiteral("Defl")));
    QVERIFY(QFileInfo(zip).size() < content.size() / 2);
    QVERIFY(!QFileInfo::exists(zip + ".part"));
}

void TestZipService::missingSourceFails()
{
    QTemporaryDir dir;
    try {
        ZipService::zipSingleFile(dir.filePath("none.db"), dir.filePath("FMDB.zip"));
        QFAIL("no error for a missing source");
    } catch (const std::runtime_error& error) {
        // The exception type and the start of its message are both fixed; another type would
        // escape this catch and fail the test.
        QVERIFY(QString::fromUtf8(error.what()).startsWith(QStringLiteral("ZIP 压缩失败：")));
    }
    QVERIFY(!QFileInfo::exists(dir.filePath("FMDB.zip")));
}

void TestZipService::entryNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "FMDB.db" << true;
    QTest::newRow("nested") << "data/FMDB.db" << true;
    // a/../b.png resolves to b.png and stays below the target, so two dots alone are no reason to
    // refuse. a/../../x climbs one level more than it descends.
    QTest::newRow("inner dots") << "a/../b.png" << true;
    QTest::newRow("parent") << "../FMDB.db" << false;
    QTest::newRow("deep parent") << "a/../../x" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("drive") << "C:evil" << false;
    QTest::newRow("empty") << "" << false;
}

void TestZipService::entryNames()
{
    QFETCH(QString, name);
    QTEST(ZipService::isSafeEntryName(name), "safe");
}

void TestZipService::hostileArchiveWritesOnlyInside()
{
    QTemporaryDir dir;
    const QString zip = dir.filePath("hostile.zip");
    // Only the last two entries are to be written. The others lead outside, contain a backslash,
    // stand for a link, carry macOS metadata (__MACOSX and the ._ prefix) or, like icons/, are
    // just a directory.
    TestSupport::writeZip(zip, {{"../escaped.txt", "x"},
                   {"/tmp/absolute.txt", "x"},
                   {"a\\b.txt", "x"},
                   {"link", "->/etc"},
                   {"__MACOSX/FMDB.db", "fork"},
                   {"icons/._kind_name.png", "fork"},
                   {"icons/", ""},
                   {"icons/kind_name.png", "png"},
                   {"data/FMDB.db", "db"}});
    const QString target = dir.filePath("unpacked");
    const QStringList written = ZipService::unzip(zip, target);
    // Paths come back in archive order and without the directory entry; skipped entries do not
    // fail the extraction.
    QCOMPARE(written, (QStringList{target + "/icons/kind_name.png", target + "/data/FMDB.db"}));
    QVERIFY(!QFileInfo::exists(dir.filePath("escaped.txt")));
    QVERIFY(!QFileInfo::exists(target + "/link"));
    QVERIFY(!QFileInfo::exists(target + "/__MACOSX"));
    QCOMPARE(TestSupport::readAll(target + "/data/FMDB.db"), QByteArray("db"));
    // __MACOSX/FMDB.db comes earlier in the archive and has the wanted name, but the search must
    // return the one in data.
    QCOMPARE(ZipService::unzipAndFindFile(zip, dir.filePath("again"), "FMDB.db"),
             std::optional<QString>(dir.filePath("again") + "/data/FMDB.db"));
}

void TestZipService::findFilePrefersTheName()
{
    QTemporaryDir dir;
    const QString zip = dir.filePath("other.zip");
    TestSupport::writeZip(zip, {{"notes.txt", "n"}, {"shop.db", "s"}});
    // No entry is called FMDB.db, so the first file is returned, notes.txt and not shop.db.
    QCOMPARE(ZipService::unzipAndFindFile(zip, dir.filePath("x"), "FMDB.db"),
             std::optional<QString>(dir.filePath("x") + "/notes.txt"));
    const QString empty = dir.filePath("empty.zip");
    TestSupport::writeZip(empty, {{"__MACOSX/a", "a"}});
    QCOMPARE(ZipService::unzipAndFindFile(empty, dir.filePath("y"), "FMDB.db"), std::nullopt);
}

void TestZipService::notAZip()
{
    QTemporaryDir dir;
    QVERIFY(TestSupport::writeAll(dir.filePath("bad.zip"), "this is not an archive"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, ZipService::unzip(dir.filePath("bad.zip"), dir.filePath("out")));
}

void TestZipService::onlyTheRootFileIsTaken()
{
    QTemporaryDir dir;
    const QString zip = dir.filePath("copy.zip");
    TestSupport::writeZip(zip, {{"data/FMDB.db", "nested"}, {"__MACOSX/FMDB.db", "fork"}, {"FMDB.db", "root"},
                                {"notes.txt", "n"}});
    const QString target = dir.filePath("out");
    QCOMPARE(ZipService::unzipRootFile(zip, target, "FMDB.db"), std::optional<QString>(target + "/FMDB.db"));
    QCOMPARE(TestSupport::readAll(target + "/FMDB.db"), QByteArray("root"));
    // Nothing else was written.
    QCOMPARE(QDir(target).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"FMDB.db"});

    const QString nestedOnly = dir.filePath("nested.zip");
    TestSupport::writeZip(nestedOnly, {{"data/FMDB.db", "nested"}, {"shop.db", "other"}});
    // Unlike unzipAndFindFile, unzipRootFile falls back neither to a deeper directory nor to
    // another name.
    QCOMPARE(ZipService::unzipRootFile(nestedOnly, dir.filePath("none"), "FMDB.db"), std::nullopt);
    QVERIFY(!QFileInfo::exists(dir.filePath("none/data/FMDB.db")));
}

void TestZipService::unpackingStopsAtTheLimits_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("entryBytes");
    QTest::addColumn<bool>("fits");
    // Limits: 4 entries, 10000 bytes in all. Zeros compress to almost nothing.
    QTest::newRow("within") << 4 << 2500 << true;
    // Five bytes in all, so only the entry count can refuse this one.
    QTest::newRow("one entry too many") << 5 << 1 << false;
    // 4 × 2501 = 10004 bytes: each entry fits alone and only the sum is too large. The first row,
    // 4 × 2500 = 10000, shows that the limit itself is still allowed.
    QTest::newRow("one byte too many") << 4 << 2501 << false;
    QTest::newRow("one entry far too big") << 1 << 5000000 << false;
}

void TestZipService::unpackingStopsAtTheLimits()
{
    QFETCH(int, entries);
    QFETCH(int, entryBytes);
    QFETCH(bool, fits);
    QTemporaryDir dir;
    const QString zip = dir.filePath("bomb.zip");
    QList<std::pair<QString, QByteArray>> content;
    // The names are FMDB.db, FMDB.db1, FMDB.db2 and so on: distinct, so that the files written can
    // be counted, with the exact name first for unzipRootFile.
    for (int i = 0; i < entries; ++i)
        content.append({QStringLiteral("FMDB.db%1").arg(i ? QString::number(i) : QString()), QByteArray(entryBytes, '\0')});
    TestSupport::writeZip(zip, content);
    const ZipService::UnpackLimits limits{4, 10000};
    const QString target = dir.filePath("out");
    if (fits) {
        QCOMPARE(ZipService::unzip(zip, target, limits).size(), entries);
        QVERIFY(ZipService::unzipRootFile(zip, dir.filePath("root"), "FMDB.db", limits));
        return;
    }
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, ZipService::unzip(zip, target, limits));
    // Nothing of a refused archive stays.
    QCOMPARE(QDir(target).entryList(QDir::Files), QStringList());
    // True only for the single entry of 5000000 bytes. In the 4 × 2501 row FMDB.db alone is within
    // the byte limit, so unzipRootFile is not tested there.
    if (entries <= 4 && qint64(entryBytes) > 10000) {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ZipService::unzipRootFile(zip, dir.filePath("root"), "FMDB.db", limits));
        QVERIFY(!QFileInfo::exists(dir.filePath("root/FMDB.db")));
    }
}

QTEST_GUILESS_MAIN(TestZipService)
#include "tst_zip_service.moc"
