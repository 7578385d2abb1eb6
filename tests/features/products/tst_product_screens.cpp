/*
 * Drives the goods edit page, the label prompt and the image gallery through a QML panel in a test
 * window, then checks the result both on screen and in the shop's SQLite file. The database is
 * filled once and shared by the tests, so what one test saves is there for the next. The dashboard
 * controller and the panel are built afresh around each test. Presses and keys go in at the
 * window, saved values are read back with plain SQL, and the waiting checks give asynchronous
 * loads and popup transitions time to finish.
 */
#include "features/dashboard/controllers/dashboard_controller.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "support/api_test_support.h"
#include "support/quick_test_support.h"
#include "ui/app_context.h"

#include <QQmlEngineExtensionPlugin>
#include <QtTest>
#include <SQLiteCpp/Statement.h>

// The QML module is linked in as a static plugin; without this import its types would not be
// registered and the panel could not be created from its name.
Q_IMPORT_QML_PLUGIN(StockmerePlugin)

using TestSupport::await;

// The edit page and the gallery as a shopkeeper reaches them: from a goods
// row of the stock-in list, pressed and typed into, over a real shop file.
class TestProductScreens : public QuickTestSupport::QmlScreenTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void editingTheRemarkSavesOnlyTheRemark();
    void serialGoodsShowNoBarcodeUnitOrSwitch();
    void galleryShowsAndDeletesAfterTheQuestion();
    void labelsAskForAPrinterWithoutDroppingEdits();

private:
    // Searches by QObject parentage, not by visual tree, so a popup is found even though Qt Quick
    // shows it in the window's overlay. Gives null when no object has the name.
    QObject* popup(const char* name) const { return m_panel->findChild<QObject*>(QLatin1String(name)); }
    QString stored(const char* column, const QString& name)
    {
        SQLite::Statement query(m_context->database.open(),
                                std::string("select ") + column + " from storage_1 where BG_goodsName = ?");
        query.bind(1, name.toStdString());
        return query.executeStep() ? QString::fromStdString(query.getColumn(0).getString()) : QStringLiteral("<none>");
    }
    // Looks in the list the controller holds now, not in the database. Callers ask again on each
    // poll instead of keeping the pointer over a reload, and must allow for null.
    const WarehouseRecord* listed(const QString& name) const
    {
        for (const WarehouseRecord& goods : m_dashboard->inventory())
            if (goods.goodsName == name)
                return &goods;
        return nullptr;
    }
    void openEditPage(const QString& goodsName, QObject** page);

    // Declared before the panel, so that by reverse destruction the panel, which has this
    // controller as a property, goes first.
    std::unique_ptr<DashboardController> m_dashboard;
    std::unique_ptr<QQuickItem> m_panel;
};

void TestProductScreens::initTestCase()
{
    QVERIFY(setUpScreen({.toastHostReady = false}));

    WarehouseRepository shop(m_context->database);
    shop.addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), {}, 1, 5, 2, 3, false, QStringLiteral("旧"));
    shop.addSnStockIn(QStringLiteral("数码"), QStringLiteral("手机"), {}, {QStringLiteral("A1"), QStringLiteral("A2")},
                      QStringLiteral("900"), 1200, {}, 1);
    // As another edition may leave it: a count the integer display rounds, a cost of four decimals.
    m_context->database.open().exec("update storage_1 set BG_goodsCount = '2.5', BG_averageCostPrice = '1.2345' "
                                    "where BG_goodsName = '可乐'");
}

void TestProductScreens::cleanupTestCase()
{
    tearDownScreen();
}

void TestProductScreens::init()
{
    // The controller needs its database and settings before it loads, and the load is awaited
    // before the panel is built on top of it.
    m_dashboard = std::make_unique<DashboardController>();
    m_dashboard->setProperty("database", QVariant::fromValue(&m_context->appDatabase));
    m_dashboard->setProperty("settings", QVariant::fromValue(&m_context->settingsModel));
    await(m_dashboard->load(1, 7));
    m_panel = create("WarehouseOperationPanel {}", QSize(1100, 760),
                     {{QStringLiteral("dashboard"), QVariant::fromValue(m_dashboard.get())},
                      {QStringLiteral("section"), QStringLiteral("stockIn")}});
    QVERIFY2(m_panel, qPrintable(m_createError));
    // Rows come into being after the panel does, so the tests start once the first goods row can
    // be found.
    QTRY_VERIFY(find(QStringLiteral("goodsRow_可乐")));
}

void TestProductScreens::cleanup()
{
    // The panel goes before the controller its bindings read. Waiting for the read pool last keeps
    // a background read from running on into the next test.
    m_panel.reset();
    m_dashboard.reset();
    m_context->readPool.waitForDone();
}

// A failed QTRY check returns from this function alone, not from the calling test. The page is
// therefore handed over through the pointer as the very last step: callers start with null and
// check it, and a non-null page means it is open and loaded.
void TestProductScreens::openEditPage(const QString& goodsName, QObject** opened)
{
    QQuickItem* row = find(QStringLiteral("goodsRow_") + goodsName);
    QMetaObject::invokeMethod(findIn(row, QStringLiteral("goodsEdit")), "clicked");
    QObject* page = popup("productEditPage");
    QTRY_VERIFY_WITH_TIMEOUT(page->property("opened").toBool(), 5000);
    // Being open does not mean being filled: the page's controller loads separately, and the
    // fields are worth comparing after both waits.
    QObject* controller = page->findChild<QObject*>(QStringLiteral("productEditController"));
    QTRY_VERIFY(!controller->property("loading").toBool());
    *opened = page;
}

void TestProductScreens::editingTheRemarkSavesOnlyTheRemark()
{
    QObject* page = nullptr;
    openEditPage(QStringLiteral("可乐"), &page);
    QVERIFY(page);
    QVERIFY(find(QStringLiteral("productBarcodeField")));
    QVERIFY(find(QStringLiteral("productUnit")));
    QVERIFY(find(QStringLiteral("productDecimalSwitch")));
    // The named item is a wrapper; the text sits on the item its "field" property refers to.
    QQuickItem* quantity = find(QStringLiteral("productQuantity"))->property("field").value<QQuickItem*>();
    // The display rounds: a stored 2.5 shows as 3 and 1.2345 as 1.23. Writing the shown values
    // back would alter both columns, which the database checks after the save would catch.
    QCOMPARE(quantity->property("text").toString(), QStringLiteral("3"));
    QCOMPARE(find(QStringLiteral("productAverageCost"))->property("text").toString(), QStringLiteral("1.23"));

    QQuickItem* remark = find(QStringLiteral("productRemark"));
    // Key events are sent to the window, which passes them to the item with active focus, so focus
    // must have arrived first. End moves the cursor behind the seeded text, so "-" and "x" turn 旧
    // into 旧-x.
    remark->forceActiveFocus();
    QTRY_VERIFY(remark->hasActiveFocus());
    QTest::keyClick(m_window.get(), Qt::Key_End);
    QTest::keyClick(m_window.get(), '-');
    QTest::keyClick(m_window.get(), 'x');
    press(QStringLiteral("productEditSave"));
    QObject* question = page->findChild<QObject*>(QStringLiteral("productSaveQuestion"));
    QTRY_VERIFY(question->property("opened").toBool());
    press(QStringLiteral("confirmDialogConfirm"));
    // The page closing is taken as the sign that the save is done; the stored values are compared
    // right after it without further waiting.
    QTRY_VERIFY(!page->property("visible").toBool());

    QCOMPARE(stored("BG_goodsMark", QStringLiteral("可乐")), QStringLiteral("旧-x"));
    QCOMPARE(stored("BG_goodsCount", QStringLiteral("可乐")), QStringLiteral("2.5"));
    QCOMPARE(stored("BG_averageCostPrice", QStringLiteral("可乐")), QStringLiteral("1.2345"));
    // The page returned "changed": the list reads its goods again.
    QTRY_VERIFY(listed(QStringLiteral("可乐")) && listed(QStringLiteral("可乐"))->mark == QStringLiteral("旧-x"));
}

void TestProductScreens::serialGoodsShowNoBarcodeUnitOrSwitch()
{
    QObject* page = nullptr;
    openEditPage(QStringLiteral("手机"), &page);
    QVERIFY(page);
    // The page has finished loading here, so a control that is not found is really left out and
    // not just late.
    QVERIFY(!find(QStringLiteral("productBarcodeField")));
    QVERIFY(!find(QStringLiteral("productUnit")));
    QVERIFY(!find(QStringLiteral("productDecimalSwitch")));
    QVERIFY(find(QStringLiteral("productSerialSection")));
    QTRY_VERIFY(find(QStringLiteral("detailRowDelete_1")));
    // Two serials, A1 and A2, were seeded; removing the row at index 1 must bring the shown
    // quantity down to 1 before anything is saved.
    press(QStringLiteral("detailRowDelete_1"));
    QQuickItem* quantity = find(QStringLiteral("productQuantity"))->property("field").value<QQuickItem*>();
    QCOMPARE(quantity->property("text").toString(), QStringLiteral("1"));
    // Left without saving: nothing is written.
    press(QStringLiteral("productEditBack"));
    QTRY_VERIFY(!page->property("visible").toBool());
    QCOMPARE(stored("BG_goodsQRCode", QStringLiteral("手机")), QStringLiteral("A1¥A2"));
}

void TestProductScreens::galleryShowsAndDeletesAfterTheQuestion()
{
    WarehouseRepository shop(m_context->database);
    // The image paths need not exist, as the test looks at counts, positions and stored paths, not
    // at pixels.
    shop.addGoodsImage(QStringLiteral("饮料"), QStringLiteral("可乐"), QStringLiteral("/none/a.png"), 1);
    shop.addGoodsImage(QStringLiteral("饮料"), QStringLiteral("可乐"), QStringLiteral("/none/b.png"), 1);
    // The images were added through a separate repository object, so the dashboard has to read its
    // goods again to learn of them.
    await(m_dashboard->reloadActive());
    QTRY_VERIFY(find(QStringLiteral("goodsRow_可乐")));
    tap(findIn(find(QStringLiteral("goodsRow_可乐")), QStringLiteral("goodsImageTap")));
    QObject* gallery = popup("productGalleryPage");
    QTRY_VERIFY(gallery->property("opened").toBool());
    QTRY_VERIFY(find(QStringLiteral("galleryThumb_1")));
    QCOMPARE(find(QStringLiteral("gallerySubtitle"))->property("text").toString(), QStringLiteral("饮料 · 可乐　2 张"));

    // A thumbnail opens the viewer at that image.
    tap(find(QStringLiteral("galleryThumb_1")));
    QObject* viewer = gallery->findChild<QObject*>(QStringLiteral("productImageViewer"));
    QTRY_VERIFY(viewer->property("opened").toBool());
    // Thumbnail names count from 0 and the viewer's position from 1, so galleryThumb_1 of two
    // images opens as "2 / 2".
    QTRY_COMPARE(find(QStringLiteral("viewerPosition"))->property("text").toString(), QStringLiteral("2 / 2"));
    press(QStringLiteral("viewerClose"));
    QTRY_VERIFY(!viewer->property("visible").toBool());

    // Deleting asks first; cancelling keeps the image.
    press(QStringLiteral("galleryDelete_0"));
    QObject* question = gallery->findChild<QObject*>(QStringLiteral("galleryRemoveQuestion"));
    QTRY_VERIFY(question->property("opened").toBool());
    press(QStringLiteral("confirmDialogCancel"));
    // The first question must be gone before delete is pressed again; otherwise the next wait for
    // "opened" could be met by the old one.
    QTRY_VERIFY(!question->property("visible").toBool());
    QCOMPARE(shop.fetchGoodsImages(QStringLiteral("饮料"), QStringLiteral("可乐")).size(), 2);
    press(QStringLiteral("galleryDelete_0"));
    QTRY_VERIFY(question->property("opened").toBool());
    press(QStringLiteral("confirmDialogConfirm"));
    QTRY_COMPARE(shop.fetchGoodsImages(QStringLiteral("饮料"), QStringLiteral("可乐")).size(), 1);
    // One image is left, so index 0 is the last valid thumbnail and index 1 has to disappear.
    QTRY_VERIFY(!find(QStringLiteral("galleryThumb_1")));

    press(QStringLiteral("galleryBack"));
    QTRY_VERIFY(!gallery->property("visible").toBool());
    // The goods row is expected to end up with a.png, the image added first. The null check covers
    // a moment in which the list lacks the goods.
    QTRY_VERIFY(listed(QStringLiteral("可乐")) && listed(QStringLiteral("可乐"))->imageUrl == QStringLiteral("/none/a.png"));
}

void TestProductScreens::labelsAskForAPrinterWithoutDroppingEdits()
{
    QObject* page = nullptr;
    openEditPage(QStringLiteral("可乐"), &page);
    QVERIFY(page);
    // With no printer set, pressing print has to lead to the connect prompt.
    m_context->receiptPrinter.clearPrinter();
    QQuickItem* remark = find(QStringLiteral("productRemark"));
    remark->forceActiveFocus();
    QTRY_VERIFY(remark->hasActiveFocus());
    QTest::keyClick(m_window.get(), Qt::Key_End);
    QTest::keyClick(m_window.get(), 'x');
    press(QStringLiteral("productPrintLabels"));
    QTRY_VERIFY(find(QStringLiteral("labelPrint")));
    QCOMPARE(find(QStringLiteral("labelGoods"))->property("text").toString(), QStringLiteral("可乐"));
    press(QStringLiteral("labelPrint"));
    QTRY_VERIFY(find(QStringLiteral("printerConnect")));
    // Unsaved edits keep the page open: leaving now would drop them.
    press(QStringLiteral("printerConnect"));
    QTRY_VERIFY(!find(QStringLiteral("printerConnect")));
    // Connecting would normally lead to the printer page. Here the prompt closes while the route
    // stays, the edit page stays open and its controller still reports the typed "x" as a change.
    QVERIFY(page->property("opened").toBool());
    QVERIFY(m_context->router.location() != AppRouter::kPrinter);
    QVERIFY(page->findChild<QObject*>(QStringLiteral("productEditController"))->property("hasChanges").toBool());
    QMetaObject::invokeMethod(page, "close");
    QTRY_VERIFY(!page->property("visible").toBool());
}

// The test class is declared in a .cpp file, so its meta-object code has to be pulled in by the
// .moc include below.
QTEST_MAIN(TestProductScreens)
#include "tst_product_screens.moc"
