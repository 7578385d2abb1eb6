/*
 * Checks that a login session survives a round trip to disk, that its credentials are not readable
 * in the file, and that a damaged, moved or keyless file yields no session. Tests work in
 * temporary directories, saving through an AuthStorage or planting file content by hand, then
 * loading. Many loads go through a second AuthStorage on the same directory, so the result has to
 * come from the disk and not from memory. Passing nullptr as the key store leaves the key in a
 * file beside the session, while MemoryKeyStore takes the part of a credential store that can
 * answer, lack the key or stay silent.
 */
#include "features/auth/data/auth_storage.h"
#include "features/auth/data/session_key_store.h"
#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The three credentials are distinct and non-empty, so a search of the saved file for them means
// something. Repeated calls return equal users, which lets tests compare a loaded session with a
// fresh sample.
UserModel sampleUser()
{
    UserModel user;
    user.tableId = QStringLiteral("7");
    user.managerId = QStringLiteral("7");
    user.shopName = QStringLiteral("小店");
    user.userName = QStringLiteral("13800000000");
    user.userToken = QStringLiteral("user-token-0123456789");
    user.deviceToken = QStringLiteral("device-token-abcdef");
    user.securityStr = QStringLiteral("answer-text");
    user.isLogin = true;
    return user;
}

// Stands in for the platform's credential store, which this machine does not run.
class MemoryKeyStore : public SessionKeyStore {
public:
    // When false, both read and write fail, even if a key is held.
    bool available = true;
    // No value means the store answers but has no key yet, which read reports differently from a
    // store that does not answer.
    std::optional<QByteArray> key;
    // Counts successful writes only; a refused write returns before the increment.
    int writes = 0;

    // This letter ends up in the prefix of sealed values, "sealed1:k:", whereas values sealed with
    // the key file start with "sealed1:f:".
    QChar tag() const override { return QLatin1Char('k'); }
    Lookup read(QByteArray& out) override
    {
        if (!available)
            return Lookup::Unavailable;
        if (!key)
            return Lookup::Missing;
        out = *key;
        return Lookup::Found;
    }
    bool write(const QByteArray& value) override
    {
        if (!available)
            return false;
        key = value;
        ++writes;
        return true;
    }
};

} // namespace

class TestAuthStorage : public QObject {
    Q_OBJECT

private slots:
    void roundTripKeepsOrderAndSealsCredentials();
    void unreadableFilesGiveNoSession_data();
    void unreadableFilesGiveNoSession();
    void legacyReadableFileIsRewrittenSealed();
    void lostOrTamperedKeyGivesNoSession();
    void credentialStoreFirstThenKeyFile();
    void fromJsonFlags();
};

void TestAuthStorage::roundTripKeepsOrderAndSealsCredentials()
{
    QTemporaryDir dir;
    AuthStorage storage(dir.path(), nullptr);
    const UserModel user = sampleUser();
    storage.save(user);

    const QByteArray text = TestSupport::readAll(storage.path());
    for (const QString& secret : {user.userToken, user.deviceToken, user.securityStr})
        QVERIFY2(!text.contains(secret.toUtf8()), text);
    // Every key in the record's order, flags last; compact.
    const auto json = nlohmann::ordered_json::parse(text.toStdString());
    // Parsing into ordered_json keeps the file's own key order; plain nlohmann::json would sort
    // the keys and hide a change of order.
    std::vector<std::string> keys;
    for (const auto& item : json.items())
        keys.push_back(item.key());
    QCOMPARE(keys.front(), std::string("table_id"));
    QCOMPARE(keys.size(), std::size_t(22));
    QCOMPARE(keys[4], std::string("user_token"));
    QCOMPARE(keys[20], std::string("isLogin"));
    QCOMPARE(keys[21], std::string("isClerk"));
    QVERIFY(!text.contains('\n') && !text.contains(": "));
    QVERIFY(json["shop_name"] == "小店");

    // The reader has no credential store, so it must pick up the key that the first storage left
    // in the directory.
    AuthStorage reader(dir.path(), nullptr);
    QCOMPARE(reader.load(), std::optional<UserModel>(user));
    QVERIFY(!reader.loadedLegacyValues());

    // Empty credentials stay empty rather than sealed.
    UserModel bare = user;
    // The same reader is used again after this second save, so load has to go back to the file
    // instead of returning what it read before.
    bare.deviceToken.clear();
    bare.securityStr.clear();
    storage.save(bare);
    QVERIFY(TestSupport::readAll(storage.path()).contains("\"device_token\":\"\""));
    QCOMPARE(reader.load(), std::optional<UserModel>(bare));

    storage.clear();
    QVERIFY(!QFile::exists(storage.path()));
    QCOMPARE(reader.load(), std::nullopt);
}

void TestAuthStorage::unreadableFilesGiveNoSession_data()
{
    // The rows run from no content at all to well-formed JSON that still cannot be a session. In
    // the last one isLogin is true, yet a token whose store tag is unknown must void the whole
    // session.
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blank") << QByteArray("  \n ");
    QTest::newRow("not JSON") << QByteArray("{\"table_id\":");
    QTest::newRow("a list") << QByteArray("[1,2]");
    QTest::newRow("sealed with an unknown store") << QByteArray("{\"user_token\":\"sealed1:z:AAAA\",\"isLogin\":true}");
}

void TestAuthStorage::unreadableFilesGiveNoSession()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    AuthStorage storage(dir.path(), nullptr);
    QVERIFY(TestSupport::writeAll(storage.path(), content));
    QCOMPARE(storage.load(), std::nullopt);
}

void TestAuthStorage::legacyReadableFileIsRewrittenSealed()
{
    QTemporaryDir dir;
    AuthStorage storage(dir.path(), nullptr);
    // Two types are off on purpose: manager_id is a number and must load as the text "7", and
    // isClerk is the string "true", which must not count as true.
    const QByteArray legacy = R"({"table_id":"7","manager_id":7,"user_name":"13800000000","user_token":"plain-token",)"
                              R"("device_token":"plain-device","isLogin":true,"isClerk":"true"})";
    QVERIFY(TestSupport::writeAll(storage.path(), legacy));

    const auto loaded = storage.load();
    QVERIFY(loaded);
    // The flag describes the last load of this same object, so it is read after load() and before
    // the save.
    QVERIFY(storage.loadedLegacyValues());
    QCOMPARE(loaded->userToken, QStringLiteral("plain-token"));
    QCOMPARE(loaded->managerId, QStringLiteral("7"));
    QVERIFY(loaded->isLogin);
    QVERIFY(!loaded->isClerk); // only a stored boolean true counts

    storage.save(*loaded);
    const QByteArray rewritten = TestSupport::readAll(storage.path());
    QVERIFY(!rewritten.contains("plain-token"));
    QVERIFY(!rewritten.contains("plain-device"));
    QCOMPARE(AuthStorage(dir.path(), nullptr).load(), loaded);
}

void TestAuthStorage::lostOrTamperedKeyGivesNoSession()
{
    QTemporaryDir dir;
    AuthStorage storage(dir.path(), nullptr);
    storage.save(sampleUser());
    const QByteArray sealed = TestSupport::readAll(storage.path());

    // A sealed value moved into another field does not open.
    auto json = nlohmann::ordered_json::parse(sealed.toStdString());
    // Both values were sealed with the same key and stay intact, so a refusal here shows that
    // sealing ties a value to its field.
    std::swap(json["user_token"], json["device_token"]);
    QVERIFY(TestSupport::writeAll(storage.path(), QByteArray::fromStdString(json.dump())));
    QCOMPARE(AuthStorage(dir.path(), nullptr).load(), std::nullopt);

    // One flipped character of the sealed text.
    QByteArray flipped = sealed;
    // The prefix "sealed1:f:" is 10 characters long, so +20 lands 10 characters into the sealed
    // text itself, past the tag. Swapping in 'A' or 'B' guarantees that the character really
    // changes.
    const qsizetype at = flipped.indexOf("sealed1:f:") + 20;
    flipped[at] = flipped[at] == 'A' ? 'B' : 'A';
    QVERIFY(TestSupport::writeAll(storage.path(), flipped));
    QCOMPARE(AuthStorage(dir.path(), nullptr).load(), std::nullopt);

    // Without its key file the session is gone, and a new key is made for the next one.
    QVERIFY(TestSupport::writeAll(storage.path(), sealed));
    QVERIFY(QFile::remove(QDir(dir.path()).filePath(FileSessionKeyStore::kFileName)));
    AuthStorage fresh(dir.path(), nullptr);
    QCOMPARE(fresh.load(), std::nullopt);
    fresh.save(sampleUser());
    QCOMPARE(AuthStorage(dir.path(), nullptr).load(), std::optional<UserModel>(sampleUser()));

    // A key file others could read is tightened before use.
    const QString keyPath = QDir(dir.path()).filePath(FileSessionKeyStore::kFileName);
    // The load below must both succeed and remove the extra read permission, so tightening may not
    // cost the user the session.
    QFile::setPermissions(keyPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    QCOMPARE(AuthStorage(dir.path(), nullptr).load(), std::optional<UserModel>(sampleUser()));
    QVERIFY(!(QFileInfo(keyPath).permissions() & QFile::ReadOther));
}

void TestAuthStorage::credentialStoreFirstThenKeyFile()
{
    QTemporaryDir dir;
    auto owned = std::make_unique<MemoryKeyStore>();
    // Ownership moves into the storage below, so this pointer is valid only while that storage
    // lives; the inner block marks that span.
    MemoryKeyStore* store = owned.get();
    {
        AuthStorage storage(dir.path(), std::move(owned));
        storage.save(sampleUser());
        // Three credentials are sealed but the key is written once, so one key serves the whole
        // record.
        QCOMPARE(store->writes, 1);
        QVERIFY(TestSupport::readAll(storage.path()).contains("sealed1:k:"));
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath(FileSessionKeyStore::kFileName)));

        // The store's key opens it again.
        auto again = std::make_unique<MemoryKeyStore>();
        again->key = store->key;
        QCOMPARE(AuthStorage(dir.path(), std::move(again)).load(), std::optional<UserModel>(sampleUser()));
        // Without the store answering, the session cannot be opened.
        auto silent = std::make_unique<MemoryKeyStore>();
        // The file is tagged for the credential store, so a silent store means no session.
        silent->available = false;
        QCOMPARE(AuthStorage(dir.path(), std::move(silent)).load(), std::nullopt);
    }

    // A store that does not answer leaves the key file.
    QTemporaryDir other;
    auto silent = std::make_unique<MemoryKeyStore>();
    silent->available = false;
    AuthStorage storage(other.path(), std::move(silent));
    storage.save(sampleUser());
    QVERIFY(TestSupport::readAll(storage.path()).contains("sealed1:f:"));
    QCOMPARE(AuthStorage(other.path(), nullptr).load(), std::optional<UserModel>(sampleUser()));
}

void TestAuthStorage::fromJsonFlags()
{
    // The flags follow different rules: is_forbidden accepts the number 1, while isLogin needs a
    // real boolean and stays false for 1. A null shop name becomes empty text and the unknown key
    // is ignored.
    const auto user = UserModel::fromJson(nlohmann::ordered_json::parse(
        R"({"table_id":3,"shop_name":null,"is_forbidden":1,"isLogin":1,"isClerk":true,"extra":"x"})"));
    QCOMPARE(user.tableId, QStringLiteral("3"));
    QCOMPARE(user.shopName, QString());
    QVERIFY(user.forbidden());
    QVERIFY(!user.isLogin);
    QVERIFY(user.isClerk);
    // A login flag in an API reply is ignored, even as a real boolean.
    QVERIFY(!UserModel::fromApi(nlohmann::ordered_json::parse(R"({"isLogin":true})")).isLogin);
}

QTEST_GUILESS_MAIN(TestAuthStorage)
#include "tst_auth_storage.moc"
