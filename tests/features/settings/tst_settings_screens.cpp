/*
 * Drives the settings page, the switch list, the usage settings and the profile page through
 * simulated taps, presses and typing, then checks the result on screen and in the models. One
 * context set up in initTestCase() serves all tests, so cleanup() puts shared state back after
 * each. Storage is checked by building a second model over the same support directory and
 * restoring it, which shows that a value reached disk and not only the live model. Pages are
 * created inside each test, after the state they should start from is in place. Toast texts serve
 * as the visible outcome of most actions.
 */
#include "features/auth/models/user_model.h"
#include "support/quick_test_support.h"
#include "support/test_support.h"
#include "ui/app_context.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngineExtensionPlugin>
#include <QtTest>

// A statically linked QML plugin needs a reference from the executable to be kept and registered.
// Without this line the QML names passed to create() might not resolve.
Q_IMPORT_QML_PLUGIN(StockmerePlugin)

// The settings page and the profile's settings views as a user drives them:
// real QML over a shop context, every choice read back from its files.
class TestSettingsScreens : public QuickTestSupport::QmlScreenTest {
    Q_OBJECT

private slots:
    // QtTest runs these slots in declaration order. It treats initTestCase, cleanupTestCase and
    // cleanup as hooks, and a slot ending in _data as the table for the test of the same name.
    void initTestCase();
    void cleanupTestCase() { tearDownScreen(); }
    void cleanup();
    void choicesAreStored();
    void pageSwitchesAreStored();
    void resetToDefaults();
    void clearImageCache();
    void operationPasswordDialog();
    void clerkCannotExportOrRestore_data();
    void clerkCannotExportOrRestore();
    void switchViewRules();
    void usageSettingsCards();
    void profileEntriesOpenTheirViews_data();
    void profileEntriesOpenTheirViews();

private:
    // Hides the toast first, so a message left by an earlier test cannot satisfy a toast
    // comparison made on the new page.
    void openSettings()
    {
        m_context->toast.hide();
        m_page = create("SettingsPage {}", QSize(1280, 820));
        QVERIFY2(m_page, qPrintable(m_createError));
    }
    // Qt Quick popups are plain QObjects and not items, so they are looked up through the object
    // tree here and not with find(), which yields a QQuickItem.
    QObject* popup(const char* name) const { return m_page->findChild<QObject*>(QLatin1String(name)); }
    // Relies on the naming rule that a row "x" has its text in an item "xSubtitle", so "soundRow"
    // reads "soundRowSubtitle". A missing item gives an empty string, which makes the comparison
    // fail instead of dereferencing null.
    QString subtitleOf(const QString& row) const
    {
        QQuickItem* item = find(row + QStringLiteral("Subtitle"));
        return item ? item->property("text").toString() : QString();
    }
    // Signs in without a login request: the user is written to storage first and restore() then
    // loads it from there, so the order matters. Tests that call this log out themselves, because
    // cleanup() does not touch the sign-in.
    void signIn(bool clerk)
    {
        UserModel user;
        user.managerId = QStringLiteral("m1");
        user.userToken = QStringLiteral("t");
        user.isLogin = true;
        user.isClerk = clerk;
        m_context->authStorage.save(user);
        m_context->authModel.restore();
    }

    // What a tap on a switch does: it turns, then reports the turn.
    void flip(const QString& name)
    {
        // The wait allows for a view that is still building its rows. In Qt Quick Controls
        // toggle() alone does not emit toggled, so the signal is invoked by hand; without it a
        // handler on toggled would not run.
        QQuickItem* control = nullptr;
        QTRY_VERIFY2((control = find(name)), qPrintable(name));
        QMetaObject::invokeMethod(control, "toggle");
        QMetaObject::invokeMethod(control, "toggled");
    }

    // Owns the current page. Resetting it destroys the page in the middle of a test, which is how
    // a rebuilt page is checked.
    std::unique_ptr<QQuickItem> m_page;
};

void TestSettingsScreens::initTestCase()
{
    // The expected texts are mostly Chinese, so the context starts in that locale.
    QVERIFY(setUpScreen({.chineseLocale = true}));
    m_context->restore();
}

// Runs after each test and each data row, failed ones included. The page goes first, so no page is
// bound to the models while they are reset. Active warehouse, operation password and sign-in are
// not reset here; a test that changes one has to put it back.
void TestSettingsScreens::cleanup()
{
    m_page.reset();
    m_context->settingsModel.resetToDefaults();
    m_context->themeModel.setMode(AppThemeMode::Auto);
    m_context->localeModel.setLocale(QLocale(QLocale::Chinese, QLocale::China));
}

void TestSettingsScreens::choicesAreStored()
{
    openSettings();
    // Each choice item is named after its value, so "decimalChoice_1" picks one decimal place and
    // "currencyChoice_$" the dollar sign.
    tap(QStringLiteral("themeChoice_dark"));
    tap(QStringLiteral("decimalChoice_1"));
    tap(QStringLiteral("currencyChoice_$"));
    tap(QStringLiteral("weightChoice_斤"));
    QQuickItem* expiry = find(QStringLiteral("nearExpiryChoice"));
    QVERIFY(expiry);
    // As a pick from the list does: the index moves, then the pick is reported.
    expiry->setProperty("currentIndex", 5);
    // Assigning currentIndex from code does not emit activated, so the signal is sent separately
    // with the same index. Index 5 stands for 15 days, as the subtitle and the stored value below
    // confirm.
    QMetaObject::invokeMethod(expiry, "activated", Q_ARG(int, 5));
    QQuickItem* warehouse = find(QStringLiteral("warehouseChoice"));
    QVERIFY(warehouse);
    // List positions count from 0 and warehouse ids from 1 here: index 2 selects the warehouse
    // with id 3.
    warehouse->setProperty("currentIndex", 2);
    QMetaObject::invokeMethod(warehouse, "activated", Q_ARG(int, 2));
    QCOMPARE(m_context->toast.text(), QStringLiteral("已切换到「仓库3」"));
    QCOMPARE(subtitleOf(QStringLiteral("nearExpiryRow")),
             QStringLiteral("到期日在 15 天内（含已过期）的生鲜计入临期"));

    // A new process reads the same files.
    AppSettingsModel settings(m_support.path());
    settings.restore();
    QCOMPARE(settings.decimalPlaces(), 1);
    QCOMPARE(settings.currency(), QStringLiteral("$"));
    QCOMPARE(settings.weightUnit(), QStringLiteral("斤"));
    QCOMPARE(settings.nearExpiryDays(), 15);
    AppThemeModel theme(m_support.path());
    theme.restore();
    QCOMPARE(theme.mode(), AppThemeMode::Dark);
    WarehouseModel warehouses(m_support.path());
    warehouses.restore();
    QCOMPARE(warehouses.activeId(), 3);
    // The opposite direction: a change in the model must move the open page's control, even after
    // its index was assigned above. Id 1 gives index 0 and 3 days gives index 1. This also returns
    // the shared context to warehouse 1.
    m_context->warehouseModel.switchTo(1);
    QCOMPARE(warehouse->property("currentIndex").toInt(), 0);
    m_context->settingsModel.setNearExpiryDays(3);
    QCOMPARE(expiry->property("currentIndex").toInt(), 1);

    // The language comes last because it changes the page's texts, and the checks above compare
    // Chinese ones.
    tap(QStringLiteral("languageRow"));
    QVERIFY(!m_context->localeModel.isZh());
    QTRY_COMPARE(find(QStringLiteral("languageRow"))->property("title").toString(), QStringLiteral("Language"));
}

void TestSettingsScreens::pageSwitchesAreStored()
{
    openSettings();
    QCOMPARE(subtitleOf(QStringLiteral("zeroStockRow")), QStringLiteral("库存为零的商品会显示在列表中"));
    tap(QStringLiteral("zeroStockSwitch"));
    tap(QStringLiteral("soundSwitch"));
    tap(QStringLiteral("lowStockSwitch"));
    QTRY_COMPARE(subtitleOf(QStringLiteral("zeroStockRow")), QStringLiteral("库存为零的商品将被隐藏"));
    QCOMPARE(subtitleOf(QStringLiteral("soundRow")), QStringLiteral("入库/出库成功时播放提示音"));
    QCOMPARE(subtitleOf(QStringLiteral("lowStockRow")), QStringLiteral("已关闭库存预警提醒"));

    AppSettingsModel settings(m_support.path());
    settings.restore();
    // Two of the stored flags are the inverse of their switch. Turning "show zero stock" off
    // stores hideNoStock as true, and turning the low stock alert off stores lowStockAlertOff as
    // true, while voiceOn follows its switch directly.
    QVERIFY(settings.toggle(QStringLiteral("hideNoStock")));
    QVERIFY(settings.toggle(QStringLiteral("voiceOn")));
    QVERIFY(settings.toggle(QStringLiteral("lowStockAlertOff")));

    // A page built again shows what is stored, not a fresh "on".
    m_page.reset();
    openSettings();
    QVERIFY(!find(QStringLiteral("zeroStockSwitch"))->property("checked").toBool());
    QVERIFY(find(QStringLiteral("soundSwitch"))->property("checked").toBool());
    QVERIFY(!find(QStringLiteral("lowStockSwitch"))->property("checked").toBool());
}

void TestSettingsScreens::resetToDefaults()
{
    // Each value set here differs from its default, so the comparisons after the reset cannot pass
    // by accident.
    m_context->settingsModel.setDecimalPlaces(0);
    m_context->settingsModel.setNearExpiryDays(30);
    m_context->settingsModel.setToggle(QStringLiteral("serialCode"), true);
    m_context->settingsModel.setToggle(QStringLiteral("lowStockAlertOff"), true);
    m_context->themeModel.setMode(AppThemeMode::Light);
    m_context->localeModel.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    openSettings();

    press(QStringLiteral("resetDefaultsRow"));
    QObject* dialog = popup("resetDefaultsDialog");
    QTRY_VERIFY(dialog->property("opened").toBool());
    // Calls the dialog's confirm directly instead of clicking its button. The wait for "opened"
    // before it lets the opening transition finish.
    QMetaObject::invokeMethod(dialog, "confirm");
    QTRY_COMPARE(m_context->toast.text(), QStringLiteral("Settings reset to defaults"));

    AppSettingsModel settings(m_support.path());
    settings.restore();
    QCOMPARE(settings.decimalPlaces(), 3);
    QCOMPARE(settings.nearExpiryDays(), 7);
    // After a reset no toggle remains in the stored set at all, which is stricter than each one
    // reading false.
    QVERIFY(settings.toggles().isEmpty());
    AppThemeModel theme(m_support.path());
    theme.restore();
    QCOMPARE(theme.mode(), AppThemeMode::Auto);
    // The language is not part of the reset: it was English before and stays so, which is also why
    // the toast is expected in English.
    QVERIFY(!m_context->localeModel.isZh());
    // The open page follows the reset without being rebuilt: lowStockAlertOff was true when it was
    // created, and its removal turns the switch on.
    QVERIFY(find(QStringLiteral("lowStockSwitch"))->property("checked").toBool());
}

void TestSettingsScreens::clearImageCache()
{
    const QString icons = QDir(m_support.path()).filePath(QStringLiteral("HZTImage"));
    QVERIFY(QDir().mkpath(icons + QStringLiteral("/a")));
    // 2048 bytes divided by 1024 give the "2.0 KB" expected in the subtitle and the first toast.
    // The file has to exist before reindex(), which is what makes the store count it.
    QVERIFY(TestSupport::writeAll(icons + QStringLiteral("/a/饮料_可乐.png"), QByteArray(2048, 'x')));
    m_context->iconStore.reindex();
    QVERIFY(m_context->iconStore.size() > 0);
    openSettings();
    QTRY_COMPARE(subtitleOf(QStringLiteral("clearCacheRow")),
                 QStringLiteral("商品历史图标缓存 2.0 KB，清理后按需重新下载"));

    // The second round clears a cache whose folder is already gone: it must still succeed and
    // report 0 B.
    for (const QString& expected : {QStringLiteral("缓存已清理（释放 2.0 KB）"), QStringLiteral("缓存已清理（释放 0 B）")}) {
        m_context->toast.hide();
        press(QStringLiteral("clearCacheRow"));
        QObject* dialog = popup("clearCacheDialog");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QMetaObject::invokeMethod(dialog, "confirm");
        QTRY_COMPARE(m_context->toast.text(), expected);
        QVERIFY(!QFileInfo::exists(icons));
        QCOMPARE(m_context->iconStore.size(), 0);
        QTRY_COMPARE(subtitleOf(QStringLiteral("clearCacheRow")),
                     QStringLiteral("商品历史图标缓存 0 B，清理后按需重新下载"));
        // The dialog has to be fully closed before the next round presses the row again.
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }
}

void TestSettingsScreens::operationPasswordDialog()
{
    openSettings();
    OperationPasswordStore& store = m_context->operationPasswordStore;
    QObject* dialog = popup("settingsPasswordDialog");
    QVERIFY(dialog);

    // First set: no current password is asked.
    press(QStringLiteral("operationPasswordRow"));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QVERIFY(!find(QStringLiteral("currentPasswordField")));
    // The trailing "\r" is the Enter key, which submits the dialog from the field.
    typeInto(find(QStringLiteral("newPasswordField")), QStringLiteral("2468\r"));
    QTRY_COMPARE(m_context->toast.text(), QStringLiteral("操作密码已设置"));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QVERIFY(store.verify(QStringLiteral("2468")));

    // Clearing needs the current one: a wrong one keeps the dialog and the password.
    press(QStringLiteral("operationPasswordRow"));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QTRY_VERIFY(find(QStringLiteral("currentPasswordField")));
    typeInto(find(QStringLiteral("currentPasswordField")), QStringLiteral("1111"));
    // An empty new password asks for the existing one to be cleared, so this submits a clear
    // request with the wrong current password 1111.
    typeInto(find(QStringLiteral("newPasswordField")), QStringLiteral("\r"));
    QTRY_COMPARE(m_context->toast.text(), QStringLiteral("操作密码错误"));
    QVERIFY(dialog->property("visible").toBool());
    QVERIFY(store.hasPassword());

    typeInto(find(QStringLiteral("currentPasswordField")), QStringLiteral("2468"));
    press(QStringLiteral("passwordDialogConfirm"));
    QTRY_COMPARE(m_context->toast.text(), QStringLiteral("操作密码已清除"));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QVERIFY(!store.hasPassword());
}

void TestSettingsScreens::clerkCannotExportOrRestore_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("notice");
    QTest::newRow("export") << "exportBackupRow" << "backupClerkNotice";
    QTest::newRow("import") << "importBackupRow" << "backupClerkRestoreNotice";
}

void TestSettingsScreens::clerkCannotExportOrRestore()
{
    QFETCH(QString, row);
    QFETCH(QString, notice);
    // The clerk role is in place before the page is built.
    signIn(true);
    openSettings();
    QObject* dialog = m_page->findChild<QObject*>(notice);
    QVERIFY(dialog);
    auto* controller = m_page->findChild<QObject*>(QStringLiteral("backupController"));
    // The spies are attached before the press so that no request is missed. Both are summed, so
    // each data row also proves that the other action was not started.
    QSignalSpy asked(controller, SIGNAL(saveLocationRequested()));
    QSignalSpy chosen(controller, SIGNAL(restoreFileRequested()));
    press(row);
    QTRY_VERIFY(dialog->property("visible").toBool());
    QCOMPARE(asked.count() + chosen.count(), 0);
    QVERIFY(!controller->property("busy").toBool());
    QMetaObject::invokeMethod(dialog, "close");
    QTRY_VERIFY(!dialog->property("visible").toBool());
    m_context->authModel.logout();
}

void TestSettingsScreens::switchViewRules()
{
    // defaultQRCode and serialCode exclude each other: with the first one on, turning on the
    // second is refused with a toast, its switch goes back to off and nothing is stored.
    m_context->settingsModel.setToggle(QStringLiteral("defaultQRCode"), true);
    m_page = create("FeatureSwitchView { list: 1 }", QSize(1100, 5000));
    QVERIFY2(m_page, qPrintable(m_createError));
    QTRY_VERIFY(find(QStringLiteral("switch_serialCode")));

    flip(QStringLiteral("switch_serialCode"));
    QTRY_COMPARE(m_context->toast.text(), QStringLiteral("请先关闭默认二维码"));
    QTRY_VERIFY(!find(QStringLiteral("switch_serialCode"))->property("checked").toBool());
    QVERIFY(!m_context->settingsModel.toggle(QStringLiteral("serialCode")));

    // An effective switch has no note; one without effect says so, on its card and when turned.
    QVERIFY(!find(QStringLiteral("switchNote_qrScanRect")));
    QVERIFY(find(QStringLiteral("switchNote_combineSearch")));
    flip(QStringLiteral("switch_combineSearch"));
    QTRY_COMPARE(m_context->toast.text(), QStringLiteral("「整合搜索」状态已保存，本版本中不改变任何功能"));
    QVERIFY(m_context->settingsModel.toggle(QStringLiteral("combineSearch")));
    QVERIFY(find(QStringLiteral("switch_combineSearch"))->property("checked").toBool());

    // With defaultQRCode off, the same flip of serialCode that was refused above is accepted and
    // stored.
    flip(QStringLiteral("switch_defaultQRCode"));
    QTRY_COMPARE(m_context->toast.text(), QStringLiteral("默认二维码已关闭"));
    flip(QStringLiteral("switch_serialCode"));
    QTRY_COMPARE(m_context->toast.text(), QStringLiteral("默认串码已开启"));
    QVERIFY(m_context->settingsModel.toggle(QStringLiteral("serialCode")));
}

void TestSettingsScreens::usageSettingsCards()
{
    m_context->operationPasswordStore.setPassword(QStringLiteral("1357"));
    m_page = create("UsageSettingsView {}", QSize(1200, 900));
    QVERIFY2(m_page, qPrintable(m_createError));
    QTRY_COMPARE(find(QStringLiteral("operationPasswordCardStatus"))->property("text").toString(),
                 QStringLiteral("已设置，删除等敏感操作前需输入密码"));

    // The card's dialog: a wrong current password changes nothing, in Chinese only.
    m_context->localeModel.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    press(QStringLiteral("operationPasswordCardRow"));
    QObject* dialog = m_page->findChild<QObject*>(QStringLiteral("cardPasswordDialog"));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("修改操作密码"));
    typeInto(find(QStringLiteral("currentPasswordField")), QStringLiteral("0000"));
    // Both entries are bad here, 0000 as the current password and the two digits "12" as the new
    // one. The toast names the length, so the format check is reported ahead of the password
    // check.
    typeInto(find(QStringLiteral("newPasswordField")), QStringLiteral("12\r"));
    QTRY_COMPARE(m_context->toast.text(), QStringLiteral("请输入 4-8 位数字"));
    QVERIFY(dialog->property("visible").toBool());
    // Emptying the field turns the request into a clear, which skips the 4 to 8 digit rule and
    // reaches the check of the current password.
    find(QStringLiteral("newPasswordField"))->setProperty("text", QString());
    typeInto(find(QStringLiteral("newPasswordField")), QStringLiteral("\r"));
    QTRY_COMPARE(m_context->toast.text(), QStringLiteral("操作密码错误"));
    // The refused attempts left 1357 in force. Entering it below clears the password, which also
    // leaves none behind for later tests.
    QVERIFY(m_context->operationPasswordStore.verify(QStringLiteral("1357")));
    typeInto(find(QStringLiteral("currentPasswordField")), QStringLiteral("1357"));
    press(QStringLiteral("passwordDialogConfirm"));
    QTRY_COMPARE(m_context->toast.text(), QStringLiteral("操作密码已清除"));
    QTRY_COMPARE(find(QStringLiteral("operationPasswordCardStatus"))->property("text").toString(),
                 QStringLiteral("未设置，敏感操作不会二次校验"));

    // The device id card shows the id the client sends and copies it.
    const QString id = m_context->apiClient.ensureDeviceId();
    QTRY_COMPARE(find(QStringLiteral("deviceIdText"))->property("text").toString(), id);
    press(QStringLiteral("deviceIdRow"));
    QTRY_COMPARE(m_context->toast.text(), QStringLiteral("本机 UUID 已复制"));
    QCOMPARE(QGuiApplication::clipboard()->text(), id);

    press(QStringLiteral("usageDecimalChoice_0"));
    QCOMPARE(m_context->settingsModel.decimalPlaces(), 0);
    // Signs in as a user who is not a clerk before navigating, and logs out at the end because
    // cleanup() leaves the sign-in alone.
    signIn(false);
    press(QStringLiteral("openSettingsButton"));
    QCOMPARE(m_context->router.location(), QStringLiteral("/settings"));
    m_context->authModel.logout();
}

void TestSettingsScreens::profileEntriesOpenTheirViews_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("switches"); // rows of the switch list, -1 for another view
    // Three entries open a list with the same object name, so only the row count tells them apart.
    // Adding or removing a switch in one of these lists means changing its number here.
    QTest::newRow("basic") << "basicSettingsEntry" << "featureSwitchList" << 11;
    QTest::newRow("free") << "freeConfigurationEntry" << "featureSwitchList" << 15;
    QTest::newRow("professional") << "professionalSettingsEntry" << "featureSwitchList" << 17;
    QTest::newRow("system") << "systemSettingsEntry" << "deviceIdCard" << -1;
    QTest::newRow("about") << "aboutEntry" << "aboutVersion" << -1;
    QTest::newRow("help") << "helpEntry" << "supportContact" << -1;
}

void TestSettingsScreens::profileEntriesOpenTheirViews()
{
    QFETCH(QString, entry);
    QFETCH(QString, shown);
    QFETCH(int, switches);
    m_page = create("ProfilePage {}", QSize(1280, 820));
    QVERIFY2(m_page, qPrintable(m_createError));
    QTRY_VERIFY(find(entry));
    press(entry);
    QTRY_VERIFY(find(shown));
    // A count of -1 skips this check, as those views have no switch list. Where it applies it is
    // awaited, since the rows may arrive after the list itself.
    if (switches >= 0)
        QTRY_COMPARE(find(shown)->property("count").toInt(), switches);
    if (shown == QLatin1String("aboutVersion"))
        QVERIFY(find(shown)->property("text").toString().endsWith(QCoreApplication::applicationVersion()));
    // Going back must bring the entry into view again, so each row tests the way in and the way
    // out.
    press(QStringLiteral("featureBack"));
    QTRY_VERIFY(find(entry));
}

// The test class is declared in a .cpp file, so its moc output has to be included below; QtTest
// finds the test slots through that meta-object.
QTEST_MAIN(TestSettingsScreens)
#include "tst_settings_screens.moc"
