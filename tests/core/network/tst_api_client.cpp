/*
 * Runs ApiClient and ApiResponse against a local server and checks how envelopes are read, how
 * headers and queries are built, and what a caller gets when a request fails. A test that needs a
 * client builds its own from a network manager, a temporary directory and a server address, so the
 * server in m_server is the only thing the tests share. Client calls return coroutine tasks, and
 * await() turns each into a plain ApiResponse inside the test function. Tests with a matching
 * _data slot run once for each row that slot adds.
 */
#include "network/api_client.h"
#include "sync/db_data_model.h"
#include "support/api_test_support.h"
#include "support/test_server.h"
#include "support/test_support.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QtTest>

#include <qcoro/qcorotimer.h>

using nlohmann::ordered_json;
using TestSupport::await;

namespace {

// Remembers the address of every request it sends.
class RecordingNetwork : public QNetworkAccessManager {
public:
    // In sending order, so first() and last() give the oldest and the latest request.
    QList<QUrl> urls;

protected:
    // QNetworkAccessManager calls this virtual function for get, post and its other operations, so
    // recording here catches the final address however the client sends. The request goes on
    // unchanged to the base class, and the real server still answers.
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        urls.append(request.url());
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

} // namespace

class TestApiClient : public QObject {
    Q_OBJECT

private slots:
    // The _test/ actions used below are served by a server started with this option. If the start
    // fails, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(m_server.start({QStringLiteral("--test-routes")})); }

    void envelopeReading_data();
    void envelopeReading();
    void headersInOrder();
    void queryEncoding();
    void noParametersNoQuery();
    void failuresBecomeMessages_data();
    void failuresBecomeMessages();
    void unreachableServer();
    void tokenExpiryHandledOnce();
    void deviceId();

private:
    TestServer m_server;
};

void TestApiClient::envelopeReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("expired");
    QTest::addColumn<QStringList>("strings");
    QTest::addColumn<QString>("firstTableId"); // "-" when there is no first object

    QTest::newRow("numeric zero, empty list") << QByteArray(R"({"error_code":0,"data":[]})") << "0" << true
                                              << false << QStringList() << "-";
    QTest::newRow("expired by code") << QByteArray(R"({"error_code":"-2"})") << "-2" << false << true
                                     << QStringList() << "-";
    // Code 5 is not the expiry code, so the message alone has to make isTokenExpired() true while
    // the code stays "5".
    QTest::newRow("expired by message") << QByteArray(R"({"error_code":5,"error_msg":"access token expire!"})")
                                        << "5" << false << true << QStringList() << "-";
    // Five elements leave three: " a " is trimmed to "a", null and the empty text are dropped, and
    // the number 5 becomes the text "5".
    QTest::newRow("list of texts") << QByteArray(R"({"error_code":0,"data":[" a ",null,"",5,"b"]})") << "0" << true
                                   << false << QStringList{"a", "5", "b"} << "-";
    QTest::newRow("first object of a list") << QByteArray(R"({"error_code":0,"data":[{"table_id":7},{"table_id":8}]})")
                                            << "0" << true << false << QStringList{"{\"table_id\":7}", "{\"table_id\":8}"}
                                            << "7";
    // Data that is itself an object counts as the first object, and without a list there are no
    // strings.
    QTest::newRow("object data") << QByteArray(R"({"error_code":0,"data":{"table_id":"x"}})") << "0" << true << false
                                 << QStringList() << "x";
    // Only the first element is looked at for firstData(). A text stands there, so the object
    // behind it is not taken, though stringList() still gives it as JSON text.
    QTest::newRow("list led by a text") << QByteArray(R"({"error_code":0,"data":["a",{"table_id":1}]})") << "0"
                                        << true << false << QStringList{"a", "{\"table_id\":1}"} << "-";
    // A missing code reads as empty text and must not pass for the "0" of success.
    QTest::newRow("no code at all") << QByteArray(R"({"data":[]})") << "" << false << false << QStringList() << "-";
}

void TestApiClient::envelopeReading()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, code);
    const ApiResponse response = ApiResponse::fromObject(ordered_json::parse(json.toStdString()));
    QCOMPARE(response.errorCode, code);
    // QTEST compares with the named column of the current row, so these columns need no QFETCH.
    QTEST(response.isSuccess(), "success");
    QTEST(response.isTokenExpired(), "expired");
    QTEST(response.stringList(), "strings");
    QFETCH(QString, firstTableId);
    const auto first = response.firstData();
    // The dash stands for "no first object", as the table id is read only when firstData() found
    // one.
    QCOMPARE(first ? jsonMemberText(*first, "table_id") : QStringLiteral("-"), firstTableId);
}

void TestApiClient::headersInOrder()
{
    QTemporaryDir dir;
    QNetworkAccessManager network;
    ApiClient client(network, dir.path(), m_server.apiBaseUrl());
    client.setApiVersion(QStringLiteral("2.3.15"));
    client.setUserToken(QStringLiteral("tok"));
    client.setClerk(true);

    const ApiHeaders headers = client.buildHeaders();
    QStringList names;
    for (const auto& header : headers)
        names << QString::fromLatin1(header.first);
    // This comparison comes before the indexed checks because a failing QCOMPARE leaves the
    // function, so headers[7] is read only when all eight names are there.
    QCOMPARE(names, (QStringList{"Content-Type", "X-Api-Source", "X-Api-Version", "X-Device-Id", "X-Api-Timestamp",
                                 "Authorization", "Clerk", "Cache-Control"}));
    QCOMPARE(headers[0].second, QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(headers[2].second, QByteArray("2.3.15"));
    QCOMPARE(headers[3].second, client.ensureDeviceId().toUtf8());
    // The value is not fixed, so only its shape of exactly 19 digits can be checked.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{19}$")).match(QString::fromLatin1(headers[4].second)).hasMatch(),
             headers[4].second);
    QCOMPARE(headers[5].second, QByteArray("tok"));
    QCOMPARE(headers[6].second, QByteArray("1"));
    QCOMPARE(headers[7].second, QByteArray("no-cache"));

    client.setUserToken(std::nullopt);
    client.setClerk(false);
    // A multipart body needs a Content-Type with its own boundary, so that header is left out here
    // and the other positions move down by one: eight become seven, and index 5 becomes 4. The two
    // emptied values keep their places in the list.
    const ApiHeaders signedOut = client.multipartHeaders();
    QCOMPARE(signedOut.size(), 7);
    QCOMPARE(signedOut[0].first, QByteArray("X-Api-Source"));
    QCOMPARE(signedOut[4].second, QByteArray());
    QCOMPARE(signedOut[5].second, QByteArray());
}

void TestApiClient::queryEncoding()
{
    QCOMPARE(ApiClient::encodeQuery({}), QByteArray());
    // A space becomes %20 and not +, and the +, & and = inside a value are escaped, so they can't
    // be taken for separators. 小 goes out as its UTF-8 bytes E5 B0 8F. The parameters keep the
    // order given.
    QCOMPARE(ApiClient::encodeQuery({{"userName", " a+b&c=d "}, {"shop_name", "小店 1"}}),
             QByteArray("userName=%20a%2Bb%26c%3Dd%20&shop_name=%E5%B0%8F%E5%BA%97%201"));

    // What the server decodes is exactly what was given: an envelope echo of the message.
    QTemporaryDir dir;
    QNetworkAccessManager network;
    ApiClient client(network, dir.path(), m_server.apiBaseUrl());
    // The literal %20 has to arrive as three characters; with its percent sign unescaped, the
    // server would decode it to a blank.
    const QString tricky = QStringLiteral("a+b & c=d %20 小");
    const ApiResponse response =
        await(client.get(QStringLiteral("_test/envelope"), {{"code", "0"}, {"msg", tricky}}));
    QCOMPARE(response.errorCode, QStringLiteral("0"));
    QCOMPARE(response.errorMsg, tricky);
}

void TestApiClient::noParametersNoQuery()
{
    QTemporaryDir dir;
    RecordingNetwork network;
    ApiClient client(network, dir.path(), m_server.apiBaseUrl());
    const ApiResponse response = await(client.get(QStringLiteral("CheckDeviceAccount")));
    QVERIFY2(response.isSuccess(), qPrintable(response.errorMsg));
    QCOMPARE(network.urls.size(), 1);
    // hasQuery() is also true for an address ending in a bare question mark, so this rules that
    // out too.
    QVERIFY(!network.urls.first().hasQuery());
    QCOMPARE(network.urls.first().path(), QStringLiteral("/php/CheckDeviceAccount"));

    // A full address is used as it is.
    await(client.get(m_server.apiBaseUrl() + QStringLiteral("/CheckDeviceAccount"), {{"x", "1"}}));
    QCOMPARE(network.urls.last().query(), QStringLiteral("x=1"));
}

void TestApiClient::failuresBecomeMessages_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");

    QTest::newRow("502") << "_test/status?code=502" << QStringLiteral("服务器错误（502）");
    QTest::newRow("404") << "_test/status?code=404" << QStringLiteral("服务器错误（404）");
    QTest::newRow("not JSON") << "_test/notjson" << QStringLiteral("服务器响应解析失败");
    QTest::newRow("JSON list") << "_test/array" << QStringLiteral("服务器响应格式异常");
    // The request asks for 3000 ms while the test allows 400 ms, so the client gives up first.
    QTest::newRow("too slow") << "_test/sleep?ms=3000" << QStringLiteral("请求超时，请稍后重试");
}

void TestApiClient::failuresBecomeMessages()
{
    QFETCH(QString, action);
    QTemporaryDir dir;
    QNetworkAccessManager network;
    ApiClient client(network, dir.path(), m_server.apiBaseUrl());
    client.setTimeout(std::chrono::milliseconds(400));
    // The rows carry their own query text, so the whole address is put together here and no
    // parameters are given.
    const ApiResponse response = await(client.get(m_server.apiBaseUrl() + QLatin1Char('/') + action));
    // Each kind of failure gives the same code; only the message tells them apart. Neither data
    // nor raw may hold anything, even in the rows where the server did send a body.
    QCOMPARE(response.errorCode, QStringLiteral("-99"));
    QTEST(response.errorMsg, "message");
    QVERIFY(response.data.is_null());
    QVERIFY(response.raw.empty());
}

void TestApiClient::unreachableServer()
{
    // Starting and stopping a server yields a well-formed address with nothing listening behind
    // it.
    TestServer gone;
    QVERIFY(gone.start());
    const QString address = gone.apiBaseUrl();
    QVERIFY(gone.stop());

    QTemporaryDir dir;
    QNetworkAccessManager network;
    ApiClient client(network, dir.path(), address);
    const ApiResponse response = await(client.get(QStringLiteral("CheckDeviceAccount")));
    QCOMPARE(response.errorCode, QStringLiteral("-99"));
    QCOMPARE(response.errorMsg, QStringLiteral("无法连接到服务器，请检查网络"));

    // An address that can't be used at all gives the general message, not the one about the
    // network.
    ApiClient broken(network, dir.path(), QStringLiteral("not a url"));
    QCOMPARE(await(broken.get(QStringLiteral("CheckDeviceAccount"))).errorMsg, QStringLiteral("请求失败，请稍后重试"));
}

void TestApiClient::tokenExpiryHandledOnce()
{
    QTemporaryDir dir;
    QNetworkAccessManager network;
    ApiClient client(network, dir.path(), m_server.apiBaseUrl());
    int runs = 0;
    // The handling takes a while, as a sign-out with its file work does.
    client.setOnTokenExpired([&runs]() -> QCoro::Task<> {
        // Counted before the pause, so a second handling begun during these 300 ms would show in
        // runs.
        ++runs;
        QTimer pause;
        pause.setSingleShot(true);
        pause.start(300);
        co_await pause;
    });

    // Three expired answers at once: one handling.
    auto expired = [&client] {
        return client.get(QStringLiteral("_test/envelope"), {{"code", "-2"}, {"msg", "x"}});
    };
    // QCoro tasks start when called, so all three requests are under way before the first is
    // awaited. Awaiting them one by one would let a handling end in between.
    auto first = expired();
    auto second = expired();
    auto third = expired();
    const ApiResponse a = await(std::move(first));
    // The caller has its envelope before the handler runs.
    QCOMPARE(a.errorCode, QStringLiteral("-2"));
    const ApiResponse b = await(std::move(second));
    const ApiResponse c = await(std::move(third));
    QVERIFY(b.isTokenExpired() && c.isTokenExpired());
    QTRY_COMPARE(runs, 1);
    QTRY_VERIFY(!client.isHandlingTokenExpiry());
    // Looked at again after the handling has ended, to catch a second one that was only queued
    // behind the first.
    QCOMPARE(runs, 1);

    // Once the handling finished, a later expiry is handled again.
    await(expired());
    QTRY_COMPARE(runs, 2);
    QTRY_VERIFY(!client.isHandlingTokenExpiry());

    // The message alone also counts.
    await(client.get(QStringLiteral("_test/envelope"), {{"code", "9"}, {"msg", "access token expire!"}}));
    QTRY_COMPARE(runs, 3);
    // The handler refers to the local runs, so the test waits for its end before leaving.
    QTRY_VERIFY(!client.isHandlingTokenExpiry());
}

void TestApiClient::deviceId()
{
    QNetworkAccessManager network;
    {
        // A stored id wins, trimmed.
        QTemporaryDir dir;
        QVERIFY(TestSupport::writeAll(dir.filePath("device_id.txt"), " stored-id \n"));
        ApiClient client(network, dir.path(), m_server.apiBaseUrl());
        client.setHardwareIdProvider([] { return QStringLiteral("hardware"); });
        QCOMPARE(client.ensureDeviceId(), QStringLiteral("stored-id"));
    }
    {
        // Then the platform's id, trimmed and remembered in the file.
        QTemporaryDir dir;
        // A file with nothing but blanks counts as no stored id, and the provider is asked.
        QVERIFY(TestSupport::writeAll(dir.filePath("device_id.txt"), "   "));
        ApiClient client(network, dir.path(), m_server.apiBaseUrl());
        client.setHardwareIdProvider([] { return QStringLiteral("  hw-1  "); });
        QCOMPARE(client.ensureDeviceId(), QStringLiteral("hw-1"));
        QCOMPARE(TestSupport::readAll(dir.filePath("device_id.txt")), QByteArray("hw-1"));
    }
    {
        // Else 32 random hexadecimal digits, computed once.
        QTemporaryDir dir;
        ApiClient client(network, dir.path(), m_server.apiBaseUrl());
        // An exception from the provider must not reach the caller; it leads on to the random id.
        client.setHardwareIdProvider([]() -> QString { throw std::runtime_error("no device information"); });
        const QString id = client.ensureDeviceId();
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch(), qPrintable(id));
        QCOMPARE(TestSupport::readAll(dir.filePath("device_id.txt")), id.toUtf8());
        // With the file gone, the same id can only come from the client's memory.
        QFile::remove(dir.filePath("device_id.txt"));
        QCOMPARE(client.ensureDeviceId(), id);

        // The call above must not have written the file again, or this client would read the old
        // id from it. An empty answer from the provider counts as none, so a new id is drawn.
        ApiClient again(network, dir.path(), m_server.apiBaseUrl());
        again.setHardwareIdProvider([] { return QString(); });
        QVERIFY(again.ensureDeviceId() != id);
    }
}

// The tests need an event loop but no windows, hence the guiless main. The class with Q_OBJECT is
// declared in a .cpp file, so its generated moc code has to be included after it.
QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
