// The update flow against the reference server: reading the description,
// the check's decisions, the verified download, the wait for a pending upload
// and the hand-over to the installer (through seams, nothing is installed).

#include "database/local_database.h"
#include "features/update/models/version_history_model.h"
#include "network/api_client.h"
#include "sync/download_service.h"
#include "update/update_service.h"
#include "version/app_version.h"
#include "version/version_history.h"

#include "support/api_test_support.h"
#include "support/test_server.h"
#include "support/test_support.h"

#include <QAbstractItemModelTester>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <memory>

using nlohmann::ordered_json;
using Kind = UpdateCheckResult::Kind;
using Platform = UpdateService::Platform;

// Lets the enum travel through QVariant, which is how QtTest hands table columns to QFETCH.
Q_DECLARE_METATYPE(UpdateCheckResult::Kind)
Q_DECLARE_METATYPE(UpdateService::Platform)

namespace {

// 33 bytes repeated 2000 times make 66,000. The tests compute the digests from this constant, so
// its content can change without touching an expected value.
const QByteArray kInstaller = QByteArrayLiteral("installer bytes of version 0.2.0\n").repeated(2000);

// toHex() writes lower case, so a row that wants an upper-case digest has to convert it itself.
QString hexDigest(const QByteArray& bytes, QCryptographicHash::Algorithm algorithm)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
}

// A description as the service publishes it; `overrides` replaces or adds keys.
QByteArray description(const ordered_json& overrides = ordered_json::object())
{
    // Usable as it stands, with an update status, a readable version and an address, so each row
    // overrides just the field it is about. FileSize is not the size of kInstaller; the downloads
    // succeed all the same, because the digest decides.
    ordered_json json = {{"Code", 0},          {"Msg", ""},           {"UpdateStatus", 1},
                         {"VersionName", "0.2.0"}, {"ModifyContent", "新功能\n修复"},
                         {"DownloadUrl", "https://example.invalid/stockmere.deb"},
                         {"FileSize", 2048},   {"FileMd5", ""}};
    // A null override removes the key, which is how a row describes a missing field:
    // {"UpdateStatus", nullptr} leaves the key out, while {"UpdateStatus", 0} keeps it with the
    // value 0.
    for (const auto& [key, value] : overrides.items()) {
        if (value.is_null())
            json.erase(key);
        else
            json[key] = value;
    }
    const std::string text = json.dump();
    return QByteArray::fromStdString(text);
}

} // namespace

// One reference server and one updates folder serve the whole run, while init() and cleanup()
// build and drop the services and their support directory around every test function and every
// data row. The tests publish a description into the shared folder, let UpdateService check,
// download or install, and replace its process starter, exit handler, upload probe and URL opener
// to watch what it would do to the system.
class TestUpdateService : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void versionCodes_data();
    void versionCodes();
    void installedVersionFallsBackToHistory();
    void descriptionReading_data();
    void descriptionReading();
    void fileSizeText_data();
    void fileSizeText();
    void modifyLinesSplitAtEveryBreak();

    void check_data();
    void check();
    void checkFailures_data();
    void checkFailures();
    void skipVersionIsStored();
    void secondCheckDuringOneReturnsAtOnce();

    void download_data();
    void download();
    void downloadClearsTheFolderAndNamesTheFileItself();
    void downloadUrlGetsTheVersion_data();
    void downloadUrlGetsTheVersion();
    void downloadWithQueryAndFailedTransfer();

    void waitForPendingUpload_data();
    void waitForPendingUpload();
    void installHandsTheFileOver_data();
    void installHandsTheFileOver();
    void installFailureKeepsTheApplication();
    void appStorePage_data();
    void appStorePage();

    void historyReading();
    void historyAssetNamesThisBuild();

private:
    QString updatesDir() const { return m_updates.path(); }
    // The server runs over this folder, so a file written here can be fetched at once under
    // /updates/. A failed QVERIFY in this helper marks the test as failed but returns only from
    // the helper.
    void publish(const QString& name, const QByteArray& bytes)
    {
        QVERIFY(TestSupport::writeAll(QDir(updatesDir()).filePath(name), bytes));
    }
    // The default name must be the one initTestCase publishes, or the download rows would ask for
    // a file that is not there.
    QString installerUrl(const QString& name = QStringLiteral("stockmere_0.2.0_amd64.deb")) const
    {
        return m_server->baseUrl() + QStringLiteral("/updates/") + name;
    }

    std::unique_ptr<TestServer> m_server;
    QTemporaryDir m_updates;
    std::unique_ptr<QTemporaryDir> m_support;
    // Shared by all tests; the services that init() builds over it are dropped in cleanup(),
    // before it goes.
    QNetworkAccessManager m_network;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<DownloadService> m_downloads;
    std::unique_ptr<LocalDatabase> m_database;
    std::unique_ptr<VersionHistory> m_history;
    std::unique_ptr<UpdateService> m_service;
};

void TestUpdateService::initTestCase()
{
    QVERIFY(m_updates.isValid());
    publish(QStringLiteral("stockmere_0.2.0_amd64.deb"), kInstaller);
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->start({QStringLiteral("--updates"), updatesDir()}));
}

void TestUpdateService::init()
{
    // A new directory for every row, so a skipped version, a settings file or an installer from
    // one row cannot sway the next.
    m_support = std::make_unique<QTemporaryDir>();
    QVERIFY(m_support->isValid());
    m_api = std::make_unique<ApiClient>(m_network, m_support->path(), m_server->apiBaseUrl());
    m_downloads = std::make_unique<DownloadService>(m_network, *m_api);
    m_database = std::make_unique<LocalDatabase>(m_support->path());
    m_history = std::make_unique<VersionHistory>();
    m_service = std::make_unique<UpdateService>(m_network, *m_api, *m_downloads, *m_database, *m_history,
                                                m_support->path());
    // A fixed version in place of the build's own, so the expected decisions do not change when
    // the application's version is raised.
    m_service->setInstalledVersion(AppVersion::from(QStringLiteral("0.1.0"), {}));
    m_service->setPlatform(Platform::linuxDesktop);
    // No test starts a program or ends the process by accident: the default starter refuses, and
    // the default exit handler fails the test. Tests of the installation put their own in place.
    m_service->setProcessStarter([](const QString&, const QStringList&, QString*) { return false; });
    m_service->setExitHandler([] { QFAIL("the application must not end in this test"); });
    // The updates folder outlives the row, so descriptions published earlier are removed here. The
    // row "no description published" depends on it.
    QFile::remove(QDir(updatesDir()).filePath(QStringLiteral("update_api_win.json")));
    QFile::remove(QDir(updatesDir()).filePath(QStringLiteral("update_api_linux.json")));
}

void TestUpdateService::cleanup()
{
    // The reverse of the order in init(): each object goes before those it was built over, and the
    // support directory is removed last, when nothing works in it any more.
    m_service.reset();
    m_history.reset();
    m_database.reset();
    m_downloads.reset();
    m_api.reset();
    m_support.reset();
}

void TestUpdateService::versionCodes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    // Each part after the first takes two decimal digits: 2.3.9 is 2 × 10000 + 3 × 100 + 9 =
    // 20309. Codes thus order 2.3.10 after 2.3.9, which comparing the text would not, and 2.3.99
    // (20399) still lies below 2.4 (20400).
    QTest::newRow("2.3.9") << "2.3.9" << 20309;
    QTest::newRow("2.3.10") << "2.3.10" << 20310;
    QTest::newRow("2.3.15") << "2.3.15" << 20315;
    QTest::newRow("2.4") << "2.4" << 20400;
    QTest::newRow("2.3.99") << "2.3.99" << 20399;
    // Text around the number is passed over, a missing part counts as 0, and a fourth part does
    // not reach the code.
    QTest::newRow("prefix") << "ver1.2" << 10200;
    QTest::newRow("suffix") << " 1.0.0-beta " << 10000;
    QTest::newRow("fourth part ignored") << "1.2.3.4" << 10203;
    // Text without digits gives 0 and no error; in descriptionReading_data the version "beta"
    // makes a description invalid.
    QTest::newRow("no digits") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestUpdateService::versionCodes()
{
    QFETCH(QString, name);
    QFETCH(int, code);
    QCOMPARE(AppVersion::codeOf(name), code);
}

void TestUpdateService::installedVersionFallsBackToHistory()
{
    // The first text wins once trimmed. When it is blank the second takes its place, so "  " with
    // "1.4.2" gives 1.4.2 and the code 10402.
    QCOMPARE(AppVersion::from(QStringLiteral(" 2.3.9 "), QStringLiteral("1.0.0")),
             (AppVersion{QStringLiteral("2.3.9"), 20309}));
    QCOMPARE(AppVersion::from(QStringLiteral("  "), QStringLiteral("1.4.2")), (AppVersion{QStringLiteral("1.4.2"), 10402}));
    QCOMPARE((AppVersion{QStringLiteral("2.3.15"), 20315}).text(), QStringLiteral("2.3.15(20315)"));
}

void TestUpdateService::descriptionReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<QString>("md5");
    QTest::addColumn<bool>("mandatory");
    QTest::newRow("usable") << description() << true << 2048 << "" << false;
    // Being invalid does not stop the reading: these rows still expect the file size of 2048.
    QTest::newRow("Code 1") << description({{"Code", 1}}) << false << 2048 << "" << false;
    QTest::newRow("UpdateStatus 0") << description({{"UpdateStatus", 0}}) << false << 2048 << "" << false;
    QTest::newRow("UpdateStatus missing") << description({{"UpdateStatus", nullptr}}) << false << 2048 << "" << false;
    QTest::newRow("empty DownloadUrl") << description({{"DownloadUrl", "  "}}) << false << 2048 << "" << false;
    QTest::newRow("no version") << description({{"VersionName", "beta"}}) << false << 2048 << "" << false;
    // Numbers may come as text with spaces around them. " 0 " passes as success, and the status
    // "2" makes the update mandatory.
    QTest::newRow("numbers as text") << description({{"Code", " 0 "}, {"UpdateStatus", "2"}, {"FileSize", "900"}})
                                     << true << 900 << "" << true;
    QTest::newRow("float truncated") << description({{"FileSize", 2048.9}}) << true << 2048 << "" << false;
    // A size that cannot be read becomes 0 and leaves the description valid, since the size is for
    // display; fileSizeText() then gives an empty text.
    QTest::newRow("unreadable number") << description({{"FileSize", "big"}}) << true << 0 << "" << false;
    // With FileSize and FileMd5 removed, the values come from ApkSize and ApkMd5. The digest is
    // trimmed and put in lower case whichever key it comes from.
    QTest::newRow("older keys") << description({{"FileSize", nullptr}, {"FileMd5", nullptr}, {"ApkSize", 512},
                                                {"ApkMd5", " ABCDEF "}})
                                << true << 512 << "abcdef" << false;
    QTest::newRow("digest lower-cased") << description({{"FileMd5", "D41D8CD98F00B204E9800998ECF8427E"}}) << true << 2048
                                        << "d41d8cd98f00b204e9800998ecf8427e" << false;
}

void TestUpdateService::descriptionReading()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, valid);
    QFETCH(int, fileSize);
    QFETCH(QString, md5);
    QFETCH(bool, mandatory);
    const AppUpdateInfo info = AppUpdateInfo::fromJson(ordered_json::parse(json.toStdString()));
    QCOMPARE(info.isValid(), valid);
    QCOMPARE(info.fileSize, fileSize);
    QCOMPARE(info.fileMd5, md5);
    QCOMPARE(info.isMandatory(), mandatory);
    QCOMPARE(info.source, UpdateSource::windowsInstaller);
    // An update needs both a valid description and a higher code. Version 0.2.0 has the code 200,
    // below 10000, so the answer here is no; check_data covers the cases where it is yes.
    QCOMPARE(info.hasUpdateOver(10000), valid && info.versionCode > 10000);
}

void TestUpdateService::fileSizeText_data()
{
    QTest::addColumn<int>("kilobytes");
    QTest::addColumn<QString>("text");
    // The size is given in kilobytes and changes to megabytes at 1024: 1023 stays "1023 KB", 1536
    // / 1024 gives "1.5 MB". Zero and negative sizes give no text, so no made-up size is shown.
    QTest::newRow("2048") << 2048 << "2.0 MB";
    QTest::newRow("900") << 900 << "900 KB";
    QTest::newRow("1024") << 1024 << "1.0 MB";
    QTest::newRow("1023") << 1023 << "1023 KB";
    QTest::newRow("1536") << 1536 << "1.5 MB";
    QTest::newRow("0") << 0 << "";
    QTest::newRow("negative") << -5 << "";
}

void TestUpdateService::fileSizeText()
{
    QFETCH(int, kilobytes);
    QFETCH(QString, text);
    AppUpdateInfo info;
    info.fileSize = kilobytes;
    QCOMPARE(info.fileSizeText(), text);
}

void TestUpdateService::modifyLinesSplitAtEveryBreak()
{
    AppUpdateInfo info;
    // Holds all three kinds of line break, CR LF, CR and LF, together with blank lines and spaces
    // at the edges. Lines are trimmed and empty ones dropped, so four remain.
    info.modifyContent = QStringLiteral("一、新功能\r\n  二、修复 \r\r三\n\n  \n四");
    QCOMPARE(info.modifyLines(), (QStringList{QStringLiteral("一、新功能"), QStringLiteral("二、修复"),
                                              QStringLiteral("三"), QStringLiteral("四")}));
}

void TestUpdateService::check_data()
{
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<Kind>("expected");
    const QByteArray newer = description();
    QTest::newRow("newer") << "0.1.0" << newer << 0 << true << Kind::UpdateAvailable;
    // 20310 against 20309: an update is found although the text "2.3.10" sorts before "2.3.9".
    QTest::newRow("2.3.9 offered 2.3.10") << "2.3.9" << description({{"VersionName", "2.3.10"}}) << 0 << true
                                          << Kind::UpdateAvailable;
    QTest::newRow("2.3.99 offered 2.4") << "2.3.99" << description({{"VersionName", "2.4"}}) << 0 << true
                                        << Kind::UpdateAvailable;
    QTest::newRow("same version") << "0.2.0" << newer << 0 << true << Kind::UpdateNotNeeded;
    QTest::newRow("older offered") << "0.3.0" << newer << 0 << false << Kind::UpdateNotNeeded;
    QTest::newRow("Code 1") << "0.1.0" << description({{"Code", 1}}) << 0 << false << Kind::UpdateNotNeeded;
    QTest::newRow("UpdateStatus 0") << "0.1.0" << description({{"UpdateStatus", 0}}) << 0 << false
                                    << Kind::UpdateNotNeeded;
    QTest::newRow("empty DownloadUrl") << "0.1.0" << description({{"DownloadUrl", ""}}) << 0 << false
                                       << Kind::UpdateNotNeeded;
    // 200 is the code of the offered 0.2.0. A skip silences just that version and just the silent
    // check: asking by hand still offers it, and a stored 199 has no effect.
    QTest::newRow("skipped, silent") << "0.1.0" << newer << 200 << true << Kind::UpdateNotNeeded;
    QTest::newRow("skipped, by hand") << "0.1.0" << newer << 200 << false << Kind::UpdateAvailable;
    QTest::newRow("another skipped, silent") << "0.1.0" << newer << 199 << true << Kind::UpdateAvailable;
    // Status 2 overrides the stored skip even in a silent check.
    QTest::newRow("mandatory ignores skip") << "0.1.0" << description({{"UpdateStatus", 2}}) << 200 << true
                                            << Kind::UpdateAvailable;
    // A server without a description means there is nothing to update to, not a failure;
    // checkFailures() covers the answers that do count as one.
    QTest::newRow("no description published") << "0.1.0" << QByteArray() << 0 << false << Kind::UpdateNotNeeded;
}

void TestUpdateService::check()
{
    QFETCH(QString, installed);
    QFETCH(QByteArray, json);
    QFETCH(int, skipped);
    QFETCH(bool, silent);
    QFETCH(Kind, expected);
    // An empty json means that nothing is published for this platform, as init() has removed what
    // an earlier row left.
    if (!json.isEmpty())
        publish(QStringLiteral("update_api_linux.json"), json);
    // The other platform's description never counts.
    publish(QStringLiteral("update_api_win.json"), description({{"VersionName", "9.9.9"}, {"UpdateStatus", 2}}));
    if (skipped)
        m_service->skipVersion(skipped);
    m_service->setInstalledVersion(AppVersion::from(installed, {}));

    const UpdateCheckResult result = TestSupport::await(m_service->check(silent));
    QCOMPARE(result.kind, expected);
    QVERIFY(!m_service->checking());
    // The condition also keeps the row with an empty json away from parse(), which would throw on
    // it.
    if (expected == Kind::UpdateAvailable)
        QCOMPARE(result.info.versionCode, AppUpdateInfo::fromJson(ordered_json::parse(json.toStdString())).versionCode);

    // The Windows edition asks its own description.
    m_service->setPlatform(Platform::windowsDesktop);
    m_service->setInstalledVersion(AppVersion::from(QStringLiteral("9.9.8"), {}));
    QCOMPARE(TestSupport::await(m_service->check(true)).info.versionName, QStringLiteral("9.9.9"));
}

void TestUpdateService::checkFailures_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("serverDown");
    // A page that is no JSON and JSON of the wrong shape both have to end as a failed check with a
    // message, not as an exception or as "no update".
    QTest::newRow("not JSON") << QByteArray("<html>") << false;
    QTest::newRow("JSON, not an object") << QByteArray("[1,2]") << false;
    QTest::newRow("unreachable") << QByteArray() << true;
}

void TestUpdateService::checkFailures()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, serverDown);
    // Nothing is expected to listen at this address, so the request fails without an answer. The
    // row's body is not published, because no server would be asked for it.
    if (serverDown)
        m_api->setBaseUrl(QStringLiteral("http://127.0.0.1:9/php"));
    else
        publish(QStringLiteral("update_api_linux.json"), body);
    const UpdateCheckResult result = TestSupport::await(m_service->check(false));
    QCOMPARE(result.kind, Kind::UpdateCheckFailed);
    QCOMPARE(result.message, QStringLiteral("网络异常，请稍后重试"));
    // The flag has to fall after a failure too, or every later check would be turned away as a
    // second one.
    QVERIFY(!m_service->checking());
}

void TestUpdateService::skipVersionIsStored()
{
    // Without a skip file the code is 0, which stands for nothing skipped.
    QCOMPARE(m_service->skippedVersionCode(), 0);
    TestSupport::await(m_service->skipVersion(20310));
    const QByteArray stored = TestSupport::readAll(QDir(m_support->path()).filePath(UpdateService::kSkipFile));
    // Written as a number under this key; the lines below show that reading is more lenient than
    // writing.
    QCOMPARE(ordered_json::parse(stored.toStdString()).at("skippedVersionCode").get<int>(), 20310);
    // A code stored as text still counts; a broken file counts as nothing skipped.
    QVERIFY(TestSupport::writeAll(QDir(m_support->path()).filePath(UpdateService::kSkipFile),
                                  R"({"skippedVersionCode":" 20311 "})"));
    QCOMPARE(m_service->skippedVersionCode(), 20311);
    QVERIFY(TestSupport::writeAll(QDir(m_support->path()).filePath(UpdateService::kSkipFile), "{broken"));
    QCOMPARE(m_service->skippedVersionCode(), 0);
}

void TestUpdateService::secondCheckDuringOneReturnsAtOnce()
{
    publish(QStringLiteral("update_api_linux.json"), description());
    // The call runs up to its first wait before it returns, so checking() is already true on the
    // next line without the event loop having turned.
    auto first = m_service->check(false);
    QVERIFY(m_service->checking());
    // The second caller is told that no update is needed although one is published, so a single
    // offer comes out of two overlapping checks. The first check goes on undisturbed and still
    // finds the update.
    QCOMPARE(TestSupport::await(m_service->check(false)).kind, Kind::UpdateNotNeeded);
    QCOMPARE(TestSupport::await(std::move(first)).kind, Kind::UpdateAvailable);
    QVERIFY(!m_service->checking());
}

void TestUpdateService::download_data()
{
    QTest::addColumn<QString>("md5");
    QTest::addColumn<QString>("sha256");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("error");
    const QString md5 = hexDigest(kInstaller, QCryptographicHash::Md5);
    const QString sha = hexDigest(kInstaller, QCryptographicHash::Sha256);
    // Has the length of an MD5 digest but is not the digest of kInstaller, so it passes for a
    // digest and fails the comparison.
    const QString wrong = QString(32, QLatin1Char('0'));
    // {served}, {port} and {server} stand for values of the running server and are replaced in
    // download().
    const QString served = QStringLiteral("{served}");
    const QString refusedDigest = QStringLiteral("更新信息缺少安装包校验值，无法安全安装，请稍后重试或联系客服");
    const QString badFile = QStringLiteral("安装包校验失败，请重新下载");
    const QString badUrl = QStringLiteral("安装包下载地址不安全，已拒绝下载");
    QTest::newRow("MD5 matches") << md5 << "" << served << "";
    QTest::newRow("MD5 upper-case in the description") << md5.toUpper() << "" << served << "";
    QTest::newRow("SHA-256 matches") << "" << sha << served << "";
    // Where both digests are given, SHA-256 alone decides: a right one outweighs a wrong MD5, and
    // in the next row a wrong one is not rescued by a right MD5.
    QTest::newRow("SHA-256 preferred over a wrong MD5") << wrong << sha << served << "";
    QTest::newRow("wrong SHA-256 fails despite a right MD5") << md5 << QString(64, QLatin1Char('0')) << served
                                                            << badFile;
    QTest::newRow("wrong MD5") << wrong << "" << served << badFile;
    // Without any digest the download is refused, since the file could not be checked once it had
    // arrived.
    QTest::newRow("no digest refused") << "" << "" << served << refusedDigest;
    // Plain http is accepted for the server the application itself uses, and both host and port
    // must match: the same path on another host or another port is refused.
    QTest::newRow("http to a foreign host") << md5 << "" << "http://127.0.0.2:{port}/updates/stockmere_0.2.0_amd64.deb"
                                            << badUrl;
    QTest::newRow("http to another port") << md5 << "" << "http://127.0.0.1:9/updates/stockmere_0.2.0_amd64.deb"
                                          << badUrl;
    QTest::newRow("not a web address") << md5 << "" << "file:///etc/passwd" << badUrl;
    // https passes the address check on any host, so this row fails later and gives the network
    // message instead of the one about the address.
    QTest::newRow("https that cannot be reached") << md5 << "" << "https://127.0.0.1:9/stockmere.deb"
                                                  << "下载失败，请检查网络后重试";
    QTest::newRow("missing file") << md5 << "" << "{server}/updates/missing.deb" << "下载失败，请检查网络后重试";
}

void TestUpdateService::download()
{
    QFETCH(QString, md5);
    QFETCH(QString, sha256);
    QFETCH(QString, url);
    QFETCH(QString, error);
    AppUpdateInfo info = AppUpdateInfo::fromJson(ordered_json::parse(description().toStdString()));
    // The digest goes through fromJson so that it is trimmed and put in lower case as in a real
    // description; the upper-case row depends on this.
    info.fileMd5 = AppUpdateInfo::fromJson(ordered_json{{"FileMd5", md5.toStdString()}}).fileMd5;
    info.fileSha256 = sha256;
    info.downloadUrl = url == QLatin1String("{served}") ? installerUrl()
                                                        : QString(url)
                                                              .replace(QStringLiteral("{port}"),
                                                                       QString::number(m_server->port()))
                                                              .replace(QStringLiteral("{server}"), m_server->baseUrl());
    QStringList errors;
    QList<double> progress;
    const auto file = TestSupport::await(m_service->downloadInstaller(
        info, [&](const QString& message) { errors.append(message); }, [&](double value) { progress.append(value); }));
    QVERIFY(!m_service->downloading());
    // The target name is set by the platform and not taken from the address, which ends in
    // stockmere_0.2.0_amd64.deb.
    const QString target = QDir(m_service->updatesDirectory()).filePath(QStringLiteral("stockmere-update.deb"));
    if (error.isEmpty()) {
        QVERIFY(errors.isEmpty());
        QCOMPARE(file.value_or(QString()), target);
        QCOMPARE(TestSupport::readAll(target), kInstaller);
        QVERIFY(!progress.isEmpty());
        // Whatever steps came before, a finished download reports exactly 1.0 last.
        QCOMPARE(progress.last(), 1.0);
    } else {
        QVERIFY(!file);
        // Exactly one message for each failure; a second would show the user two errors for one
        // download.
        QCOMPARE(errors, QStringList{error});
        // A file that failed its check, or never came whole, is not left behind.
        QVERIFY(!QFile::exists(target));
    }
}

void TestUpdateService::downloadClearsTheFolderAndNamesTheFileItself()
{
    QDir folder(m_service->updatesDirectory());
    // A subfolder and an old installer, to see what clearing takes: files go, folders stay.
    QVERIFY(folder.mkpath(QStringLiteral("kept")));
    QVERIFY(TestSupport::writeAll(folder.filePath(QStringLiteral("stockmere_tablet_0.1.9.exe")), "old"));
    AppUpdateInfo info = AppUpdateInfo::fromJson(ordered_json::parse(description().toStdString()));
    // The description's version text never becomes a path.
    info.versionName = QStringLiteral("../../0.2.0");
    info.downloadUrl = installerUrl();
    info.fileMd5 = hexDigest(kInstaller, QCryptographicHash::Md5);
    const auto file = TestSupport::await(m_service->downloadInstaller(info));
    QVERIFY(file);
    QCOMPARE(folder.entryList(QDir::Files), QStringList{QStringLiteral("stockmere-update.deb")});
    QVERIFY(folder.exists(QStringLiteral("kept")));

    // The extension follows the platform that is set, not the system the test runs on.
    m_service->setPlatform(Platform::windowsDesktop);
    QCOMPARE(m_service->installerFileName(), QStringLiteral("stockmere-update.exe"));
}

void TestUpdateService::downloadUrlGetsTheVersion_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    // The version code is added as v=200, after "?" when the address has no query and after "&"
    // when it has one; the query already there stays as it was.
    QTest::newRow("no query") << "https://a.example/x.exe" << "https://a.example/x.exe?v=200";
    QTest::newRow("with query") << "https://a.example/x.exe?token=1" << "https://a.example/x.exe?token=1&v=200";
}

void TestUpdateService::downloadUrlGetsTheVersion()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    AppUpdateInfo info;
    info.downloadUrl = url;
    info.versionCode = 200;
    QCOMPARE(UpdateService::downloadUrlFor(info), expected);
}

void TestUpdateService::downloadWithQueryAndFailedTransfer()
{
    AppUpdateInfo info = AppUpdateInfo::fromJson(ordered_json::parse(description().toStdString()));
    // The address has a query of its own here, so the real transfer runs with both parameters, and
    // with SHA-256 as the single digest.
    info.downloadUrl = installerUrl() + QStringLiteral("?channel=stable");
    info.fileSha256 = hexDigest(kInstaller, QCryptographicHash::Sha256);
    QVERIFY(TestSupport::await(m_service->downloadInstaller(info)));

    // A second download while one runs gives nothing at once.
    auto first = m_service->downloadInstaller(info);
    QVERIFY(m_service->downloading());
    QStringList errors;
    // The second call gives no file and no error message, because the running download is not a
    // failure. Awaiting the first afterwards shows that it was neither stopped nor cleared away.
    QVERIFY(!TestSupport::await(m_service->downloadInstaller(info, [&](const QString& e) { errors.append(e); })));
    QVERIFY(errors.isEmpty());
    QVERIFY(TestSupport::await(std::move(first)));
}

void TestUpdateService::waitForPendingUpload_data()
{
    QTest::addColumn<int>("cleanAfter");  // polls that still see the mark; -1: never clean
    QTest::addColumn<bool>("probeFails");
    QTest::addColumn<int>("expectedPolls");
    // The look that finds the upload finished counts too, so three dirty looks make four in all.
    // Without an end the limit decides: 100 ms / 10 ms = 10 looks.
    QTest::newRow("nothing pending") << 0 << false << 1;
    QTest::newRow("upload ends after three looks") << 3 << false << 4;
    QTest::newRow("upload never ends: limit") << -1 << false << 10;
    QTest::newRow("asking fails") << -1 << true << 1;
}

void TestUpdateService::waitForPendingUpload()
{
    QFETCH(int, cleanAfter);
    QFETCH(bool, probeFails);
    QFETCH(int, expectedPolls);
    int polls = 0;
    m_service->setDirtyProbe([&] {
        ++polls;
        // A state that cannot be read must not hold up the installation: the wait takes in the
        // exception and ends after this one look.
        if (probeFails)
            throw std::runtime_error("unreadable");
        // True means an upload is still pending. With cleanAfter 3, looks 1 to 3 say yes and look
        // 4 says no; a negative value says yes for ever.
        return cleanAfter < 0 || polls <= cleanAfter;
    });
    // The real 10 s / 500 ms in a tenth: the count of looks is what matters.
    m_service->setUploadWait(std::chrono::milliseconds(100), std::chrono::milliseconds(10));
    TestSupport::await(m_service->waitForPendingUpload());
    QCOMPARE(polls, expectedPolls);

    // The shipped limits give twenty looks at most.
    QCOMPARE(UpdateService::kUploadWaitLimit / UpdateService::kUploadWaitInterval, 20);
}

void TestUpdateService::installHandsTheFileOver_data()
{
    QTest::addColumn<Platform>("platform");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("command");  // "{file}" is the package
    // On Windows the package itself is the program and the switches are its arguments; the row has
    // no settings file.
    QTest::newRow("Windows installer, silent") << Platform::windowsDesktop << QByteArray()
                                               << QStringList{"{file}", "/SILENT", "/CLOSEAPPLICATIONS",
                                                              "/RESTARTAPPLICATIONS", "/NORESTART"};
    QTest::newRow("Linux, set command") << Platform::linuxDesktop
                                        << QByteArray(R"({"linuxInstallCommand":["pkexec","apt-get","install","-y","{file}"]})")
                                        << QStringList{"pkexec", "apt-get", "install", "-y", "{file}"};
    // A command without the {file} placeholder gets the package as its last argument.
    QTest::newRow("Linux, file appended") << Platform::linuxDesktop
                                          << QByteArray(R"({"linuxInstallCommand":["xdg-open"]})")
                                          << QStringList{"xdg-open", "{file}"};
    // The command must be a list of words. A single string is not split or run; the built-in
    // command is used instead.
    QTest::newRow("Linux, a broken setting keeps the default") << Platform::linuxDesktop
                                                               << QByteArray(R"({"linuxInstallCommand":"rm -rf /"})")
                                                               << UpdateSettings::defaultLinuxInstallCommand();
}

void TestUpdateService::installHandsTheFileOver()
{
    QFETCH(Platform, platform);
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, command);
    if (!settings.isEmpty())
        QVERIFY(TestSupport::writeAll(QDir(m_support->path()).filePath(UpdateSettings::kFileName), settings));
    // Loaded after the file was written: the settings are read here once and handed to the
    // service, which was built in init() before the file existed.
    m_service->setSettings(UpdateSettings::load(m_support->path()));
    m_service->setPlatform(platform);
    const QString file = QDir(m_support->path()).filePath(QStringLiteral("stockmere-update.pkg"));
    QVERIFY(TestSupport::writeAll(file, "package"));

    // Both the probe, the starter and the exit handler write into this list, so the final
    // comparison proves their order and that each ran once.
    QStringList steps;
    m_service->setDirtyProbe([&] {
        steps.append(QStringLiteral("asked upload"));
        return false;
    });
    QStringList started;
    m_service->setProcessStarter([&](const QString& program, const QStringList& arguments, QString*) {
        started = QStringList{program} + arguments;
        steps.append(QStringLiteral("started"));
        return true;
    });
    m_service->setExitHandler([&] { steps.append(QStringLiteral("exit")); });
    // The shipped delay before the exit would just slow the test down.
    m_service->setExitDelay(std::chrono::milliseconds(1));

    QVERIFY(TestSupport::await(m_service->installAndExit(file)));
    // The path is expected with the separators of the system the test runs on, in every place
    // where the row wrote {file}.
    QCOMPARE(started, command.replaceInStrings(QStringLiteral("{file}"), QDir::toNativeSeparators(file)));
    // The pending upload is asked about before the installer starts, and the exit comes last. As
    // this is compared right after the await, the task must not finish before the exit handler has
    // run.
    QCOMPARE(steps, (QStringList{"asked upload", "started", "exit"}));
}

void TestUpdateService::installFailureKeepsTheApplication()
{
    m_service->setDirtyProbe([] { return false; });
    bool exited = false;
    // Takes the place of the failing handler from init(), so that the test can state at the end
    // that no exit was asked for.
    m_service->setExitHandler([&] { exited = true; });
    const QString file = QDir(m_support->path()).filePath(QStringLiteral("stockmere-update.deb"));
    // No file, then a file the platform will not start.
    QVERIFY(!TestSupport::await(m_service->installAndExit(file)));
    QVERIFY(TestSupport::writeAll(file, "package"));
    // Reports the reason through the pointer, as a platform that refuses to start the program
    // would. The application must stay open then, because nothing is going to replace it.
    m_service->setProcessStarter([](const QString&, const QStringList&, QString* error) {
        *error = QStringLiteral("permission denied");
        return false;
    });
    QVERIFY(!TestSupport::await(m_service->installAndExit(file)));
    QVERIFY(!exited);
}

void TestUpdateService::appStorePage_data()
{
    QTest::addColumn<QString>("downloadUrl");
    QTest::addColumn<int>("opensAt");  // which attempt opens; 0: none
    QTest::addColumn<QStringList>("tried");
    const QString page = QStringLiteral("https://apps.apple.com/cn/app/id1");
    const QString store = QStringLiteral("macappstores://apps.apple.com/cn/app/id1");
    const QString fallback = UpdateSettings().appStorePageUrl;
    // The store address is the page address with macappstores in place of https. It is tried
    // first, and the web page follows only when it does not open.
    QTest::newRow("store app") << page << 1 << QStringList{store};
    QTest::newRow("web page after the store app") << page << 2 << QStringList{store, page};
    QTest::newRow("neither") << page << 0 << QStringList{store, page};
    // An address on another host is not opened in any form: both attempts use the default page
    // from the settings.
    QTest::newRow("foreign host gives the default page")
        << "https://evil.example/app" << 2
        << QStringList{QString(fallback).replace(QStringLiteral("https://"), QStringLiteral("macappstores://")),
                       fallback};
}

void TestUpdateService::appStorePage()
{
    QFETCH(QString, downloadUrl);
    QFETCH(int, opensAt);
    QFETCH(QStringList, tried);
    QStringList opened;
    m_service->setUrlOpener([&](const QUrl& url) {
        opened.append(url.toString());
        // Answers yes at the attempt the row names. The list has at least one entry by now, so
        // with opensAt 0 no attempt ever succeeds.
        return opened.size() == opensAt;
    });
    AppUpdateInfo info;
    info.downloadUrl = downloadUrl;
    info.source = UpdateSource::macAppStore;
    QCOMPARE(TestSupport::await(m_service->openAppStore(info)), opensAt != 0);
    QCOMPARE(opened, tried);
}

void TestUpdateService::historyReading()
{
    // Covers the leniency of the reader in one text: spaces around the version, the title and the
    // items, blank items, a section without items, an entry without sections, and the {platform}
    // placeholder in the summary.
    const QList<VersionHistory::Entry> entries = VersionHistory::parse(R"({"versions":[
        {"version":" 0.2.0 ","date":"2027-02-01","summary":"{platform}：新版本","sections":[
            {"title":" 新功能 ","items":[" 一 ","","  ", "二"]}, {"title":"修复"}]},
        {"version":"0.1.0","date":"2027-01-01","summary":"","sections":[]}]})");
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].version, QStringLiteral("0.2.0"));
    QCOMPARE(entries[0].summary, VersionHistory::platformLabel() + QStringLiteral("：新版本"));
    QCOMPARE(entries[0].sections.size(), 2);
    QCOMPARE(entries[0].sections[0].title, QStringLiteral("新功能"));
    QCOMPARE(entries[0].sections[0].items, (QStringList{QStringLiteral("一"), QStringLiteral("二")}));
    QVERIFY(entries[0].sections[1].items.isEmpty());

    VersionHistoryModel model;
    // Attached before the entries are set, so it also watches the model's signals during the
    // change and reports a breach as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setEntries(entries);
    QCOMPARE(model.rowCount(), 2);
    // The first entry counts as the current version, so the log has to be kept with the newest on
    // top.
    QCOMPARE(model.index(0).data(VersionHistoryModel::CurrentRole).toBool(), true);
    QCOMPARE(model.index(1).data(VersionHistoryModel::CurrentRole).toBool(), false);
    QCOMPARE(model.index(0).data(VersionHistoryModel::SectionsRole).toList().size(), 2);

    // Unreadable or missing: an empty history, and the fallback version.
    QVERIFY(VersionHistory::parse("not json").isEmpty());
    VersionHistory missing(QStringLiteral(":/no/such/history.json"));
    missing.init();
    // Loaded means that init() has finished, not that it found anything: a missing file must not
    // leave the application waiting for its history.
    QVERIFY(missing.isLoaded());
    QVERIFY(missing.entries().isEmpty());
    QCOMPARE(missing.currentVersion(), QStringLiteral("1.0.0"));
}

void TestUpdateService::historyAssetNamesThisBuild()
{
    VersionHistory history;
    history.init();
    QVERIFY(!history.entries().isEmpty());
    // The log's newest entry is the version this build carries.
    QVERIFY(!AppVersion::buildVersion().isEmpty());
    // Ties the shipped log to the build: raising the build version without adding an entry for it
    // at the top fails here.
    QCOMPARE(history.currentVersion(), AppVersion::buildVersion());
    QCOMPARE(AppVersion::installed(history).name, AppVersion::buildVersion());
    for (const VersionHistory::Entry& entry : history.entries()) {
        // The placeholder has to be filled in while reading, or users would see it as raw text; an
        // entry without sections would have nothing to show.
        QVERIFY(!entry.summary.contains(QStringLiteral("{platform}")));
        QVERIFY(!entry.sections.isEmpty());
    }
}

// The tests need an event loop for the network and the timers but no window, so this runs on a
// machine without a display.
QTEST_GUILESS_MAIN(TestUpdateService)
#include "tst_update_service.moc"
