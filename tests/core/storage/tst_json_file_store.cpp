/*
 * Checks a store that keeps one JSON object in one file. Loading gives an empty object for a
 * missing, broken or non-object file instead of failing, and saving replaces the whole file
 * through a temporary one and reports failure by its result. The tests put raw bytes in place and
 * read them back directly, so each direction is checked without the other.
 */
#include "storage/json_file_store.h"
#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QFile>
#include <QtTest>

using TestSupport::readAll;
using TestSupport::writeAll;

class TestJsonFileStore : public QObject {
    Q_OBJECT

private slots:
    void loadNeverFails_data();
    void loadNeverFails();
    void saveWritesCompactJsonAndReplacesTheFile();
    void saveIntoUnwritablePlaceReportsFailureWithoutThrowing();
    void filesAndNewFoldersAreThisUsersOnly();
};

void TestJsonFileStore::loadNeverFails_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file at all
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("missing") << QByteArray() << QByteArray("{}");
    // QByteArray("") is empty but not null, so this row writes a file of no bytes, while the row
    // above writes none.
    QTest::newRow("empty") << QByteArray("") << QByteArray("{}");
    QTest::newRow("blank") << QByteArray(" \n\t ") << QByteArray("{}");
    QTest::newRow("invalid") << QByteArray("{\"mode\": ") << QByteArray("{}");
    QTest::newRow("array") << QByteArray("[1, 2]") << QByteArray("{}");
    QTest::newRow("number") << QByteArray("42") << QByteArray("{}");
    // The length is given because the bytes include a zero, at which a plain literal would end.
    QTest::newRow("binary") << QByteArray("\xff\xfe\x00\x01", 4) << QByteArray("{}");
    // The member b stays before a; a sorting JSON type would swap them.
    QTest::newRow("object keeps order") << QByteArray("{\"b\": 1, \"a\": [true]}") << QByteArray("{\"b\":1,\"a\":[true]}");
}

void TestJsonFileStore::loadNeverFails()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    JsonFileStore store(dir.path(), QStringLiteral("pref.json"));
    if (!content.isNull())
        QVERIFY(writeAll(store.path(), content));
    QCOMPARE(QByteArray::fromStdString(store.load().dump()), expected);
}

void TestJsonFileStore::saveWritesCompactJsonAndReplacesTheFile()
{
    QTemporaryDir dir;
    JsonFileStore store(dir.path(), QStringLiteral("pref.json"));
    // The old content is longer than the new one, so anything left over from it would show in the
    // comparison.
    QVERIFY(writeAll(store.path(), QByteArray(4096, 'x')));
    QVERIFY(store.save({{"mode", "dark"}, {"names", {"仓库", "b"}}}));
    QCOMPARE(readAll(store.path()), QByteArray("{\"mode\":\"dark\",\"names\":[\"仓库\",\"b\"]}"));
    QCOMPARE(store.load()["mode"].get<std::string>(), std::string("dark"));
    // The temporary file of the atomic write is gone.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("pref.json")});
}

void TestJsonFileStore::saveIntoUnwritablePlaceReportsFailureWithoutThrowing()
{
    QTemporaryDir dir;
    // The "directory" is a plain file, so nothing can be written below it.
    QVERIFY(writeAll(dir.filePath(QStringLiteral("blocked")), "x"));
    JsonFileStore store(dir.filePath(QStringLiteral("blocked")), QStringLiteral("pref.json"));
    QVERIFY(!store.save({{"a", 1}}));
    // Loading from the same impossible place still gives an empty object.
    QCOMPARE(QByteArray::fromStdString(store.load().dump()), QByteArray("{}"));
}

void TestJsonFileStore::filesAndNewFoldersAreThisUsersOnly()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("support/deeper"));
    JsonFileStore store(folder, QStringLiteral("DBData.json"));
    QVERIFY(store.save({{"download_path", "hzt_db_files/team_management/7/secret/FMDB.zip"}}));
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // On Unix, QFileInfo also reports the current user's own rights in these bits. They are masked
    // out so that only the owner, group and other bits are compared.
    const auto userBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    QCOMPARE(QFileInfo(store.path()).permissions() & ~userBits, owner);
    // A folder needs the execute bit as well, or its owner could not enter it.
    QCOMPARE(QFileInfo(folder).permissions() & ~userBits, owner | QFileDevice::ExeOwner);
    // A file an earlier version left readable by all is replaced by a private one.
    QVERIFY(QFile::setPermissions(store.path(), owner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QVERIFY(store.save({{"v", 2}}));
    QCOMPARE(QFileInfo(store.path()).permissions() & ~userBits, owner);
}

QTEST_GUILESS_MAIN(TestJsonFileStore)
#include "tst_json_file_store.moc"
