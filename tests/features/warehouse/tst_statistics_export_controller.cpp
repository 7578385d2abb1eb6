/*
 * Tests the export of statistics to an Excel file, from choosing the records to showing the folder
 * they land in. Records come from a dashboard over a temporary shop database, from a searched list
 * model, or straight from the test. An export writes its file first; if a location is to be asked
 * for, the controller then stays busy until the save is accepted or cancelled. Results are read
 * back from the workbook, the signals and the folders on disk. The last test drives the same
 * controller through its QML frame, using the window and engine built once for the whole run.
 */
#include "core/export/picture_server.h"
#include "export/xlsx_reader.h"
#include "features/warehouse/controllers/statistics_export_controller.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "support/api_test_support.h"
#include "support/test_support.h"
#include "ui/app_context.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// A statically linked QML plugin has to be imported by name, or the linker may drop it and "import
// Stockmere" in the last test would not resolve.
Q_IMPORT_QML_PLUGIN(StockmerePlugin)

using TestSupport::await;

namespace {

// A fixed clock makes the file name predictable: this time appears in it as 20240305_070809.
const QDateTime kExportTime(QDate(2024, 3, 5), QTime(7, 8, 9));

// A shop with goods in and out, loaded into the dashboard as the panels see it.
struct Shop {
    // Members are built in this order and destroyed in reverse: the folder exists before the
    // databases open in it and is removed after they are gone, and the dashboard goes before the
    // handle it points to.
    QTemporaryDir dir;
    LocalDatabase database {dir.path()};
    DatabaseReadPool readPool {dir.path()};
    AppDatabase handle {database, readPool};
    WarehouseRepository repo {database};
    DashboardController dashboard;

    Shop()
    {
        dashboard.setProperty("database", QVariant::fromValue(&handle));
        repo.saveGoodsKinds({QStringLiteral("饮料"), QStringLiteral("零食")}, 1);
        repo.addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), QStringLiteral("供应商甲"), 1, 5, 2, 3);
        repo.addStockIn(QStringLiteral("零食"), QStringLiteral("薯片"), QStringLiteral("供应商甲"), 1, 4, 1, 2);
        repo.addStockIn(QStringLiteral("饮料"), QStringLiteral("空瓶"), {}, 1, 1, 1, 1);
        // Takes out the one bottle booked in above, leaving a stock of 0, while both the stock-in
        // and the stock-out record remain.
        repo.addStockOut(QStringLiteral("客户乙"), QStringLiteral("饮料"), QStringLiteral("空瓶"), 1, 1, 1);
        await(dashboard.load(1, 7));
        // Statistics are loaded in a second step after the warehouse, and both are awaited so that
        // tests can read the records at once.
        await(dashboard.ensureStatisticsLoaded());
    }
    // Waits for running reads before the members go, so no pool job is left using a database that
    // is being destroyed.
    ~Shop() { readPool.waitForDone(); }
};

QStringList namesOf(const QList<WarehouseRecord>& records)
{
    QStringList names;
    for (const WarehouseRecord& record : records)
        names.append(record.goodsName);
    return names;
}

// A controller writing into `folders`, at a fixed time, showing folders into `revealed`.
void setUp(StatisticsExportController& controller, const QStringList& folders, QStringList& revealed)
{
    StatisticsExcelExporter::Options options;
    options.folders = folders;
    options.clock = [] { return kExportTime; };
    // Short limits let an export with an unanswered picture finish well within the 10 seconds that
    // controllerGoneMidExport waits.
    options.timeouts = {std::chrono::milliseconds(1000), std::chrono::milliseconds(1000),
                        std::chrono::milliseconds(1000)};
    controller.setExportOptions(options);
    controller.setRevealHandler([&revealed](const QString& folder) { revealed.append(folder); });
}

QStringList filesIn(const QString& folder)
{
    // Hidden files are listed too, so a hidden leftover beside the workbook would also change the
    // count.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

// The context, engine and window are shared by the whole run and serve the QML test; the other
// tests build their own controller and data. m_window is only a typed view of the object that
// m_windowObject owns.
class TestStatisticsExportController : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sources_data();
    void sources();
    void stockOutRowsNameTheCustomer();
    void flow_data();
    void flow();
    void controllerGoneMidExport();
    void frameShowsTheButtonOverItsContent();

private:
    QTemporaryDir m_support;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_windowObject;
    QQuickWindow* m_window = nullptr;
};

void TestStatisticsExportController::initTestCase()
{
    // The style has to be chosen before any QML that uses Qt Quick Controls is loaded; later calls
    // have no effect.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    m_context = std::make_unique<AppContext>(m_support.path(), AppContext::CredentialStore::KeyFileOnly);
    m_context->registerWithQml();
    // The plain window below has no toast display of its own, so the test reports one as ready;
    // the last test reads the toast's text from the context.
    m_context->toast.setHostReady(true);
    m_engine = std::make_unique<QQmlEngine>();
    AppContext::configureEngine(*m_engine);
    QQmlComponent window(m_engine.get());
    window.setData("import QtQuick\nimport QtQuick.Controls\nApplicationWindow { width: 640; height: 480; visible: true }",
                   QUrl());
    m_windowObject.reset(window.create());
    m_window = qobject_cast<QQuickWindow*>(m_windowObject.get());
    // The cast gives null if the QML failed to load. A failure in initTestCase keeps the test
    // functions from running, so they can rely on the window.
    QVERIFY(m_window);
}

void TestStatisticsExportController::cleanupTestCase()
{
    // The window was created by the engine and has to go before it.
    m_windowObject.reset();
    m_engine.reset();
}

void TestStatisticsExportController::sources_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("search"); // non-empty: the inventory as a searched list shows it
    QTest::addColumn<QStringList>("names");
    // The empty bottle is sold out: statistics leave it out.
    QTest::newRow("inventory in statistics") << "inventory" << "" << QStringList {"可乐", "薯片"};
    QTest::newRow("inventory as shown") << "inventory" << "薯" << QStringList {"薯片"};
    // Stock-in records keep the bottle although it is sold out, unlike the inventory rows above.
    QTest::newRow("stock in") << "stockIn" << "" << QStringList {"可乐", "空瓶", "薯片"};
    QTest::newRow("stock out") << "stockOut" << "" << QStringList {"空瓶"};
    QTest::newRow("handed over by C++") << "" << "" << QStringList {"手动"};
    QTest::newRow("unknown source, nothing handed over") << "elsewhere" << "" << QStringList {};
}

void TestStatisticsExportController::sources()
{
    QFETCH(QString, source);
    QFETCH(QString, search);
    Shop shop;
    InventoryGroupModel shown;
    shown.setMode(InventoryGroupModel::Mode::statistics);
    shown.setInventory(shop.dashboard.inventory());
    shown.setSearchText(search);

    StatisticsExportController controller;
    controller.setDashboard(&shop.dashboard);
    controller.setSource(source);
    // The list model is handed over only for a search. Without it the inventory comes from the
    // dashboard, so both ways of finding the goods are covered.
    if (!search.isEmpty())
        controller.setGoodsModel(&shown);
    // With an empty source the records set here are used, even though a dashboard is set as well.
    if (source.isEmpty()) {
        WarehouseRecord record;
        record.goodsName = QStringLiteral("手动");
        controller.setRecords({record});
    }
    QStringList names = namesOf(controller.recordsToExport());
    // The order of the records is not under test. Sorting goes by character code, and the expected
    // lists are written in that order: 可 (53EF), 空 (7A7A), 薯 (85AF).
    names.sort();
    QTEST(names, "names");
}

void TestStatisticsExportController::stockOutRowsNameTheCustomer()
{
    Shop shop;
    QTemporaryDir out;
    QStringList revealed;
    StatisticsExportController controller;
    setUp(controller, {out.path()}, revealed);
    // With no location to ask for, the awaited task covers the whole flow, which is why busy is
    // already false below.
    controller.setAskForLocation(false);
    controller.setDashboard(&shop.dashboard);
    controller.setSource(QStringLiteral("stockOut"));
    controller.setTitle(QStringLiteral("出库统计"));
    await(controller.exportTask());
    QVERIFY(!controller.busy());

    XlsxReader reader;
    QVERIFY2(reader.open(controller.writtenPath()), qPrintable(reader.error()));
    const auto sheet = reader.sheet(0);
    QVERIFY(sheet);
    QCOMPARE(sheet->text(1, 1), QStringLiteral("出库统计"));
    QCOMPARE(sheet->text(4, 3), QStringLiteral("空瓶"));
    QCOMPARE(sheet->text(4, 6), QStringLiteral("客户乙"));
    // One record ends the sheet at row 4, so the records start there, below the title in row 1;
    // column 3 holds the goods and column 6 the customer.
    QCOMPARE(sheet->lastRow(), 4);
}

void TestStatisticsExportController::flow_data()
{
    QTest::addColumn<bool>("hasRecords");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("answer"); // the save dialog's; empty: no dialog
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("lands");    // "downloads", "chosen" or "" (no file)
    QTest::addColumn<QString>("revealed"); // likewise

    const QString done = QStringLiteral("Excel 已生成，可在分享面板中发送到 WPS 或其他应用");
    QTest::newRow("nothing to export") << false << true << "" << "暂无可导出的统计数据" << "" << "";
    QTest::newRow("written, no dialog") << true << true << "" << done << "downloads" << "downloads";
    QTest::newRow("saved elsewhere") << true << true << "elsewhere" << done << "chosen" << "chosen";
    QTest::newRow("saved where suggested") << true << true << "suggested" << done << "downloads" << "downloads";
    // Cancelling does not undo the export: the file stays in the download folder, the toast gives
    // its path in place of %1, and no folder is shown.
    QTest::newRow("dialog cancelled") << true << true << "cancel" << "Excel 已保存到 %1" << "downloads" << "";
    QTest::newRow("nothing writable") << true << false << ""
                                      << "Excel 导出失败：无法写入导出文件（下载/文档/临时目录均不可写）" << "" << "";
}

// Runs one export from start to finish. The answer column decides how the save dialog's part is
// played: the test calls cancelSave or saveTo itself, as no real dialog is involved.
void TestStatisticsExportController::flow()
{
    QFETCH(bool, hasRecords);
    QFETCH(bool, writable);
    QFETCH(QString, answer);
    QFETCH(QString, toast);
    QFETCH(QString, lands);
    QFETCH(QString, revealed);

    QTemporaryDir dir;
    // A plain file takes the place of a parent folder, so "blocked/Downloads" can't be created
    // whatever rights the test runs with.
    QVERIFY(TestSupport::writeAll(dir.filePath(QStringLiteral("blocked")), "a file"));
    const QString downloads = dir.filePath(writable ? QStringLiteral("Downloads") : QStringLiteral("blocked/Downloads"));
    // The folder "chosen" is not created here, so saving there also has to create it.
    const QString chosen = dir.filePath(QStringLiteral("chosen/统计.xlsx"));
    QStringList shown;
    StatisticsExportController controller;
    setUp(controller, {downloads}, shown);
    controller.setTitle(QStringLiteral("库存统计"));
    controller.setAskForLocation(!answer.isEmpty());
    if (hasRecords) {
        WarehouseRecord record;
        record.goodsName = QStringLiteral("可乐");
        controller.setRecords({record});
    }
    // The spies are attached after the setup calls, so they count only what the export itself
    // emits.
    QSignalSpy toasts(&controller, &StatisticsExportController::toastRequested);
    QSignalSpy asked(&controller, &StatisticsExportController::saveLocationRequested);
    QSignalSpy busy(&controller, &StatisticsExportController::busyChanged);
    if (!writable)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Excel export error: 无法写入导出文件")));

    await(controller.exportTask());
    const QString written = QDir(downloads).filePath(QStringLiteral("零售货栈通-库存统计-20240305_070809.xlsx"));
    if (!answer.isEmpty()) {
        QCOMPARE(asked.size(), 1);
        // The task has ended with the file written, but the flow is still open: busy stays true
        // until the dialog is answered.
        QVERIFY(controller.busy());
        QCOMPARE(controller.suggestedFileName(), QFileInfo(written).fileName());
        QCOMPARE(controller.suggestedFileUrl(), QUrl::fromLocalFile(written));
        // A press while the dialog is open starts nothing.
        await(controller.exportTask());
        QCOMPARE(asked.size(), 1);
        QVERIFY(toasts.isEmpty());
        if (answer == QLatin1String("cancel"))
            controller.cancelSave();
        else
            controller.saveTo(answer == QLatin1String("elsewhere") ? QUrl::fromLocalFile(chosen)
                                                                   : controller.suggestedFileUrl());
    } else {
        QCOMPARE(asked.size(), 0);
    }

    QVERIFY(!controller.busy());
    // Two changes mean on and off again, also when writing fails. With no records the flow ends
    // before the controller turns busy.
    QCOMPARE(busy.size(), hasRecords ? 2 : 0);
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(),
             toast.contains(QLatin1String("%1")) ? toast.arg(QDir::toNativeSeparators(written)) : toast);
    QVERIFY(!toasts.at(0).at(1).toString().isEmpty());

    const auto place = [&](const QString& which) {
        return which == QLatin1String("downloads") ? written : which == QLatin1String("chosen") ? chosen : QString();
    };
    QCOMPARE(controller.writtenPath(), place(lands));
    // For "saved elsewhere" this expects the first file to be gone: the workbook is moved to the
    // chosen place and no copy stays behind.
    QCOMPARE(QFileInfo::exists(written), lands == QLatin1String("downloads"));
    QCOMPARE(QFileInfo::exists(chosen), lands == QLatin1String("chosen"));
    QCOMPARE(shown, revealed.isEmpty() ? QStringList() : QStringList {QFileInfo(place(revealed)).absolutePath()});
    if (!lands.isEmpty()) {
        XlsxReader reader;
        QVERIFY2(reader.open(place(lands)), qPrintable(reader.error()));
        // The empty sheet stands in for a missing one, so the optional is not read while it holds
        // nothing.
        QCOMPARE(reader.sheet(0).value_or(XlsxSheet {}).text(4, 3), QStringLiteral("可乐"));
    }
}

// Destroys the controller while its export waits for a picture. The server route is silent to hold
// the export open at that point, and exportRecords is used because it returns without waiting.
void TestStatisticsExportController::controllerGoneMidExport()
{
    PictureServer server;
    QVERIFY(server.listening());
    server.route("/silent.png", {.silent = true});
    QTemporaryDir dir;
    QStringList shown;
    auto controller = std::make_unique<StatisticsExportController>();
    setUp(*controller, {dir.path()}, shown);
    controller->setAskForLocation(false);
    WarehouseRecord record;
    record.goodsName = QStringLiteral("可乐");
    record.imageUrl = server.url(QStringLiteral("/silent.png"));
    controller->setRecords({record});
    controller->exportRecords();
    // Makes sure the export is really under way; otherwise the reset below would prove nothing.
    QVERIFY(controller->busy());
    controller.reset();
    // The export runs to its end on its own copies and writes its file; nothing touches the controller.
    QTRY_COMPARE_WITH_TIMEOUT(filesIn(dir.path()).size(), 1, 10000);
    // The file was written, yet the handler was not called: showing the folder is the controller's
    // part and ends with it.
    QVERIFY(shown.isEmpty());
}

void TestStatisticsExportController::frameShowsTheButtonOverItsContent()
{
    QQmlComponent component(m_engine.get());
    component.setData("import QtQuick\nimport Stockmere\n"
                      "ExportableStatisticsFrame { width: 400; height: 300; title: '库存统计'; source: 'stockIn'\n"
                      "    Rectangle { objectName: 'content'; color: 'white' } }",
                      QUrl());
    // The parent is passed as an initial property, so the frame is in the window's scene from the
    // start. It is a visual parent only and does not own the frame; the unique_ptr does.
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties({{QStringLiteral("parent"), QVariant::fromValue(m_window->contentItem())}}));
    QVERIFY2(object, qPrintable(component.errorString()));
    auto* frame = qobject_cast<QQuickItem*>(object.get());
    auto* content = frame->findChild<QQuickItem*>(QStringLiteral("content"));
    auto* button = frame->property("exportButton").value<QQuickItem*>();
    QVERIFY(content && button);
    // The content fills the whole frame, so the button lies over it, 16 in from the right and
    // bottom edges, and takes no space from it.
    QCOMPARE(content->mapRectToItem(frame, content->boundingRect()), QRectF(0, 0, 400, 300));
    QCOMPARE(button->x() + button->width(), 400.0 - 16);
    QCOMPARE(button->y() + button->height(), 300.0 - 16);

    auto* controller = button->property("controller").value<StatisticsExportController*>();
    QVERIFY(controller);
    QCOMPARE(controller->title(), QStringLiteral("库存统计"));
    QCOMPARE(controller->source(), QStringLiteral("stockIn"));

    // Without a dashboard there is nothing to export, and the view says so.
    QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
    QCOMPARE(m_context->toast.text(), QStringLiteral("暂无可导出的统计数据"));

    // With records: the save dialog opens on the written file; accepting it finishes the flow.
    QTemporaryDir dir;
    QStringList shown;
    setUp(*controller, {dir.path()}, shown);
    // The source from the QML is "stockIn", which yields nothing without a dashboard; clearing it
    // makes the controller use the records set below.
    controller->setSource(QString());
    WarehouseRecord record;
    record.goodsName = QStringLiteral("可乐");
    controller->setRecords({record});
    QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
    auto* dialog = button->findChild<QObject*>(QStringLiteral("statisticsSaveDialog"));
    QVERIFY(dialog);
    // The dialog object exists at once but becomes visible only after the file is written, so this
    // has to wait.
    QTRY_VERIFY(dialog->property("visible").toBool());
    QVERIFY(button->property("busy").toBool());
    QCOMPARE(dialog->property("selectedFile").toUrl(), controller->suggestedFileUrl());
    // The selected file is still the suggested one, so accepting leaves the workbook where it is,
    // like the row "saved where suggested" in flow_data.
    QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
    QTRY_VERIFY(!controller->busy());
    QCOMPARE(m_context->toast.text(), QStringLiteral("Excel 已生成，可在分享面板中发送到 WPS 或其他应用"));
    QCOMPARE(shown, QStringList {dir.path()});
    QCOMPARE(filesIn(dir.path()), QStringList {QStringLiteral("零售货栈通-库存统计-20240305_070809.xlsx")});
}

QTEST_MAIN(TestStatisticsExportController)
#include "tst_statistics_export_controller.moc"
