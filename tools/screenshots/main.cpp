// Renders the application's pages to PNG files for review:
//   xvfb-run -a stockmere-screenshots OUTDIR
// Each page in Chinese and English, light and dark.
#include "features/auth/models/user_model.h"
#include "features/cashier/controllers/combo_list_controller.h"
#include "features/profile/controllers/profile_quick_target.h"
#include "features/update/controllers/update_offer.h"
#include "features/warehouse/data/extension_repository.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "export/xlsx_workbook.h"
#include "features/xls/data/xls_import_repository.h"
#include "ui/app_context.h"
#include "ui/app_window.h"
#include "ui/stockmere_application.h"

#include <SQLiteCpp/Statement.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDeadlineTimer>
#include <QPainter>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>

#include <SQLiteCpp/Database.h>
#include <qcoro/qcorotask.h>

// Drives the real application window through its pages and dialogs and saves a picture at each
// stop. main builds a throwaway shop in a temporary support directory, then repeats one tour for
// each theme and language, handing its save callback to the shoot functions. These find controls,
// popups and controllers by objectName, act on them through the meta-object system, and let the
// event loop run before a picture is taken. The database, router, toast, settings and sign-in are
// shared by the whole tour, so a function that changes one of them has to leave it fit for the
// next. Importing the plugin is what makes the linked-in Stockmere QML module usable by the
// engine.
Q_IMPORT_QML_PLUGIN(StockmerePlugin)

namespace {

// Keeps the event loop running while time passes, so animations, timers and queued signals go on;
// a plain sleep would freeze the very transitions the pictures wait for. The time is a minimum,
// because the last round of events may run past the deadline. With 0 no event is processed at all.
void wait(int ms)
{
    // The 20 ms cap on a round makes the loop look at the deadline regularly even when events keep
    // arriving.
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Pages pushed on a StackView are only reachable through the visual tree;
// hidden items are skipped, so a page on its way out is never pressed.
QObject* findInTree(QQuickItem* item, const QString& name)
{
    // isVisible is the effective visibility, which includes the item's ancestors, so leaving here
    // drops the whole branch below. A control on a hidden tab therefore cannot be found until that
    // tab is shown.
    if (!item->isVisible())
        return nullptr;
    // The item itself is tested before its children, and the search goes depth first. When several
    // visible items share a name, the first one met is the answer.
    if (item->objectName() == name)
        return item;
    // childItems follows the visual parent, not the QObject parent, which is why items reparented
    // into a view or a page are still reached.
    for (QQuickItem* child : item->childItems()) {
        if (QObject* found = findInTree(child, name))
            return found;
    }
    return nullptr;
}

// Names are converted as Latin-1, so this lookup suits plain ASCII object names. Names that
// contain Chinese text have to go through findInTree with QString::fromUtf8, as pressIn does.
QObject* findNamed(QQuickWindow* window, const char* name)
{
    return findInTree(window->contentItem(), QString::fromLatin1(name));
}

// False both for a control that does not exist yet and for one that is hidden. That makes it fit
// for waitFor, where a page may still be in the middle of being created.
bool isShown(QQuickWindow* window, const char* name)
{
    QObject* found = findNamed(window, name);
    return found && found->property("visible").toBool();
}

// Presses a control the way a tap does: through its clicked() signal.
bool press(QQuickWindow* window, const char* name)
{
    // A control that is absent or hidden gives false and nothing happens. Callers mostly drop the
    // result, so a renamed control does not stop the run; the next picture simply shows the state
    // before the press.
    QObject* control = findNamed(window, name);
    // Emitting clicked() runs its handlers without any mouse event. It does not flip a button's
    // checked state the way a real tap would, so tabs that react to checked need the property set
    // instead.
    return control && QMetaObject::invokeMethod(control, "clicked");
}

// Runs the event loop until the condition holds or the time is up. A condition that is already
// true returns at once without processing an event, so a caller that needs a redraw still has to
// call wait. The condition is evaluated repeatedly and must bear that.
bool waitFor(const std::function<bool()>& condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Evaluated once more rather than remembered, so a condition that became true in the last
    // round of events counts as success even though the deadline has passed.
    return condition();
}

// The reference server on a free loopback port, for the pages that show team data.
class ScreenshotServer {
public:
    // Starts the server with port 0, which lets the system choose a free port, and learns the
    // chosen port from the first line the server prints. The constructor blocks for up to 10
    // seconds for the start and up to 10 more for that line, and reports trouble through running()
    // instead of throwing.
    explicit ScreenshotServer(const QString& dataDir)
    {
        m_process.start(QStringLiteral(STOCKMERE_SERVER_BIN),
                        {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--data"), dataDir,
                         QStringLiteral("--kdf-iterations"), QStringLiteral("1000")});
        if (!m_process.waitForStarted(10000))
            return;
        QDeadlineTimer deadline(10000);
        // Three ways out: a full line has arrived, the time is up, or the process has ended. The
        // state test keeps a server that dies at once from costing the full 10 seconds.
        while (!m_process.canReadLine() && !deadline.hasExpired() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(100);
        // The text has to be a bare number: "40123\n" becomes 40123 after trimming. Empty or other
        // text makes toUShort return 0, which is the same value as for a server that never
        // started.
        m_port = QString::fromUtf8(m_process.readLine()).trimmed().toUShort();
    }
    // Asks the process to end, and kills it if it is still there after 5 seconds. This also
    // blocks, so the server is gone before objects declared ahead of it are destroyed.
    ~ScreenshotServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    // Tells whether a port was read at start-up. It is not updated if the process ends later.
    bool running() const { return m_port != 0; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    QProcess m_process;
    // 0 stands for no server; a listening server cannot report it, since port 0 is just the
    // request for a free one.
    quint16 m_port = 0;
};

// A popup is a child object of the item it is declared in, not an item of the tree.
QObject* findPopup(QQuickItem* item, const QString& name)
{
    // Looks through the QObject children of an item, because a popup hangs there and not among the
    // child items. Asking for an open() method keeps an ordinary object with the same name from
    // being taken for the popup.
    for (QObject* child : item->children()) {
        if (child->objectName() == name && child->metaObject()->indexOfMethod("open()") >= 0)
            return child;
    }
    // Unlike findInTree, this descent does not test visibility, so a dialog declared in a hidden
    // page can be found and opened.
    for (QQuickItem* child : item->childItems()) {
        if (QObject* found = findPopup(child, name))
            return found;
    }
    return nullptr;
}

// A non-visual object (a controller) declared in an item of the tree.
QObject* findObject(QQuickItem* item, const QString& name)
{
    if (!item->isVisible())
        return nullptr;
    // Items are passed over even when the name matches, so a view and its controller may share an
    // objectName and the controller is still the one found. Controllers inside hidden branches are
    // left out by the visibility test above.
    for (QObject* child : item->children()) {
        if (child->objectName() == name && !qobject_cast<QQuickItem*>(child))
            return child;
    }
    for (QQuickItem* child : item->childItems()) {
        if (QObject* found = findObject(child, name))
            return found;
    }
    return nullptr;
}

// Starts the closing and returns at once; an exit transition still needs event loop time
// afterwards. A popup that cannot be found gives false and changes nothing, so calling this for a
// dialog that may not have opened does no harm.
bool closePopup(QQuickWindow* window, const char* name)
{
    QObject* popup = findPopup(window->contentItem(), QString::fromLatin1(name));
    return popup && QMetaObject::invokeMethod(popup, "close");
}

// Suits popups whose open() needs no data. Dialogs that must first be told which goods or record
// they show are opened through their own functions, by callQml or a direct invokeMethod.
bool openPopup(QQuickWindow* window, const char* name)
{
    QObject* popup = findPopup(window->contentItem(), QString::fromLatin1(name));
    return popup && QMetaObject::invokeMethod(popup, "open");
}

// The purchase-and-sales, credit and earnings views over a few parties,
// credits and sales of warehouse 1, each drawn full-window with its tabs,
// sub-pages and dialogs.
void shootCreditViews(QQuickWindow* window, const QString& suffix, const std::function<void(const QString&)>& save,
                      AppContext& context)
{
    SQLite::Database& db = context.database.open();
    // The database outlives the four passes over theme and language, so the rows are inserted by
    // the first pass and found by the others. Without this test the parties and credits would
    // multiply from picture to picture.
    if (db.execAndGet("select count(*) from customer_1").getInt() == 0) {
        const char* const rows[] = {
            "insert into customer_1 (BG_cName, BG_phoneNum, BG_starValue, BG_mark) values "
            "('张三', '13800001111', '5', '老客户'), ('李四', '', '3', ''), ('王五', '13900002222', '', '周末来')",
            "insert into suppliers_1 (BG_cName, BG_phoneNum, BG_starValue, BG_mark) values "
            "('宏达批发', '021-5555', '4', '饮料'), ('鲜果园', '', '', '')",
            "insert into specialCustomerPrice_1 (BG_cName, BG_wGoodsName, BG_wPrice, BG_specialPrice, BG_bg_updateTime) values "
            "('张三', '可乐 330ml', '3', '2.8', '2026-03-01'), ('', '雪碧 330ml', '3', '', '2026-02-01')",
            "insert into exwarehouse_1 (BG_goodsKind, BG_goodsName, BG_customerName, BG_goodsCount, BG_goodsPrice, "
            "BG_goodsOldPurchasePrice, BG_paymentPrice, BG_creditMark, BG_paymentMark, BG_recallGoodsId, BG_goodsMark, "
            "BG_goodsStorageTime) values "
            "('饮料', '可乐 330ml', '张三', '24', '72', '2', '30', '1', '0', 'shot-r1', '', '2026.03.02 10:15'), "
            "('饮料', '雪碧 330ml', '', '12', '36', '2', '0', '1', '0', 'shot-r2', '', '2026.03.01 16:40'), "
            "('零食', '薯片', '李四', '5', '40', '9', '40', '1', '1', 'shot-r3', '[已收款:2026.02.20 09:00]', '2026.02.18 11:00')",
            "insert into statisticsStorage_1 (BG_goodsKind, BG_goodsName, BG_suppliersName, BG_goodsCount, BG_goodsPrice, "
            "BG_paymentPrice, BG_creditMark, BG_paymentMark, BG_recallGoodsId, BG_goodsStorageTime) values "
            "('饮料', '可乐 330ml', '宏达批发', '48', '96', '0', '1', '0', 'shot-p1', '2026.03.03 08:30'), "
            "('水果', '苹果', '鲜果园', '20', '60', '60', '1', '1', 'shot-p2', '2026.02.10 08:30')",
        };
        for (const char* sql : rows)
            db.exec(sql);
    }
    // The engine is taken from the window's QML context. There is none for a window that QML did
    // not create, and then the views cannot be built.
    QQmlEngine* engine = qmlEngine(window);
    if (!engine)
        return;
    // Builds one view over the current page and hands its ownership to the caller. The view lives
    // as long as the returned pointer, so the scope of each `if (auto view = show(...))` below
    // also decides when it disappears from the window.
    const auto show = [&](const char* view) -> std::unique_ptr<QQuickItem> {
        QQmlComponent component(engine);
        // The source is put together from two halves: the first opens the Rectangle, the second
        // opens and closes the view and then closes the Rectangle. The opaque rectangle hides the
        // page beneath.
        component.setData(QByteArray("import QtQuick\nimport Stockmere\nRectangle { color: AppTheme.pageBackground\n")
                              + view + " { objectName: \"shotView\"; anchors.fill: parent } }",
                          QUrl());
        // Setting parent at creation places the item in the visual tree, where findNamed can reach
        // it, and the high z draws it over the rest. Width and height are copied once, not bound,
        // so the view would not follow a resized window.
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("parent"), QVariant::fromValue(window->contentItem())},
             {QStringLiteral("width"), window->width()},
             {QStringLiteral("height"), window->height()},
             {QStringLiteral("z"), 1000}})));
        // A QML error in the named view ends here with its text on stderr. The null pointer then
        // makes the caller skip that view's pictures; it is not counted as a failure by main.
        if (!item)
            QTextStream(stderr) << component.errorString() << Qt::endl;
        wait(600);
        return item;
    };
    // Sets checked instead of sending clicked(), because the emitted signal alone would leave the
    // tab button unchecked.
    const auto tab = [&](const char* name) {
        if (QObject* button = findNamed(window, name))
            button->setProperty("checked", true);
        wait(300);
    };
    // Row names carry the party's name: looked up as UTF-8.
    const auto pressIn = [&](const char* row, const char* name) {
        auto* item = qobject_cast<QQuickItem*>(findInTree(window->contentItem(), QString::fromUtf8(row)));
        // With a name, the search starts at the row, so "settleButton" is the one inside that tile
        // and not the first in the window. With a null name the row itself is pressed. If the row
        // is not found, control is null and nothing is pressed.
        if (QObject* control = item && name ? findInTree(item, QString::fromLatin1(name)) : item)
            QMetaObject::invokeMethod(control, "clicked");
        wait(300);
    };

    if (auto view = show("PurchaseSalesView")) {
        save(QStringLiteral("parties_suppliers") + suffix);
        // This supplier is seeded with the star value '4', so the star pressed is the one already
        // stored. Changing the seeded value or the star's number would show a different case.
        pressIn("partyRow_宏达批发", "star_4");
        save(QStringLiteral("parties_star_clear") + suffix);
        closePopup(window, "starDialog");
        tab("tabCustomers");
        save(QStringLiteral("parties_customers") + suffix);
        tab("tabSpecialPrices");
        save(QStringLiteral("parties_special_prices") + suffix);
        press(window, "addPartyButton");
        save(QStringLiteral("parties_add") + suffix);
        closePopup(window, "addPartyDialog");
        tab("tabCustomers");
        // The null name presses the party's row itself, which leads to its records; the extra wait
        // gives them time to appear.
        pressIn("partyRow_张三", nullptr);
        wait(400);
        save(QStringLiteral("parties_records") + suffix);
    }
    // The view before this one has been destroyed with its scope, so the object names looked up
    // from here on belong to the credit view.
    if (auto view = show("CreditManagementView")) {
        save(QStringLiteral("credit_receivables") + suffix);
        pressIn("creditTile_0", "settleButton");
        save(QStringLiteral("credit_settle") + suffix);
        press(window, "settlePartChoice");
        save(QStringLiteral("credit_settle_part") + suffix);
        closePopup(window, "settlePartDialog");
        // The settle button is pressed a second time because the first choice between part and
        // whole was used up by the partial settlement. Both dialogs are closed, not confirmed, so
        // the seeded credit is still open in the next pass.
        pressIn("creditTile_0", "settleButton");
        press(window, "settleWholeChoice");
        save(QStringLiteral("credit_settle_whole") + suffix);
        closePopup(window, "settleWholeDialog");
        tab("tabPayables");
        save(QStringLiteral("credit_payables") + suffix);
        press(window, "settledRecordsButton");
        wait(400);
        save(QStringLiteral("credit_settled_payables") + suffix);
        tab("tabSettledReceivables");
        save(QStringLiteral("credit_settled_receivables") + suffix);
    }
    if (auto view = show("EarningsView")) {
        save(QStringLiteral("earnings") + suffix);
        press(window, "filterKinds");
        save(QStringLiteral("earnings_picker") + suffix);
        closePopup(window, "itemPickerDialog");
    }
    // The toast belongs to the application and not to the views destroyed above, so a message
    // raised in them would otherwise show in a later picture.
    context.toast.hide();
}

} // namespace

// Goods of each kind in the screenshot shop, for the stock dialogs.
const struct {
    // Together with the name this has to match, character for character, the goods booked in main,
    // because the dialogs look the goods up by this pair.
    const char* kind;
    const char* name;
    // Becomes part of the picture's file name. It also steers the code: shootProductPages skips
    // the entry tagged "weighed".
    const char* tag;
} kStockGoods[] = {
    {"饮料", "可乐 330ml", "normal"},
    {"服装", "纯棉T恤", "spec"},
    {"乳品", "鲜牛奶 1L", "date"},
    {"数码", "蓝牙耳机", "serial"},
    {"散装", "散装红枣", "weighed"},
};

// Calls a function of a named popup; answers the popup.
QObject* callQml(QQuickWindow* window, const char* name, const char* method, const QVariant& a = {},
                 const QVariant& b = {}, const QVariant& c = {})
{
    // Looks for a popup, so the name must belong to an object that has open(). Null is returned
    // when there is none; otherwise the popup is returned even if it has no such method.
    QObject* object = findPopup(window->contentItem(), QString::fromLatin1(name));
    if (!object)
        return nullptr;
    // A QML function is matched by its number of arguments, and this test decides between two and
    // three. An empty QVariantMap is still a set QVariant, so stockInPage.openFor gets its three
    // arguments, while the stock dialogs leave c out and get two. A function with one parameter
    // cannot be called this way.
    if (!c.isNull())
        QMetaObject::invokeMethod(object, method, Q_ARG(QVariant, a), Q_ARG(QVariant, b), Q_ARG(QVariant, c));
    else
        QMetaObject::invokeMethod(object, method, Q_ARG(QVariant, a), Q_ARG(QVariant, b));
    wait(300);
    return object;
}

// The statistics section: a goods' batches, both record tabs (one filtered),
// the filter dialogs and a record's detail page.
// Every view of the extension hub, as its entry opens it.
void shootExtensions(QQuickWindow* window, const QString& suffix, const std::function<void(const QString&)>& save)
{
    // Each word serves twice: with "extension_" in front it is the object name of the entry to
    // press, and with "ext_" in front it is the picture's name.
    static const char* const entries[] = {"purchaseSales", "inventoryWarning", "creditManagement", "earnings",
                                          "stockTaking", "goodsSpecs", "unitManagement", "goodsSorting",
                                          "warehouseTransfer", "warehouseManagement", "xlsBuild"};
    for (const char* entry : entries) {
        // No way back is pressed between two entries, so this works as long as the entries stay
        // visible beside the view they open. The temporary byte array lives until press returns,
        // which keeps constData valid.
        press(window, (QByteArrayLiteral("extension_") + entry).constData());
        wait(400);
        save(QStringLiteral("ext_") + QLatin1String(entry) + suffix);
    }
}

// The backup's clerk notice and restore confirmation, over the profile page.
void shootBackupDialogs(QQuickWindow* window, const QString& suffix, const std::function<void(const QString&)>& save)
{
    // The dialogs are opened directly, whatever the signed-in account may do, and closed again
    // without a confirmation, so no backup or restore is started.
    openPopup(window, "backupClerkNotice");
    save(QStringLiteral("profile_backup_clerk") + suffix);
    closePopup(window, "backupClerkNotice");
    openPopup(window, "backupRestoreConfirm");
    save(QStringLiteral("profile_backup_restore") + suffix);
    closePopup(window, "backupRestoreConfirm");
}

// Expects the statistics section to be on screen. It shows the batches of one goods, both record
// tabs, a filtered list with the filter dialogs, and a record's detail page. At the end the
// filters are cleared and the preview tab is chosen again, because the next pass meets the same
// controller state. Without the controller it returns before taking a picture.
void shootStatistics(QQuickWindow* window, const QString& suffix, const std::function<void(const QString&)>& save)
{
    QObject* controller = findObject(window->contentItem(), QStringLiteral("operationPanelController"));
    if (!controller)
        return;
    auto* model = controller->property("model").value<QAbstractItemModel*>();
    // roleNames maps numbers to names, so key() searches it backwards for the number of the
    // goodsName role. The number is not fixed anywhere in this program, so it has to be asked for.
    const int nameRole = model ? model->roleNames().key("goodsName") : -1;
    // The model test sits in the loop condition, so without a model the loop is skipped and the
    // record tabs are still shown.
    for (int row = 0; model && row < model->rowCount(); ++row) {
        // The milk is chosen because main books it three times with different dates, so its dialog
        // has several batches to list.
        if (model->index(row, 0).data(nameRole).toString() != QStringLiteral("鲜牛奶 1L"))
            continue;
        QVariantList list;
        QMetaObject::invokeMethod(model, "batchesAt", Q_RETURN_ARG(QVariantList, list), Q_ARG(int, row));
        // openWith takes a single QVariant, so the list is wrapped explicitly; it arrives in QML
        // as one array argument.
        if (QObject* dialog = findPopup(window->contentItem(), QStringLiteral("freshBatchDialog")))
            QMetaObject::invokeMethod(dialog, "openWith", Q_ARG(QVariant, QVariant(list)));
        save(QStringLiteral("stats_batches") + suffix);
        closePopup(window, "freshBatchDialog");
        // One row has that name as far as the picture is concerned, so the search stops after the
        // first.
        break;
    }
    press(window, "tabStockIn");
    wait(400);
    save(QStringLiteral("stats_stock_in") + suffix);
    press(window, "tabStockOut");
    wait(400);
    save(QStringLiteral("stats_stock_out") + suffix);
    QMetaObject::invokeMethod(controller, "chooseThisMonth");
    // Applied after the month, so both filters are in force for the picture and remain so until
    // clearFilters below.
    QMetaObject::invokeMethod(controller, "setChosenKinds", Q_ARG(QStringList, QStringList{QStringLiteral("饮料")}));
    wait(400);
    save(QStringLiteral("stats_stock_out_filtered") + suffix);
    press(window, "filterGoods");
    wait(300);
    save(QStringLiteral("stats_picker") + suffix);
    closePopup(window, "itemPickerDialog");
    if (QObject* picker = findPopup(window->contentItem(), QStringLiteral("monthPickerDialog"))) {
        QMetaObject::invokeMethod(picker, "openAt", Q_ARG(QVariant, QDate::currentDate().year()));
        save(QStringLiteral("stats_month_picker") + suffix);
        closePopup(window, "monthPickerDialog");
    }
    openPopup(window, "timeMenu");
    save(QStringLiteral("stats_time_menu") + suffix);
    closePopup(window, "timeMenu");
    QVariantMap detail;
    // Record 0 is asked for while the filters are still set. The map is filled by value, so the
    // detail page shows this copy and does not depend on the list afterwards.
    QMetaObject::invokeMethod(controller, "recordDetail", Q_RETURN_ARG(QVariantMap, detail), Q_ARG(int, 0));
    if (QObject* page = findPopup(window->contentItem(), QStringLiteral("statisticsDetailPage"))) {
        QMetaObject::invokeMethod(page, "openDetail", Q_ARG(QVariant, QVariant(detail)));
        save(QStringLiteral("stats_detail") + suffix);
        closePopup(window, "statisticsDetailPage");
    }
    // Runs after the detail page has closed. Leaving the filters in place would make the next pass
    // start with a shortened list.
    QMetaObject::invokeMethod(controller, "clearFilters");
    press(window, "tabPreview");
}

// The cashier panel with a line of each kind (the spec line open), the
// settlement dialog, then a settled order in the history and its detail page.
void shootCashier(QQuickWindow* window, const QString& suffix, const std::function<void(const QString&)>& save)
{
    // The controller is reached through the panel's property, and from here on the cart is driven
    // through it and not through the controls. If the panel is not shown, or the goods are still
    // loading after 5 seconds, the cashier pictures are left out without counting as failures.
    QObject* panel = findNamed(window, "cashierPanel");
    QObject* cashier = panel ? panel->property("controller").value<QObject*>() : nullptr;
    if (!cashier || !waitFor([&] { return !cashier->property("loadingInventory").toBool(); }, 5000))
        return;
    save(QStringLiteral("cashier_empty") + suffix);
    for (const char* name : {"可乐 330ml", "纯棉T恤", "散装红枣", "鲜牛奶 1L"}) {
        QMetaObject::invokeMethod(cashier, "setSearch", Q_ARG(QString, QString::fromUtf8(name)));
        QMetaObject::invokeMethod(cashier, "addPicked", Q_ARG(int, 0));
    }
    QMetaObject::invokeMethod(cashier, "setSearch", Q_ARG(QString, QString()));
    bool found = false;
    // Serial goods are added by their code, not by name, so this code has to be among those booked
    // in main. The result is received but not used; a code that is not found leaves the cart one
    // line shorter.
    QMetaObject::invokeMethod(cashier, "addByQrCode", Q_RETURN_ARG(bool, found), Q_ARG(QString, QStringLiteral("SN20261202")));
    QString ignored;
    QMetaObject::invokeMethod(cashier, "updateCount", Q_RETURN_ARG(QString, ignored), Q_ARG(int, 2), Q_ARG(QString, QStringLiteral("1.25")));
    QMetaObject::invokeMethod(cashier, "updateDiscountRate", Q_RETURN_ARG(QString, ignored), Q_ARG(int, 0), Q_ARG(QString, QStringLiteral("90")));
    wait(200);
    if (QObject* row = findNamed(window, "cartRow_1"))
        row->setProperty("expanded", true);
    save(QStringLiteral("cashier_cart") + suffix);
    QMetaObject::invokeMethod(panel, "checkout");
    wait(300);
    save(QStringLiteral("cashier_settlement") + suffix);
    QObject* dialog = findPopup(window->contentItem(), QStringLiteral("settlementDialog"));
    // The amounts are chosen around the total. One T-shirt at 59, 1.25 of dates at 32, one milk at
    // 11.5 and one headset at 199 come to 309.5, to which the discounted cola is added. So 500
    // leaves change and 100 falls short. Changing prices or lines in main may make both amounts
    // show the same case.
    if (QObject* form = dialog ? dialog->property("form").value<QObject*>() : nullptr) {
        // Cash handed over: the change, then too little.
        for (const char* cash : {"500", "100"}) {
            QMetaObject::invokeMethod(form, "editTendered", Q_ARG(QString, QString::fromLatin1(cash)));
            wait(150);
            save(QStringLiteral("cashier_settlement_cash") + QLatin1String(cash) + suffix);
        }
        // The typed cash is removed before the order is put on debt, so the settled order carries
        // the reduction, the remark and the debt but no short payment.
        QMetaObject::invokeMethod(form, "editTendered", Q_ARG(QString, QString()));
        QMetaObject::invokeMethod(form, "editPreferential", Q_ARG(QString, QStringLiteral("10")));
        form->setProperty("remark", QStringLiteral("会员 / member"));
        form->setProperty("debt", true);
    }
    // Remembered before the confirmation, because earlier passes have already left orders in the
    // history. Comparing with this number, and not with 0, is what shows that the new order has
    // arrived.
    const int before = cashier->property("historyCount").toInt();
    if (dialog)
        QMetaObject::invokeMethod(dialog, "confirm");
    // Both parts are needed: the count has to grow and the reload has to be finished, or the
    // history page could be drawn half filled.
    waitFor([&] { return cashier->property("historyCount").toInt() > before && !cashier->property("loadingHistory").toBool(); }, 5000);
    wait(300);
    QObject* history = findPopup(window->contentItem(), QStringLiteral("cashierHistoryPage"));
    if (!history)
        return;
    QMetaObject::invokeMethod(history, "openHistory");
    save(QStringLiteral("cashier_history") + suffix);
    // The detail page is a property of the history page and is opened on top of it. It is closed
    // first, so the history page is again the topmost one when it closes.
    if (QObject* detail = history->property("detail").value<QObject*>()) {
        QVariantMap order;
        QMetaObject::invokeMethod(cashier, "orderAt", Q_RETURN_ARG(QVariantMap, order), Q_ARG(int, 0));
        QMetaObject::invokeMethod(detail, "openOrder", Q_ARG(QVariant, order));
        save(QStringLiteral("cashier_detail") + suffix);
        QMetaObject::invokeMethod(detail, "close");
    }
    QMetaObject::invokeMethod(history, "close");
    wait(200);
}

// The stock-taking view (counts typed, the question, the log page), the
// transfer view (all ticked, the question) and the sorting view (a kind chosen),
// each in a pane the size of the extension hub's.
void shootStockViews(QQuickWindow* window, QQmlEngine& engine, const QString& suffix,
                     const std::function<void(const QString&)>& save, AppContext& context)
{
    // Static, because the function runs once per pass on the same database: the two log rows are
    // wanted once, not four times.
    static bool logWritten = false;
    if (!logWritten) {
        // Two earlier counts in the log, written as a submit writes them, without touching the stock.
        SQLite::Database& db = context.database.open();
        db.exec("insert into stockTakingList_1 (BG_goodsKind, BG_goodsName, BG_goodsCount, BG_goodsPrice, "
                "BG_goodsStorageTime, BG_goodsMark, BG_isWeightSalesModel) values "
                "('饮料', '可乐 330ml', '2', '3.20', '2026.12.28 18:05', '[盘入]', 'no'), "
                "('散装', '散装红枣', '0.35', '11.20', '2026.12.28 18:06', '[盘出]', 'yes')");
        logWritten = true;
    }
    // Builds one view in a frame, waits for its data, lets act bring it into the wanted state and
    // saves the picture. The frame is destroyed when the lambda returns, so the typed counts and
    // ticks of one picture do not reach the next. That is why the same view is built again for
    // each state.
    const auto shoot = [&](const char* type, const QString& name, const std::function<void(QObject*, QObject*)>& act) {
        QQmlComponent component(&engine);
        component.setData(QByteArray("import QtQuick\nimport Stockmere\nRectangle { color: AppTheme.pageBackground\n")
                              + type + " { objectName: \"shotView\"; width: 956; anchors.top: parent.top; "
                                       "anchors.bottom: parent.bottom; anchors.right: parent.right; anchors.margins: 24 } }",
                          QUrl());
        std::unique_ptr<QQuickItem> frame(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("parent"), QVariant::fromValue(window->contentItem())},
             {QStringLiteral("width"), window->width()},
             {QStringLiteral("height"), window->height()},
             {QStringLiteral("z"), 100}})));
        QObject* view = frame ? frame->findChild<QObject*>(QStringLiteral("shotView")) : nullptr;
        // The view must expose its controller as a property. If either is absent, a warning is
        // printed and the picture is left out.
        QObject* controller = view ? view->property("controller").value<QObject*>() : nullptr;
        if (!controller) {
            qWarning() << "cannot make" << type << ":" << component.errorString();
            return;
        }
        // A view may lack one of the two properties: reading it gives an invalid QVariant, which
        // converts to false and so counts as not loading. One condition can thus serve all three
        // views.
        waitFor([&] { return !controller->property("loading").toBool() && !controller->property("loadingKinds").toBool(); },
                5000);
        context.toast.hide();
        act(view, controller);
        save(name + suffix);
    };
    shoot("StockTakingView", QStringLiteral("ext_stock_taking"), [&](QObject*, QObject* taking) {
        QMetaObject::invokeMethod(taking, "setCounted", Q_ARG(int, 0), Q_ARG(QString, QStringLiteral("9.6")));
        QMetaObject::invokeMethod(taking, "setCounted", Q_ARG(int, 3), Q_ARG(QString, QStringLiteral("4")));
    });
    // Only the question is brought up here. It is never answered, so no count is submitted and the
    // stock stays as the later pictures expect it.
    shoot("StockTakingView", QStringLiteral("ext_stock_taking_submit"), [&](QObject*, QObject* taking) {
        QMetaObject::invokeMethod(taking, "setCounted", Q_ARG(int, 0), Q_ARG(QString, QStringLiteral("9.6")));
        press(window, "stockTakingSubmitButton");
        wait(300);
    });
    shoot("StockTakingView", QStringLiteral("ext_stock_taking_log"), [&](QObject*, QObject*) {
        press(window, "stockTakingLogButton");
        // The log's controller does not exist until the log page is created, so each round of the
        // wait searches for it again. The assignment inside the condition also guards the property
        // read that follows it.
        QObject* log = nullptr;
        waitFor([&] { return (log = findObject(window->contentItem(), QStringLiteral("stockTakingLogController")))
                             && log->property("loaded").toBool(); }, 5000);
        wait(300);
    });
    shoot("StockTakingView", QStringLiteral("ext_stock_taking_log_delete"), [&](QObject*, QObject*) {
        press(window, "stockTakingLogButton");
        // Waits for the first row's delete button and not for the page, since the button exists
        // once the log rows have been drawn.
        waitFor([&] { return isShown(window, "stockTakingDelete_0"); }, 5000);
        wait(300);
        press(window, "stockTakingDelete_0");
        wait(300);
    });
    shoot("WarehouseTransferView", QStringLiteral("ext_transfer"), [&](QObject*, QObject* transfer) {
        QMetaObject::invokeMethod(transfer, "setTicked", Q_ARG(int, 1), Q_ARG(bool, true));
        QMetaObject::invokeMethod(transfer, "setTicked", Q_ARG(int, 4), Q_ARG(bool, true));
    });
    // toggleAll ticks the goods in the fresh view, and the confirm button then brings up the
    // question. It stays unanswered, so nothing moves to another warehouse.
    shoot("WarehouseTransferView", QStringLiteral("ext_transfer_confirm"), [&](QObject*, QObject* transfer) {
        QMetaObject::invokeMethod(transfer, "toggleAll");
        press(window, "transferConfirmButton");
        wait(300);
    });
    shoot("GoodsSortingView", QStringLiteral("ext_sorting"), [&](QObject*, QObject* sorting) {
        QMetaObject::invokeMethod(sorting, "selectKind", Q_ARG(int, 7)); // 饮料, four goods
        // moveGoods works with positions in the chosen kind's list. Moving before that list has
        // loaded would act on the wrong rows or on none.
        waitFor([&] { return !sorting->property("loadingGoods").toBool(); }, 5000);
        QMetaObject::invokeMethod(sorting, "moveGoods", Q_ARG(int, 0), Q_ARG(int, 2));
    });
    shoot("GoodsSortingView", QStringLiteral("ext_sorting_empty"), [&](QObject*, QObject*) {});
    for (const char* popup : {"stockTakingSubmitDialog", "stockTakingDeleteDialog", "transferConfirmDialog"})
        closePopup(window, popup);
}

// The product edit page of each goods type, the image gallery and its viewer.
void shootProductPages(QQuickWindow* window, const QString& suffix, const std::function<void(const QString&)>& save,
                       AppContext& context)
{
    const QString kind = QStringLiteral("饮料"), name = QStringLiteral("可乐 330ml");
    // Also serves as the mark that the pictures, tags and remark have been stored. It keeps the
    // paths for the viewer below in later passes, and stops the goods from gaining three more
    // pictures per pass.
    static QStringList pictures;
    if (pictures.isEmpty()) {
        // Three drawn pictures of this device, and tags and a remark to show.
        const QString dir = context.supportDirectory + QStringLiteral("/shot_pictures");
        QDir().mkpath(dir);
        const QColor colours[] = {QColor("#E53935"), QColor("#1E88E5"), QColor("#43A047")};
        for (int i = 0; i < 3; ++i) {
            QImage image(480, 480, QImage::Format_RGB32);
            image.fill(colours[i]);
            QPainter painter(&image);
            painter.setPen(Qt::white);
            painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 64, QFont::Bold));
            painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("可乐 %1").arg(i + 1));
            // The painter has to let go of the image before it is saved; ending it here makes sure
            // that the text is in the file.
            painter.end();
            pictures.append(dir + QStringLiteral("/cola_%1.png").arg(i + 1));
            // The file is written before its path is given to the repository, so the goods do not
            // point at a picture that does not exist yet. i runs from 0, the file names and
            // captions from 1: cola_1.png to cola_3.png.
            image.save(pictures.last());
            WarehouseRepository(context.database).addGoodsImage(kind, name, pictures.last(), 1);
        }
        context.database.open().exec("update storage_1 set BG_goodsTag = '热卖,冰镇', BG_goodsMark = '夏季促销' "
                                     "where BG_goodsName = '可乐 330ml'");
    }
    for (const auto& [goodsKind, goodsName, tag] : kStockGoods) {
        // Weighed goods get no edit page picture, so four of the five goods are shown, in two
        // pictures each if the scroller is found.
        if (QLatin1String(tag) == QLatin1String("weighed"))
            continue;
        callQml(window, "productEditPage", "openFor", QString::fromUtf8(goodsKind), QString::fromUtf8(goodsName));
        wait(400);
        save(QStringLiteral("product_edit_") + QLatin1String(tag) + suffix);
        if (QObject* scroller = findNamed(window, "productEditScroller")) {
            // Scrolls to the end of the page. With a content height of 1500 and a visible height
            // of 800, contentY becomes 700. For a page shorter than the window the difference is
            // negative, and max keeps it at 0 so the page does not slide down.
            scroller->setProperty("contentY", std::max(0.0, scroller->property("contentHeight").toDouble()
                                                                 - scroller->property("height").toDouble()));
            wait(200);
            save(QStringLiteral("product_edit_") + QLatin1String(tag) + QStringLiteral("_lower") + suffix);
        }
        closePopup(window, "productEditPage");
    }
    QObject* gallery = callQml(window, "productGalleryPage", "openFor", kind, name);
    wait(500);
    save(QStringLiteral("product_gallery") + suffix);
    // The viewer is looked up as a QObject descendant of the gallery that callQml returned, which
    // works although it is not among the window's items. It is closed before the gallery that
    // holds it.
    if (QObject* viewer = gallery ? gallery->findChild<QObject*>(QStringLiteral("productImageViewer")) : nullptr) {
        QMetaObject::invokeMethod(viewer, "openAt", Q_ARG(QVariant, QVariant(pictures)), Q_ARG(QVariant, 1));
        wait(500);
        save(QStringLiteral("product_viewer") + suffix);
        QMetaObject::invokeMethod(viewer, "close");
    }
    closePopup(window, "productGalleryPage");
    wait(200);
}

// The combination and pre-stock pages: a bundle made through the edit dialog
// and sold, a pre-stock order made and booked.
void shootCombos(QQuickWindow* window, const QString& suffix, const std::function<void(const QString&)>& save,
                 AppContext& context)
{
    // Both pages share one shape, a panel with a controller and an edit dialog, so one body serves
    // them. The flag selects the route, the object names, the lines to enter and, after saving,
    // whether the result is sold or booked.
    for (const bool preStock : {false, true}) {
        const QString base = preStock ? QStringLiteral("prestock") : QStringLiteral("combo");
        context.router.push(preStock ? AppRouter::kPreStock : AppRouter::kCombination);
        QObject* panel = nullptr;
        // The panel appears some time after the push, so it is searched for in each round. The
        // assignment inside the condition leaves the pointer found last in panel, or null after 3
        // seconds.
        waitFor([&] { return (panel = findNamed(window, preStock ? "preStockPanel" : "combinationPanel")) != nullptr; }, 3000);
        QObject* list = panel ? panel->property("controller").value<QObject*>() : nullptr;
        if (!list || !waitFor([&] { return !list->property("loading").toBool(); }, 5000)) {
            // Every early way out pops the route it pushed. Otherwise the second kind of page, and
            // the pictures after it, would be stacked on the first.
            context.router.pop();
            continue;
        }
        context.toast.hide();
        save(base + QStringLiteral("_empty") + suffix);
        QObject* edit = panel->property("editDialog").value<QObject*>();
        QObject* form = edit ? edit->property("form").value<QObject*>() : nullptr;
        if (!form) {
            context.router.pop();
            continue;
        }
        // The index -1 opens the dialog for a new entry; an index from 0 up names an existing one,
        // as the sell dialog's 0 does below.
        QMetaObject::invokeMethod(edit, "openFor", Q_ARG(QVariant, -1));
        wait(300);
        save(base + QStringLiteral("_edit_new") + suffix);
        QObject* picker = edit->property("picker").value<QObject*>();
        QMetaObject::invokeMethod(picker, "openPicker");
        waitFor([&] { return !form->property("loadingPicker").toBool(); }, 3000);
        wait(300);
        save(base + QStringLiteral("_picker") + suffix);
        // Picking a goods brings up the quantity dialog, which is photographed and closed without
        // an answer. The goods therefore is not added by this, and the lines come from the form
        // calls further down.
        QMetaObject::invokeMethod(picker, "pick", Q_ARG(QVariant, 0));
        wait(300);
        save(base + QStringLiteral("_quantity") + suffix);
        QObject* quantity = edit->property("quantityDialog").value<QObject*>();
        QMetaObject::invokeMethod(quantity, "close");
        // A pre-stock order of goods whose stock-in needs no choice (a specification goods with
        // several specifications cannot say where its stock goes).
        const std::vector<std::pair<const char*, const char*>> lines = preStock
            ? std::vector<std::pair<const char*, const char*>> {{"可乐 330ml", "24"}, {"散装红枣", "2.5"}, {"鲜牛奶 1L", "6"}}
            : std::vector<std::pair<const char*, const char*>> {{"可乐 330ml", "2"}, {"纯棉T恤", "1"}, {"鲜牛奶 1L", "1.5"},
                                                                 {"蓝牙耳机", "1"}};
        for (const auto& [name, count] : lines) {
            // The search narrows the picker's list, so index 0 in addPicked means the named goods.
            // Without it the same index would add the same first goods for each line. Counts are
            // passed as text, as they would be typed.
            QMetaObject::invokeMethod(form, "setSearch", Q_ARG(QString, QString::fromUtf8(name)));
            bool added = false;
            QMetaObject::invokeMethod(form, "addPicked", Q_RETURN_ARG(bool, added), Q_ARG(int, 0), Q_ARG(QString, QString::fromLatin1(count)));
        }
        // An empty search restores the full list, so the picture of the finished lines is not
        // taken with a leftover filter.
        QMetaObject::invokeMethod(form, "setSearch", Q_ARG(QString, QString()));
        form->setProperty("name", preStock ? QStringLiteral("周一到货 / Monday delivery") : QStringLiteral("早餐套装 / Breakfast set"));
        wait(300);
        save(base + QStringLiteral("_edit_lines") + suffix);
        QMetaObject::invokeMethod(edit, "close");
        // The dialog is closed first, but its form still exists and holds the entered lines, which
        // the list controller now saves. The argument has to be passed as ComboEditForm*, the type
        // the method declares, since a plain QObject* would not match its signature.
        QMetaObject::invokeMethod(list, "save", Q_ARG(ComboEditForm*, qobject_cast<ComboEditForm*>(form)));
        waitFor([&] { return !list->property("loading").toBool(); }, 3000);
        wait(300);
        context.toast.hide();
        save(base + QStringLiteral("_tiles") + suffix);
        if (!preStock) {
            QObject* sell = panel->property("sellDialog").value<QObject*>();
            QMetaObject::invokeMethod(sell, "openFor", Q_ARG(QVariant, 0));
            wait(300);
            save(base + QStringLiteral("_sell") + suffix);
            QMetaObject::invokeMethod(sell, "confirm");
            wait(300);
            // The earphones are serial goods: their code is chosen before the sale.
            if (QObject* codes = panel->property("codesDialog").value<QObject*>(); codes && codes->property("visible").toBool()) {
                // The dialog says which lines need codes. Each entry is a map with the line, the
                // number needed and the codes held. One entry is handled, which is enough because
                // the bundle contains a single serial goods.
                const QVariantList needs = codes->property("needs").toList();
                if (!needs.isEmpty()) {
                    const QVariantMap need = needs.first().toMap();
                    const QStringList held = need.value(QStringLiteral("codes")).toStringList();
                    // Codes are ticked from the end of the list: with eight held and one needed, i
                    // is 0 and index 8 - 1 - 0 = 7 is chosen. The second bound stops the loop when
                    // fewer codes are held than needed.
                    for (int i = 0; i < need.value(QStringLiteral("need")).toInt() && i < held.size(); ++i)
                        QMetaObject::invokeMethod(codes, "toggle", Q_ARG(QVariant, need.value(QStringLiteral("line"))),
                                                  Q_ARG(QVariant, held.at(held.size() - 1 - i)), Q_ARG(QVariant, true));
                }
                wait(200);
                save(base + QStringLiteral("_codes") + suffix);
                QMetaObject::invokeMethod(codes, "confirm");
            }
            // The sale finishes later than confirm returns; the picture of the result has to wait
            // until the controller is no longer busy.
            waitFor([&] { return !list->property("busy").toBool(); }, 5000);
            wait(200);
            save(base + QStringLiteral("_sold") + suffix);
            context.toast.hide();
            QObject* history = panel->property("historyPage").value<QObject*>();
            QMetaObject::invokeMethod(history, "openHistory");
            waitFor([&] { return !list->property("loadingHistory").toBool(); }, 3000);
            wait(300);
            save(base + QStringLiteral("_history") + suffix);
            if (QObject* detail = history->property("detail").value<QObject*>()) {
                QVariantMap order;
                QMetaObject::invokeMethod(list, "orderAt", Q_RETURN_ARG(QVariantMap, order), Q_ARG(int, 0));
                QMetaObject::invokeMethod(detail, "openOrder", Q_ARG(QVariant, order));
                wait(300);
                save(base + QStringLiteral("_detail") + suffix);
                QMetaObject::invokeMethod(detail, "close");
            }
            QMetaObject::invokeMethod(history, "close");
        } else {
            if (QObject* book = findPopup(window->contentItem(), QStringLiteral("preStockBookDialog"))) {
                // The book dialog is shown for its picture and closed. Its confirmed signal is
                // then emitted directly, which sets off the booking as an answer in the dialog
                // would.
                QMetaObject::invokeMethod(book, "openFor", Q_ARG(QVariant, 0));
                wait(300);
                save(base + QStringLiteral("_book") + suffix);
                QMetaObject::invokeMethod(book, "close");
                QMetaObject::invokeMethod(book, "confirmed");
            }
            waitFor([&] { return !list->property("busy").toBool(); }, 5000);
            wait(200);
            save(base + QStringLiteral("_booked") + suffix);
            context.toast.hide();
            // The booked order has left the list of open ones, so the done ones are switched on to
            // show it.
            list->setProperty("showDone", true);
            wait(300);
            save(base + QStringLiteral("_done") + suffix);
        }
        wait(200);
        context.router.pop();
        wait(200);
    }
}

// The warning, specification and unit views of the extension hub, with
// their tabs and dialogs, each filling a page as the hub shows it.
void shootExtensionViews(QQuickWindow* window, QQmlEngine& engine, AppContext& context, const QString& suffix,
                         const std::function<void(const QString&)>& save)
{
    ExtensionRepository extension(context.database);
    // The specification options double as the mark for this whole block: once they exist, the
    // units and limits have been stored too, and later passes skip it.
    if (extension.fetchGoodsSpecs().isEmpty()) {
        SQLite::Statement insert(context.database.open(), "insert into goodsParams_1 (BG_paramsType, BG_titleArr, BG_paramsArr) values (?,?,?)");
        // Titles and options are two parallel JSON arrays. The first title, 常用色, goes with the
        // first inner array, 黑, 白, 灰 and 藏青; the second, 季节色, with 玫红 and 薄荷绿. A title without its
        // own inner array would break this pairing.
        for (const auto& [type, titles, options] : {std::tuple {"color", R"(["常用色","季节色"])", R"([["黑","白","灰","藏青"],["玫红","薄荷绿"]])"},
                                                   std::tuple {"size", R"(["服装"])", R"([["S","M","L","XL","XXL"]])"}}) {
            insert.bind(1, type);
            insert.bind(2, titles);
            insert.bind(3, options);
            insert.exec();
            // A statement that has been executed must be reset before new values can be bound, so
            // without this the second row would fail.
            insert.reset();
        }
        extension.saveUnits({QStringLiteral("箱"), QStringLiteral("件"), QStringLiteral("袋")},
                            {QStringLiteral("瓶"), QStringLiteral("罐"), QStringLiteral("包"), QStringLiteral("个")});
        extension.setGoodsThreshold(QStringLiteral("服装"), QStringLiteral("纯棉T恤"), 30, std::nullopt);
        // Main books 4 pieces of the white T-shirt in L, and the lower limit here is 5, so this
        // specification belongs in the warning list. The upper limit is left open.
        extension.setSpecThreshold(QStringLiteral("白"), QStringLiteral("服装"), QStringLiteral("纯棉T恤"), std::nullopt, 5,
                                   QStringLiteral("L"));
    }
    // Saves the view as first opened and then runs the steps, which take further pictures. It
    // waits a fixed time and does not look at a loading property, unlike the helper in
    // shootStockViews. The page is destroyed at the end of the call.
    const auto shoot = [&](const char* type, const char* name, const std::function<void(QQuickItem*, QObject*)>& steps) {
        QQmlComponent component(&engine);
        component.setData(QByteArray("import QtQuick\nimport Stockmere\nRectangle { color: AppTheme.pageBackground; ") + type
                              + " { objectName: \"shotView\"; anchors.fill: parent; anchors.margins: 24 } }",
                          QUrl());
        // No z is given here: among siblings with equal z the one added last is drawn on top, so
        // the page covers what is already in the window.
        std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("parent"), QVariant::fromValue(window->contentItem())},
             {QStringLiteral("width"), window->width()},
             {QStringLiteral("height"), window->height()}})));
        // value(0) answers null for an empty list, so a page whose view could not be made takes
        // the same path as a null page.
        QQuickItem* view = page ? page->childItems().value(0) : nullptr;
        if (!view) {
            qWarning().noquote() << "cannot make" << type << component.errorString();
            return;
        }
        wait(600);
        context.toast.hide();
        save(QLatin1String(name) + suffix);
        steps(view, view->property("controller").value<QObject*>());
        context.toast.hide();
    };
    // Finds a row by its displayed text, which keeps the calls independent of the order in which
    // the goods are listed. It gives -1 when the model is null or no row has that text.
    const auto rowOf = [](QObject* model, const QString& text) {
        auto* list = qobject_cast<QAbstractItemModel*>(model);
        for (int row = 0; list && row < list->rowCount(); ++row) {
            if (list->index(row, 0).data().toString() == text)
                return row;
        }
        return -1;
    };
    const auto modelOf = [](QObject* controller, const char* name) { return controller->property(name).value<QObject*>(); };

    shoot("InventoryWarningView", "ext_warning", [&](QQuickItem*, QObject* controller) {
        QMetaObject::invokeMethod(controller, "selectKind", Q_ARG(QString, QStringLiteral("饮料")));
        wait(400);
        save(QStringLiteral("ext_warning_goods") + suffix);
        QVariantMap settings;
        // Opening takes two steps: the controller is told which goods is meant and returns its
        // current limits, and the dialog is then started with them. Skipping the first would leave
        // the controller without chosen goods.
        QMetaObject::invokeMethod(controller, "openGoodsThreshold", Q_RETURN_ARG(QVariantMap, settings),
                                  Q_ARG(int, rowOf(modelOf(controller, "goods"), QStringLiteral("可乐 330ml"))));
        if (QObject* dialog = findPopup(window->contentItem(), QStringLiteral("thresholdDialog")))
            QMetaObject::invokeMethod(dialog, "start", Q_ARG(QVariant, settings));
        wait(300);
        // Both limits are typed as 10 and confirmed before the picture, so it shows how the dialog
        // answers when the upper and the lower limit are equal.
        if (QObject* field = findNamed(window, "thresholdMax"))
            field->setProperty("text", QStringLiteral("10"));
        if (QObject* field = findNamed(window, "thresholdMin"))
            field->setProperty("text", QStringLiteral("10"));
        press(window, "thresholdConfirm");
        save(QStringLiteral("ext_warning_threshold") + suffix);
        closePopup(window, "thresholdDialog");
        QMetaObject::invokeMethod(controller, "selectKind", Q_ARG(QString, QStringLiteral("服装")));
        wait(400);
        save(QStringLiteral("ext_warning_spec_goods") + suffix);
        bool opened = false;
        QMetaObject::invokeMethod(controller, "openSpecDialog", Q_RETURN_ARG(bool, opened), Q_ARG(int, 0));
        openPopup(window, "specWarningDialog");
        wait(300);
        save(QStringLiteral("ext_warning_spec_dialog") + suffix);
        closePopup(window, "specWarningDialog");
        wait(300);
        if (QObject* tabs = findNamed(window, "warningTabs"))
            tabs->setProperty("currentIndex", 1);
        wait(300);
        save(QStringLiteral("ext_warning_list") + suffix);
    });
    shoot("GoodsSpecsView", "ext_specs", [&](QQuickItem* view, QObject*) {
        openPopup(window, "specOptionAddDialog");
        save(QStringLiteral("ext_specs_add") + suffix);
        closePopup(window, "specOptionAddDialog");
        // No option was pressed in this run, so the option the question refers to is set on the
        // view by hand before the dialog opens. The dialog is closed without an answer, and 灰
        // stays in the list.
        view->setProperty("pendingOption", QStringLiteral("灰"));
        openPopup(window, "specOptionRemoveDialog");
        save(QStringLiteral("ext_specs_remove") + suffix);
        closePopup(window, "specOptionRemoveDialog");
        wait(300);
        if (QObject* tabs = findNamed(window, "specTabs"))
            tabs->setProperty("currentIndex", 1);
        wait(300);
        save(QStringLiteral("ext_specs_sizes") + suffix);
    });
    shoot("UnitManagementView", "ext_units", [&](QQuickItem*, QObject* controller) {
        QMetaObject::invokeMethod(controller, "selectKind", Q_ARG(QString, QStringLiteral("饮料")));
        wait(400);
        save(QStringLiteral("ext_units_goods") + suffix);
        if (QObject* dialog = findPopup(window->contentItem(), QStringLiteral("goodsUnitDialog"))) {
            QVariant current;
            // The return type has to be the one the method declares, here a QVariant. It is handed
            // to the dialog unchanged as its current value.
            QMetaObject::invokeMethod(controller, "openGoods", Q_RETURN_ARG(QVariant, current),
                                      Q_ARG(int, rowOf(modelOf(controller, "goods"), QStringLiteral("可乐 330ml"))));
            // The dialog is filled through its properties before open(), so it does not appear for
            // a moment with the units of other goods.
            dialog->setProperty("current", current);
            dialog->setProperty("goodsName", QStringLiteral("可乐 330ml"));
            dialog->setProperty("firstUnits", controller->property("storedFirstUnits"));
            dialog->setProperty("secondUnits", controller->property("storedSecondUnits"));
            QMetaObject::invokeMethod(dialog, "open");
            save(QStringLiteral("ext_units_dialog") + suffix);
            QMetaObject::invokeMethod(dialog, "close");
            wait(300);
        }
        if (QObject* tabs = findNamed(window, "unitTabs"))
            tabs->setProperty("currentIndex", 1);
        QMetaObject::invokeMethod(controller, "addUnit", Q_ARG(bool, true), Q_ARG(QString, QStringLiteral("桶")));
        wait(300);
        save(QStringLiteral("ext_units_data") + suffix);
        openPopup(window, "unitAddDialog");
        save(QStringLiteral("ext_units_add") + suffix);
        closePopup(window, "unitAddDialog");
    });
}

// The spreadsheet import page: empty, then a workbook previewed with every kind of row.
void shootXlsBuild(QQuickWindow* window, const QString& suffix, const std::function<void(const QString&)>& save,
                   AppContext& context)
{
    // Static, so the directory and its path last for all passes and are removed at the end of the
    // program. The workbook itself is written again each time.
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("import.xlsx"));
    {
        XlsxWorkbook book(path);
        lxw_worksheet* sheet = workbook_add_worksheet(book.get(), "Sheet1");
        // The rows cover different cases: goods the shop already has, new goods with a code, a
        // known name under another kind, a given total (20 × 6.2 = 124), an empty name, a negative
        // count, goods booked by serial number, and a fractional count. Short rows leave their
        // last cells unwritten.
        const QList<QStringList> rows{XlsImportRepository::templateHeaders(),
                                      {"饮料", "可乐 330ml", "24", "1.6", "", "3.5", "", "鑫源批发"},
                                      {"零食", "海苔脆片", "30", "2.8", "", "5.5", "6901234500011"},
                                      {"零食", "可乐 330ml", "6", "1.5"},
                                      {"日用品", "抽纸 3包装", "20", "6.2", "124", "12.8"},
                                      {"日用品", "", "5", "3"},
                                      {"粮油", "花生油 5L", "-2", "58", "", "79"},
                                      {"数码", "蓝牙耳机", "2", "120", "", "199"},
                                      {"乳品", "酸奶 200g", "12.5", "2.35", "", "4.5", "", "晨光乳业", "冷藏"}};
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows.at(r).size(); ++c) {
                bool number = false;
                const double value = rows.at(r).at(c).toDouble(&number);
                // Numbers are written as numeric cells in columns 2 to 5, below the header row.
                // Everything else stays text, which matters for 6901234500011 in column 6: it
                // would parse as a number, but a code must keep its digits as typed.
                if (number && r > 0 && c >= 2 && c <= 5)
                    worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), value, nullptr);
                else
                    worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), rows.at(r).at(c).toUtf8().constData(), nullptr);
            }
        }
        // The library writes the file when the workbook is closed, so this has to come before
        // previewFile reads it.
        book.close();
    }
    context.router.push(AppRouter::kXlsBuild);
    waitFor([&] { return isShown(window, "xlsBuildPage"); }, 3000);
    context.toast.hide();
    save(QStringLiteral("xls_build_empty") + suffix);
    if (QObject* controller = findObject(window->contentItem(), QStringLiteral("xlsBuildController"))) {
        QMetaObject::invokeMethod(controller, "previewFile", Q_ARG(QString, path));
        // Waits for a preview and for the end of the work, because the two properties need not
        // change at the same moment. The preview is not carried on to an import, so the shop's
        // goods stay as they are.
        waitFor([&] { return controller->property("hasPreview").toBool() && !controller->property("busy").toBool(); }, 5000);
        context.toast.hide();
        save(QStringLiteral("xls_build_preview") + suffix);
    }
    context.router.pop();
    wait(200);
}

// The settings page with its dialogs, and the profile's settings views, for a signed-in manager.
void shootSettings(QQuickWindow* window, AppContext& context, const QString& suffix,
                   const std::function<void(const QString&)>& save)
{
    // Signs in without a server: the account is put into the stored sign-in, and restore then
    // reads it back as at an application start. The router moves to the dashboard in answer, which
    // the wait below relies on.
    UserModel user;
    user.managerId = QStringLiteral("10086");
    user.userName = QStringLiteral("13800138000");
    user.userToken = QStringLiteral("screenshot-token");
    user.isLogin = true;
    context.authStorage.save(user);
    context.authModel.restore();
    waitFor([&] { return context.router.location() == AppRouter::kDashboard; }, 3000);
    QDir().mkpath(context.iconStore.directory());
    // Gives the cache something to measure: 150 × 1024 = 153600 bytes in the icon directory. The
    // content is not an image, since its size is what counts.
    QFile icon(context.iconStore.directory() + QStringLiteral("/饮料_可乐.png"));
    if (icon.open(QIODevice::WriteOnly))
        icon.write(QByteArray(150 * 1024, 'x'));
    icon.close();
    context.toast.hide();
    context.router.push(AppRouter::kSettings);
    waitFor([&] { return isShown(window, "clearCacheRow"); }, 3000);
    wait(400);
    save(QStringLiteral("settings") + suffix);
    if (QObject* flick = findNamed(window, "settingsFlick")) {
        // Scrolls to the bottom for the second picture and then back, so the rows pressed next are
        // where a user would see them.
        flick->setProperty("contentY", flick->property("contentHeight").toReal() - flick->property("height").toReal());
        save(QStringLiteral("settings_lower") + suffix);
        flick->setProperty("contentY", 0);
    }
    // Set before the row is pressed, so the dialog is the one for a shop that already has a
    // password. The store belongs to the shared context, which is why the password is taken away
    // again right after the picture.
    context.operationPasswordStore.setPassword(QStringLiteral("2580"));
    press(window, "operationPasswordRow");
    wait(300);
    save(QStringLiteral("settings_password") + suffix);
    closePopup(window, "settingsPasswordDialog");
    context.operationPasswordStore.setPassword(QString());
    openPopup(window, "clearCacheDialog");
    save(QStringLiteral("settings_clear_cache") + suffix);
    closePopup(window, "clearCacheDialog");
    openPopup(window, "resetDefaultsDialog");
    save(QStringLiteral("settings_reset") + suffix);
    closePopup(window, "resetDefaultsDialog");
    context.router.pop();
    context.router.push(AppRouter::kProfile);
    waitFor([&] { return isShown(window, "basicSettingsEntry"); }, 3000);
    const struct { const char* entry; const char* name; } views[] = {
        {"basicSettingsEntry", "profile_switches_basic"}, {"freeConfigurationEntry", "profile_switches_free"},
        {"professionalSettingsEntry", "profile_switches_pro"}, {"systemSettingsEntry", "profile_system_settings"},
        {"aboutEntry", "profile_about"}, {"helpEntry", "profile_help"}};
    // Every view is left through its back button, since the entry for the next one has to be
    // visible before it can be pressed.
    for (const auto& view : views) {
        press(window, view.entry);
        wait(500);
        context.toast.hide();
        save(QString::fromLatin1(view.name) + suffix);
        press(window, "featureBack");
        wait(200);
    }
    context.router.pop();
    // The next pass starts from the splash and expects to arrive at the login location, so the
    // account signed in at the top has to be signed out again.
    context.authModel.logout();
    waitFor([&] { return context.router.location() == AppRouter::kLogin; }, 3000);
}

// Shows the printer page before and after a printer is set, then the label dialog for one goods.
// The printer settings are written straight to the shared receipt printer and the page follows
// them.
void shootPrinter(QQuickWindow* window, QQmlEngine& engine, const QString& suffix,
                  const std::function<void(const QString&)>& save, AppContext& context)
{
    context.router.push(AppRouter::kPrinter);
    waitFor([&] { return isShown(window, "bluetoothPrinterPage"); }, 3000);
    wait(300);
    context.toast.hide();
    save(QStringLiteral("printer") + suffix);
    context.receiptPrinter.setNetworkPrinter(QStringLiteral("192.168.1.50:9100"));
    context.receiptPrinter.setPaperWidth(80);
    context.receiptPrinter.setPrintAfterSale(true);
    context.receiptPrinter.setDrawerAttached(true);
    wait(200);
    save(QStringLiteral("printer_set") + suffix);
    QQmlComponent component(&engine);
    component.setData("import Stockmere\nGoodsLabelDialog {}", QUrl());
    // The dialog is created on its own, outside any page; the window's content item is given as
    // its parent so that it has something to be shown over. The pointer owns it and destroys it at
    // the end of the function.
    std::unique_ptr<QObject> dialog(component.createWithInitialProperties(
        {{QStringLiteral("parent"), QVariant::fromValue(window->contentItem())}}));
    if (dialog) {
        // openFor takes a list of goods, so even a single one is a list holding one map.
        const QVariant goods = QVariantList{QVariantMap{{QStringLiteral("goodsName"), QStringLiteral("可乐 330ml")}}};
        QMetaObject::invokeMethod(dialog.get(), "openFor", Q_ARG(QVariant, goods), Q_ARG(QVariant, 24));
        wait(300);
        save(QStringLiteral("printer_labels") + suffix);
        QMetaObject::invokeMethod(dialog.get(), "close");
        wait(200);
    }
    // The next pass settles another cashier order. It must not find a printer, printing after a
    // sale or a drawer still switched on from here.
    context.receiptPrinter.clearPrinter();
    context.receiptPrinter.setPrintAfterSale(false);
    context.receiptPrinter.setDrawerAttached(false);
    context.router.pop();
    wait(200);
}

// The feature switches where they act: the stock-out list sorted by count, a
// unit price per unit, the question before new goods, the camera page's frame
// and its continuous reads. Every switch is off again afterwards.
void shootFeatureSwitches(QQuickWindow* window, const QString& suffix, const std::function<void(const QString&)>& save,
                          AppContext& context)
{
    // Called with the dashboard on screen, because it presses the module cards. The switches are
    // written to the shared settings, and the pages pick them up while running.
    AppSettingsModel& settings = context.settingsModel;
    const QStringList keys {"hideNoStock", "stockSort", "unitPrice", "storageAlert", "qrScanRect", "scanContinuously"};
    for (const QString& key : keys)
        settings.setToggle(key, true);
    press(window, "moduleCard_stockOut");
    wait(300);
    save(QStringLiteral("switches_stock_out_by_count") + suffix);
    callQml(window, "stockOutDialog", "openFor", QStringLiteral("饮料"), QStringLiteral("可乐 330ml"));
    save(QStringLiteral("switches_stock_out_unit_price") + suffix);
    closePopup(window, "stockOutDialog");
    callQml(window, "restockDialog", "openFor", QStringLiteral("饮料"), QStringLiteral("可乐 330ml"));
    save(QStringLiteral("switches_restock_unit_price") + suffix);
    closePopup(window, "restockDialog");
    press(window, "moduleCard_stockIn");
    wait(300);
    if (QObject* page = callQml(window, "stockInPage", "openFor", QStringLiteral("normal"), QStringList(), QVariantMap())) {
        if (QObject* form = page->findChild<QObject*>("stockInController")) {
            form->setProperty("kind", QStringLiteral("饮料"));
            form->setProperty("name", QStringLiteral("苏打水"));
            form->setProperty("quantity", QStringLiteral("6"));
            // The name is one the shop does not have, so with storageAlert on the submit leads to
            // the question instead of a booking. The question is closed unanswered, and 苏打水 stays
            // new for the next pass.
            QMetaObject::invokeMethod(form, "submit");
        }
        wait(300);
        save(QStringLiteral("switches_storage_confirm") + suffix);
        if (QObject* question = page->findChild<QObject*>("storageConfirmDialog"))
            QMetaObject::invokeMethod(question, "close");
        closePopup(window, "stockInPage");
    }
    context.toast.hide();
    if (QObject* camera = findPopup(window->contentItem(), QStringLiteral("barcodeScannerPage"))) {
        QMetaObject::invokeMethod(camera, "open");
        wait(300);
        // Clears the error the page shows on a machine without a camera, so that the scan frame is
        // visible in its place.
        camera->setProperty("cameraError", QString());
        // Hands the page a code as if the camera had read it. With scanContinuously on, a read
        // does not end the page, so it has to be closed explicitly below.
        QMetaObject::invokeMethod(camera, "finish", Q_ARG(QVariant, QStringLiteral("6901234567892")));
        wait(200);
        save(QStringLiteral("switches_camera_frame_continuous") + suffix);
        QMetaObject::invokeMethod(camera, "close");
        wait(200);
    }
    for (const QString& key : keys)
        settings.setToggle(key, false);
    context.toast.hide();
}

// The version history with its check card, and the update dialog for an optional and a mandatory update.
void shootUpdates(QQuickWindow* window, QQmlEngine& engine, AppContext& context, const QString& suffix,
                  const std::function<void(const QString&)>& save)
{
    // The dialog is declared in the same source as the version history, so both live and die with
    // one page and no real update check is needed to fill the dialog.
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Stockmere\nRectangle { color: AppTheme.pageBackground; "
                      "VersionHistoryView { anchors.fill: parent } UpdateDialog { objectName: \"shotUpdateDialog\" } }",
                      QUrl());
    std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{QStringLiteral("parent"), QVariant::fromValue(window->contentItem())},
         {QStringLiteral("width"), window->width()},
         {QStringLiteral("height"), window->height()}})));
    QObject* dialog = page ? page->findChild<QObject*>(QStringLiteral("shotUpdateDialog")) : nullptr;
    if (!dialog) {
        qWarning().noquote() << "cannot make the version history" << component.errorString();
        return;
    }
    wait(400);
    context.toast.hide();
    save(QStringLiteral("version_history") + suffix);
    // Status 2 is the mandatory update and 1 the optional one. The same value chooses the
    // picture's name below.
    for (const int status : {1, 2}) {
        AppUpdateInfo info;
        info.updateStatus = status;
        info.versionName = QStringLiteral("0.2.0");
        info.versionCode = 200;
        info.fileSize = 48 * 1024 + 300;
        info.modifyContent = QStringLiteral("新增：收银台支持挂单\n优化：大库存列表滚动更流畅\n修复：导出表格时偶发的日期错误");
        UpdateOffer offer(info);
        // The offer is a local object and the dialog gets a bare pointer to it, so it has to be
        // used up within this round of the loop.
        dialog->setProperty("offer", QVariant::fromValue(&offer));
        QMetaObject::invokeMethod(dialog, "open");
        wait(400);
        save((status == 2 ? QStringLiteral("update_dialog_mandatory") : QStringLiteral("update_dialog")) + suffix);
        QMetaObject::invokeMethod(dialog, "close");
        wait(300);
        // The pointer is taken back while the offer still exists. The offer is destroyed at the
        // end of this round, and the dialog must not be left referring to it.
        dialog->setProperty("offer", QVariant::fromValue<QObject*>(nullptr));
    }
}

// Returns 2 without an output directory, 1 if the window cannot be found or any failure was
// counted, and 0 otherwise. A picture that cannot be written does not end the run, so one run
// reports as many problems as it can.
int main(int argc, char** argv)
{
    StockmereApplication app(argc, argv);
    // The style has to be chosen before the first QML that uses Qt Quick Controls is loaded; later
    // it has no effect.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QTextStream out(stdout);
    if (app.arguments().size() < 2) {
        out << "usage: stockmere-screenshots OUTDIR" << Qt::endl;
        return 2;
    }
    const QDir outDir(app.arguments().at(1));
    QDir().mkpath(outDir.absolutePath());

    // A fresh directory per run, so the shop starts empty and no real data is touched. It is
    // declared before the context and therefore removed after it, when the database in it is no
    // longer in use.
    QTemporaryDir support;
    AppContext context(support.path(), AppContext::CredentialStore::KeyFileOnly);
    // A closed loopback port: every request fails at once, and no page waits on the network.
    context.useServer(QStringLiteral("http://127.0.0.1:9"));
    context.restore();
    context.registerWithQml();

    // Declared after the context, so it is destroyed first. The QML objects use the context's
    // models and must be gone before those are.
    QQmlApplicationEngine engine;

    AppContext::configureEngine(engine);
    engine.load(AppContext::mainQmlUrl());
    QQuickWindow* window = AppWindow::find(engine);
    if (!window)
        return 1;
    AppWindow::placeAndShow(window);
    wait(300);

    int failures = 0;

    // Gives animations and queued updates 250 ms to settle, then grabs the window and writes the
    // picture. The name comes without its extension. A failed write is reported and counted, and
    // the tour goes on.
    auto save = [&](const QString& name) {
        wait(250);
        const QString path = outDir.filePath(name + QStringLiteral(".png"));
        if (window->grabWindow().save(path)) {
            out << path << Qt::endl;
        } else {
            out << "cannot write " << path << Qt::endl;
            ++failures;
        }
    };

    // One shop on the reference server for the profile pages.
    const QString kOwnerPhone = QStringLiteral("13800138000");
    const QString kOwnerPassword = QStringLiteral("screens 1");
    QTemporaryDir serverData;
    // Declared after its data directory, so the server is stopped before the directory is removed.
    ScreenshotServer teamServer(serverData.path());
    bool teamReady = false;
    if (teamServer.running()) {
        context.useServer(teamServer.baseUrl());
        // Runs the event loop until the registration has finished and gives back an optional
        // error, where empty means success. The server must have been chosen before this, as the
        // model talks to whichever one is set.
        const auto error = QCoro::waitFor(context.authModel.registerAccount(
            QStringLiteral("blue"), kOwnerPassword, kOwnerPhone, QStringLiteral("owner@shop.test")));
        if (!error) {
            QCoro::waitFor(context.authModel.updateShopName(QStringLiteral("街角杂货铺")));
            QCoro::waitFor(context.profileDataModel.createClerk(QStringLiteral("小王")));
            QCoro::waitFor(context.profileDataModel.createClerk(QStringLiteral("Amy Chen")));
            const QList<ClerkModel> clerks = context.profileDataModel.clerks();
            // The results of the two createClerk calls are not looked at, so this count is where a
            // failed one shows. The staff pictures need both clerks, and clerks.at(0) needs at
            // least one.
            if (clerks.size() == 2) {
                QCoro::waitFor(context.profileDataModel.updateClerkPowerLevel(clerks.at(0).clerkId, QStringLiteral("III级")));
                QCoro::waitFor(context.profileDataModel.updateClerkWarehouseLevel(clerks.at(0).clerkId, QStringLiteral("1,3,4")));
                teamReady = true;
            }
        } else {
            out << "cannot register the screenshot shop: " << *error << Qt::endl;
        }
        // The shop stays on the server and the account signs out, so each pass can sign in again
        // for the profile pages. The other pages go back to the closed port.
        context.authModel.logout();
        context.useServer(QStringLiteral("http://127.0.0.1:9"));
    }
    // Counted as one failure, so the run ends with 1 even though the remaining pages are still
    // drawn. An incomplete set of pictures cannot pass for a full one.
    if (!teamReady) {
        out << "no reference server: the profile pages are left out" << Qt::endl;
        ++failures;
    }
    // A small shop booked the way the screens book: goods of every kind, this
    // month's stock in and out, a batch close to its expiry; named warehouses.
    {
        WarehouseRepository shop(context.database);
        struct Goods { const char* kind; const char* name; double count, cost, price; };
        const Goods goods[] = {
            {"饮料", "矿泉水 550ml", 48, 0.8, 2}, {"饮料", "可乐 330ml", 36, 1.6, 3.5},
            {"饮料", "橙汁 1L", 20, 4.2, 8}, {"零食", "原味薯片", 30, 3.1, 6.5},
            {"零食", "巧克力饼干", 25, 5, 9.9}, {"日用品", "抽纸 3包装", 40, 6.5, 12.8},
            {"日用品", "洗洁精 500g", 18, 4.8, 9.5}, {"粮油", "东北大米 5kg", 12, 28, 45},
        };
        for (const Goods& g : goods)
            shop.addStockIn(QString::fromUtf8(g.kind), QString::fromUtf8(g.name), QStringLiteral("鑫源批发"), 1,
                            g.count, g.cost, g.price);
        // Dates are counted from today, so the batches keep their meaning on whatever day the
        // program runs: one expires in 3 days, one in 40, and one expired 12 days ago.
        shop.addFreshStockIn(QDate::currentDate().addDays(3).toString(Qt::ISODate), QStringLiteral("乳品"),
                             QStringLiteral("鲜牛奶 1L"), {}, QStringLiteral("晨光乳业"), 24, 6, 11.5, 1);
        const struct { const char* name; const char* kind; double count, price; } sales[] = {
            {"矿泉水 550ml", "饮料", 12, 2}, {"可乐 330ml", "饮料", 10, 3.5}, {"原味薯片", "零食", 6, 6.5},
            {"抽纸 3包装", "日用品", 8, 12.8}, {"东北大米 5kg", "粮油", 2, 45}, {"矿泉水 550ml", "饮料", 6, 2},
        };
        // The repository takes the amount of the whole sale, not the price of a piece: 12 bottles
        // of water at 2 are passed as 24.
        for (const auto& sale : sales)
            shop.addStockOut(QStringLiteral("张阿姨"), QString::fromUtf8(sale.kind), QString::fromUtf8(sale.name), 1,
                             sale.count, sale.count * sale.price);
        // Booked in warehouse 2, so the second warehouse is not empty when the switcher and the
        // clearing question are shown.
        shop.addStockIn(QStringLiteral("零食"), QStringLiteral("坚果礼盒"), {}, 2, 12, 35, 68);
        // The other kinds of goods the stock dialogs adapt to.
        shop.addSpecStockIn(QStringLiteral("服装"), QStringLiteral("纯棉T恤"), {},
                            {{QStringLiteral("白"), QStringLiteral("M"), 6, QStringLiteral("25"), QStringLiteral("59")},
                             {QStringLiteral("白"), QStringLiteral("L"), 4, QStringLiteral("25"), QStringLiteral("59")},
                             {QStringLiteral("黑"), QStringLiteral("L"), 5, QStringLiteral("26"), QStringLiteral("59")}},
                            QStringLiteral("鑫源批发"), 59, 1);
        shop.addFreshStockIn(QDate::currentDate().addDays(40).toString(Qt::ISODate), QStringLiteral("乳品"),
                             QStringLiteral("鲜牛奶 1L"), {}, QStringLiteral("晨光乳业"), 12, 6, 11.5, 1);
        shop.addFreshStockIn(QDate::currentDate().addDays(-12).toString(Qt::ISODate), QStringLiteral("乳品"),
                             QStringLiteral("鲜牛奶 1L"), {}, QStringLiteral("晨光乳业"), 2, 6, 11.5, 1);
        shop.addSnStockIn(QStringLiteral("数码"), QStringLiteral("蓝牙耳机"), {},
                          {QStringLiteral("SN20261201"), QStringLiteral("SN20261202"), QStringLiteral("SN20261203"),
                           QStringLiteral("SN20261204"), QStringLiteral("SN20261205"), QStringLiteral("SN20261206"),
                           QStringLiteral("SN20261207"), QStringLiteral("SN20261208")},
                          QStringLiteral("120"), 199, QStringLiteral("数码城"), 1);
        // The final true marks goods sold by weight, which is what allows counts such as 7.5 here
        // and 1.25 in the cashier.
        shop.addStockIn(QStringLiteral("散装"), QStringLiteral("散装红枣"), {}, 1, 7.5, 18, 32, true);
        // 24 罐 make up one 箱. The 26 cans left after the sale above (36 - 10) are thus one 箱 and
        // two 罐.
        ExtensionRepository(context.database)
            .saveProductUnit(QStringLiteral("箱"), QStringLiteral("饮料"), QStringLiteral("可乐 330ml"),
                             QStringLiteral("罐"), 24, 1);
        // Rice runs low, water piles up: both show among the alerts.
        ExtensionRepository limits(context.database);
        // Limits are given as upper, then lower. Of 12 bags of rice 2 were sold, which leaves 10,
        // below the lower limit of 15.
        limits.setGoodsThreshold(QStringLiteral("粮油"), QStringLiteral("东北大米 5kg"), 50, 15);
        // 48 bottles less 12 and 6 leave 30, above the upper limit of 20. Changing the sales above
        // may take either goods out of the alerts.
        limits.setGoodsThreshold(QStringLiteral("饮料"), QStringLiteral("矿泉水 550ml"), 20, 5);
    }
    context.warehouseModel.rename(1, QStringLiteral("门店"));
    context.warehouseModel.rename(2, QStringLiteral("后仓"));

    // The real device is remembered here because each pass ends by posing as a phone and has to be
    // put back afterwards.
    const QString platform = context.deviceLayout.platform();
    const qreal shortest = context.deviceLayout.screenShortestSide();
    // Four passes, two themes by two languages, over the same running window and database. What
    // one pass books is still there in the next, so the seeding steps guard themselves and the
    // switches are reset.
    for (const auto mode : {AppThemeMode::Light, AppThemeMode::Dark}) {
        for (const bool zh : {true, false}) {
            context.themeModel.setMode(mode);
            context.localeModel.setLocale(zh ? QLocale(QLocale::Chinese, QLocale::China)
                                             : QLocale(QLocale::English, QLocale::UnitedStates));
            const QString suffix = QStringLiteral("_%1_%2").arg(zh ? "zh" : "en", AppThemeModel::nameOf(mode));

            // Starts every pass from the same place: the splash moves on to the login location by
            // itself when nobody is signed in, which is why each pass has to end signed out.
            context.router.go(AppRouter::kSplash);
            wait(500); // the splash's fade-in
            save(QStringLiteral("splash") + suffix);

            // Counted as a failure, but the pass goes on; the pictures that follow may then show
            // the wrong page.
            if (!waitFor([&] { return context.router.location() == AppRouter::kLogin; }, 5000)) {
                out << "splash did not move on to the login location" << Qt::endl;
                ++failures;
            }
            save(QStringLiteral("login") + suffix);

            // Sign-in with nothing typed shows the error box; then the registration form.
            press(window, "submitButton");
            save(QStringLiteral("login_error") + suffix);
            press(window, "registerLink");
            waitFor([&] { return isShown(window, "signInLink"); }, 3000);
            press(window, "submitButton");
            save(QStringLiteral("login_register") + suffix);

            // The recovery link is on the sign-in form, so the registration form has to be left
            // first.
            press(window, "signInLink");
            waitFor([&] { return isShown(window, "forgotLink"); }, 3000);
            press(window, "forgotLink");
            waitFor([&] { return findNamed(window, "recoveryTitle") != nullptr; }, 3000);
            context.toast.hide();
            press(window, "resetButton");
            save(QStringLiteral("recovery_email") + suffix);
            if (QObject* tabs = findNamed(window, "methodTabs"))
                tabs->setProperty("currentIndex", 1);
            wait(200);
            save(QStringLiteral("recovery_security") + suffix);

            // A signed-in manager reaches the home location.
            UserModel user;
            user.managerId = QStringLiteral("10086");
            user.userName = QStringLiteral("13800138000");
            user.shopName = zh ? QStringLiteral("街角杂货铺") : QStringLiteral("Corner Store");
            user.userToken = QStringLiteral("screenshot-token");
            user.isLogin = true;
            // The account is written to the stored sign-in and read back by restore, so the
            // dashboard is reached although the server address leads nowhere.
            context.authStorage.save(user);
            context.authModel.restore();
            waitFor([&] { return context.router.location() == AppRouter::kDashboard; }, 3000);
            waitFor([&] { return isShown(window, "overviewContent"); }, 5000);
            context.toast.hide();
            save(QStringLiteral("dashboard") + suffix);
            // The cashier's card is pressed in the loop below and has to be on the home panel for
            // that. It is moved back to the further functions after the loop.
            context.homeFunctionsModel.moveToHome(HomeFunctionId::cashier);
            // The section name is both the end of the card's object name and part of the picture
            // names, and the comparisons below use it to choose the extra pictures of a section.
            for (const char* section : {"stockIn", "stockOut", "statistics", "cashier"}) {
                press(window, qPrintable(QStringLiteral("moduleCard_") + QLatin1String(section)));
                save(QStringLiteral("dashboard_%1").arg(QLatin1String(section)) + suffix);
                const QString base = QStringLiteral("stock_") + QLatin1String(section);
                if (QLatin1String(section) == QLatin1String("stockIn")) {
                    // The restock dialog for each kind of goods.
                    for (const auto& [kind, name, tag] : kStockGoods) {
                        callQml(window, "restockDialog", "openFor", QString::fromUtf8(kind), QString::fromUtf8(name));
                        save(base + QStringLiteral("_restock_") + QLatin1String(tag) + suffix);
                        closePopup(window, "restockDialog");
                    }
                    // The stock-in page for each type: empty, then refused.
                    for (const char* type : {"normal", "spec", "date", "serial"}) {
                        QObject* pageItem = callQml(window, "stockInPage", "openFor", QString::fromLatin1(type),
                                                    QStringList(), QVariantMap());
                        wait(200);
                        save(base + QStringLiteral("_page_") + QLatin1String(type) + suffix);
                        QObject* page = pageItem ? pageItem->findChild<QObject*>("stockInController") : nullptr;
                        if (page) {
                            page->setProperty("kind", QStringLiteral("饮料"));
                            page->setProperty("name", QStringLiteral("苏打水"));
                            // A quantity of 0 makes the submit fail, which is the state wanted for
                            // the second picture. It also means that these four rounds book
                            // nothing.
                            page->setProperty("quantity", QStringLiteral("0"));
                        }
                        if (page)
                            QMetaObject::invokeMethod(page, "submit");
                        save(base + QStringLiteral("_page_") + QLatin1String(type) + QStringLiteral("_error") + suffix);
                        context.toast.hide();
                        closePopup(window, "stockInPage");
                    }
                }
                if (QLatin1String(section) == QLatin1String("stockOut")) {
                    for (const auto& [kind, name, tag] : kStockGoods) {
                        callQml(window, "stockOutDialog", "openFor", QString::fromUtf8(kind), QString::fromUtf8(name));
                        save(base + QStringLiteral("_dialog_") + QLatin1String(tag) + suffix);
                        closePopup(window, "stockOutDialog");
                    }
                    // Empty names open the dialog without goods, so it starts with the choice of
                    // them.
                    callQml(window, "stockOutDialog", "openFor", QString(), QString());
                    save(base + QStringLiteral("_dialog_pick") + suffix);
                    closePopup(window, "stockOutDialog");
                }
                if (QLatin1String(section) == QLatin1String("cashier"))
                    shootCashier(window, suffix, save);
                if (QLatin1String(section) == QLatin1String("statistics"))
                    shootStatistics(window, suffix, save);
                if (QLatin1String(section) == QLatin1String("stockIn")) shootProductPages(window, suffix, save, context);
            }
            context.homeFunctionsModel.moveToMore(HomeFunctionId::cashier);
            // Now that the cashier is off the home panel, it is shown once more as a page of its
            // own.
            context.router.push(AppRouter::kCashier);
            waitFor([&] { return isShown(window, "cashierPage"); }, 3000);
            context.toast.hide();
            save(QStringLiteral("cashier_page") + suffix);
            context.router.pop();
            // This run of calls needs the signed-in dashboard beneath it. A function that pushes a
            // route pops it again, so the order of pages under the next one does not change.
            shootCombos(window, suffix, save, context);
            shootStockViews(window, engine, suffix, save, context);
            shootXlsBuild(window, suffix, save, context);
            shootPrinter(window, engine, suffix, save, context);
            shootCreditViews(window, suffix, save, context);
            shootFeatureSwitches(window, suffix, save, context);
            // Returns the panel to its preview card after shootFeatureSwitches has left the
            // stock-in card chosen, so the sheet is drawn over the usual home view.
            press(window, "moduleCard_preview");
            if (QObject* panel = findNamed(window, "modulePanel"))
                QMetaObject::invokeMethod(panel, "openMore");
            wait(400); // the sheet's fade-in
            save(QStringLiteral("dashboard_more") + suffix);
            closePopup(window, "moreFeaturesSheet");
            openPopup(window, "warehouseSwitcher");
            wait(300);
            save(QStringLiteral("dashboard_warehouses") + suffix);
            closePopup(window, "warehouseSwitcher");
            openPopup(window, "banDialog");
            save(QStringLiteral("dashboard_banned") + suffix);
            closePopup(window, "banDialog");
            // The stored sign-in has no account on the reference server, so it is given up before
            // the owner signs in there.
            context.authModel.logout();
            waitFor([&] { return context.router.location() == AppRouter::kLogin; }, 3000);

            // The profile area against the reference server: a manager with two clerks.
            if (teamReady) {
                context.useServer(teamServer.baseUrl());
                QCoro::waitFor(context.authModel.login(kOwnerPhone, kOwnerPassword));
                waitFor([&] { return context.router.location() == AppRouter::kDashboard; }, 3000);
                context.router.push(AppRouter::kProfile);
                // loaded alone may still be true from an earlier pass, so the wait also asks that
                // no loading is going on.
                waitFor([&] { return context.profileDataModel.loaded() && !context.profileDataModel.loading(); }, 5000);
                save(QStringLiteral("profile") + suffix);
                shootBackupDialogs(window, suffix, save);
                press(window, "teamEntry");
                waitFor([&] { return isShown(window, "staffList"); }, 3000);
                save(QStringLiteral("profile_team") + suffix);
                press(window, "permissionButton");
                save(QStringLiteral("profile_team_permission") + suffix);
                closePopup(window, "staffPermissionDialog");
                press(window, "warehouseAccessButton");
                save(QStringLiteral("profile_team_warehouses") + suffix);
                closePopup(window, "staffWarehouseDialog");
                openPopup(window, "addStaffDialog");
                save(QStringLiteral("profile_team_add") + suffix);
                closePopup(window, "addStaffDialog");
                press(window, "credentialButton");
                waitFor([&] { return isShown(window, "credentialQr"); }, 3000);
                save(QStringLiteral("profile_credential") + suffix);
                // Two levels back: from the credential to the staff list, then from the staff list
                // to the profile, where the extensions entry can be pressed.
                press(window, "credentialBack");
                press(window, "featureBack");
                press(window, "extensionsEntry");
                waitFor([&] { return isShown(window, "extensionsView"); }, 3000);
                press(window, "extension_homeFunctions");
                waitFor([&] { return isShown(window, "homeFunctionsView"); }, 3000);
                // Moved for the picture only and moved back at once, so the next pass finds the
                // cashier among the further functions again.
                context.homeFunctionsModel.moveToHome(HomeFunctionId::cashier);
                save(QStringLiteral("profile_home_functions") + suffix);
                context.homeFunctionsModel.moveToMore(HomeFunctionId::cashier);
                shootExtensions(window, suffix, save);
                press(window, "featureBack");
                context.router.pop();
                // The page is pushed anew with a target, which makes it open directly on the
                // warehouse management; a page already open would not take the argument.
                context.router.push(AppRouter::kProfile, int(ProfileQuickTarget::WarehouseManagement));
                waitFor([&] { return isShown(window, "warehouseTiles"); }, 3000);
                context.toast.hide();
                save(QStringLiteral("profile_warehouses") + suffix);
                press(window, "clearWarehouse2");
                save(QStringLiteral("profile_warehouses_clear") + suffix);
                closePopup(window, "clearWarehouseDialog");
                // The password prompt the clearing asks for once a password is set.
                context.operationPasswordStore.setPassword(QStringLiteral("2580"));
                press(window, "clearWarehouse2");
                press(window, "confirmDialogConfirm");
                // The clearing asks for the warehouse's name to be typed, and 后仓 is the name main
                // gave warehouse 2. Another text would not lead on to the password prompt.
                if (QObject* field = findNamed(window, "textInputField"))
                    field->setProperty("text", QStringLiteral("后仓"));
                press(window, "textInputConfirm");
                waitFor([&] { return isShown(window, "operationPasswordField"); }, 3000);
                save(QStringLiteral("profile_warehouses_password") + suffix);
                // Closed without the password, so warehouse 2 keeps its goods for the next pass.
                closePopup(window, "operationPasswordPrompt");
                context.router.pop();
                context.authModel.logout();
                // Removed once the picture is taken, since later clearings would otherwise start
                // to ask for it.
                context.operationPasswordStore.setPassword(QString());
                context.useServer(QStringLiteral("http://127.0.0.1:9"));
            }
            waitFor([&] { return context.router.location() == AppRouter::kLogin; }, 3000);

            // The scan dialog, as a scanner has just typed into it.
            {
                QQmlComponent component(&engine);
                component.setData("import Stockmere\nBarcodeScanDialog {}", QUrl());
                // Unlike the popups found by name, this dialog is made here and owned by the
                // pointer. It is closed and given time to fade before the scope destroys it.
                std::unique_ptr<QObject> dialog(component.createWithInitialProperties(
                    {{QStringLiteral("parent"), QVariant::fromValue(window->contentItem())}}));
                if (dialog) {
                    QMetaObject::invokeMethod(dialog.get(), "open");
                    wait(300);
                    if (QObject* field = findNamed(window, "barcodeScanField"))
                        field->setProperty("text", QStringLiteral("6901234567892"));
                    save(QStringLiteral("scan_dialog") + suffix);
                    QMetaObject::invokeMethod(dialog.get(), "close");
                    wait(200);
                } else {
                    out << "cannot make the scan dialog: " << component.errorString() << Qt::endl;
                    // Counted here, while the helpers in the shoot functions merely print a
                    // warning when a view cannot be made.
                    ++failures;
                }
            }

            // The camera page where no camera exists, and its manual entry.
            {
                QQmlComponent component(&engine);
                component.setData("import Stockmere\nBarcodeScannerPage {}", QUrl());
                std::unique_ptr<QObject> page(component.createWithInitialProperties(
                    {{QStringLiteral("parent"), QVariant::fromValue(window->contentItem())}}));
                if (page) {
                    QMetaObject::invokeMethod(page.get(), "open");
                    wait(400);
                    save(QStringLiteral("scan_camera") + suffix);
                    // The button belongs to the page's error state. Where no error is shown it is
                    // not found, the press does nothing, and the picture repeats the camera page.
                    press(window, "cameraErrorManual");
                    wait(300);
                    save(QStringLiteral("scan_camera_manual") + suffix);
                    closePopup(window, "manualBarcodeDialog");
                    QMetaObject::invokeMethod(page.get(), "close");
                    wait(200);
                } else {
                    out << "cannot make the camera page: " << component.errorString() << Qt::endl;
                    ++failures;
                }
            }

            // The pass is at the login location again. The extension and update views are laid
            // over it and need no sign-in, while shootSettings signs in and out by itself.
            shootExtensionViews(window, engine, context, suffix, save);
            shootSettings(window, context, suffix, save);
            shootUpdates(window, engine, context, suffix, save);

            // Poses as a phone with a shortest side of 400 to bring up the gate that covers the
            // window.
            context.deviceLayout.setDevice(QStringLiteral("android"), 400);
            save(QStringLiteral("phone_gate") + suffix);
            // Without this the gate would stay up and cover every picture of the following pass.
            context.deviceLayout.setDevice(platform, shortest);
        }
    }
    return failures == 0 ? 0 : 1;
}
