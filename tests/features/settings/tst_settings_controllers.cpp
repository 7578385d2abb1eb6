/*
 * Checks the settings models and the controllers that stand between them and the settings pages. A
 * typical test gives a controller a model kept in a temporary directory, acts through the
 * controller, and compares the Chinese and English message it emits. It then opens a second model
 * or store on the same directory and reads it back, which shows what was really written to disk.
 * The order of setup matters: the controller needs its model, store or API before it is asked for
 * anything, and signal spies are created after the setup so that they count only the action under
 * test.
 */
#include "features/settings/controllers/device_id_controller.h"
#include "features/settings/controllers/feature_switch_controller.h"
#include "features/settings/controllers/image_cache_controller.h"
#include "features/settings/controllers/operation_password_controller.h"
#include "features/settings/controllers/settings_controller.h"
#include "features/settings/models/feature_switch_list_model.h"
#include "features/warehouse/models/inventory_warning_model.h"
#include "models/app_locale_model.h"
#include "models/feature_switches.h"
#include "network/service_hosts.h"
#include "support/api_test_support.h"
#include "support/auth_test_support.h"
#include "support/test_support.h"
#include "sync/icon_store.h"
#include "ui/goods_pictures.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QSet>
#include <QtTest>

using FeatureSwitches::Effect;
using FeatureSwitches::List;

// The class keeps no members. Tests build their own models, with temporary directories where
// something is stored, so one test's settings cannot reach another.
class TestSettingsControllers : public QObject {
    Q_OBJECT

private slots:
    void catalogueIsOneConsistentTable();
    void turnSwitch_data();
    void turnSwitch();
    void switchListFollowsSettings();
    void pageSwitchesStandForToggles_data();
    void pageSwitchesStandForToggles();
    void resetKeepsLanguageAndSetsAutoTheme();
    void warehouseSwitchMessages_data();
    void warehouseSwitchMessages();
    void lowStockRowsHide();
    void operationPassword_data();
    void operationPassword();
    void cacheSizeText_data();
    void cacheSizeText();
    void clearCache_data();
    void clearCache();
    void deviceId_data();
    void deviceId();
};

void TestSettingsControllers::catalogueIsOneConsistentTable()
{
    // Switches are looked up and stored by key, so a key used twice, even in two different lists,
    // would make two switches share one state.
    QSet<QString> keys;
    for (const auto& entry : FeatureSwitches::all()) {
        QVERIFY2(!keys.contains(entry.key), qPrintable(entry.key));
        keys.insert(entry.key);
        QVERIFY(!entry.labelZh.isEmpty() && !entry.labelEn.isEmpty());
        // A description is optional, but it must exist in both languages or in neither.
        QCOMPARE(entry.descriptionZh.isEmpty(), entry.descriptionEn.isEmpty());
    }
    // Adding or removing a switch means changing the count of its list here.
    QCOMPARE(FeatureSwitches::of(List::Basic).size(), 11);
    QCOMPARE(FeatureSwitches::of(List::Free).size(), 15);
    QCOMPARE(FeatureSwitches::of(List::Professional).size(), 17);
    // The first and last keys pin the order of the table, which the counts alone would not notice.
    QCOMPARE(FeatureSwitches::of(List::Basic).first().key, QStringLiteral("voiceOn"));
    QCOMPARE(FeatureSwitches::of(List::Professional).last().key, QStringLiteral("scanContinuously"));

    // The switches whose behaviour this edition has, and only those, claim an effect.
    const QSet<QString> effective{"voiceOn", "saleDecimal", "hideNoStock", "stockSort", "positiveOrder",
                                  "customerSelect", "debtDefault", "showExcelUnit", "storageAlert", "editGoodsAlert",
                                  "qrScanRect", "unitPrice", "defaultQRCode", "serialCode", "scanContinuously"};
    // Gathered from the table and compared as a whole set, so a switch that wrongly claims an
    // effect fails just like one that lacks its claim.
    QSet<QString> claimed;
    for (const auto& entry : FeatureSwitches::all()) {
        if (entry.effect == Effect::Effective)
            claimed.insert(entry.key);
    }
    QCOMPARE(claimed, effective);
    QCOMPARE(FeatureSwitches::find(QStringLiteral("leaseManage"))->effect, Effect::Absent);
    QCOMPARE(FeatureSwitches::find(QStringLiteral("bundledSales"))->effect, Effect::AlwaysOn);
    // An unknown key gives a result that tests as false, so callers must check it before they
    // dereference it.
    QVERIFY(!FeatureSwitches::find(QStringLiteral("noSuchSwitch")));
}

// Covers the three outcomes of a turn: stored with the switch's own message, refused because an
// excluding switch is on, and stored with a notice that nothing changes.
void TestSettingsControllers::turnSwitch_data()
{
    QTest::addColumn<QString>("otherOn"); // a switch already on, or ""
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("zh");
    QTest::addColumn<QString>("en");

    // A switch's own message exists only in Chinese, so both columns hold the same text. The
    // notices for switches without effect further down do have an English form.
    QTest::newRow("own on message, both languages") << "" << "voiceOn" << true << true << "提示音已开启" << "提示音已开启";
    QTest::newRow("own off message") << "" << "saleDecimal" << false << true << "计数方式已设置为整数"
                                     << "计数方式已设置为整数";
    QTest::newRow("serial code refused while QR on")
        << "defaultQRCode" << "serialCode" << true << false << "请先关闭默认二维码" << "请先关闭默认二维码";
    QTest::newRow("QR refused while serial code on")
        << "serialCode" << "defaultQRCode" << true << false << "请先关闭默认串码" << "请先关闭默认串码";
    // The exclusion applies only to turning on. If it also blocked turning off, two switches that
    // were both on could never be separated.
    QTest::newRow("turning off is always allowed")
        << "defaultQRCode" << "serialCode" << false << true << "默认串码已关闭" << "默认串码已关闭";
    QTest::newRow("absent feature says it changes nothing")
        << "" << "productPush" << true << true << "「商品推送提醒」状态已保存，本版本中不改变任何功能"
        << "Product Push Reminder: state saved; it changes nothing in this edition";
    QTest::newRow("always-on feature says it changes nothing")
        << "" << "bundledSales" << false << true << "「组合销售」状态已保存，本版本中不改变任何功能"
        << "Bundled Sales: state saved; it changes nothing in this edition";
}

void TestSettingsControllers::turnSwitch()
{
    QFETCH(QString, otherOn);
    QFETCH(QString, key);
    QFETCH(bool, on);
    QFETCH(bool, stored);
    QFETCH(QString, zh);
    QFETCH(QString, en);

    QTemporaryDir dir;
    AppSettingsModel settings(dir.path());
    if (!otherOn.isEmpty())
        settings.setToggle(otherOn, true);
    // The switch starts in the opposite state, so a stored change can be told from a refused one.
    // This goes straight to the settings and not through turn, which lets the setup ask for a pair
    // that turn would refuse.
    settings.setToggle(key, !on);
    const FeatureSwitches::Outcome outcome = FeatureSwitches::turn(settings, key, on);
    QCOMPARE(outcome.stored, stored);
    QCOMPARE(outcome.zh, zh);
    QCOMPARE(outcome.en, en);

    // What was stored survives a restart; a refusal left the switch as it was.
    AppSettingsModel restarted(dir.path());
    restarted.restore();
    // In a refused row on is true and the setup stored false, so false must come back. In a stored
    // row the requested value must come back.
    QCOMPARE(restarted.toggle(key), stored ? on : !on);
    if (!otherOn.isEmpty())
        QVERIFY(restarted.toggle(otherOn));
}

void TestSettingsControllers::switchListFollowsSettings()
{
    QTemporaryDir dir;
    AppSettingsModel settings(dir.path());
    FeatureSwitchController controller;
    // The tester checks the model's signals and indexes on every change. It is attached before the
    // settings and the list are set, so it also watches the model being filled.
    QAbstractItemModelTester tester(controller.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    controller.setSettings(&settings);
    // List number 1 is the free list, whose 15 entries the catalogue test counts as well.
    controller.setList(1);
    FeatureSwitchListModel* model = controller.model();
    QCOMPARE(model->rowCount(), 15);

    // Rows are found by key, so the test does not depend on the order within the list. A key that
    // is not in the list gives -1.
    auto rowOf = [&](const QString& key) {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row).data(FeatureSwitchListModel::KeyRole).toString() == key)
                return row;
        }
        return -1;
    };
    const int serial = rowOf(QStringLiteral("serialCode"));
    const int qr = rowOf(QStringLiteral("defaultQRCode"));
    QVERIFY(serial >= 0 && qr >= 0);
    QVERIFY(model->index(serial).data(FeatureSwitchListModel::EffectiveRole).toBool());
    QVERIFY(!model->index(rowOf(QStringLiteral("checkstandIcon"))).data(FeatureSwitchListModel::EffectiveRole).toBool());

    QSignalSpy messages(&controller, &FeatureSwitchController::message);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    // This step leaves the QR switch on, which the refusal of the serial code below depends on.
    QVERIFY(controller.turn(qr, true));
    QVERIFY(model->index(qr).data(FeatureSwitchListModel::SwitchOnRole).toBool());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(messages.last().at(0).toString(), QStringLiteral("默认二维码已开启"));

    // A refusal returns false and leaves the row off, but it still sends a message, so the user
    // learns why nothing moved.
    QVERIFY(!controller.turn(serial, true));
    QVERIFY(!model->index(serial).data(FeatureSwitchListModel::SwitchOnRole).toBool());
    QCOMPARE(messages.last().at(0).toString(), QStringLiteral("请先关闭默认二维码"));

    // A change made elsewhere (a reset) reaches the rows.
    settings.resetToDefaults();
    // The reset went to the settings and not through the controller, so the row can be right only
    // if the model follows the settings.
    QVERIFY(!model->index(qr).data(FeatureSwitchListModel::SwitchOnRole).toBool());
    // A row beyond the 15 in the list is refused with false.
    QVERIFY(!controller.turn(99, true));
}

// inverse marks page switches that show the opposite of the stored toggle: showing zero stock is
// on while hideNoStock is off.
void TestSettingsControllers::pageSwitchesStandForToggles_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("inverse");
    QTest::newRow("show zero stock") << QByteArray("showZeroStock") << "hideNoStock" << true;
    QTest::newRow("operation sound") << QByteArray("operationSound") << "voiceOn" << false;
    QTest::newRow("low stock alert") << QByteArray("lowStockAlert") << "lowStockAlertOff" << true;
}

void TestSettingsControllers::pageSwitchesStandForToggles()
{
    QFETCH(QByteArray, property);
    QFETCH(QString, key);
    QFETCH(bool, inverse);

    QTemporaryDir dir;
    AppSettingsModel settings(dir.path());
    SettingsController controller;
    controller.setSettings(&settings);
    // No toggle is stored yet and an unset one reads as false, so an inverse switch starts on and
    // a direct one starts off.
    QCOMPARE(controller.property(property).toBool(), inverse);

    QSignalSpy changed(&controller, &SettingsController::togglesChanged);
    // Moving the page switch away from its start stores true in both cases. For showZeroStock,
    // setting false turns hideNoStock on, and for operationSound, setting true turns voiceOn on.
    controller.setProperty(property, !inverse);
    QCOMPARE(settings.toggle(key), true);
    // Only a lower bound is checked, because one change may be announced more than once.
    QVERIFY(changed.count() >= 1);

    // The other way round: a switch view or a reset changes what the page shows.
    settings.setToggle(key, false);
    QCOMPARE(controller.property(property).toBool(), inverse);
}

void TestSettingsControllers::resetKeepsLanguageAndSetsAutoTheme()
{
    QTemporaryDir dir;
    AppSettingsModel settings(dir.path());
    AppThemeModel theme(dir.path());
    AppLocaleModel locale;
    locale.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Each value set here differs from the default expected below, such as 1 decimal place against
    // 3 and 30 days against 7, so a value that the reset skips shows up.
    settings.setDecimalPlaces(1);
    settings.setNearExpiryDays(30);
    settings.setCurrency(QStringLiteral("€"));
    settings.setToggle(QStringLiteral("lowStockAlertOff"), true);
    settings.setToggle(QStringLiteral("goodsParams"), true);
    theme.setMode(AppThemeMode::Dark);

    SettingsController controller;
    controller.setSettings(&settings);
    controller.setProperty("theme", QVariant::fromValue(&theme));
    QSignalSpy messages(&controller, &SettingsController::message);
    controller.resetToDefaults();

    QCOMPARE(messages.last().at(0).toString(), QStringLiteral("已恢复默认设置"));
    QCOMPARE(messages.last().at(1).toString(), QStringLiteral("Settings reset to defaults"));
    // Read back from disk, because a reset that only changed the model in memory would be undone
    // at the next start.
    AppSettingsModel restarted(dir.path());
    restarted.restore();
    QCOMPARE(restarted.decimalPlaces(), 3);
    QCOMPARE(restarted.nearExpiryDays(), 7);
    QCOMPARE(restarted.currency(), QStringLiteral("¥"));
    // The reset removes the stored toggles altogether and does not write them as false, so each
    // falls back to its default.
    QVERIFY(restarted.toggles().isEmpty());
    // lowStockAlertOff was on before, so the alert was off. With that toggle gone the alert is on
    // again.
    QVERIFY(controller.lowStockAlert());
    // The theme has a model of its own next to the settings, so it needs a separate check that its
    // reset was stored.
    AppThemeModel restartedTheme(dir.path());
    restartedTheme.restore();
    QCOMPARE(restartedTheme.mode(), AppThemeMode::Auto);
    QVERIFY(!locale.isZh());
}

void TestSettingsControllers::warehouseSwitchMessages_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("switched");
    QTest::addColumn<QString>("zh");
    QTest::addColumn<QString>("en");
    QTest::newRow("named") << 2 << true << "已切换到「后仓」" << "Switched to \"后仓\"";
    // A warehouse without a given name is called 仓库 followed by its id. Id 10 is still accepted
    // and 11 is not, so these two rows mark the upper end of the range.
    QTest::newRow("default name") << 10 << true << "已切换到「仓库10」" << "Switched to \"仓库10\"";
    QTest::newRow("out of range") << 11 << false << "切换失败" << "Switch failed";
}

void TestSettingsControllers::warehouseSwitchMessages()
{
    QFETCH(int, id);
    QFETCH(bool, switched);
    QFETCH(QString, zh);
    QFETCH(QString, en);

    QTemporaryDir dir;
    WarehouseModel warehouses(dir.path());
    // Only warehouse 2 gets a name. The name appears unchanged in the English message too.
    warehouses.rename(2, QStringLiteral("后仓"));
    SettingsController controller;
    controller.setProperty("warehouses", QVariant::fromValue(&warehouses));
    QSignalSpy messages(&controller, &SettingsController::message);
    QCOMPARE(controller.switchWarehouse(id), switched);
    QCOMPARE(messages.last().at(0).toString(), zh);
    QCOMPARE(messages.last().at(1).toString(), en);
    WarehouseModel restarted(dir.path());
    restarted.restore();
    // A failed switch leaves the stored choice alone, which in a new directory is warehouse 1.
    QCOMPARE(restarted.activeId(), switched ? id : 1);
}

// The low-stock filter and the search apply together: a row is shown only if it passes both.
void TestSettingsControllers::lowStockRowsHide()
{
    InventoryWarningModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    InventoryWarningItem low;
    low.goodsKind = QStringLiteral("粮油");
    low.displayName = QStringLiteral("大米");
    low.isOver = false;
    // The copy differs only in name and isOver, so hiding the low rows can only go by isOver.
    InventoryWarningItem high = low;
    high.displayName = QStringLiteral("矿泉水");
    high.isOver = true;
    model.setItems({low, high});
    QCOMPARE(model.rowCount(), 2);
    model.setShowLow(false);
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(model.index(0).data(InventoryWarningModel::IsOverRole).toBool());
    // The search still narrows what is left.
    model.setSearch(QStringLiteral("大米"));
    // 大米 is the low row and is still hidden, while 矿泉水 does not match the search, so nothing is
    // left. Showing low rows again brings back 大米 alone, because the search is still set.
    QCOMPARE(model.rowCount(), 0);
    model.setShowLow(true);
    QCOMPARE(model.rowCount(), 1);
}

// Each row gives the password before, the two inputs, the expected message and the password that
// must hold afterwards. In the refused rows, after equals before.
void TestSettingsControllers::operationPassword_data()
{
    QTest::addColumn<QString>("before"); // "" for none
    QTest::addColumn<bool>("card");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("zh");
    QTest::addColumn<QString>("en");
    QTest::addColumn<QString>("after"); // the password that verifies afterwards, "" for none

    QTest::newRow("first set") << "" << false << "" << "1234" << true << "操作密码已设置" << "Operation password set"
                               << "1234";
    // The new password is trimmed, so blanks alone mean clearing it. That succeeds even when none
    // is set.
    QTest::newRow("empty with none set") << "" << false << "" << "  " << true << "操作密码已清除"
                                         << "Operation password cleared" << "";
    // Three digits and nine digits lie just outside the allowed length of four to eight.
    QTest::newRow("three digits") << "" << false << "" << "123" << false << "请输入4-8位数字" << "Enter 4-8 digits"
                                  << "";
    // With cardTexts on, the messages are the card's own: Chinese in both languages, and with
    // spaces around the digits in the length hint.
    QTest::newRow("nine digits, card words") << "" << true << "" << "123456789" << false << "请输入 4-8 位数字"
                                             << "请输入 4-8 位数字" << "";
    QTest::newRow("change with current") << "1234" << false << "1234" << "567890" << true << "操作密码已设置"
                                         << "Operation password set" << "567890";
    QTest::newRow("change with wrong current") << "1234" << false << "4321" << "5678" << false << "操作密码错误"
                                               << "Wrong password" << "1234";
    // Clearing needs the current password just as changing does, otherwise an empty input would
    // remove the protection.
    QTest::newRow("clear without current") << "1234" << false << "" << "" << false << "操作密码错误"
                                           << "Wrong password" << "1234";
    // The current password is trimmed before it is compared, so blanks around it do no harm.
    QTest::newRow("clear with current in blanks") << "1234" << true << " 1234 " << "" << true << "操作密码已清除"
                                                  << "操作密码已清除" << "";
    // The current password is right and the length fits, so the letter alone causes the refusal.
    QTest::newRow("letter refused before the check") << "1234" << false << "1234" << "12a4" << false
                                                     << "请输入4-8位数字" << "Enter 4-8 digits" << "1234";
}

void TestSettingsControllers::operationPassword()
{
    QFETCH(QString, before);
    QFETCH(bool, card);
    QFETCH(QString, current);
    QFETCH(QString, next);
    QFETCH(bool, changed);
    QFETCH(QString, zh);
    QFETCH(QString, en);
    QFETCH(QString, after);

    QTemporaryDir dir;
    OperationPasswordStore store(dir.path(), 1000);
    if (!before.isEmpty())
        store.setPassword(before);
    OperationPasswordController controller;
    controller.setStore(&store);
    controller.setProperty("cardTexts", card);
    // Until refresh has run, the controller does not know whether a password is set, and known
    // keeps that apart from knowing there is none.
    QVERIFY(!controller.known());
    controller.refresh();
    QVERIFY(controller.known());
    QCOMPARE(controller.hasPassword(), !before.isEmpty());

    QSignalSpy messages(&controller, &OperationPasswordController::message);
    QCOMPARE(controller.submit(current, next), changed);
    // Success and refusal both send exactly one message.
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().at(0).toString(), zh);
    QCOMPARE(messages.last().at(1).toString(), en);
    QCOMPARE(controller.hasPassword(), !after.isEmpty());

    // What a new process reads from the file.
    OperationPasswordStore reread(dir.path(), 1000);
    // A second store on the same directory has nothing in memory, so it can only know what submit
    // wrote to the file.
    QCOMPARE(reread.hasPassword(), !after.isEmpty());
    if (!after.isEmpty())
        QVERIFY(reread.verify(after));
}

void TestSettingsControllers::cacheSizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << qint64(0) << "0 B";
    QTest::newRow("below a kilobyte") << qint64(1023) << "1023 B";
    QTest::newRow("one kilobyte") << qint64(1024) << "1.0 KB";
    QTest::newRow("one and a half") << qint64(1536) << "1.5 KB";
    // The unit is chosen before rounding. 1048575 bytes are one short of a megabyte, so they stay
    // in kilobytes, and 1023.999 rounds to 1024.0.
    QTest::newRow("last kilobyte value") << qint64(1048575) << "1024.0 KB";
    QTest::newRow("one megabyte") << qint64(1048576) << "1.0 MB";
    // 5 megabytes and 524288 bytes, which is half a megabyte, give 5.5.
    QTest::newRow("many megabytes") << qint64(5 * 1048576 + 524288) << "5.5 MB";
}

void TestSettingsControllers::cacheSizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(ImageCacheController::formatSize(bytes), text);
}

void TestSettingsControllers::clearCache_data()
{
    QTest::addColumn<bool>("withIcons");
    QTest::addColumn<QString>("sizeBefore");
    // The two files written below hold 1024 and 1536 bytes, together 2560, which is 2.5 times
    // 1024. One lies in a subfolder, so the measurement must go into folders.
    QTest::newRow("icons in folders") << true << "2.5 KB";
    QTest::newRow("no icon directory") << false << "0 B";
}

void TestSettingsControllers::clearCache()
{
    QFETCH(bool, withIcons);
    QFETCH(QString, sizeBefore);

    TestDevice device(QStringLiteral("http://127.0.0.1:9/"));
    const QString icons = QDir(device.path).filePath(IconStore::kDirectoryName);
    if (withIcons) {
        QVERIFY(QDir().mkpath(icons + QStringLiteral("/sub")));
        QVERIFY(TestSupport::writeAll(icons + QStringLiteral("/饮料_可乐.png"), QByteArray(1024, 'a')));
        QVERIFY(TestSupport::writeAll(icons + QStringLiteral("/sub/零食_薯片.jpg"), QByteArray(1536, 'b')));
    }
    IconStore store;
    // The files are written before init so that the store finds them when it builds its index.
    // Files that appear later need a reindex, as at the end of this test.
    store.init(device.path);
    QCOMPARE(store.pathFor(QStringLiteral("饮料"), QStringLiteral("可乐")).has_value(), withIcons);
    const ServiceHosts hosts = ServiceHosts::forServer(QStringLiteral("http://127.0.0.1:9/"));
    GoodsPictures pictures(store, device.api, hosts, &device.auth);
    // Taken before the clearing, to be compared with the address of the same icon after it.
    const QString iconBefore = pictures.iconFor(QStringLiteral("饮料"), QStringLiteral("可乐"));

    ImageCacheController controller;
    controller.setPictures(&pictures);
    // Measuring runs as a task, so the size may be read only once the task has finished.
    TestSupport::await(controller.measureTask());
    QVERIFY(controller.sizeKnown());
    QCOMPARE(controller.sizeText(), sizeBefore);

    QSignalSpy messages(&controller, &ImageCacheController::message);
    // The message names the space freed, so the size has to be known before the files go. With no
    // icon directory the task still completes and reports 0 B.
    TestSupport::await(controller.clearTask());
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().at(0).toString(), QStringLiteral("缓存已清理（释放 %1）").arg(sizeBefore));
    QCOMPARE(messages.last().at(1).toString(), QStringLiteral("Cache cleared (%1 freed)").arg(sizeBefore));
    // The directory itself is removed, not just emptied, which is why it must be created again
    // further down.
    QVERIFY(!QFileInfo::exists(icons));
    QCOMPARE(store.size(), 0);
    QVERIFY(controller.sizeKnown());
    QCOMPARE(controller.sizeText(), QStringLiteral("0 B"));
    // Each clearing raises the generation, here from 0 to 1, even if there was nothing to delete.
    QCOMPARE(pictures.generation(), 1);
    // The support directory itself and its other files stay.
    QVERIFY(QFileInfo::exists(QDir(device.path).filePath(ApiClient::kDeviceIdFile)));

    // Icons downloaded again are found under a new address, not served from memory.
    if (withIcons) {
        QVERIFY(QDir().mkpath(icons));
        QVERIFY(TestSupport::writeAll(icons + QStringLiteral("/饮料_可乐.png"), QByteArray(10, 'c')));
        store.reindex();
        const QString iconAfter = pictures.iconFor(QStringLiteral("饮料"), QStringLiteral("可乐"));
        QVERIFY(!iconAfter.isEmpty());
        // Qt Quick caches images by their address. The new file has the same path as the old one,
        // so without a changed address the old picture could still be shown.
        QVERIFY(iconAfter != iconBefore);
        // toLocalFile looks only at the path, so whatever makes the new address different must lie
        // outside it and still lead to the real file.
        QCOMPARE(QUrl(iconAfter).toLocalFile(), icons + QStringLiteral("/饮料_可乐.png"));
    }
}

// The rows follow the order in which an id is sought: the stored file first, then the hardware id,
// then a random one. The first row also offers a hardware id, which must lose to the stored one.
void TestSettingsControllers::deviceId_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("hardware");
    QTest::addColumn<QString>("expected"); // "" for 32 random hex digits
    QTest::newRow("stored id") << QByteArray("  stored-id \n") << "hw" << "stored-id";
    // Blanks around the hardware id are trimmed, as they are around the stored id.
    QTest::newRow("hardware id") << QByteArray() << " hw-1 " << "hw-1";
    QTest::newRow("random id") << QByteArray() << "" << "";
}

void TestSettingsControllers::deviceId()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, hardware);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QNetworkAccessManager network;
    ApiClient api(network, dir.path(), QStringLiteral("http://127.0.0.1:9/"));
    // The provider has to be set before the id is first asked for, because the id is settled then
    // and kept in the file.
    api.setHardwareIdProvider([hardware] { return hardware; });
    const QString file = QDir(dir.path()).filePath(ApiClient::kDeviceIdFile);
    if (!stored.isEmpty())
        QVERIFY(TestSupport::writeAll(file, stored));

    DeviceIdController controller;
    // A new controller counts as reading, not as failed, even before it has an API.
    QCOMPARE(controller.state(), DeviceIdController::State::Reading);
    controller.setApi(&api);
    TestSupport::await(controller.loadTask());
    QCOMPARE(controller.state(), DeviceIdController::State::Ready);
    // A random id cannot be predicted, so only its form is checked: 32 lowercase hex digits.
    if (expected.isEmpty())
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(controller.deviceId()).hasMatch());
    else
        QCOMPARE(controller.deviceId(), expected);
    // The card shows the id the server is sent.
    QCOMPARE(controller.deviceId(), api.ensureDeviceId());
    // Wherever the id came from, the file must hold it afterwards, or a random id would differ at
    // the next start. The trim allows for the blanks in the first row's file.
    QCOMPARE(QString::fromUtf8(TestSupport::readAll(file)).trimmed(), controller.deviceId());

    QSignalSpy copied(&controller, &DeviceIdController::copied);
    // copy returns true only when there is an id to copy. It also emits copied once, so the page
    // can confirm it.
    QVERIFY(controller.copy());
    QCOMPARE(copied.count(), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), controller.deviceId());

    // Without an API there is nowhere to get an id from: loading ends in Failed instead of staying
    // in Reading, and copy refuses.
    DeviceIdController without;
    TestSupport::await(without.loadTask());
    QCOMPARE(without.state(), DeviceIdController::State::Failed);
    QVERIFY(!without.copy());
}

// The clipboard used above needs a QGuiApplication, which this macro creates when the test is
// built with Qt GUI.
QTEST_MAIN(TestSettingsControllers)
#include "tst_settings_controllers.moc"
