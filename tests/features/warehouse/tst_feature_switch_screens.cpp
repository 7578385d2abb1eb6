// The switches whose effect lies in a view, through the real QML.
#include "features/dashboard/controllers/dashboard_controller.h"
#include "features/warehouse/data/extension_repository.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "support/api_test_support.h"
#include "support/quick_test_support.h"
#include "ui/app_context.h"

#include <QQmlEngineExtensionPlugin>
#include <QSignalSpy>
#include <QtTest>

// A statically linked QML module is reachable only through this reference. Without it the linker
// may drop the plugin, and the QML snippets created below would not find their types.
Q_IMPORT_QML_PLUGIN(StockmerePlugin)

using TestSupport::await;

// The window and the app context are set up once and shared by all runs. What a run changes is
// renewed in init: a new warehouse number, default settings, a zero sound count and a new
// dashboard. A test then sets its switches, opens the view and drives it by object name.
class TestFeatureSwitchScreens : public QuickTestSupport::QmlScreenTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void newGoodsAskBeforeBookingAndSound();
    void stockOutPriceReadsPerUnit_data();
    void stockOutPriceReadsPerUnit();
    void cameraPageFrameAndContinuousReads_data();
    void cameraPageFrameAndContinuousReads();

private:
    // Searches the QObject tree, because a popup is not a visual child of the panel. Needs
    // openPanel first, since m_panel is dereferenced unchecked. A name that is not found gives
    // null.
    QObject* popup(const char* name) const { return m_panel->findChild<QObject*>(QLatin1String(name)); }
    void openPanel(const QString& section);

    // Declared before m_panel so that it is destroyed after it: the panel holds a raw pointer to
    // this dashboard.
    std::unique_ptr<DashboardController> m_dashboard;
    std::unique_ptr<QQuickItem> m_panel;
    // Only ever goes up, so no run sees goods booked by an earlier one in the shared database.
    int m_warehouse = 0;
    int m_sounds = 0;
};

void TestFeatureSwitchScreens::initTestCase()
{
    QVERIFY(setUpScreen({.toastHostReady = false}));
    // Counts instead of playing, so that the tests can check how often a booking would sound.
    m_context->bookingSound.setPlayer([this] { ++m_sounds; });
}

void TestFeatureSwitchScreens::cleanupTestCase()
{
    tearDownScreen();
}

void TestFeatureSwitchScreens::init()
{
    // Runs before every data row, not just every test: 1 + 2 + 3 rows take warehouses 1 to 6, out
    // of the 10 that the check below allows.
    ++m_warehouse;
    QVERIFY(m_warehouse <= 10);
    const int w = m_warehouse;
    WarehouseRepository shop(m_context->database);
    // Five 可乐 in one booking. Tests build on both facts: fetchStockIn starts at one record, and
    // the last argument, 3, is the price that the stock-out dialog shows as 3.00.
    shop.addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), {}, w, 5, 2, 3);
    ExtensionRepository(m_context->database)
        .saveProductUnit(QStringLiteral("箱"), QStringLiteral("饮料"), QStringLiteral("可乐"), QStringLiteral("瓶"), 12, w);
    // The settings outlive a run, so a switch left on by the previous row would otherwise still be
    // on here.
    m_context->settingsModel.resetToDefaults();
    m_sounds = 0;
    m_dashboard = std::make_unique<DashboardController>();
    m_dashboard->setProperty("database", QVariant::fromValue(&m_context->appDatabase));
    m_dashboard->setProperty("settings", QVariant::fromValue(&m_context->settingsModel));
    await(m_dashboard->load(w, 7));
}

void TestFeatureSwitchScreens::cleanup()
{
    // The panel goes first because its QML still points to the dashboard. Waiting for the read
    // pool then keeps background reads from running on into the next test.
    m_panel.reset();
    m_dashboard.reset();
    m_context->readPool.waitForDone();
    // The scene graph lets go of the gone items' textures at its next frame.
    QSignalSpy frame(m_window.get(), &QQuickWindow::frameSwapped);
    m_window->update();
    // The result is not checked: a frame that fails to come within two seconds delays the cleanup
    // but does not fail the test.
    frame.wait(2000);
}

void TestFeatureSwitchScreens::openPanel(const QString& section)
{
    m_panel = create("WarehouseOperationPanel {}", QSize(1100, 760),
                     {{QStringLiteral("dashboard"), QVariant::fromValue(m_dashboard.get())},
                      {QStringLiteral("section"), section}});
    QVERIFY2(m_panel, qPrintable(m_createError));
    // The rows appear some time after the panel is created, so this polls until the 可乐 booked in
    // init has its row.
    QTRY_VERIFY(find(QStringLiteral("goodsRow_可乐")));
}

void TestFeatureSwitchScreens::newGoodsAskBeforeBookingAndSound()
{
    AppSettingsModel& settings = m_context->settingsModel;
    settings.setToggle(QStringLiteral("serialCode"), true);
    settings.setToggle(QStringLiteral("storageAlert"), true);
    settings.setToggle(QStringLiteral("voiceOn"), true);
    openPanel(QStringLiteral("stockIn"));
    QObject* menu = popup("addGoodsMenu");
    QObject* page = popup("stockInPage");
    QObject* controller = page->findChild<QObject*>(QStringLiteral("stockInController"));

    // The type new goods default to is what the "新增商品" menu starts on. (The
    // menu itself is not popped here: Qt's Material menu keeps a texture past
    // the window under LeakSanitizer.)
    QObject* panel = m_panel->property("panel").value<QObject*>();
    // Read twice, with serialCode on and then off, while the panel stays open: the property has to
    // follow the switch without a new panel.
    QCOMPARE(panel->property("newGoodsType").toString(), QStringLiteral("serial"));
    settings.setToggle(QStringLiteral("serialCode"), false);
    QCOMPARE(panel->property("newGoodsType").toString(), QStringLiteral("normal"));
    QCOMPARE(menu->property("count").toInt(), 4);
    // QML functions with untyped parameters take QVariant, so each argument is passed as one and
    // not as a QString.
    QMetaObject::invokeMethod(page, "openFor", Q_ARG(QVariant, QStringLiteral("normal")),
                              Q_ARG(QVariant, panel->property("inventoryKinds")),
                              Q_ARG(QVariant, panel->property("kindUsage")));
    QTRY_VERIFY(page->property("opened").toBool());
    QCOMPARE(controller->property("goodsType").toString(), QStringLiteral("normal"));

    controller->setProperty("kind", QStringLiteral("饮料"));
    // Typed into the real field, not set on the controller like the kind, so that the check of the
    // controller's name below also proves the field's binding.
    typeAtCursor(textField(find(QStringLiteral("stockInName"))), QStringLiteral("苏打水"));
    press(QStringLiteral("stockInConfirm"));
    QObject* question = page->findChild<QObject*>(QStringLiteral("storageConfirmDialog"));
    QVERIFY(question);
    QTRY_VERIFY(question->property("opened").toBool());
    QCOMPARE(question->property("message").toString(), QStringLiteral("确认将「苏打水」建库并入库？"));
    // Cancelled: the page stays with what was entered, nothing is booked.
    press(QStringLiteral("confirmDialogCancel"));
    QTRY_VERIFY(!question->property("visible").toBool());
    QVERIFY(page->property("visible").toBool());
    QCOMPARE(controller->property("name").toString(), QStringLiteral("苏打水"));
    // The one record is the 可乐 from init. A booking made in spite of the cancel would give two.
    QCOMPARE(WarehouseRepository(m_context->database).fetchStockIn({}, m_warehouse).size(), qsizetype(1));
    QCOMPARE(m_sounds, 0);

    // Asked again and confirmed: booked once, with the sound.
    press(QStringLiteral("stockInConfirm"));
    QTRY_VERIFY(question->property("opened").toBool());
    press(QStringLiteral("confirmDialogConfirm"));
    QTRY_VERIFY(!page->property("visible").toBool());
    // The page closes first and the list refreshes later, so each is waited for on its own.
    QTRY_VERIFY(find(QStringLiteral("goodsRow_苏打水")));
    QCOMPARE(WarehouseRepository(m_context->database).fetchStockIn({}, m_warehouse).size(), qsizetype(2));
    QCOMPARE(m_sounds, 1);
}

void TestFeatureSwitchScreens::stockOutPriceReadsPerUnit_data()
{
    // The two switches are independent but are set together here, so two rows cover both states of
    // each.
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("voice");
    QTest::newRow("off") << false << false;
    QTest::newRow("on") << true << true;
}

void TestFeatureSwitchScreens::stockOutPriceReadsPerUnit()
{
    QFETCH(bool, on);
    QFETCH(bool, voice);
    m_context->settingsModel.setToggle(QStringLiteral("unitPrice"), on);
    m_context->settingsModel.setToggle(QStringLiteral("voiceOn"), voice);
    openPanel(QStringLiteral("stockOut"));
    QObject* dialog = popup("stockOutDialog");
    QMetaObject::invokeMethod(dialog, "openFor", Q_ARG(QVariant, QStringLiteral("饮料")),
                              Q_ARG(QVariant, QStringLiteral("可乐")));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QQuickItem* price = find(QStringLiteral("stockOutPrice"));
    QTRY_VERIFY(price);
    // The same text whether the switch is on or off: the unit stands in an item of its own, and
    // the field keeps a plain number.
    QCOMPARE(textField(price)->property("text").toString(), QStringLiteral("3.00"));
    QQuickItem* suffix = findIn(price, QStringLiteral("fieldSuffix"));
    // With the switch off the suffix item must not exist at all; an empty one would fail here.
    // With it on the text is the small unit, since init saved 1 箱 = 12 瓶.
    QCOMPARE(suffix != nullptr, on);
    if (suffix)
        QCOMPARE(suffix->property("text").toString(), QStringLiteral("/瓶"));
    // The price still books as typed; the sound follows its switch.
    QObject* controller = dialog->findChild<QObject*>(QStringLiteral("stockOutController"));
    // Two of the five in stock. The price is left as the dialog filled it in.
    controller->setProperty("quantity", QStringLiteral("2"));
    QMetaObject::invokeMethod(controller, "submit");
    QTRY_VERIFY(!dialog->property("visible").toBool());
    const QList<WarehouseRecord> out = WarehouseRepository(m_context->database).fetchStockOut({}, m_warehouse);
    QCOMPARE(out.size(), qsizetype(1));
    QCOMPARE(m_sounds, voice ? 1 : 0);
}

void TestFeatureSwitchScreens::cameraPageFrameAndContinuousReads_data()
{
    QTest::addColumn<bool>("frame");
    QTest::addColumn<bool>("continuous");
    QTest::newRow("neither") << false << false;
    QTest::newRow("frame") << true << false;
    QTest::newRow("continuous") << false << true;
}

void TestFeatureSwitchScreens::cameraPageFrameAndContinuousReads()
{
    QFETCH(bool, frame);
    QFETCH(bool, continuous);
    m_context->settingsModel.setToggle(QStringLiteral("qrScanRect"), frame);
    m_context->settingsModel.setToggle(QStringLiteral("scanContinuously"), continuous);
    // create hands back a QQuickItem, which a popup is not. The page therefore sits in a plain
    // Item and is reached through the alias.
    std::unique_ptr<QQuickItem> host = create("import QtQuick\nItem { property alias page: page\n BarcodeScannerPage { id: page } }",
                                              QSize(800, 600));
    QVERIFY2(host, qPrintable(m_createError));
    QObject* page = host->property("page").value<QObject*>();
    // These signals are looked up by name at run time, so the string form of QSignalSpy is used in
    // place of a member pointer.
    QSignalSpy finished(page, SIGNAL(finished(QString)));
    QSignalSpy read(page, SIGNAL(codeRead(QString)));
    QMetaObject::invokeMethod(page, "open");
    QTRY_VERIFY(page->property("opened").toBool());
    // As with a working camera (the test machine has none).
    page->setProperty("cameraError", QString());
    QQuickItem* content = page->property("contentItem").value<QQuickItem*>();
    QCOMPARE(findIn(content, QStringLiteral("scanFrame")) != nullptr, frame);
    // The hint is there in every row; only the frame depends on its switch.
    QVERIFY(findIn(content, QStringLiteral("scanHint")));

    // Calls the page's own handler with a code, so no picture has to be decoded.
    QMetaObject::invokeMethod(page, "finish", Q_ARG(QVariant, QStringLiteral("6901")));
    if (!continuous) {
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("6901"));
        QVERIFY(read.isEmpty());
        return;
    }
    // A second code while the page is still open: both go out through codeRead, finished stays
    // silent, and the hint counts 2.
    QMetaObject::invokeMethod(page, "finish", Q_ARG(QVariant, QStringLiteral("6902")));
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.at(1).at(0).toString(), QStringLiteral("6902"));
    QVERIFY(page->property("visible").toBool());
    QVERIFY(finished.isEmpty());
    QCOMPARE(findIn(content, QStringLiteral("scanHint"))->property("text").toString(),
             QStringLiteral("已识别 2 个，继续扫描"));
    // Leaving ends it without a code of its own: the reads went out already.
    QMetaObject::invokeMethod(page, "close");
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toString(), QString());
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included at the end of
// the same file.
QTEST_MAIN(TestFeatureSwitchScreens)
#include "tst_feature_switch_screens.moc"
