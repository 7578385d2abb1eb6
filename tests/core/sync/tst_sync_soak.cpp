// A manager's and a clerk's device of one shop book random changes and sync
// through the real server exactly as the application does, for
// STOCKMERE_SOAK_SECONDS (default 20). At the end every change is in the
// team's copy or in a kept local copy whose name the user was shown.
//
//   STOCKMERE_SOAK_SECONDS=600 STOCKMERE_SOAK_SEED=7 tst_sync_soak

#include "server/server_test_client.h"
#include "support/api_test_support.h"
#include "support/test_server.h"
#include "support/test_support.h"
#include "database/stock_invariants.h"
#include "features/cashier/data/checkout_repository.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "sync/zip_service.h"
#include "ui/app_context.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <memory>

using TestSupport::await;

namespace {

// Four goods, one for each way stock is booked: plain, by colour and size, dated, and by serial
// code. setUpTeam books every one of them and book() draws from the same constants, so a random
// booking meets goods the shop already knows.
const QString kKind = QStringLiteral("饮料"), kPlain = QStringLiteral("可乐");
const QString kClothes = QStringLiteral("服装"), kShirt = QStringLiteral("T恤");
const QString kFood = QStringLiteral("食品"), kMilk = QStringLiteral("牛奶");
const QString kDevices = QStringLiteral("电子"), kPhone = QStringLiteral("手机");
// setUpTeam stocks both colour and size pairs, so whichever one book() draws has had stock at some
// time.
const QList<std::pair<QString, QString>> kSpecs{{QStringLiteral("红"), QStringLiteral("M")},
                                                {QStringLiteral("蓝"), QStringLiteral("L")}};

// The marks of every change a database file holds: stock-in suppliers, stock-out
// customers and sale remarks are where each booking leaves its own.
QSet<QString> marksIn(const QString& file)
{
    QSet<QString> marks;
    // Read-only, so looking at a device's live database or at a kept copy cannot change it, and a
    // missing file throws instead of being created as an empty database.
    SQLite::Database db(QFile::encodeName(file).toStdString(), SQLite::OPEN_READONLY);
    for (const char* sql : {"select BG_suppliersName from statisticsStorage_1",
                            "select BG_customerName from exwarehouse_1",
                            "select BG_checkoutMark from checkoutlist_1"}) {
        SQLite::Statement query(db, sql);
        while (query.executeStep()) {
            const QString value = QString::fromStdString(query.getColumn(0).getString());
            // Rows without the prefix, such as the opening goods booked as "setup", have no entry
            // in the ledger and are passed over. A mark found in several rows or tables counts
            // once, because the result is a set.
            if (value.startsWith(QLatin1String("soak-")))
                marks.insert(value);
        }
    }
    return marks;
}

// One installation of the application: its own support directory and the
// process-wide objects over it, wired for sync as at start-up.
struct SoakDevice {
    SoakDevice(const QString& label, TestServer& server) : label(label)
    {
        // Written before AppContext is built over the directory, so the context starts in a place
        // that already has its device id. The label keeps the two ids apart: soak-device-M and
        // soak-device-C.
        TestSupport::writeAll(QDir(dir.path()).filePath(ApiClient::kDeviceIdFile), ("soak-device-" + label).toUtf8());
        app = std::make_unique<AppContext>(dir.path(), AppContext::CredentialStore::KeyFileOnly);
        app->useServer(server.baseUrl());
        // Messages shown to the user: the kept copies are named there.
        app->toast.setHostReady(true);
        QObject::connect(&app->toast, &AppToast::changed, &app->toast, [this] {
            const QString text = app->toast.text();
            // A notice another message replaced before its time was never read.
            if (!keptFileNamedIn(shown).isEmpty() && !text.isEmpty() && text != shown)
                cutShort.append(shown + QStringLiteral(" ← ") + text);
            // Updated after the comparison above, which needs the text that was on screen until
            // now. A kept-copy notice followed by an empty text ended by itself and is fine; the
            // same notice followed by "已刷新" lands in cutShort as old ← new.
            shown = text;
            if (const QString file = keptFileNamedIn(text); !file.isEmpty())
                toldKept.append(file);
        });
        // The sync service's own account of the copies it kept, gathered apart from the messages
        // so that the end of the run can hold one list against the other.
        QObject::connect(&app->dataSync, &DataSyncService::localChangesKept, &app->toast,
                         [this](const QString& path) { keptSignals.append(path); });
        QObject::connect(&app->dataSync, &DataSyncService::uploaded, &app->toast, [this] { ++uploads; });
    }

    // As main() does after the window exists.
    void start()
    {
        // restore() comes first: on the clerk's device it picks up the user that setUpTeam saved,
        // which is how that device is signed in without a login. The manager's device has nothing
        // saved at this point and registers afterwards.
        app->restore();
        app->wireSync();
        app->router.go(QStringLiteral("/"));
    }

    QString managerId() const { return app->authModel.managerId(); }

    // The kept copy a message names, in this device's support directory; "" for other messages.
    QString keptFileNamedIn(const QString& text) const
    {
        // The pattern reaches back from the end of the text to the last whitespace, so a message
        // must end with the file name and have a space before it, or the words in front are taken
        // as part of the name. filePath() joins a bare name to the support directory and returns
        // an absolute path as it is.
        static const QRegularExpression named(QStringLiteral("(\\S+\\.db)$"));
        const auto match = named.match(text);
        return match.hasMatch() ? QDir(dir.path()).filePath(match.captured(1)) : QString();
    }

    // The dashboard's refresh, left running and then reported as the dashboard does.
    void refresh()
    {
        // Not awaited: the random loop goes on booking and navigating while the refresh runs, and
        // the result is shown whenever it arrives. The toast is the context object, so the
        // callback is dropped once the toast is gone.
        QCoro::connect(app->dataSync.refreshAll(managerId()), &app->toast, [this](DbSyncResult result) {
            app->toast.show(result == DbSyncResult::Updated  ? QStringLiteral("团队数据已更新！")
                            : result == DbSyncResult::Failed ? QStringLiteral("团队数据更新失败")
                                                             : QStringLiteral("已刷新"));
        });
    }

    // A page pushed or popped: the wired check for a newer team copy runs.
    void navigate()
    {
        // A page is pushed just when there was none to pop, so repeated calls swing between two
        // states and the page stack does not grow over a long run.
        if (!app->router.pop())
            app->router.push(QStringLiteral("/settings"));
    }

    QString label;
    // Declared before app and therefore destroyed after it: the directory goes away when the
    // objects working in it are already gone.
    QTemporaryDir dir;
    std::unique_ptr<AppContext> app;
    // Paths of kept copies named in messages, in the order shown. twoDevicesLoseNothing adds those
    // from notices still waiting at the end, so the order must stay that of the toast's queue.
    QStringList toldKept;
    QStringList keptSignals;
    QString shown;
    QStringList cutShort;
    int uploads = 0;
};

// Uploads the network dropped, as the transfer log tells them.
QtMessageHandler g_previousHandler = nullptr;
int g_droppedUploads = 0;

// Counts by the wording of the log: the category and the start of the text must both match, so
// rewording that message in the transfer code brings the figure to 0 without failing the test.
// Every message is passed on to the previous handler and still reaches the test output.
void countDroppedUploads(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && qstrcmp(context.category, "stockmere.transfer") == 0
        && message.startsWith(QLatin1String("upload failed")))
        ++g_droppedUploads;
    g_previousHandler(type, context, message);
}

// One accepted booking. The mark finds it again in a database file, the device tells whose kept
// copies may account for it, and the description serves the message about lost changes.
struct Change {
    QString mark;
    QString device;
    QString what;
};

} // namespace

// setUpTeam registers a manager, stocks the shop and signs in a clerk on a second device.
// twoDevicesLoseNothing then mixes bookings, page changes, refreshes and dropped uploads from one
// random generator, lets both devices settle with syncUntilQuiet, and looks for each ledger entry
// in the downloaded team copy or in the kept copies of the device that booked it. A mark found in
// neither place is a lost change and fails the run.
class TestSyncSoak : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void twoDevicesLoseNothing();

private:
    void setUpTeam();
    // One random booking on `device`; false when the shop refused it (short stock).
    bool book(SoakDevice& device);
    // Both devices sync until neither holds a change and both have the server's copy.
    bool syncUntilQuiet();
    QString serverVersion();
    QString downloadTeamCopy(const QString& directory);

    // Declared before the two devices, so it is destroyed after them and they never outlive the
    // server they talk to.
    TestServer m_server;
    std::unique_ptr<SoakDevice> m_manager;
    std::unique_ptr<SoakDevice> m_clerk;
    // Accepted bookings only. Refused ones are counted in m_refused, and the two figures together
    // number the marks in book().
    QList<Change> m_ledger;
    QRandomGenerator m_random;
    int m_refused = 0;
};

void TestSyncSoak::initTestCase()
{
    QVERIFY(m_server.start());
    // The seed fixes the sequence of random numbers but not the timing of timers and transfers, so
    // a repeated seed may still take another course. A value that is not a number is read as 0.
    const quint32 seed = qEnvironmentVariableIsSet("STOCKMERE_SOAK_SEED")
        ? quint32(qEnvironmentVariableIntValue("STOCKMERE_SOAK_SEED"))
        : QRandomGenerator::global()->generate();
    m_random.seed(seed);
    // One line per request would bury the figures of a long run.
    QLoggingCategory::setFilterRules(QStringLiteral("stockmere.api.debug=false\nstockmere.router.info=false"));
    qInfo().noquote() << "soak seed" << seed;
    g_previousHandler = qInstallMessageHandler(countDroppedUploads);
}

void TestSyncSoak::cleanupTestCase()
{
    qInstallMessageHandler(g_previousHandler);
}

void TestSyncSoak::setUpTeam()
{
    m_manager = std::make_unique<SoakDevice>(QStringLiteral("M"), m_server);
    m_manager->start();
    const auto error = await(m_manager->app->authModel.registerAccount(
        QStringLiteral("a"), QStringLiteral("secret1"), QStringLiteral("13700000001"), QStringLiteral("m@shop.test")));
    QVERIFY2(!error, qPrintable(error.value_or(QString())));
    QVERIFY(m_manager->app->authModel.signedIn());

    // The shop's goods, one of each type, booked on the manager's device.
    WarehouseRepository repo(m_manager->app->database);
    // The opening stock is small: 20 plain goods, 5 of each specification, 10 dated and 2 serial
    // ones. Random stock outs can therefore run short, and the refusal paths in book() get their
    // turn as well.
    repo.addStockIn(kKind, kPlain, QStringLiteral("setup"), 1, 20, 2, 3.5);
    repo.addSpecStockIn(kClothes, kShirt, {},
                        {{kSpecs[0].first, kSpecs[0].second, 5, QStringLiteral("20"), QStringLiteral("39")},
                         {kSpecs[1].first, kSpecs[1].second, 5, QStringLiteral("20"), QStringLiteral("39")}},
                        QStringLiteral("setup"), 39, 1);
    repo.addFreshStockIn(QStringLiteral("2030.01.01 00:00"), kFood, kMilk, {}, QStringLiteral("setup"), 10, 3, 5, 1);
    repo.addSnStockIn(kDevices, kPhone, {}, {QStringLiteral("setup-1"), QStringLiteral("setup-2")},
                      QStringLiteral("100"), 150, QStringLiteral("setup"), 1);

    // The clerk signs in with the token the manager handed over.
    ServerTestClient client(m_server);
    const QString manager = m_manager->managerId();
    const Identity who{m_manager->app->authModel.user()->userToken};
    client.get(QStringLiteral("CreateClerk"), {{"manager_id", manager}, {"userName", "soak clerk"}}, who);
    QString token;
    // The answer to CreateClerk is not used; the clerk's token is looked up by name in the
    // manager's list, and the check after the loop stops the setup when the name is not there.
    for (const QJsonValue clerk : client.get(QStringLiteral("GetClerkList"), {{"manager_id", manager}}, who).data().toArray()) {
        if (clerk.toObject().value("user_name").toString() == QStringLiteral("soak clerk"))
            token = clerk.toObject().value("user_token").toString();
    }
    QVERIFY(!token.isEmpty());
    m_clerk = std::make_unique<SoakDevice>(QStringLiteral("C"), m_server);
    m_clerk->app->apiClient.setUserToken(token);
    m_clerk->app->apiClient.setClerk(true);
    const ApiResponse info = await(m_clerk->app->apiClient.get(QStringLiteral("GetUserInfo"), {{"user_token", token}}));
    QVERIFY(info.isSuccess() && info.firstData());
    // The server's record gives the user's data, while the login state, the clerk role and the
    // token are set here. They must be saved before start(), which restores the signed-in user
    // from this storage.
    UserModel user = UserModel::fromApi(*info.firstData());
    user.isLogin = true;
    user.isClerk = true;
    user.userToken = token;
    m_clerk->app->authStorage.save(user);
    m_clerk->start();
    QCOMPARE(m_clerk->managerId(), manager);

    // The clerk's device has to receive the opening goods before the random run, or its first
    // stock outs would find nothing to take from.
    QVERIFY(syncUntilQuiet());
}

bool TestSyncSoak::book(SoakDevice& device)
{
    WarehouseRepository repo(device.app->database);
    // Each attempt adds one either to the ledger or to m_refused, so their sum does not repeat and
    // every mark is unique over both devices. After 3 bookings and 2 refusals the manager's next
    // mark is soak-M-000005.
    const QString mark = QStringLiteral("soak-%1-%2").arg(device.label).arg(m_ledger.size() + m_refused, 6, 10, QLatin1Char('0'));
    // Stock comes in a little faster than it goes out, so most stock outs are covered.
    const double n = 1 + m_random.bounded(3);
    const double in = 2 * n;
    const auto& spec = kSpecs[m_random.bounded(int(kSpecs.size()))];
    QString what;
    try {
        switch (m_random.bounded(9)) {
        case 0:
            what = QStringLiteral("stock in, plain");
            repo.addStockIn(kKind, kPlain, mark, 1, in, 2, 3.5, false, mark);
            break;
        case 1:
            what = QStringLiteral("stock in, specification");
            repo.addSpecStockIn(kClothes, kShirt, mark,
                                {{spec.first, spec.second, in, QStringLiteral("20"), QStringLiteral("39")}}, mark, 39, 1);
            break;
        case 2:
            what = QStringLiteral("stock in, dated");
            // The month is drawn from 1 to 12 and padded to two digits, as in 2030.03.01, so the
            // milk can be in stock under up to twelve dates.
            repo.addFreshStockIn(QStringLiteral("2030.%1.01 00:00").arg(1 + m_random.bounded(12), 2, 10, QLatin1Char('0')),
                                 kFood, kMilk, mark, mark, in, 3, 5, 1);
            break;
        case 3:
            what = QStringLiteral("stock in, serial");
            // The mark doubles as the serial code, so no two phones booked here share a code,
            // whichever device books them.
            repo.addSnStockIn(kDevices, kPhone, mark, {mark}, QStringLiteral("100"), 150, mark, 1);
            break;
        // Two of the nine values lead here, which makes a plain stock out twice as likely as any
        // other booking.
        case 4:
        case 5:
            what = QStringLiteral("stock out, plain");
            repo.addStockOut(mark, kKind, kPlain, 1, n, n * 3.5, mark);
            break;
        case 6: {
            what = QStringLiteral("stock out, specification");
            SpecItem pick;
            pick.color = spec.first;
            pick.size = spec.second;
            pick.count = n;
            repo.addStockOutDetailed(mark, {}, kClothes, kShirt, mark, n, n * 39, {}, {pick}, 1);
            break;
        }
        case 7: {
            what = QStringLiteral("stock out, serial");
            QStringList codes;
            // The code must be one that this device's shop holds right now, so it is read from the
            // inventory and not remembered from earlier stock ins, which a newer team copy may
            // have changed.
            for (const WarehouseRecord& goods : repo.fetchInventory(1)) {
                if (goods.goodsName == kPhone)
                    codes = WarehouseRepository::splitSerialCodes(goods.qrCode);
            }
            if (codes.isEmpty()) {
                ++m_refused;
                return false;
            }
            repo.addStockOutDetailed(mark, {}, kDevices, kPhone, mark, 1, 150,
                                     {codes.at(m_random.bounded(int(codes.size())))}, {}, 1);
            break;
        }
        default: {
            what = QStringLiteral("sale");
            QList<CashierItem> cart;
            for (const WarehouseRecord& goods : repo.fetchInventory(1)) {
                if (goods.goodsName == kPlain || goods.goodsName == kMilk) {
                    CashierItem line = CashierItem::fromRecord(goods);
                    line.count = n;
                    cart.append(line);
                }
            }
            CheckoutOrder order;
            order.remark = mark;
            order.customerName = mark;
            double total = 0;
            for (const CashierItem& line : cart)
                total += line.lineTotal();
            order.actualAmount = total;
            // A true result means the sale was turned down. It is counted and left out of the
            // ledger, since no copy can be expected to hold its mark.
            if (CheckoutRepository(device.app->database).settle(cart, order, 1)) {
                ++m_refused;
                return false;
            }
            break;
        }
        }
    } catch (const WarehouseStateError&) {
        // Only the repository's own state error is taken for a refusal; any other exception leaves
        // book() and is not hidden in the count.
        ++m_refused;
        return false;
    }
    // Entered after the booking has returned, so the ledger holds nothing that the device did not
    // accept.
    m_ledger.append({mark, device.label, what});
    return true;
}

// Asks the server directly with the manager's token and not through either device, which gives
// syncUntilQuiet a measure that does not depend on what the devices believe.
QString TestSyncSoak::serverVersion()
{
    ServerTestClient client(m_server);
    const Reply record = client.get(QStringLiteral("CheckHztData"), {{"manager_id", m_manager->managerId()}, {"type", "data"}},
                                    Identity{m_manager->app->authModel.user()->userToken});
    return record.first().value("version_token").toString();
}

bool TestSyncSoak::syncUntilQuiet()
{
    const QString manager = m_manager->managerId();
    for (int round = 0; round < 50; ++round) {
        // Uploads already scheduled or in flight end first.
        TestSupport::settle(DataSyncService::kDebounceMs + 200);
        bool quiet = true;
        for (SoakDevice* device : {m_manager.get(), m_clerk.get()}) {
            const DbSyncResult result = await(device->app->dataSync.refreshAll(manager));
            // Updated means the device has just taken another copy, and a failure says nothing
            // about the state, so either one calls for another round.
            if (result != DbSyncResult::UpToDate)
                quiet = false;
            if (device->app->database.isDirty()) {
                quiet = false;
                // Uploads at once without waiting for the debounce. The round still counts as not
                // quiet, because the other device has yet to fetch this copy.
                await(device->app->dataSync.uploadIfDirty(manager));
            }
        }
        // Read after both devices had their turn: an upload by the clerk makes the manager's copy
        // old within the same round, and only comparing both with the final version shows it.
        const QString version = serverVersion();
        for (SoakDevice* device : {m_manager.get(), m_clerk.get()}) {
            if (device->app->dataSync.databaseRecord().record().version_token != version
                || device->app->database.isDirty() || device->app->dataSync.uploadPending())
                quiet = false;
        }
        if (quiet)
            return true;
    }
    return false;
}

QString TestSyncSoak::downloadTeamCopy(const QString& directory)
{
    ServerTestClient client(m_server);
    const Reply record = client.get(QStringLiteral("CheckHztData"), {{"manager_id", m_manager->managerId()}, {"type", "data"}},
                                    Identity{m_manager->app->authModel.user()->userToken});
    // The copy is fetched by the path in the server's record and unpacked into the given
    // directory, so the closing checks look at what the server hands out. An empty result means
    // that writing or unpacking failed.
    const Reply zip = client.fetch(record.first().value("download_path").toString());
    const QString zipPath = QDir(directory).filePath(QStringLiteral("team.zip"));
    if (!TestSupport::writeAll(zipPath, zip.body))
        return {};
    return ZipService::unzipRootFile(zipPath, QDir(directory).filePath(QStringLiteral("team")),
                                     QStringLiteral("FMDB.db"))
        .value_or(QString());
}

void TestSyncSoak::twoDevicesLoseNothing()
{
    setUpTeam();
    // A failed QVERIFY in setUpTeam returns from setUpTeam alone; without this test the run would
    // go on with a clerk's device that may not exist.
    if (QTest::currentTestFailed())
        return;
    const int seconds = qEnvironmentVariableIsSet("STOCKMERE_SOAK_SECONDS")
        ? qEnvironmentVariableIntValue("STOCKMERE_SOAK_SECONDS")
        : 20;
    SoakDevice* devices[] = {m_manager.get(), m_clerk.get()};

    // Both book before either syncs: one of the two uploads finds the other's copy newer.
    book(*m_manager);
    book(*m_clerk);
    QElapsedTimer running;
    running.start();
    // 1000LL makes the product 64 bits wide, so a long run does not overflow. With 0 seconds the
    // loop is skipped and just the two opening bookings are synced and checked.
    while (running.elapsed() < seconds * 1000LL) {
        SoakDevice& device = *devices[m_random.bounded(2)];
        // Now and then the network drops an upload midway: the server may or may not
        // have the copy, and the device never hears its answer.
        const bool cut = m_random.bounded(100) < 10;
        // Set on every pass for the device drawn, so a short limit of 1 to 60 ms lasts until that
        // device is drawn again without a cut.
        device.app->downloads.setUploadTimeout(cut ? std::chrono::milliseconds(1 + m_random.bounded(60))
                                                   : std::chrono::milliseconds(DownloadService::kUploadTimeout));
        // Of 100 draws, 50 give a burst of 1 to 3 bookings on one device, 10 a booking on both, 25
        // a page change, 7 a refresh, and the last 8 do nothing but wait.
        const int roll = m_random.bounded(100);
        if (roll < 50) {
            for (int i = 0, burst = 1 + m_random.bounded(3); i < burst; ++i)
                book(device);
        } else if (roll < 60) {
            book(*devices[0]);
            book(*devices[1]);
        } else if (roll < 85) {
            device.navigate();
        } else if (roll < 92) {
            device.refresh();
        }
        // Mostly inside the upload's debounce, often past it, sometimes past the upload too.
        const int pause = m_random.bounded(100);
        TestSupport::settle(pause < 50 ? int(m_random.bounded(100)) : pause < 85 ? 100 + int(m_random.bounded(600))
                                                                                 : 700 + int(m_random.bounded(800)));
    }
    // A short limit left over from the last pass could keep cutting the uploads that
    // syncUntilQuiet depends on.
    for (SoakDevice* device : devices)
        device->app->downloads.setUploadTimeout(DownloadService::kUploadTimeout);
    QVERIFY(syncUntilQuiet());
    // Notices still waiting for the one on screen are told too: each shows in full.
    for (SoakDevice* device : devices) {
        for (const QString& text : device->app->toast.waiting()) {
            if (const QString file = device->keptFileNamedIn(text); !file.isEmpty())
                device->toldKept.append(file);
        }
    }

    QTemporaryDir work;
    const QString team = downloadTeamCopy(work.path());
    QVERIFY(!team.isEmpty());
    {
        SQLite::Database db(QFile::encodeName(team).toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(QString::fromStdString(db.execAndGet("pragma integrity_check").getString()), QStringLiteral("ok"));
        const QList<InvariantBreach> breaches = StockInvariants::check(db, 1);
        QStringList errors;
        for (const InvariantBreach& breach : breaches) {
            // Breaches of a lesser severity do not fail the run.
            if (breach.severity == InvariantBreach::Severity::Error)
                errors << breach.message;
        }
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    }
    // Both devices hold the team's copy now.
    for (SoakDevice* device : devices)
        QCOMPARE(marksIn(device->app->database.databasePath()), marksIn(team));

    const QSet<QString> inTeam = marksIn(team);
    int conflicts = 0;
    QHash<QString, QSet<QString>> kept; // by device
    for (SoakDevice* device : devices) {
        QVERIFY2(device->cutShort.isEmpty(), qPrintable(device->cutShort.join('\n')));
        // Every copy kept was named to the user, and only those count.
        QStringList told, signalled;
        // Canonical paths make two spellings of one file equal. A file that does not exist gives
        // an empty string in both lists, which is why its existence is checked separately below.
        for (const QString& file : device->toldKept)
            told << QFileInfo(file).canonicalFilePath();
        for (const QString& file : device->keptSignals)
            signalled << QFileInfo(file).canonicalFilePath();
        // Lists are compared by order and number, so a copy that was named twice, or kept without
        // a message, fails here.
        QCOMPARE(told, signalled);
        conflicts += int(device->toldKept.size());
        for (const QString& file : device->toldKept) {
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            kept[device->label] += marksIn(file);
        }
    }
    int teamCount = 0;
    int keptCount = 0;
    QStringList lost;
    // The team copy is asked first, so a mark present in both places counts once and team, kept
    // and lost add up to the number of changes. Otherwise only the kept copies of the booking
    // device count, since its user is the one who was told about them.
    for (const Change& change : m_ledger) {
        if (inTeam.contains(change.mark))
            ++teamCount;
        else if (kept[change.device].contains(change.mark))
            ++keptCount;
        else
            lost << change.mark + QStringLiteral(" (") + change.what + QLatin1Char(')');
    }
    // Printed before the checks below, so a run that lost something still reports its figures.
    qInfo().noquote() << QStringLiteral("soak: %1 s: changes %2, in the team copy %3, in kept copies %4, lost %5, "
                                        "conflicts %6, automatic uploads %7, uploads dropped %8, refused bookings %9")
                             .arg(seconds)
                             .arg(m_ledger.size())
                             .arg(teamCount)
                             .arg(keptCount)
                             .arg(lost.size())
                             .arg(conflicts)
                             .arg(m_manager->uploads + m_clerk->uploads)
                             .arg(g_droppedUploads)
                             .arg(m_refused);
    QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("lost: ") + lost.mid(0, 20).join(", ")));
    // A run without a booking or a conflict would pass the check for losses without having tested
    // anything, so both are demanded.
    QVERIFY(!m_ledger.isEmpty());
    QVERIFY(conflicts > 0);
}

QTEST_MAIN(TestSyncSoak)
#include "tst_sync_soak.moc"
