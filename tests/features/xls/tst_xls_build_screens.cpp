/*
 * Feeds generated workbooks to the import controller through the QML items that hold it, then
 * compares what the items show, which messages come and what the database holds. initTestCase sets
 * up screen and database once, so what one test books is still there for the next. openView
 * creates the item, takes the controller from it and puts a spy on its messages. Reads run on the
 * context's readPool, so answers are awaited with QTRY macros, and a semaphore in the pool's hook
 * holds a read back where a test acts in between. The last test uses router and channel objects
 * alone.
 */
#include "features/xls/controllers/xls_build_controller.h"
#include "features/xls/controllers/xls_opened_file_router.h"
#include "export/xlsx_reader.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "support/quick_test_support.h"
#include "support/test_support.h"
#include "support/xlsx_test_support.h"
#include "ui/app_context.h"

#include <QQmlEngineExtensionPlugin>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <SQLiteCpp/Statement.h>

// A statically linked QML plugin has to be named in the code, or its types are not found when the
// view is created.
Q_IMPORT_QML_PLUGIN(StockmerePlugin)

// The import view as a shopkeeper uses it, through the real QML over a real
// shop database; and the road of a workbook the system asks us to open.
class TestXlsBuildScreens : public QuickTestSupport::QmlScreenTest {
    Q_OBJECT

private slots:
    // Qt Test calls these three itself: the first before all tests, the second after them, cleanup
    // after each one. The tests run in the order declared here.
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void previewConfirmOnceAndCancel();
    void busyWhileReadingAndMessages();
    void failedImportKeepsThePreview();
    void templateGoesWhereTheUserSaysAndIsShown();
    void anotherWarehouseDiscardsThePreview();
    void pageOpensWithTheFile();
    void openedFilesWaitForASignedInPage();

private:
    // A name that finds no item counts as not enabled.
    bool enabled(const QString& name) const
    {
        QQuickItem* item = find(name);
        return item && item->isEnabled();
    }
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_support.filePath(name);
        // QVERIFY returns without a value, which a function giving a QString cannot do, hence the
        // lambda. A failed write is recorded, but the caller still gets the path.
        [&] { QVERIFY(TestSupport::writeAll(path, bytes)); }();
        return path;
    }
    QString value(const QString& sql)
    {
        SQLite::Statement query(m_context->database.open(), sql.toStdString());
        return query.executeStep() ? QString::fromStdString(query.getColumn(0).getString()) : QString();
    }
    // The view on its own in the window, for `warehouse`.
    XlsBuildController* openView(const QString& path = {}, int warehouse = 1, const QString& type = "XlsBuildView")
    {
        QVariantMap properties;
        // The bare view takes warehouse and file directly. The page gets the path alone, as
        // routeExtra, so `warehouse` has no effect for it.
        if (type == QLatin1String("XlsBuildView")) {
            properties.insert(QStringLiteral("warehouseId"), warehouse);
            properties.insert(QStringLiteral("initialPath"), path);
        } else {
            properties.insert(QStringLiteral("routeExtra"), path);
        }
        m_view = create((type + " {}").toUtf8(), QSize(1000, 700), properties);
        [&] { QVERIFY2(m_view, qPrintable(m_createError)); }();
        if (!m_view)
            return nullptr;
        // The page wraps the view and hands it out as its `view` property; in both cases the
        // controller is read from the view.
        QQuickItem* view = type == QLatin1String("XlsBuildView") ? m_view.get()
                                                                 : m_view->property("view").value<QQuickItem*>();
        auto* controller = view->property("controller").value<XlsBuildController*>();
        // Attached once the item exists, so counts of m_messages start here. A second openView
        // would replace the spy.
        m_messages = std::make_unique<QSignalSpy>(controller, &XlsBuildController::messageRequested);
        return controller;
    }
    QString lastMessage() const
    {
        // Empty while no message has come, so a comparison with a text fails rather than reading
        // from an empty spy.
        return m_messages && !m_messages->isEmpty() ? m_messages->last().first().toString() : QString();
    }

    std::unique_ptr<QQuickItem> m_view;
    std::unique_ptr<QSignalSpy> m_messages;
};

void TestXlsBuildScreens::initTestCase()
{
    QVERIFY(setUpScreen({.window = QSize(1100, 760), .toastHostReady = false}));
    // Ten colas under 饮料 in warehouse 1. The first test builds on them: a row of the same kind is
    // stock in, one of another kind a conflict.
    WarehouseRepository(m_context->database).addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), {}, 1, 10, 2, 3);
}

void TestXlsBuildScreens::cleanupTestCase()
{
    tearDownScreen();
}

void TestXlsBuildScreens::cleanup()
{
    // The reads have to end first: one that is still running could deliver its answer to a view
    // already on its way out.
    m_context->readPool.waitForDone();
    m_messages.reset();
    m_view.reset();
    // What the view's items left for later goes now, while its window still draws.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void TestXlsBuildScreens::previewConfirmOnceAndCancel()
{
    // In warehouse 1 the rows are new, stock in, conflict, new: the third files 可乐 under 零食 while
    // the shop holds it under 饮料. That gives the 新增 2，入库 1，冲突跳过 1 expected below.
    const QString path = file(QStringLiteral("goods.xlsx"),
                              XlsxTest::workbook({{"零食", "薯片", "n:10", "n:2.5"},
                                                  {"饮料", "可乐", "n:5", "n:3"},
                                                  {"零食", "可乐", "n:1"},
                                                  {"零食", "瓜子", "n:2", "n:4"}}));
    XlsBuildController* controller = openView(path);
    QVERIFY(controller);
    QVERIFY(find(QStringLiteral("xlsPlaceholder")));
    // The opened file is previewed at once.
    QTRY_VERIFY(controller->hasPreview());
    QTRY_VERIFY(find(QStringLiteral("xlsPreviewList")));
    // The conflict is listed and counted too, so 4 rows and not 3.
    QCOMPARE(find(QStringLiteral("xlsRowCount"))->property("text").toString(), QStringLiteral("共 4 行"));
    QCOMPARE(find(QStringLiteral("xlsPreviewList"))->property("count").toInt(), 4);
    QVERIFY(!find(QStringLiteral("xlsPlaceholder")));

    // Two presses, one booking.
    press(QStringLiteral("xlsConfirmButton"));
    // Checked without waiting: the press itself has to set busy, before the event loop can deliver
    // another press.
    QVERIFY(controller->busy());
    QVERIFY(!enabled(QStringLiteral("xlsConfirmButton")));
    QVERIFY(!enabled(QStringLiteral("xlsCancelButton")));
    QVERIFY(!enabled(QStringLiteral("xlsChooseButton")));
    QVERIFY(find(QStringLiteral("xlsBusyBar")));
    // The button is disabled by now, so the second confirm goes straight to the controller, which
    // has to ignore it while busy.
    controller->confirm();
    QTRY_VERIFY(!controller->busy());
    QCOMPARE(lastMessage(), QStringLiteral("建库完成：新增 2，入库 1，冲突跳过 1"));
    // A second booking would have sent a second message.
    QCOMPARE(m_messages->size(), 1);
    QCOMPARE(value(QStringLiteral("select count(*) from statisticsStorage_1 where BG_goodsName = '薯片'")), QStringLiteral("1"));
    // 10 seeded and 5 imported; booked twice it would be 20.
    QCOMPARE(value(QStringLiteral("select BG_goodsCount from storage_1 where BG_goodsName = '可乐'")), QStringLiteral("15"));
    QVERIFY(!controller->hasPreview());
    QVERIFY(find(QStringLiteral("xlsPlaceholder")));
    // Nothing left to book.
    controller->confirm();
    QVERIFY(!controller->busy());

    // Cancel discards a preview and books nothing.
    controller->previewFile(QUrl::fromLocalFile(path).toString());
    // This time the file came as a URL; other tests hand over a plain path, and both forms are
    // read.
    QTRY_VERIFY(controller->hasPreview());
    press(QStringLiteral("xlsCancelButton"));
    QVERIFY(!controller->hasPreview());
    QVERIFY(find(QStringLiteral("xlsPlaceholder")));
    // The one record is from the booking above, so the cancelled preview added none.
    QCOMPARE(value(QStringLiteral("select count(*) from statisticsStorage_1 where BG_goodsName = '薯片'")), QStringLiteral("1"));
}

void TestXlsBuildScreens::busyWhileReadingAndMessages()
{
    XlsBuildController* controller = openView();
    QVERIFY(controller);
    // The read waits on its thread until released: the view shows it is busy.
    QSemaphore hold;
    // The hook runs on the pool's thread and takes one permit per read. It refers to the local
    // semaphore, so it is taken off again before the test ends.
    m_context->readPool.setBeforeRead([&hold] { hold.acquire(); });
    // A row with a count but neither kind nor name is skipped, which leaves a preview of no rows.
    controller->previewFile(file(QStringLiteral("empty.xlsx"), XlsxTest::workbook({{"", "", "n:1"}})));
    QTRY_VERIFY(controller->busy());
    QVERIFY(find(QStringLiteral("xlsBusyBar")));
    QVERIFY(!enabled(QStringLiteral("xlsChooseButton")));
    QVERIFY(!enabled(QStringLiteral("xlsTemplateButton")));
    // A second file while the first is read is not taken.
    controller->previewFile(file(QStringLiteral("other.xlsx"), XlsxTest::workbook({{"零食", "饼干"}})));
    // One permit frees one read. Had the second file been taken, its read would wait on the
    // semaphore and busy would not fall in time.
    hold.release();
    QTRY_VERIFY(!controller->busy());
    m_context->readPool.setBeforeRead({});
    QVERIFY(!find(QStringLiteral("xlsBusyBar")));
    QVERIFY(enabled(QStringLiteral("xlsChooseButton")));
    // An empty preview shows no rows, the count 0 and says why.
    QVERIFY(controller->hasPreview());
    QCOMPARE(find(QStringLiteral("xlsRowCount"))->property("text").toString(), QStringLiteral("共 0 行"));
    QCOMPARE(lastMessage(), QStringLiteral("未解析到数据行，请检查模板格式"));
    // Confirming an empty preview does nothing.
    press(QStringLiteral("xlsConfirmButton"));
    QVERIFY(!controller->busy());
    // Still the one message about the empty preview: confirming it adds none.
    QCOMPARE(m_messages->size(), 1);

    // Not a workbook: the message, and the preview stays as it was.
    controller->previewFile(file(QStringLiteral("notes.xlsx"), "just some text"));
    QTRY_COMPARE(lastMessage(), QStringLiteral("解析失败：文件不是有效的 xlsx 工作簿（请使用 .xlsx 模板）"));
    QVERIFY(controller->hasPreview());
    QVERIFY(!controller->busy());
}

void TestXlsBuildScreens::failedImportKeepsThePreview()
{
    // Row 1 of the sheet is the header, so 坏 sits in row 3, the row the error names.
    const QString path = file(QStringLiteral("bad.xlsx"), XlsxTest::workbook({{"日用", "好"}, {"日用", "坏"}}));
    XlsBuildController* controller = openView(path);
    QVERIFY(controller);
    QTRY_VERIFY(controller->hasPreview());
    m_context->database.open().exec("create trigger refuse before insert on storage_1 when new.BG_goodsName = '坏' "
                                    "begin select raise(abort, 'disk says no'); end");
    // 好 goes in first, then the trigger aborts on 坏: the import fails with one row already
    // written.
    press(QStringLiteral("xlsConfirmButton"));
    QTRY_VERIFY(!controller->busy());
    // Dropped before the comparisons, so that a failed one does not leave the trigger in the
    // shared database for later tests.
    m_context->database.open().exec("drop trigger refuse");
    QCOMPARE(lastMessage(), QStringLiteral("建库失败：第 3 行（日用-坏）：disk says no"));
    // The row written before the failure has been rolled back.
    QCOMPARE(value(QStringLiteral("select count(*) from storage_1 where BG_goodsName = '好'")), QStringLiteral("0"));
    // The preview stays and can be confirmed again once the cause is gone.
    QVERIFY(controller->hasPreview());
    QVERIFY(enabled(QStringLiteral("xlsConfirmButton")));
}

void TestXlsBuildScreens::templateGoesWhereTheUserSaysAndIsShown()
{
    XlsBuildController* controller = openView();
    QVERIFY(controller);
    QTemporaryDir scratch;
    QStringList shown;
    // Neither this folder nor `out` further down is created by the test; the controller has to
    // make them.
    controller->setTemporaryFolder(scratch.filePath(QStringLiteral("tmp")));
    controller->setRevealHandler([&shown](const QString& folder) { shown.append(folder); });
    // With askForLocation set, the press writes the template to the temporary folder and then asks
    // where it should go.
    controller->setProperty("askForLocation", true);
    QSignalSpy asked(controller, &XlsBuildController::saveLocationRequested);
    press(QStringLiteral("xlsTemplateButton"));
    QCOMPARE(asked.size(), 1);
    const QString waiting = scratch.filePath(QStringLiteral("tmp/建库模板.xlsx"));
    QVERIFY(QFile::exists(waiting));
    QCOMPARE(controller->templateFileUrl(), QUrl::fromLocalFile(waiting));
    // Busy while the dialog is open.
    QVERIFY(controller->busy());
    QVERIFY(!enabled(QStringLiteral("xlsChooseButton")));
    QObject* dialog = m_view->property("saveDialog").value<QObject*>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("visible").toBool());
    // The user picks a place and saves; the dialog then closes.
    const QString chosen = scratch.filePath(QStringLiteral("out/模板.xlsx"));
    controller->saveTemplateTo(QUrl::fromLocalFile(chosen));
    // The close comes after the save and must not count as a cancel: the saved file stays.
    QMetaObject::invokeMethod(dialog, "close");
    QVERIFY(!controller->busy());
    QVERIFY(XlsxReader().openData(TestSupport::readAll(chosen)));
    // The waiting copy is removed once the template is at its place.
    QVERIFY(!QFile::exists(waiting));
    // The handler gets the folder of the saved file, not the file.
    QCOMPARE(shown, QStringList{QFileInfo(chosen).absolutePath()});
    QCOMPARE(lastMessage(), QStringLiteral("模板已保存到 ") + QDir::toNativeSeparators(chosen));

    // A cancelled dialog leaves nothing behind.
    press(QStringLiteral("xlsTemplateButton"));
    QVERIFY(controller->busy());
    QTRY_VERIFY(dialog->property("visible").toBool());
    QMetaObject::invokeMethod(dialog, "reject");
    QVERIFY(!controller->busy());
    QVERIFY(!QFile::exists(waiting));
    // Still the one folder from the save before: a cancelled dialog reveals nothing.
    QCOMPARE(shown.size(), 1);
}

void TestXlsBuildScreens::anotherWarehouseDiscardsThePreview()
{
    const QString path = file(QStringLiteral("w.xlsx"), XlsxTest::workbook({{"零食", "话梅", "n:1"}}));
    XlsBuildController* controller = openView(path, 2);
    QVERIFY(controller);
    QTRY_VERIFY(controller->hasPreview());
    // Setting the property on the view reaches the controller at once, as the next line checks
    // without waiting.
    m_view->setProperty("warehouseId", 3);
    QVERIFY(!controller->hasPreview());
    // An answer read for warehouse 3 and arriving after a switch to 4 is dropped.
    QSemaphore hold;
    m_context->readPool.setBeforeRead([&hold] { hold.acquire(); });
    controller->previewFile(path);
    m_view->setProperty("warehouseId", 4);
    hold.release();
    // Busy has to fall although the answer is dropped, or the view would stay locked.
    QTRY_VERIFY(!controller->busy());
    m_context->readPool.setBeforeRead({});
    QVERIFY(!controller->hasPreview());
    // Neither the discarded preview nor the dropped answer sends a message.
    QVERIFY(m_messages->isEmpty());
}

void TestXlsBuildScreens::pageOpensWithTheFile()
{
    const QString path = file(QStringLiteral("page.xlsx"), XlsxTest::workbook({{"零食", "山楂", "n:1"}}));
    XlsBuildController* controller = openView(path, 1, QStringLiteral("XlsBuildPage"));
    QVERIFY(controller);
    QVERIFY(find(QStringLiteral("pageBack")));
    QTRY_VERIFY(controller->hasPreview());
    QCOMPARE(controller->previewCount(), 1);
    // The page is given no warehouse and takes the active one of the warehouse model.
    QCOMPARE(controller->warehouseId(), m_context->warehouseModel.activeId());
}

void TestXlsBuildScreens::openedFilesWaitForASignedInPage()
{
    AppRouter router;
    XlsOpenedFileRouter opened(router);
    FileOpenChannel channel;
    // The launch file arrives before anyone listens.
    channel.initialize([] { return std::optional<QString>(QStringLiteral("  /tmp/a.xlsx ")); });
    // The blanks around the launch path are trimmed, and the path is kept until a listener comes.
    QCOMPARE(channel.pendingOpenedFile(), std::optional<QString>(QStringLiteral("/tmp/a.xlsx")));
    QSignalSpy pushed(&router, &AppRouter::pushed);
    // Setting the listener hands over the pending path right away and clears it in the channel.
    channel.setListener([&opened](const QString& path) { opened.route(path); });
    QVERIFY(!channel.pendingOpenedFile());
    // At the splash and at the sign-in it waits.
    QCOMPARE(router.location(), AppRouter::kSplash);
    QCOMPARE(opened.waiting(), QStringList{QStringLiteral("/tmp/a.xlsx")});
    router.go(AppRouter::kLogin);
    QVERIFY(pushed.isEmpty());
    router.setSignedIn(true); // lands on the dashboard
    QCOMPARE(pushed.size(), 1);
    QCOMPARE(pushed.at(0).at(0).toString(), AppRouter::kXlsBuild);
    // The first argument of the signal is the route, the second the path for the page.
    QCOMPARE(pushed.at(0).at(1).toString(), QStringLiteral("/tmp/a.xlsx"));
    QCOMPARE(router.location(), AppRouter::kXlsBuild);
    QVERIFY(opened.waiting().isEmpty());
    // A second file while running: a second page on top.
    channel.handleOpenFile(QStringLiteral("/tmp/b.xlsx"));
    channel.handleOpenFile(QStringLiteral("   "));
    // One push more, not two: the path of blanks is dropped.
    QCOMPARE(pushed.size(), 2);
    // The dashboard and the two import pages on it.
    QCOMPARE(router.depth(), 3);
    QCOMPARE(pushed.at(1).at(1).toString(), QStringLiteral("/tmp/b.xlsx"));
}

QTEST_MAIN(TestXlsBuildScreens)
#include "tst_xls_build_screens.moc"
