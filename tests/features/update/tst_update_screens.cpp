// The update dialog, the check card and the version history through the real
// QML against the reference server; the installer start and the exit are seams.

#include "features/update/controllers/update_check_controller.h"
#include "features/update/controllers/update_dialog_controller.h"
#include "features/update/controllers/update_offer.h"
#include "features/update/controllers/update_prompt.h"

#include "support/api_test_support.h"
#include "support/quick_test_support.h"
#include "support/test_server.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

// The tests share one server, one window and one update service, set up once in initTestCase().
// Anything a test leaves in the service, in the updates directory or in the seams reaches the next
// test unless init() or cleanup() undoes it.
class TestUpdateScreens : public QuickTestSupport::QmlScreenTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase() { tearDownScreen(); }

    void dialogDownloadsThenInstalls();
    void dialogStates_data();
    void dialogStates();
    void failedCheckOfTheFileBringsTheButtonsBack();
    void skipStoresTheVersionAndCloses();
    void historyViewChecksByHand_data();
    void historyViewChecksByHand();
    void startupOfferWaitsForASignedInPage();

private:
    // The defaults describe the package that initTestCase() really writes: the URL leads to it and
    // FileMd5 is the hash of m_package, so a download passes the check. FileSize is only the
    // announced size, in KB: 2048 shows as 2.0 MB, while m_package is 19 * 4000 = 76000 bytes.
    AppUpdateInfo info(const ordered_json& overrides = ordered_json::object()) const
    {
        ordered_json json = {{"Code", 0},
                             {"UpdateStatus", 1},
                             {"VersionName", "0.2.0"},
                             {"ModifyContent", "新增应用更新\n修复已知问题"},
                             {"DownloadUrl", (m_server.baseUrl() + QStringLiteral("/updates/stockmere.deb")).toStdString()},
                             {"FileSize", 2048},
                             {"FileMd5", QCryptographicHash::hash(m_package, QCryptographicHash::Md5).toHex().toStdString()}};
        // Overrides come after the defaults and replace them key by key, so {"UpdateStatus", 2}
        // changes that one value and leaves the rest valid.
        for (const auto& [key, value] : overrides.items())
            json[key] = value;
        return AppUpdateInfo::fromJson(json);
    }
    // Puts the answer into the directory the server was started on, and init() removes it again
    // before the next test. A failing QVERIFY in here only leaves this helper: the failure is
    // recorded, but the calling test goes on.
    void publish(const AppUpdateInfo& offered)
    {
        ordered_json json = {{"Code", offered.code},           {"UpdateStatus", offered.updateStatus},
                             {"VersionName", offered.versionName.toStdString()},
                             {"DownloadUrl", offered.downloadUrl.toStdString()},
                             {"FileMd5", offered.fileMd5.toStdString()}};
        QVERIFY(TestSupport::writeAll(m_updates.filePath(QStringLiteral("update_api_linux.json")),
                                      QByteArray::fromStdString(json.dump())));
    }
    // An UpdateDialog in a holder item, opened on `offer`.
    QObject* openDialog(UpdateOffer* offer)
    {
        // m_holder owns the dialog until cleanup() or the next create(). When the QML fails to
        // load, the error is logged and null is returned, so callers must check the result before
        // using it.
        m_holder = create("import QtQuick\nItem { UpdateDialog { objectName: \"updateDialog\" } }", QSize(1280, 800));
        if (!m_holder)
            qWarning().noquote() << m_createError;
        QObject* dialog = m_holder ? m_holder->findChild<QObject*>(QStringLiteral("updateDialog")) : nullptr;
        if (dialog) {
            // The offer goes in before open(), so that the dialog never opens without one.
            dialog->setProperty("offer", QVariant::fromValue(offer));
            QMetaObject::invokeMethod(dialog, "open");
        }
        return dialog;
    }
    UpdateDialogController* controllerOf(QObject* dialog) const
    {
        // value() gives null when the property is missing or holds another type.
        return dialog->property("controller").value<UpdateDialogController*>();
    }

    const QByteArray m_package = QByteArray("a package of 0.2.0\n").repeated(4000);
    // Declared before m_server and therefore destroyed after it: the directory stays on disk until
    // the server object is gone.
    QTemporaryDir m_updates;
    TestServer m_server;
    std::unique_ptr<QQuickItem> m_holder;
    // Program and arguments of the last installer start. Empty means that no start was asked for.
    QStringList m_started;
    bool m_exited = false;
};

// The order matters: the package and the server come first because the screen needs the server's
// address, and the seams come last because they are set on the service in m_context, which is used
// only after setUpScreen().
void TestUpdateScreens::initTestCase()
{
    QVERIFY(m_updates.isValid());
    QVERIFY(TestSupport::writeAll(m_updates.filePath(QStringLiteral("stockmere.deb")), m_package));
    QVERIFY(m_server.start({QStringLiteral("--updates"), m_updates.path()}));
    QuickTestSupport::ScreenSetup setup;
    setup.server = m_server.baseUrl();
    QVERIFY(setUpScreen(setup));
    UpdateService& service = m_context->updateService;
    service.setPlatform(UpdateService::Platform::linuxDesktop);
    // 0.1.0 is below the 0.2.0 that info() offers, which makes the offer newer. The history view
    // shows the same number in its subtitle.
    service.setInstalledVersion(AppVersion::from(QStringLiteral("0.1.0"), {}));
    service.setDirtyProbe([] { return false; });
    service.setExitDelay(std::chrono::milliseconds(1));
    // Records the call instead of running anything. Returning true reports a successful start,
    // which lets the service go on to the exit handler.
    service.setProcessStarter([this](const QString& program, const QStringList& arguments, QString*) {
        m_started = QStringList{program} + arguments;
        return true;
    });
    // Sets a flag where the application would quit, since a real exit would end the test process.
    service.setExitHandler([this] { m_exited = true; });
}

// Without these removals a version skipped by one test would stay skipped in the next, and
// startupOfferWaitsForASignedInPage() would get no offer. Removing a file that is not there just
// returns false, which is fine here.
void TestUpdateScreens::init()
{
    m_started.clear();
    m_exited = false;
    m_context->toast.hide();
    QFile::remove(m_updates.filePath(QStringLiteral("update_api_linux.json")));
    QFile::remove(QDir(m_context->supportDirectory).filePath(UpdateService::kSkipFile));
}

void TestUpdateScreens::cleanup()
{
    // QtTest calls cleanup() after failed tests too, so find() does not meet items of an earlier
    // dialog.
    m_holder.reset();
}

void TestUpdateScreens::dialogDownloadsThenInstalls()
{
    UpdateOffer offer(info());
    QObject* dialog = openDialog(&offer);
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    UpdateDialogController* controller = controllerOf(dialog);
    QVERIFY(controller);
    QTRY_COMPARE(find(QStringLiteral("updateDialogTitle"))->property("text").toString(), QStringLiteral("发现新版本 0.2.0"));
    QCOMPARE(find(QStringLiteral("updateDialogSize"))->property("text").toString(), QStringLiteral("安装包大小：2.0 MB"));

    QStringList statuses;
    QList<double> progress;
    // Connected before the press, because the first state of the download, 0.0 and "0%", would
    // otherwise be over before anyone records it.
    connect(controller, &UpdateDialogController::stateChanged, this, [&] {
        statuses.append(controller->statusText());
        if (controller->downloading())
            progress.append(controller->progress());
    });
    press(QStringLiteral("updateNowButton"));
    // From the first press: no buttons, no closing.
    QVERIFY(controller->busy());
    QVERIFY(!controller->dismissable());
    // The exit is the last step, so once the flag is set the download, the check and the installer
    // start are behind us.
    QTRY_VERIFY(m_exited);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.first(), 0.0);
    QVERIFY(statuses.contains(QStringLiteral("正在下载… 0%")));
    QCOMPARE(controller->statusText(), QStringLiteral("正在启动安装程序，应用即将退出…"));
    // The download is saved under a fixed name, not under the stockmere.deb of the URL.
    const QString file = QDir(m_context->updateService.updatesDirectory()).filePath(QStringLiteral("stockmere-update.deb"));
    QVERIFY(m_started.contains(QDir::toNativeSeparators(file)));
    QCOMPARE(TestSupport::readAll(file), m_package);
    QVERIFY(!find(QStringLiteral("updateNowButton")));
    QVERIFY(find(QStringLiteral("updateDialogProgress"))->property("indeterminate").toBool());
}

void TestUpdateScreens::dialogStates_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("mandatory");
    // UpdateStatus 1 is an offer the user may put off, 2 one that must be installed.
    QTest::newRow("optional") << 1 << false;
    QTest::newRow("mandatory") << 2 << true;
}

void TestUpdateScreens::dialogStates()
{
    QFETCH(int, status);
    QFETCH(bool, mandatory);
    UpdateOffer offer(info({{"UpdateStatus", status}}));
    QObject* dialog = openDialog(&offer);
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    QTRY_VERIFY(find(QStringLiteral("updateNowButton")));
    QCOMPARE(find(QStringLiteral("updateNowButton"))->property("text").toString(), QStringLiteral("立即更新"));
    // find() gives null for an item that is not there, so the bool tells whether the button
    // exists. The wait for updateNowButton above makes sure the content is built before a missing
    // button counts.
    QCOMPARE(bool(find(QStringLiteral("updateSkipButton"))), !mandatory);
    QCOMPARE(bool(find(QStringLiteral("updateLaterButton"))), !mandatory);
    QCOMPARE(bool(find(QStringLiteral("updateDialogMandatory"))), mandatory);
    QCOMPARE(controllerOf(dialog)->dismissable(), !mandatory);
    // Esc closes only what may be dismissed.
    QCOMPARE(dialog->property("closePolicy").toInt() == 0, mandatory);
    // Popup.NoAutoClose has the value 0, hence the comparison above. Closing may take a moment and
    // is waited for; staying open has nothing to wait for and is checked at once.
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    if (mandatory)
        QVERIFY(dialog->property("opened").toBool());
    else
        QTRY_VERIFY(!dialog->property("opened").toBool());
}

void TestUpdateScreens::failedCheckOfTheFileBringsTheButtonsBack()
{
    // This hash does not belong to the package: the file arrives whole and only the check after
    // the download fails.
    UpdateOffer offer(info({{"FileMd5", std::string(32, '0')}}));
    QObject* dialog = openDialog(&offer);
    QVERIFY(dialog);
    QTRY_VERIFY(find(QStringLiteral("updateNowButton")));
    press(QStringLiteral("updateNowButton"));
    QTRY_COMPARE(m_context->toast.text(), QStringLiteral("安装包校验失败，请重新下载"));
    UpdateDialogController* controller = controllerOf(dialog);
    // The toast may show before the controller is idle again, so this is a second wait. Outside a
    // download progress() is -1, which keeps it apart from a real 0.
    QTRY_VERIFY(!controller->busy());
    QCOMPARE(controller->progress(), -1.0);
    QTRY_VERIFY(find(QStringLiteral("updateNowButton")));
    QVERIFY(m_started.isEmpty());
    QVERIFY(!m_exited);
}

void TestUpdateScreens::skipStoresTheVersionAndCloses()
{
    UpdateOffer offer(info());
    QObject* dialog = openDialog(&offer);
    QVERIFY(dialog);
    QTRY_VERIFY(find(QStringLiteral("updateSkipButton")));
    press(QStringLiteral("updateSkipButton"));
    // Unlike "opened", "visible" turns false only after the closing transition has ended.
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QCOMPARE(m_context->updateService.skippedVersionCode(), offer.versionCode());
}

void TestUpdateScreens::historyViewChecksByHand_data()
{
    QTest::addColumn<bool>("published");
    QTest::addColumn<bool>("skipped");
    // The toast column also selects the branch: an empty text means that the dialog must appear
    // instead.
    QTest::addColumn<QString>("toast");
    QTest::newRow("newer") << true << false << "";
    // By hand a skipped version is offered again.
    QTest::newRow("skipped") << true << true << "";
    // With nothing published the server has no answer file, as init() has removed it, and the
    // check ends in the toast.
    QTest::newRow("nothing newer") << false << false << "已是最新版本";
}

void TestUpdateScreens::historyViewChecksByHand()
{
    QFETCH(bool, published);
    QFETCH(bool, skipped);
    QFETCH(QString, toast);
    if (published)
        publish(info());
    // The skip must be stored before the view checks, or the row would test the same as "newer".
    if (skipped)
        TestSupport::await(m_context->updateService.skipVersion(info().versionCode));
    m_holder = create("VersionHistoryView {}", QSize(1280, 800));
    QVERIFY2(m_holder, qPrintable(m_createError));
    QTRY_VERIFY(find(QStringLiteral("versionHistoryList")));
    QCOMPARE(find(QStringLiteral("versionHistoryList"))->property("count").toInt(),
             int(m_context->versionHistory.entries().size()));
    QCOMPARE(find(QStringLiteral("checkUpdateSubtitle"))->property("text").toString(),
             QStringLiteral("当前版本 0.1.0 · ") + VersionHistory::platformLabel());

    tap(QStringLiteral("checkUpdateArea"));
    if (toast.isEmpty()) {
        QTRY_VERIFY(find(QStringLiteral("updateDialogTitle")));
        QCOMPARE(find(QStringLiteral("updateDialogTitle"))->property("text").toString(), QStringLiteral("发现新版本 0.2.0"));
    } else {
        QTRY_COMPARE(m_context->toast.text(), toast);
        QVERIFY(!find(QStringLiteral("updateDialogTitle")));
    }
    // The service outlives this test, so a check still running here would reach into the next one.
    QTRY_VERIFY(!m_context->updateService.checking());
}

void TestUpdateScreens::startupOfferWaitsForASignedInPage()
{
    publish(info());
    AppRouter router;
    UpdatePrompt prompt(m_context->updateService, router);
    QSignalSpy offered(&prompt, &UpdatePrompt::offerReady);
    // Signed out before the check runs, so the offer is found but held back: it is waiting and no
    // signal has been sent.
    router.setSignedIn(false);
    TestSupport::await(prompt.checkTask());
    QVERIFY(prompt.hasWaitingOffer());
    QCOMPARE(offered.count(), 0);
    router.setSignedIn(true);
    router.go(AppRouter::kDashboard);
    // Arriving on the dashboard signed in releases the waiting offer once. The later push to the
    // profile page must not announce it again, so the count stays at 1.
    QCOMPARE(offered.count(), 1);
    QCOMPARE(prompt.offer()->versionName(), QStringLiteral("0.2.0"));
    router.push(AppRouter::kProfile);
    QCOMPARE(offered.count(), 1);

    // A skipped version does not come up by itself.
    TestSupport::await(m_context->updateService.skipVersion(info().versionCode));
    TestSupport::await(prompt.checkTask());
    QVERIFY(!prompt.hasWaitingOffer());
    QCOMPARE(offered.count(), 1);
}

// QTEST_MAIN sets up a GUI application, which the Quick window needs. The moc include must follow
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestUpdateScreens)
#include "tst_update_screens.moc"
