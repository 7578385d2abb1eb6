/*
 * Opens the stock-taking, transfer and goods sorting views one at a time, works them through the
 * object names of their items, and compares the texts, toasts and table contents that result. Each
 * test books its goods through the repositories first and calls openView afterwards, because the
 * view reads the tables when it is created. The tests share one database and warehouse 1, so init
 * empties the tables they use. Item names end in a position in the list as currently shown, so the
 * same number can mean other goods after a filter, a reload or a drag.
 */
#include "features/warehouse/data/extension_repository.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "support/api_test_support.h"
#include "support/quick_test_support.h"
#include "ui/app_context.h"

#include <QQmlEngineExtensionPlugin>
#include <QtTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

Q_IMPORT_QML_PLUGIN(StockmerePlugin)

// The stock-taking view with its log page, the transfer view and the goods
// sorting view, loaded as the extension hub shows them and pressed by name.
class TestStockViewScreens : public QuickTestSupport::QmlScreenTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void stockTakingSubmitsOnceAfterTheQuestion();
    void logPageDeletesAfterTheQuestion();
    void transferRefusesThenMovesEveryTickedGoods();
    void sortingByDraggingTheHandles();

private:
    QObject* popup(const char* name) const { return m_view->findChild<QObject*>(QLatin1String(name)); }
    // Each view exposes its controller as a property; tests read its state flags to know when
    // background work has ended.
    QObject* controller() const { return m_view->property("controller").value<QObject*>(); }
    QString textOf(const QString& name) const
    {
        QQuickItem* item = find(name);
        // The placeholder makes a failed comparison print which item was absent; an empty string
        // could pass for an item without text.
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    // A negative row count drags upwards: -2 rows of 60 make a distance of -120.
    void dragHandle(const QString& name, int rows, int rowHeight)
    {
        QVERIFY2(QuickTestSupport::drag(m_window.get(), find(name), rows * rowHeight), qPrintable(name));
    }
    QString one(const std::string& sql)
    {
        SQLite::Statement query(m_context->database.open(), sql);
        return query.executeStep() ? QString::fromStdString(query.getColumn(0).getString()) : QStringLiteral("<none>");
    }
    QStringList column(const std::string& sql)
    {
        QStringList all;
        SQLite::Statement query(m_context->database.open(), sql);
        while (query.executeStep())
            all << QString::fromStdString(query.getColumn(0).getString());
        return all;
    }
    void openView(const char* type)
    {
        // Clears a toast left by an earlier test, which could otherwise satisfy a wait for the
        // same text or break a check that none was shown.
        m_context->toast.hide();
        m_view = create(QByteArray(type) + " {}", QSize(1000, 760));
        QVERIFY2(m_view, qPrintable(m_createError));
        // Waits for both flags because a view may load its kinds apart from its goods. A
        // controller lacking one of the properties returns an invalid variant, which reads as
        // false and does not block.
        QTRY_VERIFY(!controller()->property("loading").toBool() && !controller()->property("loadingKinds").toBool());
    }

    std::unique_ptr<QQuickItem> m_view;
};

void TestStockViewScreens::initTestCase()
{
    QVERIFY(setUpScreen({.window = QSize(1000, 760)}));
}

void TestStockViewScreens::cleanupTestCase()
{
    tearDownScreen();
}

void TestStockViewScreens::init()
{
    // These views work on warehouse 1 (and transfer to 2): each test starts from empty tables.
    SQLite::Database& db = m_context->database.open();
    // Warehouse 2 needs only its stock table emptied, the one that the transfer test reads back.
    for (const char* table : {"storage_1", "statisticsStorage_1", "exwarehouse_1", "stockTakingList_1", "storage_2"})
        db.exec(std::string("delete from ") + table);
}

void TestStockViewScreens::cleanup()
{
    // The view goes first so that it starts no more reads; the wait then ends those under way
    // before the next init deletes rows.
    m_view.reset();
    m_context->readPool.waitForDone();
}

void TestStockViewScreens::stockTakingSubmitsOnceAfterTheQuestion()
{
    WarehouseRepository shop(m_context->database);
    // Names are padded to two digits, g00 to g49, so that sorting by name gives number order and
    // position 3 is g03. Each starts with a stock of 10.
    for (int i = 0; i < 50; ++i)
        shop.addStockIn(QStringLiteral("k"), QStringLiteral("g%1").arg(i, 2, 10, QLatin1Char('0')), {}, 1, 10, 4, 5);
    openView("StockTakingView");
    QCOMPARE(find(QStringLiteral("stockTakingList"))->property("count").toInt(), 50);
    // Without a difference there is nothing to submit.
    QVERIFY(!find(QStringLiteral("stockTakingSubmitButton"))->isEnabled());

    // Counted 12 against a book of 10 gives the surplus of 2. The badges count goods, not pieces,
    // hence 1 and not 2.
    typeInto(find(QStringLiteral("stockTakingField_3")), QStringLiteral("12"));
    QCOMPARE(textOf(QStringLiteral("stockTakingState_3")), QStringLiteral("盘盈 +2"));
    QCOMPARE(textOf(QStringLiteral("stockTakingGainBadgeValue")), QStringLiteral("1 项"));
    QCOMPARE(textOf(QStringLiteral("stockTakingLossBadgeValue")), QStringLiteral("0 项"));

    // The filters: the search, then "只看差异" over it.
    typeInto(find(QStringLiteral("stockTakingSearch")), QStringLiteral("g0"));
    QCOMPARE(find(QStringLiteral("stockTakingList"))->property("count").toInt(), 10);
    press(QStringLiteral("stockTakingOnlyDifferences"));
    QTRY_COMPARE(find(QStringLiteral("stockTakingList"))->property("count").toInt(), 1);
    // With both filters on, g03 is the only tile and has moved from position 3 to 0; its typed
    // count must move with it.
    QCOMPARE(textOf(QStringLiteral("stockTakingField_0")), QStringLiteral("12"));
    // g10 to g19 match but none differs, so the two filters together leave nothing.
    typeInto(find(QStringLiteral("stockTakingSearch")), QStringLiteral("g1"));
    QTRY_VERIFY(find(QStringLiteral("stockTakingEmpty")));
    QCOMPARE(textOf(QStringLiteral("stockTakingEmpty")), QStringLiteral("暂无盘点数据"));
    press(QStringLiteral("stockTakingOnlyDifferences"));
    // A lone space must act as no search at all, bringing back all 50.
    typeInto(find(QStringLiteral("stockTakingSearch")), QStringLiteral(" "));
    QTRY_COMPARE(find(QStringLiteral("stockTakingList"))->property("count").toInt(), 50);

    press(QStringLiteral("stockTakingSubmitButton"));
    QObject* dialog = popup("stockTakingSubmitDialog");
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("提交盘点"));
    QCOMPARE(dialog->property("message").toString(),
             QStringLiteral("将更新 1 项的系统库存为实际数量，并生成盘入/盘出流水，确定提交？"));
    QVERIFY(!find(QStringLiteral("stockTakingSubmitButton"))->isEnabled());
    // A double press on the confirm button books once.
    QQuickItem* confirm = find(QStringLiteral("confirmDialogConfirm"));
    QVERIFY(confirm);
    // Both clicks are sent before the test returns to the event loop, so the second arrives while
    // the first submission is still marked as running.
    QMetaObject::invokeMethod(confirm, "clicked");
    QMetaObject::invokeMethod(confirm, "clicked");
    QVERIFY(controller()->property("submitting").toBool());
    QTRY_COMPARE(m_context->toast.text(), QStringLiteral("盘点成功：盘盈 1 项，盘亏 0 项"));
    QTRY_VERIFY(!controller()->property("submitting").toBool());
    // Only the differing goods gets a record; the 49 counted as booked add none.
    QCOMPARE(one("select count(*) from stockTakingList_1"), QStringLiteral("1"));
    QCOMPARE(one("select BG_goodsCount from storage_1 where BG_goodsName = 'g03'"), QStringLiteral("12"));
    // Read again: the new book in the tile, nothing differing.
    QTRY_COMPARE(textOf(QStringLiteral("stockTakingBook_3")), QStringLiteral("系统库存: 12 "));
    QCOMPARE(textOf(QStringLiteral("stockTakingState_3")), QStringLiteral("正常"));
    QCOMPARE(textOf(QStringLiteral("stockTakingGainBadgeValue")), QStringLiteral("0 项"));

    // "重置" puts a typed count back to the book.
    typeInto(find(QStringLiteral("stockTakingField_5")), QStringLiteral("7"));
    QCOMPARE(textOf(QStringLiteral("stockTakingState_5")), QStringLiteral("盘亏 -3"));
    press(QStringLiteral("stockTakingResetButton"));
    QTRY_COMPARE(textOf(QStringLiteral("stockTakingField_5")), QStringLiteral("10"));
    QCOMPARE(textOf(QStringLiteral("stockTakingState_5")), QStringLiteral("正常"));
    // A count set from elsewhere reaches the field of a tile already shown.
    QVERIFY(QMetaObject::invokeMethod(controller(), "setCounted", Q_ARG(int, 6), Q_ARG(QString, QStringLiteral("3.4"))));
    QCOMPARE(textOf(QStringLiteral("stockTakingField_6")), QStringLiteral("3"));
    QCOMPARE(textOf(QStringLiteral("stockTakingState_6")), QStringLiteral("盘亏 -7"));
}

void TestStockViewScreens::logPageDeletesAfterTheQuestion()
{
    WarehouseRepository shop(m_context->database);
    shop.addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), {}, 1, 5, 2, 3);
    shop.addStockIn(QStringLiteral("零食"), QStringLiteral("薯片"), {}, 1, 5, 2, 3);
    ExtensionRepository repo(m_context->database);
    QList<StockTakingItem> items = repo.fetchStockTakingItems().items;
    // Counts of 7 and 4 against a stock of 5 give one surplus and one shortage, so both goods get
    // a record whatever order they are returned in.
    items[0].countedQuantity = 7;
    items[1].countedQuantity = 4;
    repo.submitStockTaking(items);

    openView("StockTakingView");
    press(QStringLiteral("stockTakingLogButton"));
    QTRY_VERIFY(find(QStringLiteral("stockTakingLogPage")));
    QObject* page = find(QStringLiteral("stockTakingLogPage"));
    QObject* log = page->property("controller").value<QObject*>();
    QTRY_VERIFY(log->property("loaded").toBool());
    QCOMPARE(page->property("note").toString(), QStringLiteral("共 2 条"));
    // The note can be right before the rows exist, so the last delete button is awaited as well.
    QTRY_VERIFY(find(QStringLiteral("stockTakingDelete_1")));

    press(QStringLiteral("stockTakingDelete_0"));
    // The dialog belongs to the log page, not to the view, and the same object is reused for the
    // second question.
    QObject* dialog = page->findChild<QObject*>(QStringLiteral("stockTakingDeleteDialog"));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("提示"));
    const QString question = dialog->property("message").toString();
    // Both records come from one submission, so the test does not fix which one is on top and
    // accepts either name.
    QVERIFY2(question == QStringLiteral("确定要删除「零食-薯片」的盘点记录吗？")
                 || question == QStringLiteral("确定要删除「饮料-可乐」的盘点记录吗？"),
             qPrintable(question));
    // Esc cancels and keeps the row; Enter confirms.
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QCOMPARE(one("select count(*) from stockTakingList_1"), QStringLiteral("2"));
    QCOMPARE(m_context->toast.text(), QString());

    press(QStringLiteral("stockTakingDelete_0"));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_COMPARE(m_context->toast.text(), QStringLiteral("删除成功~"));
    QTRY_COMPARE(page->property("note").toString(), QStringLiteral("共 1 条"));
    QCOMPARE(one("select count(*) from stockTakingList_1"), QStringLiteral("1"));
    // Deleting a log record must leave both goods in stock.
    QCOMPARE(one("select count(*) from storage_1"), QStringLiteral("2"));

    press(QStringLiteral("stockTakingLogBack"));
    QTRY_VERIFY(!find(QStringLiteral("stockTakingLogPage")));
    QVERIFY(find(QStringLiteral("stockTakingLogButton")));
}

void TestStockViewScreens::transferRefusesThenMovesEveryTickedGoods()
{
    WarehouseRepository shop(m_context->database);
    shop.addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), {}, 1, 10, 2, 3);
    shop.addStockIn(QStringLiteral("饮料"), QStringLiteral("雪碧"), {}, 1, 6, 2, 3);
    shop.addStockIn(QStringLiteral("零食"), QStringLiteral("薯片"), {}, 1, 5, 2, 3);
    openView("WarehouseTransferView");
    QObject* transfer = controller();
    QCOMPARE(find(QStringLiteral("transferList"))->property("count").toInt(), 3);
    QCOMPARE(textOf(QStringLiteral("transferTickedCount")), QStringLiteral("已选 0 / 3"));
    // A quantity can be edited only once its goods is ticked.
    QVERIFY(!find(QStringLiteral("transferQuantity_0"))->isEnabled());
    QVERIFY(!find(QStringLiteral("transferConfirmButton"))->isEnabled());

    // Source 2 onto target 2 moves the target to 1; back to source 1 moves it to 2.
    QQuickItem* source = find(QStringLiteral("transferSource"));
    // The index counts from 0, so 1 selects warehouse 2. Source and target may not be equal, which
    // is why the target has to give way.
    QMetaObject::invokeMethod(source, "activated", Q_ARG(int, 1));
    QCOMPARE(find(QStringLiteral("transferTarget"))->property("currentIndex").toInt(), 0);
    QTRY_VERIFY(!transfer->property("loading").toBool());
    // Warehouse 2 was emptied in init, so as a source it has nothing to offer.
    QVERIFY(find(QStringLiteral("transferEmpty")));
    QMetaObject::invokeMethod(source, "activated", Q_ARG(int, 0));
    QCOMPARE(find(QStringLiteral("transferTarget"))->property("currentIndex").toInt(), 1);
    QTRY_COMPARE(find(QStringLiteral("transferList"))->property("count").toInt(), 3);

    press(QStringLiteral("transferToggleAll"));
    QCOMPARE(textOf(QStringLiteral("transferToggleAll")), QStringLiteral("取消全选"));
    QCOMPARE(textOf(QStringLiteral("transferTickedCount")), QStringLiteral("已选 3 / 3"));
    // Ticking fills in the full stock. The 5 and 10 also show the order of the list: 薯片 is at
    // position 0 and 可乐 at position 1, not as they were booked.
    QCOMPARE(textOf(QStringLiteral("transferQuantity_0")), QStringLiteral("5"));
    QCOMPARE(textOf(QStringLiteral("transferQuantity_1")), QStringLiteral("10"));
    QCOMPARE(textOf(QStringLiteral("transferConfirmButton")), QStringLiteral("确认调拨 (3)"));

    // A quantity of 0 is refused before the question, naming the goods.
    typeInto(find(QStringLiteral("transferQuantity_1")), QStringLiteral("0"));
    press(QStringLiteral("transferConfirmButton"));
    QCOMPARE(m_context->toast.text(), QStringLiteral("饮料 · 可乐 的调拨数量需大于 0"));
    QObject* dialog = popup("transferConfirmDialog");
    QVERIFY(!dialog->property("visible").toBool());
    // One above the stock of 10 is refused; exactly 10, typed further down, is the largest
    // quantity accepted.
    typeInto(find(QStringLiteral("transferQuantity_1")), QStringLiteral("11"));
    press(QStringLiteral("transferConfirmButton"));
    QCOMPARE(m_context->toast.text(), QStringLiteral("饮料 · 可乐 的调拨数量超过库存（10）"));
    QVERIFY(!dialog->property("visible").toBool());
    typeInto(find(QStringLiteral("transferQuantity_1")), QStringLiteral("10"));

    press(QStringLiteral("transferConfirmButton"));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("message").toString(), QStringLiteral("将 3 个商品按填写的数量调拨到目标仓库，确定吗？"));
    QQuickItem* confirm = find(QStringLiteral("confirmDialogConfirm"));
    QCOMPARE(confirm->property("text").toString(), QStringLiteral("确认调拨"));
    QMetaObject::invokeMethod(confirm, "clicked");
    QMetaObject::invokeMethod(confirm, "clicked");
    QTRY_COMPARE(m_context->toast.text(), QStringLiteral("已成功调拨 3 个商品"));
    QTRY_VERIFY(!transfer->property("running").toBool());
    // A second run would show up here as other quantities. SQLite compares the names by their
    // bytes by default, which puts 可乐 before 薯片 and 雪碧.
    QCOMPARE(column("select BG_goodsName || '=' || BG_goodsCount from storage_2 order by BG_goodsName"),
             (QStringList{"可乐=10.0", "薯片=5.0", "雪碧=6.0"}));
    // Each goods was moved with its full stock, so the reloaded source list is empty and the total
    // drops to 0 as well.
    QTRY_VERIFY(find(QStringLiteral("transferEmpty")));
    QCOMPARE(textOf(QStringLiteral("transferTickedCount")), QStringLiteral("已选 0 / 0"));
}

void TestStockViewScreens::sortingByDraggingTheHandles()
{
    WarehouseRepository shop(m_context->database);
    // Spelling out std::pair in the first element gives the list its element type; the bare braces
    // after it convert to that.
    for (const auto& [kind, name] : {std::pair{"A", "a1"}, {"A", "a2"}, {"A", "a3"}, {"B", "b1"}, {"C", "c1"}})
        shop.addStockIn(QString::fromLatin1(kind), QString::fromLatin1(name), {}, 1, 2, 1, 2);
    // Fixes the starting order of the kinds, so that C is known to be at position 2 for the drag.
    ExtensionRepository(m_context->database).saveCategoryOrder({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    openView("GoodsSortingView");
    QObject* sorting = controller();
    QTRY_COMPARE(find(QStringLiteral("sortKindList"))->property("count").toInt(), 3);
    QCOMPARE(textOf(QStringLiteral("sortGoodsEmpty")), QStringLiteral("请选择左侧商品种类"));
    QVERIFY(!find(QStringLiteral("sortKindsSave"))->isEnabled());

    // C dragged two rows up, to the top.
    dragHandle(QStringLiteral("sortKind_2_handle"), -2, 60);
    QTRY_VERIFY(sorting->property("kindOrderChanged").toBool());
    press(QStringLiteral("sortKindsSave"));
    QCOMPARE(m_context->toast.text(), QStringLiteral("种类顺序已保存"));
    // Saving the order of kinds renumbers the goods themselves: those of C come first, and A keeps
    // its inner order. The cast compares numbers, as text would put 10 before 2.
    QCOMPARE(column("select BG_goodsName from storage_1 order by cast(BG_sortNum as integer)"),
             (QStringList{"c1", "a1", "a2", "a3", "b1"}));
    QVERIFY(!find(QStringLiteral("sortKindsSave"))->isEnabled());

    // Kind A is now second; a1 dragged two rows down lands last.
    QMetaObject::invokeMethod(find(QStringLiteral("sortKind_1")), "tapped");
    QTRY_COMPARE(find(QStringLiteral("sortGoodsList"))->property("count").toInt(), 3);
    // The drag ends on the third row, so that row has to exist before it starts.
    QVERIFY(find(QStringLiteral("sortGoods_2")));
    dragHandle(QStringLiteral("sortGoods_0_handle"), 2, 60);
    QTRY_VERIFY(sorting->property("goodsOrderChanged").toBool());
    // Another kind drops that order.
    QMetaObject::invokeMethod(find(QStringLiteral("sortKind_2")), "tapped");
    QTRY_COMPARE(find(QStringLiteral("sortGoodsList"))->property("count").toInt(), 1);
    QVERIFY(!sorting->property("goodsOrderChanged").toBool());
    QMetaObject::invokeMethod(find(QStringLiteral("sortKind_1")), "tapped");
    QTRY_COMPARE(find(QStringLiteral("sortGoodsList"))->property("count").toInt(), 3);
    dragHandle(QStringLiteral("sortGoods_0_handle"), 2, 60);
    QTRY_VERIFY(sorting->property("goodsOrderChanged").toBool());
    press(QStringLiteral("sortGoodsSave"));
    QCOMPARE(m_context->toast.text(), QStringLiteral("「A」商品顺序已保存"));
    // Only the goods of A change places, from a1, a2, a3 to a2, a3, a1; c1 and b1 stay around them
    // as the saved order of kinds put them.
    QCOMPARE(column("select BG_goodsName from storage_1 order by cast(BG_sortNum as integer)"),
             (QStringList{"c1", "a2", "a3", "a1", "b1"}));
}

QTEST_MAIN(TestStockViewScreens)
#include "tst_stock_view_screens.moc"
