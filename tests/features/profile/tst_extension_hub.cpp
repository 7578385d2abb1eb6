#include "features/profile/controllers/profile_quick_target.h"
#include "support/quick_test_support.h"
#include "ui/app_context.h"

#include <QQmlEngineExtensionPlugin>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(StockmerePlugin)

// The extension hub of the profile page: which entry a way in selects, and
// that choosing an entry replaces the view beside the list.
class TestExtensionHub : public QuickTestSupport::QmlScreenTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void quickTargetSelectsItsEntry_data();
    void quickTargetSelectsItsEntry();
    void givenEntryIsCentred();
    void choosingAnEntryReplacesTheView();
    void replacedDatabaseMakesTheViewAnew();

private:
    QQuickItem* openHub(int quickTarget)
    {
        m_hub = create("ExtensionsView { id: hub; property int quickTarget: -1\n"
                       "initialEntry: quickTarget >= 0 ? hub.entryForTarget(quickTarget) : \"\" }",
                       QSize(1280, 420), {{QStringLiteral("quickTarget"), quickTarget}});
        if (!m_hub)
            qWarning() << m_createError;
        return m_hub.get();
    }

    std::unique_ptr<QQuickItem> m_hub;
};

void TestExtensionHub::initTestCase()
{
    QVERIFY(setUpScreen({.window = QSize(1280, 420)}));
}

void TestExtensionHub::cleanupTestCase()
{
    m_hub.reset();
    tearDownScreen();
}

void TestExtensionHub::cleanup()
{
    m_hub.reset();
    m_context->readPool.waitForDone();
}

void TestExtensionHub::quickTargetSelectsItsEntry_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("entry");
    QTest::newRow("none") << -1 << "purchaseSales";
    QTest::newRow("warehouse management") << int(ProfileQuickTarget::WarehouseManagement) << "warehouseManagement";
    QTest::newRow("transfer") << int(ProfileQuickTarget::WarehouseTransfer) << "warehouseTransfer";
    QTest::newRow("stock taking") << int(ProfileQuickTarget::StockTaking) << "stockTaking";
    QTest::newRow("sorting") << int(ProfileQuickTarget::GoodsSorting) << "goodsSorting";
    QTest::newRow("warning") << int(ProfileQuickTarget::InventoryWarning) << "inventoryWarning";
    QTest::newRow("xls") << int(ProfileQuickTarget::XlsBuild) << "xlsBuild";
    QTest::newRow("earnings") << int(ProfileQuickTarget::Earnings) << "earnings";
    QTest::newRow("purchase sales") << int(ProfileQuickTarget::PurchaseSales) << "purchaseSales";
    QTest::newRow("units") << int(ProfileQuickTarget::UnitManagement) << "unitManagement";
    QTest::newRow("credit") << int(ProfileQuickTarget::CreditManagement) << "creditManagement";
    QTest::newRow("product specs") << int(ProfileQuickTarget::ProductSpecs) << "goodsSpecs";
}

void TestExtensionHub::quickTargetSelectsItsEntry()
{
    QFETCH(int, target);
    QFETCH(QString, entry);
    QQuickItem* hub = openHub(target);
    QVERIFY(hub);
    QCOMPARE(hub->property("currentEntry").toString(), entry);
    // The list lays its rows out on the next frame.
    QTRY_VERIFY(find(QStringLiteral("extension_") + entry));
    QVERIFY(find(QStringLiteral("extension_") + entry)->property("selected").toBool());
    QVERIFY(hub->property("currentView").value<QQuickItem*>());
}

void TestExtensionHub::givenEntryIsCentred()
{
    // The last entry, in a list too short for all twelve, scrolls into the middle.
    QQuickItem* hub = openHub(int(ProfileQuickTarget::XlsBuild));
    QVERIFY(hub);
    QQuickItem* list = find(QStringLiteral("extensionEntries"));
    QVERIFY(list);
    QVERIFY(list->property("contentHeight").toDouble() > list->height());
    QTRY_VERIFY(list->property("contentY").toDouble() > 0);
    QQuickItem* row = find(QStringLiteral("extension_xlsBuild"));
    QTRY_VERIFY([&] {
        const double centre = row->mapToItem(list, QPointF(0, row->height() / 2)).y();
        // At the end of the list the row sits as near the middle as the list allows.
        return centre > list->height() / 2 - 1;
    }());
    // With no entry given, the list stays at its top.
    hub = openHub(-1);
    list = find(QStringLiteral("extensionEntries"));
    QTest::qWait(400);
    QCOMPARE(list->property("contentY").toDouble(), 0.0);
}

void TestExtensionHub::choosingAnEntryReplacesTheView()
{
    QQuickItem* hub = openHub(-1);
    QVERIFY(hub);
    QQuickItem* first = hub->property("currentView").value<QQuickItem*>();
    QVERIFY(first);
    QPointer<QQuickItem> guard(first);
    QMetaObject::invokeMethod(find(QStringLiteral("extension_homeFunctions")), "clicked");
    QCOMPARE(hub->property("currentEntry").toString(), QStringLiteral("homeFunctions"));
    QTRY_VERIFY(find(QStringLiteral("homeFunctionsView")));
    // The view it replaced is gone, with whatever it held.
    QTRY_VERIFY(guard.isNull());
    // No back button of its own inside the hub.
    QVERIFY(!findIn(find(QStringLiteral("homeFunctionsView")), QStringLiteral("featureBack")));
    QVERIFY(find(QStringLiteral("extension_homeFunctions"))->property("selected").toBool());
    QVERIFY(!find(QStringLiteral("extension_purchaseSales"))->property("selected").toBool());
}

void TestExtensionHub::replacedDatabaseMakesTheViewAnew()
{
    QQuickItem* hub = openHub(int(ProfileQuickTarget::StockTaking));
    QVERIFY(hub);
    QPointer<QQuickItem> before(hub->property("currentView").value<QQuickItem*>());
    QVERIFY(before);
    // The same generation again (any other state change of the sync) keeps the view.
    const int generation = m_context->dataSync.dataGeneration();
    QMetaObject::invokeMethod(hub, "followGeneration", Q_ARG(QVariant, generation));
    QCOMPARE(hub->property("currentView").value<QQuickItem*>(), before.data());
    QMetaObject::invokeMethod(hub, "followGeneration", Q_ARG(QVariant, generation + 1));
    QTRY_VERIFY(before.isNull());
    QVERIFY(hub->property("currentView").value<QQuickItem*>());
    QCOMPARE(hub->property("currentEntry").toString(), QStringLiteral("stockTaking"));
}

QTEST_MAIN(TestExtensionHub)
#include "tst_extension_hub.moc"
