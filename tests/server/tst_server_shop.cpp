// A shop's own actions against the real server: clerks and their rights,
// the shop name, HD pictures, archives, and refusals across shops.

#include "server/server_test_client.h"
#include "support/test_support.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

const QString kOtherShop = QStringLiteral("无权访问该店铺数据");

Params managerParams(const Account& account, Params extra = {})
{
    extra.prepend({QStringLiteral("manager_id"), account.managerId});
    return extra;
}

} // namespace

class TestServerShop : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<ServerTestClient> m_client;
    Account m_shopA;
    Account m_shopB;

    ServerTestClient& client() { return *m_client; }

    Reply createClerk(const Account& manager, const QString& name)
    {
        return client().get(QStringLiteral("CreateClerk"), managerParams(manager, {{QStringLiteral("userName"), name}}),
                            manager.identity());
    }

    // A clerk of the shop, as the clerk's device holds it.
    Identity clerkOf(const Account& manager, const QString& name, QString* clerkId = nullptr)
    {
        const Reply created = createClerk(manager, name);
        if (clerkId)
            *clerkId = created.first().value("clerk_id").toString();
        return Identity {created.first().value("user_token").toString(), true, QStringLiteral("clerk-device")};
    }

    QJsonArray clerks(const Account& manager)
    {
        return client().get(QStringLiteral("GetClerkList"), managerParams(manager), manager.identity()).data().toArray();
    }

private slots:
    void init()
    {
        m_server = std::make_unique<TestServer>();
        QVERIFY(m_server->start());
        m_client = std::make_unique<ServerTestClient>(*m_server);
        m_shopA = registerAccount(client(), QStringLiteral("shopowner-a"));
        m_shopB = registerAccount(client(), QStringLiteral("shopowner-b"));
        QVERIFY(!m_shopA.token.isEmpty() && !m_shopB.token.isEmpty());
        QVERIFY(m_shopA.managerId != m_shopB.managerId);
    }

    void cleanup()
    {
        m_client.reset();
        m_server.reset();
    }

    void clerkIsCreatedListedAndSignsIn()
    {
        QCOMPARE(client().get(QStringLiteral("UpdateUserInfo"),
                              managerParams(m_shopA, {{QStringLiteral("shop_name"), QStringLiteral("  东街便利店 ")}}),
                              m_shopA.identity()).message(),
                 QStringLiteral("修改成功"));
        QCOMPARE(clerks(m_shopA).size(), 0);

        const Reply created = createClerk(m_shopA, QStringLiteral(" 小王 "));
        QCOMPARE(created.code(), 0);
        QCOMPARE(created.message(), QStringLiteral("创建成功"));
        const QJsonObject clerk = created.first();
        QCOMPARE(clerk.value("user_name").toString(), QStringLiteral("小王"));
        QCOMPARE(clerk.value("power_level").toString(), QStringLiteral("I级"));
        QCOMPARE(clerk.value("warehouse_level").toString(), QString());
        const QString clerkToken = clerk.value("user_token").toString();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(clerkToken).hasMatch());
        QVERIFY(clerkToken != m_shopA.token);

        // The list shows the clerk's token again, for the QR code.
        const QJsonArray list = clerks(m_shopA);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.at(0).toObject().value("user_token").toString(), clerkToken);
        QCOMPARE(list.at(0).toObject().value("clerk_id").toString(), clerk.value("clerk_id").toString());
        QCOMPARE(list.at(0).toObject().value("table_id").toString(), clerk.value("table_id").toString());
        QCOMPARE(clerks(m_shopB).size(), 0);

        const Reply info = client().get(QStringLiteral("GetUserInfo"), {{QStringLiteral("user_token"), clerkToken}},
                                        Identity {clerkToken, true});
        QCOMPARE(info.code(), 0);
        const QJsonObject user = info.first();
        QCOMPARE(user.value("manager_id").toString(), m_shopA.managerId);
        QCOMPARE(user.value("clerk_id").toString(), clerk.value("clerk_id").toString());
        QCOMPARE(user.value("user_name").toString(), QStringLiteral("小王"));
        QCOMPARE(user.value("shop_name").toString(), QStringLiteral("东街便利店"));
        QCOMPARE(user.value("power_level").toString(), QStringLiteral("I级"));
        QCOMPARE(user.value("user_token").toString(), clerkToken);
        QCOMPARE(user.value("security_str").toString(), QString());

        // A clerk reads its own shop's copies.
        const Reply copies = client().get(QStringLiteral("CheckHztData"),
                                          managerParams(m_shopA, {{QStringLiteral("type"), QStringLiteral("data")}}),
                                          Identity {clerkToken, true});
        QCOMPARE(copies.code(), 0);
        QCOMPARE(copies.data().toArray().size(), 0);
    }

    void powerLevels_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("accepted");
        for (const char* level : {"I级", "II级", "III级", "IV级", "V级", "VI级", "VII级", "VIII级"})
            QTest::newRow(level) << QString::fromUtf8(level) << true;
        QTest::newRow("roman nine, one character") << QStringLiteral("\u2168级") << true;
        QTest::newRow("IX in two letters") << QStringLiteral("IX级") << false;
        QTest::newRow("X级") << QStringLiteral("X级") << false;
        QTest::newRow("without 级") << QStringLiteral("II") << false;
        QTest::newRow("leading space") << QStringLiteral(" I级") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("digits") << QStringLiteral("2级") << false;
    }

    void powerLevels()
    {
        QFETCH(QString, level);
        QFETCH(bool, accepted);
        QString clerkId;
        clerkOf(m_shopA, QStringLiteral("店员甲"), &clerkId);
        const Reply reply = client().get(QStringLiteral("UpdateClerkAuth"),
                                         managerParams(m_shopA, {{QStringLiteral("clerk_id"), clerkId},
                                                                 {QStringLiteral("power_level"), level}}),
                                         m_shopA.identity());
        QCOMPARE(reply.code(), accepted ? 0 : 1);
        QCOMPARE(reply.message(), accepted ? QStringLiteral("修改成功") : QStringLiteral("权限等级无效"));
        const QString stored = clerks(m_shopA).at(0).toObject().value("power_level").toString();
        QCOMPARE(stored, accepted ? level : QStringLiteral("I级"));
    }

    void warehouseLevels_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("every warehouse") << QString() << true;
        QTest::newRow("one") << "1" << true;
        QTest::newRow("ten") << "10" << true;
        QTest::newRow("several") << "1,3,10" << true;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("eleven") << "11" << false;
        QTest::newRow("descending") << "3,2" << false;
        QTest::newRow("repeated") << "2,2" << false;
        QTest::newRow("space after comma") << "1, 2" << false;
        QTest::newRow("trailing comma") << "1,2," << false;
        QTest::newRow("leading comma") << ",1" << false;
        QTest::newRow("empty between") << "1,,2" << false;
        QTest::newRow("leading zero") << "01" << false;
        QTest::newRow("negative") << "-1" << false;
        QTest::newRow("letters") << "a,b" << false;
        QTest::newRow("space only") << " " << false;
    }

    void warehouseLevels()
    {
        QFETCH(QString, level);
        QFETCH(bool, accepted);
        QString clerkId;
        clerkOf(m_shopA, QStringLiteral("仓管"), &clerkId);
        const Params rights {{QStringLiteral("clerk_id"), clerkId}, {QStringLiteral("warehouse_level"), QStringLiteral("5")}};
        QCOMPARE(client().get(QStringLiteral("UpdateClerkWarehouseAuth"), managerParams(m_shopA, rights),
                              m_shopA.identity()).code(), 0);

        const Reply reply = client().get(QStringLiteral("UpdateClerkWarehouseAuth"),
                                         managerParams(m_shopA, {{QStringLiteral("clerk_id"), clerkId},
                                                                 {QStringLiteral("warehouse_level"), level}}),
                                         m_shopA.identity());
        QCOMPARE(reply.code(), accepted ? 0 : 1);
        if (!accepted)
            QCOMPARE(reply.message(), QStringLiteral("仓库权限格式错误"));
        QCOMPARE(clerks(m_shopA).at(0).toObject().value("warehouse_level").toString(),
                 accepted ? level : QStringLiteral("5"));
    }

    void clerkNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank") << QStringLiteral("   ") << QStringLiteral("店员名称不能为空");
        QTest::newRow("33 characters") << QString(33, QChar(0x5F20)) << QStringLiteral("店员名称不能超过32个字符");
        QTest::newRow("same name again") << QStringLiteral("老李") << QStringLiteral("该店员名称已存在");
        QTest::newRow("32 characters") << QString(32, QChar(0x5F20)) << QStringLiteral("创建成功");
    }

    void clerkNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QCOMPARE(createClerk(m_shopA, QStringLiteral("老李")).code(), 0);
        QCOMPARE(createClerk(m_shopA, name).message(), message);
        // Another shop may use any name of this one.
        QCOMPARE(createClerk(m_shopB, QStringLiteral("老李")).code(), 0);
    }

    void resetClerkTokenEndsTheOldToken()
    {
        QString clerkId;
        const Identity clerk = clerkOf(m_shopA, QStringLiteral("夜班"), &clerkId);
        auto infoCode = [&](const QString& token) {
            return client().get(QStringLiteral("GetUserInfo"), {{QStringLiteral("user_token"), token}},
                                Identity {token, true}).code();
        };
        QCOMPARE(infoCode(clerk.token), 0);

        const Reply reset = client().get(QStringLiteral("ResetClerkToken"),
                                         managerParams(m_shopA, {{QStringLiteral("clerk_id"), clerkId}}), m_shopA.identity());
        QCOMPARE(reset.code(), 0);
        const QString newToken = reset.text("user_token");
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(newToken).hasMatch());
        QVERIFY(newToken != clerk.token);
        QCOMPARE(reset.first().value("user_token").toString(), newToken);

        const Reply old = client().get(QStringLiteral("CheckHztData"),
                                       managerParams(m_shopA, {{QStringLiteral("type"), QStringLiteral("data")}}), clerk);
        QCOMPARE(old.code(), -2);
        QCOMPARE(old.message(), QStringLiteral("access token expire!"));
        QCOMPARE(infoCode(clerk.token), -2);
        QCOMPARE(infoCode(newToken), 0);
        QCOMPARE(clerks(m_shopA).at(0).toObject().value("user_token").toString(), newToken);
        // The manager's own token is untouched.
        QCOMPARE(clerks(m_shopA).size(), 1);
    }

    void otherShopsAreRefused_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("extraName");
        QTest::addColumn<QString>("extraValue");
        QTest::addColumn<bool>("clerkMayCall");
        QTest::newRow("GetClerkList") << "GetClerkList" << "" << "" << false;
        QTest::newRow("CreateClerk") << "CreateClerk" << "userName" << "intruder" << false;
        QTest::newRow("UpdateUserInfo") << "UpdateUserInfo" << "shop_name" << "hijacked" << false;
        QTest::newRow("UpdateClerkAuth") << "UpdateClerkAuth" << "power_level" << "V级" << false;
        QTest::newRow("UpdateClerkWarehouseAuth") << "UpdateClerkWarehouseAuth" << "warehouse_level" << "1" << false;
        QTest::newRow("ResetClerkToken") << "ResetClerkToken" << "" << "" << false;
        QTest::newRow("CheckHztData") << "CheckHztData" << "type" << "data" << true;
        QTest::newRow("GetArchiveFilesList") << "GetArchiveFilesList" << "" << "" << true;
        QTest::newRow("GetManagerAllHDImages") << "GetManagerAllHDImages" << "" << "" << true;
    }

    void otherShopsAreRefused()
    {
        QFETCH(QString, action);
        QFETCH(QString, extraName);
        QFETCH(QString, extraValue);
        QFETCH(bool, clerkMayCall);
        QString clerkIdA;
        const Identity clerkA = clerkOf(m_shopA, QStringLiteral("店员A"), &clerkIdA);
        Params extra {{QStringLiteral("clerk_id"), clerkIdA}};
        if (!extraName.isEmpty())
            extra.append({extraName, extraValue});

        // B's manager on A's shop.
        const Reply managerB = client().get(action, managerParams(m_shopA, extra), m_shopB.identity());
        QCOMPARE(managerB.status, 200);
        QCOMPARE(managerB.code(), 3);
        QCOMPARE(managerB.message(), kOtherShop);
        QCOMPARE(managerB.data().toArray().size(), 0);

        // A's clerk on B's shop.
        const Reply clerkOnB = client().get(action, managerParams(m_shopB, extra), clerkA);
        QCOMPARE(clerkOnB.code(), 3);
        QCOMPARE(clerkOnB.message(), kOtherShop);

        // A's clerk on its own shop: reading is allowed, managing is not.
        const Reply clerkOnA = client().get(action, managerParams(m_shopA, extra), clerkA);
        if (clerkMayCall) {
            QCOMPARE(clerkOnA.code(), 0);
        } else {
            QCOMPARE(clerkOnA.code(), 3);
            QCOMPARE(clerkOnA.message(), QStringLiteral("仅店长可以进行此操作"));
        }

        // Nothing changed in A's shop.
        const QJsonObject clerk = clerks(m_shopA).at(0).toObject();
        QCOMPARE(clerks(m_shopA).size(), 1);
        QCOMPARE(clerk.value("user_token").toString(), clerkA.token);
        QCOMPARE(clerk.value("power_level").toString(), QStringLiteral("I级"));
        QCOMPARE(clerk.value("warehouse_level").toString(), QString());
    }

    void anotherShopsClerkIsNotFound_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("extraName");
        QTest::addColumn<QString>("extraValue");
        QTest::newRow("UpdateClerkAuth") << "UpdateClerkAuth" << "power_level" << "V级";
        QTest::newRow("UpdateClerkWarehouseAuth") << "UpdateClerkWarehouseAuth" << "warehouse_level" << "2";
        QTest::newRow("ResetClerkToken") << "ResetClerkToken" << "" << "";
    }

    void anotherShopsClerkIsNotFound()
    {
        QFETCH(QString, action);
        QFETCH(QString, extraName);
        QFETCH(QString, extraValue);
        QString clerkIdA;
        const Identity clerkA = clerkOf(m_shopA, QStringLiteral("店员A"), &clerkIdA);
        Params extra {{QStringLiteral("clerk_id"), clerkIdA}};
        if (!extraName.isEmpty())
            extra.append({extraName, extraValue});
        // B names its own shop but A's clerk.
        const Reply reply = client().get(action, managerParams(m_shopB, extra), m_shopB.identity());
        QCOMPARE(reply.code(), 2);
        QCOMPARE(reply.message(), QStringLiteral("店员不存在"));
        QCOMPARE(clerks(m_shopA).at(0).toObject().value("user_token").toString(), clerkA.token);
    }

    void missingOrInvalidParameters_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<Params>("params");
        QTest::addColumn<QString>("message");
        QTest::newRow("no manager_id") << "GetClerkList" << Params {} << QStringLiteral("缺少参数: manager_id");
        QTest::newRow("text manager_id") << "GetClerkList" << Params {{"manager_id", "abc"}}
                                         << QStringLiteral("参数无效: manager_id");
        QTest::newRow("negative manager_id") << "CheckHztData" << Params {{"manager_id", "-1"}, {"type", "data"}}
                                             << QStringLiteral("参数无效: manager_id");
        QTest::newRow("no type") << "CheckHztData" << Params {{"manager_id", "<A>"}} << QStringLiteral("缺少参数: type");
        QTest::newRow("unknown type") << "CheckHztData" << Params {{"manager_id", "<A>"}, {"type", "db"}}
                                      << QStringLiteral("参数无效: type");
        QTest::newRow("no clerk name") << "CreateClerk" << Params {{"manager_id", "<A>"}}
                                       << QStringLiteral("缺少参数: userName");
        QTest::newRow("no clerk_id") << "UpdateClerkAuth" << Params {{"manager_id", "<A>"}, {"power_level", "I级"}}
                                     << QStringLiteral("缺少参数: clerk_id");
        QTest::newRow("no power_level") << "UpdateClerkAuth" << Params {{"manager_id", "<A>"}, {"clerk_id", "1"}}
                                        << QStringLiteral("缺少参数: power_level");
        QTest::newRow("no shop_name") << "UpdateUserInfo" << Params {{"manager_id", "<A>"}}
                                      << QStringLiteral("缺少参数: shop_name");
        QTest::newRow("no user_token") << "GetUserInfo" << Params {} << QStringLiteral("缺少参数: user_token");
        QTest::newRow("no login action") << "UserLogin" << Params {{"userName", "someone"}}
                                         << QStringLiteral("缺少参数: action");
        QTest::newRow("unknown login action") << "UserLogin" << Params {{"action", "logout"}}
                                              << QStringLiteral("参数无效: action");
    }

    void missingOrInvalidParameters()
    {
        QFETCH(QString, action);
        QFETCH(Params, params);
        QFETCH(QString, message);
        for (auto& param : params)
            param.second.replace(QStringLiteral("<A>"), m_shopA.managerId);
        const Reply reply = client().get(action, params, m_shopA.identity());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.code(), 1);
        QCOMPARE(reply.message(), message);
    }

    void protectedActionsNeedACurrentToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("none") << QString();
        QTest::newRow("unknown") << QString(64, QLatin1Char('0'));
        QTest::newRow("upper-case copy") << QStringLiteral("<A-upper>");
        QTest::newRow("not hex") << QStringLiteral("letmein");
    }

    void protectedActionsNeedACurrentToken()
    {
        QFETCH(QString, token);
        token.replace(QStringLiteral("<A-upper>"), m_shopA.token.toUpper());
        for (const QString& action : {QStringLiteral("GetClerkList"), QStringLiteral("GetArchiveFilesList")}) {
            const Reply reply = client().get(action, managerParams(m_shopA), Identity {token});
            QCOMPARE(reply.code(), -2);
            QCOMPARE(reply.message(), QStringLiteral("access token expire!"));
            QCOMPARE(reply.data().toArray().size(), 0);
        }
    }

    void shopName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << QStringLiteral("城南五金") << QStringLiteral("修改成功") << QStringLiteral("城南五金");
        QTest::newRow("trimmed") << QStringLiteral("  Corner Shop ") << QStringLiteral("修改成功") << QStringLiteral("Corner Shop");
        QTest::newRow("64 characters") << QString(64, QChar(0x5E97)) << QStringLiteral("修改成功") << QString(64, QChar(0x5E97));
        QTest::newRow("65 characters") << QString(65, QChar(0x5E97)) << QStringLiteral("店铺名称不能超过64个字符") << QString();
        QTest::newRow("blank") << QStringLiteral("  ") << QStringLiteral("店铺名称不能为空") << QString();
    }

    void shopName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        const Reply reply = client().get(QStringLiteral("UpdateUserInfo"),
                                         managerParams(m_shopA, {{QStringLiteral("shop_name"), typed}}), m_shopA.identity());
        QCOMPARE(reply.message(), message);
        const Reply info = client().get(QStringLiteral("GetUserInfo"), {{QStringLiteral("user_token"), m_shopA.token}},
                                        m_shopA.identity());
        QCOMPARE(info.first().value("shop_name").toString(), stored);
    }

    void hdImagesComeFromTheCommandLine()
    {
        auto addImage = [&](const QStringList& extra) {
            QProcess process;
            process.start(TestServer::executable(),
                          QStringList {QStringLiteral("add-hd-image"), QStringLiteral("--data"), m_server->dataDir()} + extra);
            process.waitForFinished(30000);
            return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        };
        QCOMPARE(addImage({"--manager", m_shopA.managerId, "--goods", "苹果", "--url", "img/apple.png", "--index", "2"}), 0);
        QCOMPARE(addImage({"--manager", m_shopA.managerId, "--goods", "香蕉", "--url", "https://cdn.example/b.png",
                           "--index", "1", "--forbidden"}),
                 0);
        QCOMPARE(addImage({"--manager", "99999", "--goods", "梨", "--url", "img/pear.png"}), 1);
        QCOMPARE(addImage({"--manager", m_shopA.managerId, "--goods", "梨"}), 2);

        const Reply reply = client().get(QStringLiteral("GetManagerAllHDImages"), managerParams(m_shopA), m_shopA.identity());
        QCOMPARE(reply.code(), 0);
        const QJsonArray images = reply.data().toArray();
        QCOMPARE(images.size(), 2);
        const QJsonObject first = images.at(0).toObject();
        QCOMPARE(first.value("goods_name").toString(), QStringLiteral("香蕉"));
        QCOMPARE(first.value("image_url").toString(), QStringLiteral("https://cdn.example/b.png"));
        QCOMPARE(first.value("img_index").toString(), QStringLiteral("1"));
        QCOMPARE(first.value("is_forbidden").toString(), QStringLiteral("1"));
        QCOMPARE(images.at(1).toObject().value("goods_name").toString(), QStringLiteral("苹果"));
        QCOMPARE(images.at(1).toObject().value("is_forbidden").toString(), QStringLiteral("0"));

        const Reply otherShop = client().get(QStringLiteral("GetManagerAllHDImages"), managerParams(m_shopB), m_shopB.identity());
        QCOMPARE(otherShop.code(), 0);
        QCOMPARE(otherShop.data().toArray().size(), 0);
    }

    void archivesAreListedAndServed()
    {
        const Reply empty = client().get(QStringLiteral("GetArchiveFilesList"), managerParams(m_shopA), m_shopA.identity());
        QCOMPARE(empty.code(), 0);
        QVERIFY(empty.data().isArray());
        QCOMPARE(empty.data().toArray().size(), 0);

        // An archive as the archiving job leaves it: a file and its row.
        const QString path = QStringLiteral("hzt_db_files/team_management/%1/%2/fmdb_archive_1.zip")
                                 .arg(m_shopA.managerId, QString(32, QLatin1Char('c')));
        QVERIFY(QDir().mkpath(m_server->dataDir() + QLatin1Char('/') + path.section(QLatin1Char('/'), 0, -2)));
        const QByteArray bytes = QByteArrayLiteral("archive bytes");
        QVERIFY(TestSupport::writeAll(m_server->dataDir() + QLatin1Char('/') + path, bytes));
        TestSupport::sqlite3(m_server->dataDir() + QStringLiteral("/server.db"),
                             QStringLiteral("INSERT INTO archives (manager_id, version_index, download_path, upload_time) "
                                            "VALUES (%1, 1, '%2', 1700000000);")
                                 .arg(m_shopA.managerId, path));

        const Reply listed = client().get(QStringLiteral("GetArchiveFilesList"), managerParams(m_shopA), m_shopA.identity());
        QCOMPARE(listed.data().toArray().size(), 1);
        const QJsonObject archive = listed.first();
        QCOMPARE(archive.value("manager_id").toString(), m_shopA.managerId);
        QCOMPARE(archive.value("version_index").toString(), QStringLiteral("1"));
        QCOMPARE(archive.value("download_path").toString(), path);
        QCOMPARE(archive.value("upload_time").toString(), QStringLiteral("1700000000"));
        QVERIFY(!archive.value("table_id").toString().isEmpty());
        QCOMPARE(client().fetch(path).body, bytes);
        QCOMPARE(client().get(QStringLiteral("GetArchiveFilesList"), managerParams(m_shopB), m_shopB.identity())
                     .data().toArray().size(),
                 0);
    }

    void unknownActionsAnswerAnEnvelope_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("unknown") << "NoSuchAction";
        QTest::newRow("nested unknown") << "PHPMailer/other";
        QTest::newRow("test route without the switch") << "_test/notjson";
    }

    void unknownActionsAnswerAnEnvelope()
    {
        QFETCH(QString, action);
        const Reply reply = client().get(action, {}, m_shopA.identity());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.code(), 2);
        QCOMPARE(reply.message(), QStringLiteral("不支持的接口"));
    }
};

QTEST_GUILESS_MAIN(TestServerShop)
#include "tst_server_shop.moc"
