/*
 * Checks a store that keeps a password hashed in a JSON file: the rule for its form, hashing,
 * clearing, the move from clear text and the guarded change. Tests that touch the disk use their
 * own temporary folder and look at the file itself as well as the store's answers. A store reads
 * its file once and then answers from memory, so a second store on the same folder is what proves
 * that a change was written.
 */
#include "security/operation_password_store.h"
#include "support/test_support.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::readAll;
using TestSupport::writeAll;

namespace {

// Few rounds keep the test quick; the stored count says what was used.
constexpr int kRounds = 1000;

// Text that is not valid JSON gives an empty object, so a missing key alone does not show that the
// file was written properly. Pair such a check with one for a key that must be there.
QJsonObject fileObject(const QTemporaryDir& dir)
{
    return QJsonDocument::fromJson(readAll(dir.filePath(OperationPasswordStore::kFileName))).object();
}

} // namespace

class TestOperationPasswordStore : public QObject {
    Q_OBJECT

private slots:
    void passwordRule_data();
    void passwordRule();
    void storedHashedAndVerified();
    void clearingRemovesThePassword_data();
    void clearingRemovesThePassword();
    void legacyClearText_data();
    void legacyClearText();
    void fileReadOnce();
    void changeNeedsTheCurrentPassword();
};

void TestOperationPasswordStore::passwordRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Empty is valid because setting an empty password is how it is removed; otherwise the rule is
    // four to eight ASCII digits.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("four digits") << "0000" << true;
    QTest::newRow("eight digits") << "12345678" << true;
    QTest::newRow("three digits") << "123" << false;
    QTest::newRow("nine digits") << "123456789" << false;
    QTest::newRow("letter") << "12a4" << false;
    QTest::newRow("inner blank") << "12 34" << false;
    // QChar::isDigit() says yes to these and to the Arabic-Indic digits below, so the rule has to
    // compare with '0' to '9'.
    QTest::newRow("full-width digits") << QStringLiteral("１２３４") << false;
    QTest::newRow("arabic-indic digits") << QStringLiteral("١٢٣٤") << false;
}

void TestOperationPasswordStore::passwordRule()
{
    QFETCH(QString, text);
    // QTEST compares the result with the column "valid" of the current row.
    QTEST(OperationPasswordStore::isValidPassword(text), "valid");
}

void TestOperationPasswordStore::storedHashedAndVerified()
{
    QTemporaryDir dir;
    // The file exists already with an unrelated key. The store must read that as no password and
    // must carry the key over when it writes.
    QVERIFY(writeAll(dir.filePath(OperationPasswordStore::kFileName), R"({"other": "kept"})"));
    OperationPasswordStore store(dir.path(), kRounds);
    QVERIFY(!store.hasPassword());
    // With no password set nothing verifies, not even empty text, so callers have to ask
    // hasPassword() to tell "none set" from "wrong".
    QVERIFY(!store.verify(QString()));
    QVERIFY(!store.verify(QStringLiteral("1234")));

    store.setPassword(QStringLiteral(" 482915 "));
    QVERIFY(store.hasPassword());
    QVERIFY(store.verify(QStringLiteral("482915")));
    // Blanks and tabs around the text are trimmed both when setting and when verifying, so "
    // 482915 " and "482915" are one password.
    QVERIFY(store.verify(QStringLiteral("  482915\t")));
    QVERIFY(!store.verify(QStringLiteral("482916")));
    // A leading part of the password must not match either.
    QVERIFY(!store.verify(QStringLiteral("48291")));
    QVERIFY(!store.verify(QString()));

    // The file holds neither the password nor anything that reads as it.
    const QByteArray bytes = readAll(dir.filePath(OperationPasswordStore::kFileName));
    QVERIFY(!bytes.contains("482915"));
    const QJsonObject json = fileObject(dir);
    QVERIFY(!json.contains("opPassword"));
    QCOMPARE(json.value("other").toString(), QStringLiteral("kept"));
    // The round count is stored beside the hash, so a reader can tell how the hash was made.
    QCOMPARE(json.value("opPasswordIterations").toInt(), kRounds);
    const QByteArray salt = QByteArray::fromBase64(json.value("opPasswordSalt").toString().toLatin1());
    const QByteArray hash = QByteArray::fromBase64(json.value("opPasswordHash").toString().toLatin1());
    // Sizes after decoding the Base64 text: a salt of 16 bytes and a hash of 32.
    QCOMPARE(salt.size(), 16);
    QCOMPARE(hash.size(), 32);

    // A second setting of the same password draws a new salt, so the hash differs too.
    store.setPassword(QStringLiteral("482915"));
    const QJsonObject again = fileObject(dir);
    QVERIFY(again.value("opPasswordSalt") != json.value("opPasswordSalt"));
    QVERIFY(again.value("opPasswordHash") != json.value("opPasswordHash"));

    // Another process reads the file and answers the same.
    OperationPasswordStore next(dir.path(), kRounds);
    QVERIFY(next.hasPassword());
    QVERIFY(next.verify(QStringLiteral("482915")));
    QVERIFY(!next.verify(QStringLiteral("000000")));
}

void TestOperationPasswordStore::clearingRemovesThePassword_data()
{
    QTest::addColumn<QString>("cleared");
    QTest::newRow("empty") << "";
    // Trimming leaves nothing of the blanks, so they clear the password just like empty text.
    QTest::newRow("blanks") << "   ";
}

void TestOperationPasswordStore::clearingRemovesThePassword()
{
    QFETCH(QString, cleared);
    QTemporaryDir dir;
    OperationPasswordStore store(dir.path(), kRounds);
    store.setPassword(QStringLiteral("1234"));
    QVERIFY(store.hasPassword());
    store.setPassword(cleared);
    QVERIFY(!store.hasPassword());
    QVERIFY(!store.verify(QStringLiteral("1234")));
    QVERIFY(!fileObject(dir).contains("opPasswordHash"));
    // A new store has no memory of the old password, so its answer comes from the file.
    OperationPasswordStore next(dir.path(), kRounds);
    QVERIFY(!next.hasPassword());
}

void TestOperationPasswordStore::legacyClearText_data()
{
    QTest::addColumn<QByteArray>("file");
    // Also the expected result of verify(accepted): rows without a password pass empty text, which
    // must be refused.
    QTest::addColumn<bool>("hasPassword");
    QTest::addColumn<QString>("accepted");
    QTest::newRow("legacy value") << QByteArray(R"({"opPassword": "2580"})") << true << " 2580 ";
    QTest::newRow("legacy empty") << QByteArray(R"({"opPassword": ""})") << false << "";
    // The value is a JSON number, not a string, and is ignored rather than converted.
    QTest::newRow("legacy not text") << QByteArray(R"({"opPassword": 2580})") << false << "";
    // Empty bytes mean that the test writes no file at all.
    QTest::newRow("no file") << QByteArray() << false << "";
    QTest::newRow("broken file") << QByteArray("{opPassword") << false << "";
}

void TestOperationPasswordStore::legacyClearText()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, hasPassword);
    QFETCH(QString, accepted);
    QTemporaryDir dir;
    if (!file.isEmpty())
        QVERIFY(writeAll(dir.filePath(OperationPasswordStore::kFileName), file));
    OperationPasswordStore store(dir.path(), kRounds);
    // This first question triggers the reading and, with it, the rewriting of a legacy file that
    // is checked further down.
    QCOMPARE(store.hasPassword(), hasPassword);
    QCOMPARE(store.verify(accepted), hasPassword);
    QVERIFY(!store.verify(QStringLiteral("9999")));
    // The first reading leaves no clear text on disk: a legacy text is hashed at once.
    if (file.startsWith(R"({"opPassword": ")")) {
        // Only the first two rows get here: the compared prefix ends with the opening quote of the
        // value, which the row with a number lacks.
        const QJsonObject migrated = fileObject(dir);
        QVERIFY(!migrated.contains("opPassword"));
        // An empty legacy value loses its key too, but no hash is written for it.
        QCOMPARE(migrated.contains("opPasswordHash"), hasPassword);
        QVERIFY(!readAll(dir.filePath(OperationPasswordStore::kFileName)).contains("2580"));
        // Shows that the rewritten file works by itself: the old password still verifies from the
        // hash alone.
        OperationPasswordStore again(dir.path(), kRounds);
        QCOMPARE(again.verify(accepted), hasPassword);
    }

    // The next setting replaces the clear text by the hashed form.
    store.setPassword(QStringLiteral("7777"));
    // Holds for each row: the key with the number is gone too, and the broken or absent file has
    // become valid JSON.
    const QJsonObject json = fileObject(dir);
    QVERIFY(!json.contains("opPassword"));
    QVERIFY(json.contains("opPasswordHash"));
    QVERIFY(store.verify(QStringLiteral("7777")));
    if (hasPassword)
        QVERIFY(!store.verify(accepted));
}

void TestOperationPasswordStore::fileReadOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(OperationPasswordStore::kFileName);
    QVERIFY(writeAll(path, R"({"opPassword": "1357"})"));
    OperationPasswordStore store(dir.path(), kRounds);
    // Construction reads nothing; the first question does.
    QVERIFY(!store.loaded());
    QVERIFY(store.hasPassword());
    QVERIFY(store.loaded());
    // Later changes of the file by someone else are not read again.
    QVERIFY(writeAll(path, "{}"));
    // The file is now an empty object, so a second reading would lose the password and fail here.
    QVERIFY(store.hasPassword());
    QVERIFY(store.verify(QStringLiteral("1357")));
}

void TestOperationPasswordStore::changeNeedsTheCurrentPassword()
{
    QTemporaryDir dir;
    OperationPasswordStore store(dir.path(), kRounds);
    QSignalSpy changed(&store, &OperationPasswordStore::changed);
    // Nothing set yet: the first password needs nothing.
    QVERIFY(store.changePassword(QString(), QStringLiteral("1234")));
    QVERIFY(store.verify(QStringLiteral("1234")));
    // One signal for one successful change; the count must still be 1 after the two refusals
    // below.
    QCOMPARE(changed.size(), 1);
    // A wrong current password neither changes nor clears it.
    QVERIFY(!store.changePassword(QStringLiteral("0000"), QStringLiteral("5678")));
    // Empty new text would clear the password, so the current one is demanded for that as well.
    QVERIFY(!store.changePassword(QString(), QString()));
    QVERIFY(store.verify(QStringLiteral("1234")));
    QCOMPARE(changed.size(), 1);
    // The current password is trimmed before the check, just as in verify().
    QVERIFY(store.changePassword(QStringLiteral(" 1234 "), QStringLiteral("5678")));
    QVERIFY(store.verify(QStringLiteral("5678")));
    QVERIFY(store.changePassword(QStringLiteral("5678"), QString()));
    QVERIFY(!store.hasPassword());
    // Confirms that clearing through changePassword() reached the file and not just the memory of
    // the first store.
    OperationPasswordStore reread(dir.path(), kRounds);
    QVERIFY(!reread.hasPassword());
}

QTEST_GUILESS_MAIN(TestOperationPasswordStore)
#include "tst_operation_password_store.moc"
