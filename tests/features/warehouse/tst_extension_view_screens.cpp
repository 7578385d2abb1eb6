/*
 * Taps and types in three warehouse QML views over a SQLite database, then checks dialogs, toasts,
 * controller models and stored rows. A test seeds its rows, mostly through the repositories, and
 * only then creates the view with openView, so that the view's first load finds them. The window
 * and the application context come from the base class and are shared between tests, which is why
 * init empties the tables and cleanup tears the view down. Dialog transitions and model reloads
 * finish later than the press that caused them, so those results are awaited with the QTRY_
 * macros.
 */
#include "features/warehouse/controllers/inventory_warning_controller.h"
#include "features/warehouse/data/extension_repository.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "support/api_test_support.h"
#include "support/quick_test_support.h"
#include "ui/app_context.h"

#include <QQmlEngineExtensionPlugin>
#include <QtTest>

// The QML module is a static plugin, so it must be imported by name; without this the linker may
// drop it and the engine would not find the module's types.
Q_IMPORT_QML_PLUGIN(StockmerePlugin)

// The warning, specification and unit views as a shopkeeper uses them: the
// real QML, pressed and typed into, over a real shop database.
class TestExtensionViewScreens : public QuickTestSupport::QmlScreenTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void thresholdDialogRefusesThenSavesAndClears();
    void specDialogSavesARowWithOnlyAMinimum();
    void specTemplateOptionsAddedAndRemoved();
    void unitAdditionsSavedWithADeletion();

private:
    // Popups are not items in the visual tree, so they are looked up as QObject children of the
    // view instead of with find. Call this after openView, and with a name that exists in that
    // view, because the result is null otherwise.
    QObject* popup(const char* name) const { return m_view->findChild<QObject*>(QLatin1String(name)); }
    // Empties the field first, so an empty text clears it.
    void typeInto(const QString& name, const QString& text)
    {
        QQuickItem* field = find(name);
        // A failed check returns from this helper only: the test is marked as failed, but its
        // caller goes on with the next line.
        QVERIFY2(field, qPrintable(name));
        QVERIFY(QuickTestSupport::focus(field));
        // Select all and Backspace remove the old text as key input. Setting the text property
        // from code would not do the same, since a text input reports textEdited only for changes
        // made by the user.
        QMetaObject::invokeMethod(field, "selectAll");
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        QuickTestSupport::typeKeys(m_window.get(), text);
    }
    void openView(const char* type);
    QString toast() const { return m_context->toast.text(); }
    // Gives the first column of the first row as text. No row gives a null string and SQL NULL an
    // empty one, and QCOMPARE treats the two as equal.
    QString cell(const std::string& sql)
    {
        SQLite::Statement query(m_context->database.open(), sql);
        return query.executeStep() ? QString::fromStdString(query.getColumn(0).getString()) : QString();
    }

    // Lives for one test: cleanup destroys it, so pointers taken from popup, find or the
    // controller property must not be kept beyond the test.
    std::unique_ptr<QQuickItem> m_view;
};

void TestExtensionViewScreens::initTestCase()
{
    // If this check fails, Qt Test runs none of the test functions, so they can rely on the
    // context and the window.
    QVERIFY(setUpScreen());
}

void TestExtensionViewScreens::cleanupTestCase()
{
    tearDownScreen();
}

void TestExtensionViewScreens::init()
{
    // Every test starts from an empty warehouse 1.
    SQLite::Database& db = m_context->database.open();
    // A table name cannot be bound as a parameter, so each statement is put together from this
    // fixed list.
    for (const char* table : {"storage_1", "goodsParams_1", "goodsUnit_1", "statisticsStorage_1"})
        db.exec(std::string("delete from ") + table);
    // The toast outlives a test, and a text left from the previous one could satisfy a comparison
    // in the next.
    m_context->toast.hide();
}

void TestExtensionViewScreens::cleanup()
{
    // The order matters. The view goes first so that its objects start no further reads, then
    // running reads are waited for, and last the pending deleteLater calls are carried out, which
    // need this explicit request because no event loop is returned to here.
    m_view.reset();
    m_context->readPool.waitForDone();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestExtensionViewScreens::openView(const char* type)
{
    // The type name becomes a one-line QML document such as "UnitManagementView {}". If it cannot
    // be created, the QML error text is shown with the failure.
    m_view = create(QByteArray(type) + " {}", QSize(1100, 760));
    QVERIFY2(m_view, qPrintable(m_createError));
}

void TestExtensionViewScreens::thresholdDialogRefusesThenSavesAndClears()
{
    WarehouseRepository shop(m_context->database);
    shop.addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), {}, 1, 3, 2, 3);
    shop.addStockIn(QStringLiteral("饮料"), QStringLiteral("雪碧"), {}, 1, 40, 2, 3);
    ExtensionRepository(m_context->database).setGoodsThreshold(QStringLiteral("饮料"), QStringLiteral("雪碧"), 30, std::nullopt);
    openView("InventoryWarningView");
    auto* controller = m_view->property("controller").value<InventoryWarningController*>();
    QVERIFY(controller);
    // 雪碧 holds 40 against a maximum of 30 and is the one warning; 可乐 holds 3 but has no threshold
    // yet.
    QTRY_COMPARE(controller->warnings()->rowCount(), 1);

    tap(QStringLiteral("warningKind_饮料"));
    tap(QStringLiteral("warningGoodsOpen_可乐"));
    QObject* dialog = popup("thresholdDialog");
    // A popup counts as opened only once its enter transition has ended, so the typing below does
    // not start while it is still moving.
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(find(QStringLiteral("thresholdSubtitle"))->property("text").toString(), QStringLiteral("当前库存：3"));
    // Equal limits test the boundary: 10 and 10 is refused because the maximum must be strictly
    // greater, and the dialog stays open with the error.
    typeInto(QStringLiteral("thresholdMax"), QStringLiteral("10"));
    typeInto(QStringLiteral("thresholdMin"), QStringLiteral("10"));
    press(QStringLiteral("thresholdConfirm"));
    QCOMPARE(find(QStringLiteral("thresholdError"))->property("text").toString(), QStringLiteral("最高库存必须大于最低库存"));
    QVERIFY(dialog->property("visible").toBool());
    // Enter in a field confirms once the entry is valid.
    typeInto(QStringLiteral("thresholdMin"), QStringLiteral("5\r"));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QCOMPARE(toast(), QStringLiteral("已保存"));
    // 可乐 holds 3, below its new minimum of 5, and joins 雪碧 in the list.
    QTRY_COMPARE(controller->warnings()->rowCount(), 2);
    // The row offers its clear button only while the goods has a threshold, so this also shows
    // that the goods list was reloaded.
    QTRY_VERIFY(find(QStringLiteral("warningGoodsClear_可乐")));

    // "清除" in the dialog: both none, and the goods leaves the list.
    tap(QStringLiteral("warningGoodsOpen_可乐"));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(find(QStringLiteral("thresholdMax"))->property("text").toString(), QStringLiteral("10"));
    press(QStringLiteral("thresholdClear"));
    QCOMPARE(toast(), QStringLiteral("已清除「可乐」的预警"));
    QTRY_COMPARE(controller->warnings()->rowCount(), 1);
    QTRY_VERIFY(!find(QStringLiteral("warningGoodsClear_可乐")));
    QTRY_VERIFY(!dialog->property("visible").toBool());

    // The list tab shows what is left.
    tap(QStringLiteral("warningListTab"));
    QTRY_VERIFY(find(QStringLiteral("warningList")));
    QCOMPARE(find(QStringLiteral("warningList"))->property("count").toInt(), 1);
    // Only 雪碧 is left, and neither its name nor its kind contains "cola", so the placeholder for
    // an empty list appears.
    typeInto(QStringLiteral("warningSearch"), QStringLiteral("cola"));
    QTRY_VERIFY(find(QStringLiteral("warningListEmpty")));
}

void TestExtensionViewScreens::specDialogSavesARowWithOnlyAMinimum()
{
    WarehouseRepository(m_context->database)
        .addSpecStockIn(QStringLiteral("服装"), QStringLiteral("衬衫"), {},
                        {{QStringLiteral("红"), QStringLiteral("L"), 20, QStringLiteral("10"), {}},
                         {QStringLiteral("蓝"), QStringLiteral("M"), 3, QStringLiteral("10"), {}}},
                        {}, 30, 1);
    openView("InventoryWarningView");
    auto* controller = m_view->property("controller").value<InventoryWarningController*>();
    tap(QStringLiteral("warningKind_服装"));
    tap(QStringLiteral("warningGoodsOpen_衬衫"));
    QObject* dialog = popup("specWarningDialog");
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("衬衫 · 规格预警"));
    // The fallback has a maximum only and row 0 a minimum only, both allowed. Row 1 gets 2 and 2,
    // which blocks the whole save, and the message names that row by colour and size.
    typeInto(QStringLiteral("specFallbackMax"), QStringLiteral("10"));
    typeInto(QStringLiteral("specMin_0"), QStringLiteral("1"));
    typeInto(QStringLiteral("specMax_1"), QStringLiteral("2"));
    typeInto(QStringLiteral("specMin_1"), QStringLiteral("2"));
    press(QStringLiteral("specWarningSave"));
    QCOMPARE(find(QStringLiteral("specWarningError"))->property("text").toString(),
             QStringLiteral("「蓝 · M」最高库存必须大于最低库存"));
    QVERIFY(dialog->property("visible").toBool());
    // Empty texts take both limits off row 1 again, so it is left with the fallback alone.
    typeInto(QStringLiteral("specMax_1"), QString());
    typeInto(QStringLiteral("specMin_1"), QString());
    press(QStringLiteral("specWarningSave"));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QCOMPARE(toast(), QStringLiteral("已保存「衬衫」的规格预警"));
    // 红 · L holds 20 and has no maximum of its own, so the fallback of 10 applies and it is over.
    // 蓝 · M holds 3, under 10, and has no minimum to fall below.
    QTRY_COMPARE(controller->warnings()->rowCount(), 1);
    QCOMPARE(controller->warnings()->index(0).data().toString(), QStringLiteral("衬衫 (红 · L)"));
    QTRY_COMPARE(controller->goods()->index(0).data(WarningGoodsModel::DescriptionRole).toString(),
                 QStringLiteral("规格预警：1/2 组已设，兜底 10/不限"));
}

void TestExtensionViewScreens::specTemplateOptionsAddedAndRemoved()
{
    // The two JSON columns run in parallel: entry 0 of the titles names the group whose options
    // are entry 0 of the arrays.
    SQLite::Statement insert(m_context->database.open(),
                             "insert into goodsParams_1 (BG_paramsType, BG_titleArr, BG_paramsArr) values (?,?,?)");
    insert.bind(1, "color");
    insert.bind(2, R"(["常用"])");
    insert.bind(3, R"([["黑","白"]])");
    insert.exec();
    openView("GoodsSpecsView");
    tap(QStringLiteral("specOptionAdd_0"));
    QObject* addDialog = popup("specOptionAddDialog");
    QTRY_VERIFY(addDialog->property("opened").toBool());
    QCOMPARE(addDialog->property("title").toString(), QStringLiteral("新增颜色选项"));
    // The \r is the Enter key that confirms the dialog. The new option is stored behind the
    // existing ones, whose order stays.
    typeInto(QStringLiteral("textInputField"), QStringLiteral("灰\r"));
    QTRY_COMPARE(cell("select BG_paramsArr from goodsParams_1"), QStringLiteral(R"([["黑","白","灰"]])"));

    QTRY_VERIFY(find(QStringLiteral("chipRemove_灰")));
    QTRY_VERIFY(!addDialog->property("visible").toBool());
    tap(QStringLiteral("chipRemove_黑"));
    QObject* removeDialog = popup("specOptionRemoveDialog");
    QTRY_VERIFY(removeDialog->property("opened").toBool());
    QCOMPARE(removeDialog->property("message").toString(),
             QStringLiteral("确定删除颜色「黑」吗？删除后新增规格商品时将不可选。"));
    press(QStringLiteral("confirmDialogConfirm"));
    QCOMPARE(toast(), QStringLiteral("已删除「黑」"));
    // Compared without a retry: the removal is in the database by the time the press returns.
    QCOMPARE(cell("select BG_paramsArr from goodsParams_1"), QStringLiteral(R"([["白","灰"]])"));

    QTRY_VERIFY(!removeDialog->property("visible").toBool());
    tap(QStringLiteral("specSizeTab"));
    // Only a colour template was seeded, so the size tab has no groups to show.
    QTRY_VERIFY(find(QStringLiteral("specEmpty")));
    QCOMPARE(find(QStringLiteral("specEmpty"))->property("text").toString(), QStringLiteral("暂无尺码规格"));
}

void TestExtensionViewScreens::unitAdditionsSavedWithADeletion()
{
    ExtensionRepository extension(m_context->database);
    extension.saveUnits({QStringLiteral("箱"), QStringLiteral("件")}, {QStringLiteral("瓶")});
    WarehouseRepository(m_context->database).addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), {}, 1, 3, 2, 3);
    openView("UnitManagementView");

    // Goods units: the kind's goods without a pair, and the unit dialog for one.
    tap(QStringLiteral("unitKind_饮料"));
    QTRY_VERIFY(find(QStringLiteral("unitGoods_可乐")));
    // The inner text has the same name whatever the goods, so it is searched for within the row of
    // 可乐.
    QCOMPARE(findIn(find(QStringLiteral("unitGoods_可乐")), QStringLiteral("unitGoodsText"))->property("text").toString(),
             QStringLiteral("未设置单位换算"));
    tap(QStringLiteral("unitGoodsOpen_可乐"));
    QObject* unitDialog = popup("goodsUnitDialog");
    QTRY_VERIFY(unitDialog->property("opened").toBool());
    QCOMPARE(unitDialog->property("firstUnits").toStringList(), (QStringList {"箱", "件"}));
    QMetaObject::invokeMethod(unitDialog, "close");
    QTRY_VERIFY(!unitDialog->property("visible").toBool());

    tap(QStringLiteral("unitDataTab"));
    QTRY_VERIFY(find(QStringLiteral("unitSave")));
    QVERIFY(!find(QStringLiteral("unitSave"))->isEnabled());
    // One dialog object serves both unit lists; the button that opens it decides the title and the
    // list that receives the name.
    QObject* addDialog = popup("unitAddDialog");
    tap(QStringLiteral("firstUnitAdd"));
    QTRY_VERIFY(addDialog->property("opened").toBool());
    QCOMPARE(addDialog->property("title").toString(), QStringLiteral("新增一级单位"));
    typeInto(QStringLiteral("textInputField"), QStringLiteral("桶\r"));
    QTRY_VERIFY(!addDialog->property("visible").toBool());
    tap(QStringLiteral("secondUnitAdd"));
    QTRY_VERIFY(addDialog->property("opened").toBool());
    typeInto(QStringLiteral("textInputField"), QStringLiteral("包\r"));
    QTRY_VERIFY(!addDialog->property("visible").toBool());
    QVERIFY(find(QStringLiteral("unitSave"))->isEnabled());
    // The additions are still on screen only, which is what makes the save button enabled while
    // the database holds the seeded names.
    QCOMPARE(extension.fetchUnits().firstUnits, (QStringList {"箱", "件"}));

    tap(QStringLiteral("chipRemove_件"));
    QObject* removeDialog = popup("unitRemoveDialog");
    QTRY_VERIFY(removeDialog->property("opened").toBool());
    QCOMPARE(removeDialog->property("message").toString(),
             QStringLiteral("确定删除一级单位「件」吗？删除后设置商品单位时将不可选。"));
    press(QStringLiteral("confirmDialogConfirm"));
    QCOMPARE(toast(), QStringLiteral("已删除「件」"));
    // The deletion stores both lists as they stand on screen: 箱, 件 plus 桶 without 件 gives 箱, 桶,
    // and the pending 包 is stored with it. Nothing is left to save, so the button is disabled
    // again.
    const UnitSettings stored = extension.fetchUnits();
    QCOMPARE(stored.firstUnits, (QStringList {"箱", "桶"}));
    QCOMPARE(stored.secondUnits, (QStringList {"瓶", "包"}));
    QTRY_VERIFY(!find(QStringLiteral("unitSave"))->isEnabled());
}

QTEST_MAIN(TestExtensionViewScreens)
#include "tst_extension_view_screens.moc"
