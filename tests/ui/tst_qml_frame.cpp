/*
 * Loads the application's QML once into a real window and drives it through clicks, keys and
 * direct model calls, with a local test server answering its requests. The tests share one
 * context, engine and window, so each starts from the page and session the previous one left.
 * Items are looked up by object name in the visual tree, and waiting checks give pages, animations
 * and requests time to finish. Smaller components are compiled from inline QML on the same engine
 * and tried out one at a time.
 */
#include "support/api_test_support.h"
#include "support/auth_test_support.h"
#include "support/test_server.h"
#include "ui/app_context.h"
#include "ui/app_window.h"

#include <QNetworkReply>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Links in the statically built QML module's plugin; without this reference the linker may drop it
// and "import Stockmere" would not resolve.
Q_IMPORT_QML_PLUGIN(StockmerePlugin)

// The application's QML frame, loaded as the application loads it.
class TestQmlFrame : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order declared, and the order matters: the splash check
    // needs a fresh start, and the expired-token test signs in with the account registered by the
    // test before it.
    void initTestCase();
    void cleanupTestCase();
    void windowHasItsDesktopGeometry();
    void splashMovesOnToLoginWhenSignedOut();
    void languageChangeUpdatesTextsAtOnce();
    void phoneGateReplacesPagesOnPhonesOnly();
    void priceFieldAppliesTheInputRules_data();
    void priceFieldAppliesTheInputRules();
    void enterKeySubmitsOnlyWhereItShould();
    void signInReachesHomeAndSignOutReturns();
    void expiredTokenSignsOutWithTheReason();
    void scanDialogTakesAScannerBurst();
    void scanWithoutCameraSaysSoAndTakesTypedCode();
    void barcodeBadge_data();
    void barcodeBadge();

private:
    QQuickItem* find(const char* objectName) const { return findIn(m_window->contentItem(), QLatin1String(objectName)); }
    // Depth-first search over visual children, returning the first match or null. Hidden items are
    // found too, so callers check visibility separately.
    static QQuickItem* findIn(QQuickItem* item, QLatin1String objectName)
    {
        if (item->objectName() == objectName)
            return item;
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = findIn(child, objectName))
                return found;
        }
        return nullptr;
    }

    // Types into a sign-in field the way a user does.
    void type(const char* field, const QString& text)
    {
        QQuickItem* item = find(field);
        // A failed check leaves only this helper; the calling test is marked as failed but carries
        // on.
        QVERIFY2(item, field);
        // Sets the whole text at once, without key events and without needing focus.
        item->setProperty("text", text);
    }
    void press(const char* objectName)
    {
        QQuickItem* item = find(objectName);
        QVERIFY2(item && item->isVisible(), objectName);
        // Emits the item's clicked signal by name, so position and overlapping items play no part.
        // The check above keeps hidden buttons from being pressed.
        QVERIFY(QMetaObject::invokeMethod(item, "clicked"));
    }
    // Climbs from the account field to the nearest ancestor with a controller property. Returns
    // null away from the login page or when no such ancestor exists.
    QObject* loginController() const
    {
        QQuickItem* page = m_context->router.location() == QLatin1String("/login") ? find("accountField") : nullptr;
        while (page && !page->property("controller").isValid())
            page = page->parentItem();
        return page ? page->property("controller").value<QObject*>() : nullptr;
    }

    // Members are destroyed in reverse order, so the engine goes before the context its pages use,
    // and the context before its directory and the server.
    TestServer m_server;
    QTemporaryDir m_support;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Not owned here: it is looked up in m_engine and must not be used once the engine is reset.
    QQuickWindow* m_window = nullptr;
};

void TestQmlFrame::initTestCase()
{
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QVERIFY(m_server.start());
    m_context = std::make_unique<AppContext>(m_support.path(), AppContext::CredentialStore::KeyFileOnly);
    // Set before the session is restored and the pages load, so their requests go to the test
    // server.
    m_context->useServer(m_server.baseUrl());
    m_context->restore();
    // The QML refers to these objects while loading, so registration comes before load().
    m_context->registerWithQml();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    AppContext::configureEngine(*m_engine);
    m_engine->load(AppContext::mainQmlUrl());
    m_window = AppWindow::find(*m_engine);
    QVERIFY(m_window);
    AppWindow::placeAndShow(m_window);
    // Key and mouse events in later tests need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestQmlFrame::cleanupTestCase()
{
    // The pages go first, while the context they refer to still exists.
    m_engine.reset();
    // Requests the pages left running finish first, so their steps end too.
    QTRY_VERIFY(m_context->network.findChildren<QNetworkReply*>().isEmpty());
}

void TestQmlFrame::windowHasItsDesktopGeometry()
{
    QCOMPARE(m_window->title(), QStringLiteral("零售货栈通"));
    QCOMPARE(m_window->size(), QSize(1280, 820));
    QCOMPARE(m_window->minimumSize(), QSize(1100, 720));
    // Both overlays ignore show() until their host is ready, so loading the main window has to set
    // this.
    QVERIFY(m_context->toast.hostReady());
    QVERIFY(m_context->loading.hostReady());
}

void TestQmlFrame::splashMovesOnToLoginWhenSignedOut()
{
    // Holds only while the splash page is still up, which is why this test runs early.
    QCOMPARE(m_context->router.location(), QStringLiteral("/splash"));
    QTRY_COMPARE_WITH_TIMEOUT(m_context->router.location(), QStringLiteral("/login"), 5000);
    QTRY_VERIFY(find("loginTitle"));
    // Navigating by hand while signed out lands on the login page again.
    m_context->router.go(QStringLiteral("/cashier"));
    // Compared without waiting: the redirect has to happen within go() itself.
    QCOMPARE(m_context->router.location(), QStringLiteral("/login"));
}

void TestQmlFrame::languageChangeUpdatesTextsAtOnce()
{
    QTRY_VERIFY(find("loginTitle"));
    QQuickItem* title = find("loginTitle");
    QCOMPARE(title->property("text").toString(), QStringLiteral("登录货栈通"));
    m_context->localeModel.toggleLocale();
    // The same item is read again without waiting, so the text must change in place and not
    // through a reload of the page.
    QCOMPARE(title->property("text").toString(), QStringLiteral("Sign In"));
    // Switching back matters beyond this test, as later ones compare Chinese texts.
    m_context->localeModel.toggleLocale();
    QCOMPARE(title->property("text").toString(), QStringLiteral("登录货栈通"));
}

void TestQmlFrame::phoneGateReplacesPagesOnPhonesOnly()
{
    // Kept so the real device values can be put back at the end.
    const QString platform = m_context->deviceLayout.platform();
    const qreal shortest = m_context->deviceLayout.screenShortestSide();
    QQuickItem* gate = find("phoneGate");
    QVERIFY(gate);
    QVERIFY(!gate->isVisible());

    // The limit lies between these two calls: a shortest side of 599 is a phone, 600 is not.
    m_context->deviceLayout.setDevice(QStringLiteral("android"), 599);
    QVERIFY(gate->isVisible());
    m_context->deviceLayout.setDevice(QStringLiteral("android"), 600);
    QVERIFY(!gate->isVisible());
    m_context->deviceLayout.setDevice(platform, shortest);
}

void TestQmlFrame::priceFieldAppliesTheInputRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("007.5") << "007.5" << "7.5";
    QTest::newRow("000") << "000" << "0";
    QTest::newRow("00.5") << "00.5" << "0.5";
    // No zero is added in front of a leading point.
    QTest::newRow(".5") << ".5" << ".5";
    QTest::newRow("letters") << "1a2b" << "12";
    QTest::newRow("comma typed as the point") << "1,5" << "1.5";
    // Only the second point is dropped: "1.2" stays as it is when the point is typed, and the 3
    // then makes it "1.23".
    QTest::newRow("second point refused") << "1.2.3" << "1.23";
}

void TestQmlFrame::priceFieldAppliesTheInputRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QQmlComponent component(m_engine.get());
    component.setData("import Stockmere\nPriceTextField { width: 200 }", QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto* field = qobject_cast<QQuickItem*>(object.get());
    // Without a place in the window the field could not take focus or receive the keys sent below.
    field->setParentItem(m_window->contentItem());
    field->forceActiveFocus();
    QVERIFY(field->hasActiveFocus());
    // Typed key by key, so the rules also act on each intermediate text, such as "00" on the way
    // to "007.5".
    for (const QChar c : typed)
        QTest::keyClick(m_window, c.toLatin1());
    QCOMPARE(field->property("text").toString(), shown);
}

void TestQmlFrame::enterKeySubmitsOnlyWhereItShould()
{
    QTRY_VERIFY(find("accountField"));
    QObject* controller = loginController();
    QVERIFY(controller);
    press("registerLink");
    QTRY_VERIFY(controller->property("registering").toBool());

    // Enter in the password field of the registration form does nothing…
    auto fieldOf = [this](const char* name) { return find(name)->property("field").value<QQuickItem*>(); };
    // The named item wraps the actual input, which its field property exposes; the focus has to go
    // there.
    fieldOf("passwordField")->forceActiveFocus();
    QTest::keyClick(m_window, Qt::Key_Return);
    QCOMPARE(controller->property("errorText").toString(), QString());
    // …in the security-answer field it submits (and the empty form is refused).
    fieldOf("securityField")->forceActiveFocus();
    QTest::keyClick(m_window, Qt::Key_Return);
    // The phone number is the first thing the empty registration form asks for.
    QTRY_COMPARE(controller->property("errorText").toString(), QStringLiteral("请输入手机号"));
    QVERIFY(find("errorBox")->isVisible());

    press("signInLink");
    QTRY_VERIFY(!controller->property("registering").toBool());
    // Changing forms clears the old error, so the message awaited below can only come from the new
    // submission.
    QCOMPARE(controller->property("errorText").toString(), QString());
    // In the sign-in form Enter in the password field submits.
    fieldOf("passwordField")->forceActiveFocus();
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_COMPARE(controller->property("errorText").toString(), QStringLiteral("请输入账号"));
}

void TestQmlFrame::signInReachesHomeAndSignOutReturns()
{
    // A second client registers the account directly on the server, leaving the window with
    // nothing to do but sign in.
    TestDevice owner(m_server.apiBaseUrl(), QStringLiteral("frame-owner"));
    // await() hands back an optional error, so a negated result means success.
    QVERIFY(!TestSupport::await(owner.auth.registerAccount(QStringLiteral("a"), QStringLiteral("secret1"),
                                                           QStringLiteral("13600000001"), QStringLiteral("f@shop.test"))));
    QVERIFY(!TestSupport::await(owner.auth.updateShopName(QStringLiteral("框架小店"))));

    QTRY_VERIFY(find("accountField"));
    type("accountField", QStringLiteral("13600000001"));
    type("passwordField", QStringLiteral("secret1"));
    press("submitButton");
    QTRY_COMPARE(m_context->router.location(), QStringLiteral("/"));
    QTRY_VERIFY(find("accountBadge"));
    // The badge shows the first two characters of the shop name 框架小店.
    QCOMPARE(find("accountBadge")->property("text").toString(), QStringLiteral("框架"));
    QVERIFY(m_context->authModel.isManager());
    QObject* dashboard = find("dashboardPage")->property("controller").value<QObject*>();
    QVERIFY(dashboard);
    QTRY_VERIFY(dashboard->property("overviewComplete").toBool());
    // The first half guards the second, since find() returns null until the card exists.
    QTRY_VERIFY(find("summaryCard_7") && find("summaryCard_7")->isVisible());

    // A section keeps the dashboard; the cashier on the panel too, in the workspace.
    press("moduleCard_stockIn");
    QCOMPARE(dashboard->property("section").toString(), QStringLiteral("stockIn"));
    QVERIFY(find("sectionPanel")->isVisible());
    QVERIFY(!find("overviewContent")->isVisible());
    // The cashier needs a card on the home panel for this step; it moves back below so that the
    // sheet offers it again.
    m_context->homeFunctionsModel.moveToHome(HomeFunctionId::cashier);
    QTRY_VERIFY(find("moduleCard_cashier"));
    press("moduleCard_cashier");
    QCOMPARE(dashboard->property("panelFunction").toString(), QStringLiteral("cashier"));
    QTRY_VERIFY(find("cashierPanel") && find("cashierPanel")->isVisible());
    // The panel opened inside the dashboard, so the route has not changed.
    QCOMPARE(m_context->router.location(), QStringLiteral("/"));
    m_context->homeFunctionsModel.moveToMore(HomeFunctionId::cashier);

    // From the more-features sheet the cashier opens its own screen.
    QVERIFY(QMetaObject::invokeMethod(find("modulePanel"), "openMore"));
    QTRY_VERIFY(find("moreTile_cashier") && find("moreTile_cashier")->isVisible());
    QQuickItem* tile = find("moreTile_cashier");
    // The click below uses scene coordinates, so the tile must first have a position inside the
    // window.
    QTRY_VERIFY(tile->mapToScene(QPointF(0, 0)).y() > 0);
    // A real mouse click at the tile's centre, unlike press(), so the tile must also be reachable
    // on screen.
    QTest::mouseClick(m_window, Qt::LeftButton, {}, tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint());
    QTRY_COMPARE(m_context->router.location(), QStringLiteral("/cashier"));
    QTRY_VERIFY(find("cashierBack") && find("cashierBack")->isVisible());
    QVERIFY(find("cashierPage")->findChild<QQuickItem*>(QStringLiteral("cashierPanel")));
    press("cashierBack");
    QTRY_COMPARE(m_context->router.location(), QStringLiteral("/"));
    // A profile function opens the extension hub on its own entry.
    QVERIFY(QMetaObject::invokeMethod(dashboard, "handleFunction", Q_ARG(QString, QStringLiteral("stocktaking")),
                                      Q_ARG(bool, true)));
    QTRY_COMPARE(m_context->router.location(), QStringLiteral("/profile"));
    QTRY_VERIFY(find("extensionsView") && find("extensionsView")->isVisible());
    // The function is called "stocktaking" but the hub entry "stockTaking", so this checks the
    // mapping between the two names.
    QCOMPARE(find("extensionsView")->property("currentEntry").toString(), QStringLiteral("stockTaking"));
    QCOMPARE(find("extensionsView")->property("label").toString(), QStringLiteral("库存盘点"));
    m_context->router.pop();
    QTRY_COMPARE(m_context->router.location(), QStringLiteral("/"));

    // Switching the warehouse reloads the overview for it.
    m_context->warehouseModel.rename(3, QStringLiteral("三号仓"));
    QVERIFY(m_context->warehouseModel.switchTo(3));
    QTRY_COMPARE(dashboard->property("warehouseId").toInt(), 3);
    QTRY_VERIFY(!dashboard->property("loading").toBool());
    QVERIFY(find("workspaceLabel")->property("text").toString().endsWith(QStringLiteral(" · 三号仓")));
    // Back to warehouse 1 for the steps that follow.
    m_context->warehouseModel.switchTo(1);

    // An open sheet is one of the popups a replaced database closes.
    QVERIFY(QMetaObject::invokeMethod(find("modulePanel"), "openMore"));
    // Each try calls closeOpenPopups() again, so the comparison repeats until the sheet is open
    // and counted. The next line waits until nothing is left to close.
    QTRY_COMPARE(AppWindow::closeOpenPopups(m_window), 1);
    QTRY_COMPARE(AppWindow::closeOpenPopups(m_window), 0);

    // A ban found by the refresh blocks the dashboard until the user signs out.
    const QString serverDb = m_server.dataDir() + QStringLiteral("/server.db");
    // Written straight into the server's database, so the client learns of the ban only through
    // its next request.
    TestSupport::sqlite3(serverDb, QStringLiteral("UPDATE managers SET is_forbidden = 1;"));
    press("refreshButton");
    QTRY_VERIFY(find("banText") && find("banText")->isVisible());
    // Only the fixed ending is compared; the text before it is left open.
    QVERIFY(find("banText")->property("text").toString().endsWith(
        QStringLiteral("\n\n该状态下无法使用出入库、统计、收银台、扩展等功能。")));
    QTest::keyClick(m_window, Qt::Key_Escape); // cannot be dismissed
    QVERIFY(find("banText")->isVisible());
    // Lifted before signing out, because the next test signs in with the same account.
    TestSupport::sqlite3(serverDb, QStringLiteral("UPDATE managers SET is_forbidden = 0;"));
    press("banLogout");
    QTRY_COMPARE(m_context->router.location(), QStringLiteral("/login"));
    QVERIFY(!m_context->authModel.signedIn());
}

void TestQmlFrame::expiredTokenSignsOutWithTheReason()
{
    QTRY_VERIFY(find("accountField"));
    // Uses the account registered in the previous test.
    type("accountField", QStringLiteral("13600000001"));
    type("passwordField", QStringLiteral("secret1"));
    press("submitButton");
    QTRY_COMPARE(m_context->router.location(), QStringLiteral("/"));

    // The same manager signs in elsewhere; this device's next request ends its session.
    TestDevice elsewhere(m_server.apiBaseUrl(), QStringLiteral("frame-elsewhere"));
    QCOMPARE(TestSupport::await(elsewhere.auth.login(QStringLiteral("13600000001"), QStringLiteral("secret1"))),
             std::nullopt);
    // The result is ignored on purpose: what counts is the sign-out this request sets off.
    TestSupport::await(m_context->authModel.refreshUserInfo());
    QTRY_COMPARE(m_context->router.location(), QStringLiteral("/login"));
    QCOMPARE(m_context->toast.text(), AuthModel::kManagerBanMessage);
    // The stored session must be gone from disk too, or a restart could bring it back.
    QVERIFY(!QFile::exists(m_context->authStorage.path()));
}

void TestQmlFrame::scanDialogTakesAScannerBurst()
{
    QQmlComponent component(m_engine.get());
    component.setData("import Stockmere\nBarcodeScanDialog {}", QUrl());
    // A popup needs a parent item to find its window, so the parent is given at creation.
    std::unique_ptr<QObject> dialog(
        component.createWithInitialProperties({{QStringLiteral("parent"), QVariant::fromValue(m_window->contentItem())}}));
    QVERIFY2(dialog, qPrintable(component.errorString()));
    // The signal exists only in QML, so the spy has to use its textual signature.
    QSignalSpy scanned(dialog.get(), SIGNAL(scanned(QString)));
    const auto keys = [this](const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    };
    const auto open = [&] {
        QVERIFY(QMetaObject::invokeMethod(dialog.get(), "open"));
        // "opened" turns true only after the opening transition, so no key is sent too early.
        QTRY_VERIFY(dialog->property("opened").toBool());
    };

    open();
    // Enter on a blank field keeps the dialog open.
    keys(QStringLiteral("   "));
    QTest::keyClick(m_window, Qt::Key_Return);
    QVERIFY(dialog->property("visible").toBool());
    QCOMPARE(scanned.count(), 0);
    // A scanner types its burst into the focused field and ends it with Enter.
    keys(QStringLiteral(" 6901234567892 "));
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_COMPARE(scanned.count(), 1);
    // The blanks typed around the code are trimmed off.
    QCOMPARE(scanned.at(0).at(0).toString(), QStringLiteral("6901234567892"));
    QTRY_VERIFY(!dialog->property("visible").toBool());

    // Each opening starts empty; Esc closes without a code.
    open();
    keys(QStringLiteral("123"));
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(!dialog->property("visible").toBool());
    // Still the one code from before: closing with Esc emits nothing.
    QCOMPARE(scanned.count(), 1);
    open();
    // Had the "123" from the previous opening survived, this Enter would submit it and close the
    // dialog.
    QTest::keyClick(m_window, Qt::Key_Return);
    QVERIFY(dialog->property("visible").toBool());
    QVERIFY(QMetaObject::invokeMethod(dialog.get(), "close"));
}

void TestQmlFrame::scanWithoutCameraSaysSoAndTakesTypedCode()
{
    QQmlComponent component(m_engine.get());
    component.setData("import Stockmere\nBarcodeScanner {}", QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto* scanner = qobject_cast<QQuickItem*>(object.get());
    scanner->setParentItem(m_window->contentItem());
    // finished carries the code, or an empty string when the user leaves without one.
    QSignalSpy finished(scanner, SIGNAL(finished(QString)));

    // The camera chosen in the scan dialog, on a machine without one: the page says so at once.
    QVERIFY(QMetaObject::invokeMethod(scanner, "scan"));
    QTRY_VERIFY(find("barcodeScanCamera") && find("barcodeScanCamera")->isVisible());
    press("barcodeScanCamera");
    QTRY_VERIFY(find("cameraErrorOverlay") && find("cameraErrorOverlay")->isVisible());
    QCOMPARE(find("cameraErrorTitle")->property("text").toString(), QStringLiteral("摄像头不可用"));
    QVERIFY(!find("cameraErrorDetail")->property("text").toString().isEmpty());
    // The camera error alone does not end the scan; the user can still type a code.
    QCOMPARE(finished.count(), 0);
    // Typing stays possible; a blank entry is ignored, a code closes the page with it.
    press("cameraErrorManual");
    QTRY_VERIFY(find("manualBarcodeField") && find("manualBarcodeField")->hasActiveFocus());
    QTest::keyClick(m_window, Qt::Key_Return);
    QVERIFY(find("manualBarcodeField")->isVisible());
    for (const QChar c : QStringLiteral(" SN-77 "))
        QTest::keyClick(m_window, c.toLatin1());
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("SN-77"));
    // The overlay may be destroyed or merely hidden; either counts as closed.
    QTRY_VERIFY(!find("cameraErrorOverlay") || !find("cameraErrorOverlay")->isVisible());

    // Leaving the camera page gives no code.
    QVERIFY(QMetaObject::invokeMethod(scanner, "scan"));
    QTRY_VERIFY(find("barcodeScanCamera") && find("barcodeScanCamera")->isVisible());
    press("barcodeScanCamera");
    QTRY_VERIFY(find("cameraErrorOverlay") && find("cameraErrorOverlay")->isVisible());
    QTest::keyClick(m_window, Qt::Key_Escape);
    // Unlike the scan dialog on its own, the scanner reports a cancelled scan too, so the count
    // rises to 2 with an empty code.
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(finished.at(1).at(0).toString(), QString());
}

void TestQmlFrame::barcodeBadge_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<double>("fill");
    QTest::newRow("serial goods with a code") << "SN1" << true << "S/N条码" << 0.12;
    QTest::newRow("ordinary goods with a code") << "690123" << false << "有条码" << 0.12;
    // A code made only of spaces counts as none, even for serial goods, and gives the fainter
    // fill.
    QTest::newRow("blank code") << "   " << true << "无条码" << 0.08;
}

void TestQmlFrame::barcodeBadge()
{
    QFETCH(QString, barcode);
    QFETCH(bool, serial);
    QQmlComponent component(m_engine.get());
    component.setData("import Stockmere\nBarcodeStatusIcon {}", QUrl());
    std::unique_ptr<QObject> badge(component.createWithInitialProperties(
        {{QStringLiteral("barcode"), barcode}, {QStringLiteral("serial"), serial}}));
    QVERIFY2(badge, qPrintable(component.errorString()));
    // QTEST compares with the "tip" column of the current row, so that column is not fetched by
    // hand.
    QTEST(badge->property("tip").toString(), "tip");
    QCOMPARE(badge->property("width").toInt(), 28);
    QFETCH(double, fill);
    // The tolerance covers rounding of the stored alpha: in 8 bits, 0.12 becomes 31/255, about
    // 0.1216.
    QVERIFY(qAbs(badge->property("color").value<QColor>().alphaF() - fill) < 0.01);
    // The special tone is checked only for serial goods that have a code, the first row here.
    if (serial && !barcode.trimmed().isEmpty())
        QCOMPARE(badge->property("tone").value<QColor>(), QColor(0x39, 0x49, 0xAB));
}

// These tests open a window, so this main creates a GUI application and needs a display platform.
QTEST_MAIN(TestQmlFrame)
#include "tst_qml_frame.moc"
