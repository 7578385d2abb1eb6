/*
 * Exercises the warning, specification and unit controllers, their models, the threshold form and
 * the workbook export without QML, over SQLite databases in temporary directories. A test seeds a
 * Shop, attaches a controller with setDatabase and awaits its reload task, then acts as a dialog
 * would: it opens a row, hands over texts and saves. Opening matters, since a save applies to what
 * was opened last. Stored values and messages can be compared as soon as a call returns, but lists
 * that are reloaded through the read pool must be awaited or settled first. Row numbers are looked
 * up by name because a reload may move them.
 */
#include "database/database_read_pool.h"
#include "database/local_database.h"
#include "export/warning_workbook.h"
#include "export/xlsx_reader.h"
#include "features/warehouse/controllers/goods_specs_controller.h"
#include "features/warehouse/controllers/inventory_warning_controller.h"
#include "features/warehouse/controllers/unit_management_controller.h"
#include "features/warehouse/data/extension_repository.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "features/warehouse/models/inventory_warning_model.h"
#include "support/api_test_support.h"
#include "ui/app_database.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <SQLiteCpp/Statement.h>

#include <memory>

using TestSupport::await;

namespace {

const QString kDrinks = QStringLiteral("饮料");
const QString kClothes = QStringLiteral("服装");

// A shop of warehouse 1 in a temporary directory, with the read pool beside
// the writing connection as the application has them.
struct Shop {
    // Members are destroyed in reverse order, so the directory must stay first: it has to outlive
    // the connections to the files in it. The database and the pool likewise precede the members
    // that refer to them.
    QTemporaryDir dir;
    LocalDatabase database {dir.path()};
    DatabaseReadPool pool {dir.path()};
    AppDatabase app {database, pool};
    WarehouseRepository stock {database};
    ExtensionRepository extension {database};

    // The destructor body runs before any member is destroyed, so reads still in progress finish
    // while the databases exist.
    ~Shop() { pool.waitForDone(); }

    SQLite::Database& db() { return database.open(); }
    // Only kind, name and count vary between the tests; the other arguments are fixed filler that
    // no check depends on.
    void goods(const QString& kind, const QString& name, double count)
    {
        stock.addStockIn(kind, name, {}, 1, count, 2, 3);
    }
    // An entry begins with colour, size and count. Colour or size may be empty, and an entry with
    // neither is the default specification.
    void specGoods(const QString& kind, const QString& name, const QList<StockInSpecEntry>& specs)
    {
        stock.addSpecStockIn(kind, name, {}, specs, {}, 30, 1);
    }
    QString value(const std::string& sql, const QString& param = {})
    {
        SQLite::Statement query(db(), sql);
        if (!param.isNull())
            query.bind(1, param.toStdString());
        if (!query.executeStep())
            return QStringLiteral("<none>");
        return QString::fromStdString(query.getColumn(0).getString());
    }
    void exec(const std::string& sql, const QStringList& params)
    {
        SQLite::Statement statement(db(), sql);
        // SQLite numbers its parameters from 1 while the list starts at 0. The values are all
        // bound as text.
        for (int i = 0; i < params.size(); ++i)
            statement.bind(i + 1, params.at(i).toStdString());
        statement.exec();
    }
    // The tests address templates by id and rely on a new shop numbering them 1, 2, 3 in the order
    // of these calls.
    void addTemplate(const QString& type, const QString& titles, const QString& options)
    {
        exec("insert into goodsParams_1 (BG_paramsType, BG_titleArr, BG_paramsArr) values (?,?,?)",
             {type, titles, options});
    }
    QString templateOptions(int id) { return value("select BG_paramsArr from goodsParams_1 where BG_bg_id = " + std::to_string(id)); }
};

// Compares the whole display text and gives the first match, or -1 if no row has it; callers that
// expect the row to be missing or present check for that.
int rowOf(const QAbstractItemModel& model, const QString& name)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, 0).data(Qt::DisplayRole).toString() == name)
            return row;
    }
    return -1;
}

// Finds the role by the name QML delegates use, so those names are tested too. The name must match
// exactly, because key() answers 0, which is Qt::DisplayRole, for a name it does not find.
QVariant roleOf(const QAbstractItemModel& model, int row, const QByteArray& role)
{
    return model.index(row, 0).data(model.roleNames().key(role));
}

// Joins the names in row order, so a single comparison covers both which warnings are listed and
// how they are sorted.
QString warningNames(const InventoryWarningModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, 0).data(Qt::DisplayRole).toString();
    return names.join(QLatin1Char(','));
}

// A controller over the shop with its models under the model tester.
struct WarningScreen {
    explicit WarningScreen(Shop& shop)
    {
        // The spy and the model testers are members and so exist before this body runs. They
        // already watch when the database is attached and the first reload fills the models.
        controller.setDatabase(&shop.app);
        await(controller.reloadTask());
    }
    // Declared first because the spy and the testers below take the controller or its models while
    // they are being constructed.
    InventoryWarningController controller;
    QSignalSpy messages {&controller, &InventoryWarningController::message};
    // A tester checks on each change that the model's signals agree with its rows, and in this
    // mode reports a breach as a test failure.
    QAbstractItemModelTester kindsTester {controller.kinds(), QAbstractItemModelTester::FailureReportingMode::QtTest};
    QAbstractItemModelTester goodsTester {controller.goods(), QAbstractItemModelTester::FailureReportingMode::QtTest};
    QAbstractItemModelTester listTester {controller.warnings(), QAbstractItemModelTester::FailureReportingMode::QtTest};
    QAbstractItemModelTester rowsTester {controller.specRows(), QAbstractItemModelTester::FailureReportingMode::QtTest};

    // The first argument of the message signal is its text; the second, a display time, is checked
    // in the export test.
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last().at(0).toString(); }
    int goodsRow(const QString& name) { return rowOf(*controller.goods(), name); }
    // Lets the reloads after a change land.
    void settle() { QTRY_VERIFY(!controller.warningsLoading() && controller.goodsLoaded()); TestSupport::settle(20); }
};

} // namespace

class TestExtensionViews : public QObject {
    Q_OBJECT

private slots:
    void thresholdEntry_data();
    void thresholdEntry();
    void goodsThresholdSavedAndCleared();
    void kindBadgeAndGoodsDescriptions();
    void batchSetForKind();
    void specDialogRefuses_data();
    void specDialogRefuses();
    void specRowWithOnlyMinimumUsesGoodsMaximum();
    void warningListFormsAndSearch();
    void exportWritesWorkbookUnderFreeName();
    void specTemplates();
    void unitListsKeepAdditionsThroughDeletion();
    void goodsUnitPairs();
};

void TestExtensionViews::thresholdEntry_data()
{
    QTest::addColumn<QString>("maxText");
    QTest::addColumn<QString>("minText");
    QTest::addColumn<QString>("error"); // empty: taken
    // Equality is refused, so the maximum has to be strictly greater, not just no smaller.
    QTest::newRow("max equal to min") << "10" << "10" << "最高库存必须大于最低库存";
    QTest::newRow("max below min") << "5" << "8" << "最高库存必须大于最低库存";
    // Either limit may be left out, and then there is no pair to compare.
    QTest::newRow("max only") << "10" << "" << "";
    QTest::newRow("min only, spaces around") << "" << " 3 " << "";
    QTest::newRow("both empty") << "" << "" << "";
    QTest::newRow("decimals") << "12.5" << "12.25" << "";
    QTest::newRow("max not a number") << "abc" << "3" << "最高库存请输入有效数字";
    // Both texts are invalid here, and the expected message is the one for the maximum, which
    // fixes the order of the checks.
    QTest::newRow("max checked before min") << "1x" << "y" << "最高库存请输入有效数字";
    QTest::newRow("min not a number") << "10" << "少" << "最低库存请输入有效数字";
    QTest::newRow("infinity is no number") << "inf" << "" << "最高库存请输入有效数字";
}

void TestExtensionViews::thresholdEntry()
{
    QFETCH(QString, maxText);
    QFETCH(QString, minText);
    QFETCH(QString, error);
    ThresholdForm form;
    form.start(maxText, minText);
    // accept must succeed exactly for the rows that expect no error text, and the text itself is
    // compared next.
    QCOMPARE(form.accept(), error.isEmpty());
    QCOMPARE(form.error(), error);
    // A fresh start clears the line.
    form.start({}, {});
    QCOMPARE(form.error(), QString());
}

void TestExtensionViews::goodsThresholdSavedAndCleared()
{
    Shop shop;
    shop.goods(kDrinks, QStringLiteral("可乐"), 3);
    shop.goods(kDrinks, QStringLiteral("雪碧"), 40);
    // 雪碧 holds 40, over this maximum of 30, and so is in the list from the start.
    shop.extension.setGoodsThreshold(kDrinks, QStringLiteral("雪碧"), 30, std::nullopt);
    WarningScreen screen(shop);
    QCOMPARE(warningNames(*screen.controller.warnings()), QStringLiteral("雪碧"));
    await(screen.controller.selectKindTask(kDrinks));

    // Opening does two things: it returns the texts the dialog shows, and it makes this goods the
    // target of the next saveThreshold.
    const QVariantMap cola = screen.controller.openGoodsThreshold(screen.goodsRow(QStringLiteral("可乐")));
    QCOMPARE(cola.value("title").toString(), QStringLiteral("可乐"));
    QCOMPARE(cola.value("subtitle").toString(), QStringLiteral("当前库存：3"));
    QCOMPARE(cola.value("maxText").toString(), QString());
    // With 3 in stock, the minimum of 5 puts 可乐 on the list as well.
    screen.controller.saveThreshold(QStringLiteral("10"), QStringLiteral("5"));
    QCOMPARE(screen.lastMessage(), QStringLiteral("已保存"));
    screen.settle();
    QCOMPARE(warningNames(*screen.controller.warnings()), QStringLiteral("可乐,雪碧"));

    // Opened again, prefilled; "清除" answers with two empty texts.
    const QVariantMap again = screen.controller.openGoodsThreshold(screen.goodsRow(QStringLiteral("可乐")));
    QCOMPARE(again.value("maxText").toString(), QStringLiteral("10"));
    QCOMPARE(again.value("minText").toString(), QStringLiteral("5"));
    // Clearing goes through the ordinary save: two empty texts mean no limits, and the message
    // changes from saved to cleared.
    screen.controller.saveThreshold({}, {});
    QCOMPARE(screen.lastMessage(), QStringLiteral("已清除「可乐」的预警"));
    screen.settle();
    QCOMPARE(warningNames(*screen.controller.warnings()), QStringLiteral("雪碧"));
    // In SQL, joining with || gives NULL as soon as one side is NULL, and value() would return
    // that as an empty string. A bare "|" thus shows that clearing stores empty texts in both
    // columns, not NULL.
    QCOMPARE(shop.value("select BG_maxGoodsCount || '|' || BG_minGoodsCount from storage_1 where BG_goodsName = ?",
                        QStringLiteral("可乐")),
             QStringLiteral("|"));

    // The row's own "清除" clears at once.
    const int sprite = screen.goodsRow(QStringLiteral("雪碧"));
    QVERIFY(roleOf(*screen.controller.goods(), sprite, "hasGoodsThreshold").toBool());
    // This needs no opened dialog: the row itself names the goods.
    screen.controller.clearGoodsThreshold(sprite);
    QCOMPARE(screen.lastMessage(), QStringLiteral("已清除「雪碧」的预警"));
    screen.settle();
    QCOMPARE(screen.controller.warnings()->rowCount(), 0);
    QVERIFY(!roleOf(*screen.controller.goods(), screen.goodsRow(QStringLiteral("雪碧")), "hasGoodsThreshold").toBool());

    // An answer with nothing opened before it stores nothing.
    const int before = int(screen.messages.size());
    screen.controller.saveThreshold(QStringLiteral("1"), {});
    QCOMPARE(screen.messages.size(), before);
}

void TestExtensionViews::kindBadgeAndGoodsDescriptions()
{
    Shop shop;
    shop.goods(kDrinks, QStringLiteral("可乐"), 3);
    shop.goods(kDrinks, QStringLiteral("雪碧"), 4);
    shop.goods(QStringLiteral("零食"), QStringLiteral("薯片"), 4);
    shop.goods(QStringLiteral("零食"), QStringLiteral("饼干"), 4);
    shop.specGoods(kClothes, QStringLiteral("衬衫"), {{"红", "L", 2, "10", {}}, {"蓝", "M", 3, "10", {}}});
    shop.specGoods(kClothes, QStringLiteral("裤子"), {{"黑", "32", 2, "10", {}}});
    shop.specGoods(kClothes, QStringLiteral("袜子"), {{"白", "", 2, "10", {}}});
    // The seeds cover the different forms: a plain goods with a maximum, a shirt with a fallback
    // and one group of its own, trousers without any limit, and socks with just a fallback
    // minimum.
    shop.extension.setGoodsThreshold(kDrinks, QStringLiteral("可乐"), 10, std::nullopt);
    shop.extension.setGoodsThreshold(kClothes, QStringLiteral("衬衫"), 20, 2.5);
    shop.extension.setSpecThreshold(QStringLiteral("红"), kClothes, QStringLiteral("衬衫"), std::nullopt, 1,
                                    QStringLiteral("L"));
    shop.extension.setGoodsThreshold(kClothes, QStringLiteral("袜子"), std::nullopt, 3);
    WarningScreen screen(shop);

    const WarningKindModel& kinds = *screen.controller.kinds();
    // The badge gives the goods with a threshold out of all goods of the kind. Clothes reach 2 of
    // 3, because a fallback alone, as 袜子 has, already counts.
    QCOMPARE(roleOf(kinds, rowOf(kinds, kDrinks), "badge").toString(), QStringLiteral("已设 1/2"));
    QCOMPARE(roleOf(kinds, rowOf(kinds, kClothes), "badge").toString(), QStringLiteral("已设 2/3"));
    // No goods with a threshold: its goods count instead of a badge.
    QCOMPARE(roleOf(kinds, rowOf(kinds, QStringLiteral("零食")), "badge").toString(), QString());
    QCOMPARE(roleOf(kinds, rowOf(kinds, QStringLiteral("零食")), "total").toInt(), 2);

    // accent is expected to be true exactly for the goods that have some threshold, whether their
    // own, a fallback or one on a group.
    struct Expected {
        QString kind;
        QString name;
        QString description;
        bool accent;
    };
    // "1/2 组已设" counts the groups with limits of their own and is left out when there are none, as
    // for 袜子. A missing limit reads 不限, and 2.5 keeps its decimals while 20 shows none.
    const QList<Expected> expected {
        {kDrinks, QStringLiteral("可乐"), QStringLiteral("最高：10   最低：不限"), true},
        {kDrinks, QStringLiteral("雪碧"), QStringLiteral("未设置预警"), false},
        {kClothes, QStringLiteral("衬衫"), QStringLiteral("规格预警：1/2 组已设，兜底 20/2.5"), true},
        {kClothes, QStringLiteral("裤子"), QStringLiteral("规格商品 · 点击按规格组设置预警"), false},
        {kClothes, QStringLiteral("袜子"), QStringLiteral("规格预警：兜底 不限/3"), true},
    };
    for (const Expected& goods : expected) {
        // The goods list holds one kind at a time, so the kind is chosen again for each entry
        // before its row is looked up.
        await(screen.controller.selectKindTask(goods.kind));
        QCOMPARE(roleOf(kinds, rowOf(kinds, goods.kind), "selected").toBool(), true);
        const int row = screen.goodsRow(goods.name);
        QVERIFY2(row >= 0, qPrintable(goods.name));
        QCOMPARE(roleOf(*screen.controller.goods(), row, "description").toString(), goods.description);
        QCOMPARE(roleOf(*screen.controller.goods(), row, "accent").toBool(), goods.accent);
    }
}

void TestExtensionViews::batchSetForKind()
{
    Shop shop;
    shop.goods(kDrinks, QStringLiteral("可乐"), 3);
    shop.goods(kDrinks, QStringLiteral("雪碧"), 60);
    shop.goods(QStringLiteral("零食"), QStringLiteral("薯片"), 1);
    WarningScreen screen(shop);
    // Without a chosen kind there is nothing to apply a batch to, so the answer is an empty map
    // instead of dialog texts.
    QVERIFY(screen.controller.openKindThreshold().isEmpty()); // no kind chosen yet
    await(screen.controller.selectKindTask(kDrinks));

    const QVariantMap dialog = screen.controller.openKindThreshold();
    QCOMPARE(dialog.value("title").toString(), QStringLiteral("批量设置「饮料」"));
    QCOMPARE(dialog.value("subtitle").toString(), QStringLiteral("将应用到该种类下的全部商品"));
    // One pair of limits goes to both drinks with opposite results: 可乐 with 3 is under 5, and 雪碧
    // with 60 is over 50.
    screen.controller.saveThreshold(QStringLiteral("50"), QStringLiteral("5"));
    QCOMPARE(screen.lastMessage(), QStringLiteral("已批量保存"));
    screen.settle();
    QCOMPARE(warningNames(*screen.controller.warnings()), QStringLiteral("可乐,雪碧"));
    QCOMPARE(roleOf(*screen.controller.kinds(), rowOf(*screen.controller.kinds(), kDrinks), "badge").toString(),
             QStringLiteral("已设 2/2"));
    QCOMPARE(shop.value("select BG_maxGoodsCount from storage_1 where BG_goodsName = ?", QStringLiteral("薯片")),
             QString());

    // The returned texts are not needed here; the call is made because it sets the kind as target
    // for the save that follows.
    screen.controller.openKindThreshold();
    screen.controller.saveThreshold({}, {});
    QCOMPARE(screen.lastMessage(), QStringLiteral("已清除「饮料」全部预警"));
    screen.settle();
    QCOMPARE(screen.controller.warnings()->rowCount(), 0);
}

void TestExtensionViews::specDialogRefuses_data()
{
    QTest::addColumn<QString>("fallbackMax");
    QTest::addColumn<QString>("fallbackMin");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("rowMax");
    QTest::addColumn<QString>("rowMin");
    QTest::addColumn<QString>("error");
    // The row texts are empty, so the row number 0 has no effect and the fallback alone causes the
    // refusal.
    QTest::newRow("fallback equal") << "5" << "5" << 0 << "" << "" << "兜底预警的最高库存必须大于最低库存";
    // The fallback (1 and 2) and the row (1 and 9) are both wrong; the expected message shows that
    // the fallback is checked first.
    QTest::newRow("fallback before the rows") << "1" << "2" << 0 << "1" << "9" << "兜底预警的最高库存必须大于最低库存";
    QTest::newRow("a row, by its label") << "" << "" << 1 << "3" << "4" << "「蓝 · M」最高库存必须大于最低库存";
    // Row 2 has neither colour nor size, so the message uses the label 默认规格 in their place.
    QTest::newRow("the default specification") << "" << "" << 2 << "2" << "2" << "「默认规格」最高库存必须大于最低库存";
}

void TestExtensionViews::specDialogRefuses()
{
    QFETCH(QString, fallbackMax);
    QFETCH(QString, fallbackMin);
    QFETCH(int, row);
    QFETCH(QString, rowMax);
    QFETCH(QString, rowMin);
    QFETCH(QString, error);
    Shop shop;
    // The dialog rows keep the order of these entries, and the row column of the test data counts
    // on it: 0 is 红 · L, 1 is 蓝 · M and 2 is the entry without colour and size.
    shop.specGoods(kClothes, QStringLiteral("衬衫"), {{"红", "L", 2, "10", {}}, {"蓝", "M", 3, "10", {}}, {"", "", 1, "10", {}}});
    WarningScreen screen(shop);
    await(screen.controller.selectKindTask(kClothes));
    // Keeps the stored specification text, to be compared after the refused save.
    const QString before = shop.value("select BG_goodsParamsArr from storage_1");
    QVERIFY(screen.controller.openSpecDialog(0));
    QCOMPARE(screen.controller.specTitle(), QStringLiteral("衬衫 · 规格预警"));
    QCOMPARE(roleOf(*screen.controller.specRows(), 2, "label").toString(), QStringLiteral("默认规格"));
    QCOMPARE(roleOf(*screen.controller.specRows(), 1, "stock").toString(), QStringLiteral("库存 3"));
    // These setters change only what the dialog holds; nothing reaches the database before
    // saveSpecDialog.
    screen.controller.setFallbackMaxText(fallbackMax);
    screen.controller.setFallbackMinText(fallbackMin);
    screen.controller.specRows()->setMaxText(row, rowMax);
    screen.controller.specRows()->setMinText(row, rowMin);
    QVERIFY(!screen.controller.saveSpecDialog());
    QCOMPARE(screen.controller.specError(), error);
    // A refusal must not leave the dialog marked as saving.
    QVERIFY(!screen.controller.specSaving());
    // A refused save is all or nothing: neither the specifications nor the goods' own maximum may
    // change, even when only one of them was wrong.
    QCOMPARE(shop.value("select BG_goodsParamsArr from storage_1"), before);
    QCOMPARE(shop.value("select BG_maxGoodsCount from storage_1"), QString());
}

void TestExtensionViews::specRowWithOnlyMinimumUsesGoodsMaximum()
{
    Shop shop;
    shop.specGoods(kClothes, QStringLiteral("衬衫"), {{"红", "L", 20, "10", {}}, {"蓝", "M", 3, "10", {}}});
    shop.goods(kClothes, QStringLiteral("外套"), 1); // not a specification goods
    WarningScreen screen(shop);
    await(screen.controller.selectKindTask(kClothes));
    // A plain goods has no specification rows to edit, so opening is refused and the dialog is not
    // to be shown.
    QVERIFY(!screen.controller.openSpecDialog(screen.goodsRow(QStringLiteral("外套"))));
    QVERIFY(screen.controller.openSpecDialog(screen.goodsRow(QStringLiteral("衬衫"))));
    // Only two of the six limits are filled in: the fallback maximum and the minimum of row 0.
    screen.controller.setFallbackMaxText(QStringLiteral("10"));
    screen.controller.specRows()->setMinText(0, QStringLiteral("1"));
    QVERIFY(screen.controller.saveSpecDialog());
    QCOMPARE(screen.controller.specError(), QString());
    QCOMPARE(screen.lastMessage(), QStringLiteral("已保存「衬衫」的规格预警"));

    const QList<WarningGoods> stored = shop.extension.fetchWarningGoods(kClothes);
    const auto shirt = std::find_if(stored.cbegin(), stored.cend(), [](const WarningGoods& g) { return g.goodsName == QStringLiteral("衬衫"); });
    QVERIFY(shirt != stored.cend());
    // Each limit is stored where it was typed. The fallback is a number on the goods, and the rows
    // hold texts that stay empty if untouched, so the fallback is not copied into them and goes on
    // applying to rows without a limit.
    QCOMPARE(shirt->maxCount, std::optional<double>(10));
    QCOMPARE(shirt->specs.at(0).minGoodsCount, QStringLiteral("1"));
    QCOMPARE(shirt->specs.at(0).maxGoodsCount, QString());
    QCOMPARE(shirt->specs.at(1).minGoodsCount, QString());
    // Red holds 20, above the goods' maximum of 10 that it falls back on.
    screen.settle();
    const InventoryWarningModel& list = *screen.controller.warnings();
    QCOMPARE(warningNames(list), QStringLiteral("衬衫 (红 · L)"));
    QVERIFY(roleOf(list, 0, "isOver").toBool());
    // The line shows the limits in effect, the row's own minimum of 1 beside the fallback maximum
    // of 10. Only its end is compared, as the update time before it varies.
    QVERIFY(roleOf(list, 0, "detail").toString().endsWith(QStringLiteral("   下限: 1.00   上限: 10.00")));
    // The dialog opens again with what was stored.
    QVERIFY(screen.controller.openSpecDialog(screen.goodsRow(QStringLiteral("衬衫"))));
    QCOMPARE(screen.controller.fallbackMaxText(), QStringLiteral("10"));
    QCOMPARE(roleOf(*screen.controller.specRows(), 0, "minText").toString(), QStringLiteral("1"));
}

void TestExtensionViews::warningListFormsAndSearch()
{
    InventoryWarningModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The model is tested on its own with finished items: kind, name, stock, minimum, maximum,
    // unit, time and whether the stock is over. The two items with false make up the low count,
    // the one with true the high count.
    model.setItems({{kDrinks, QStringLiteral("Cola 可乐"), 2, 5, std::nullopt, QStringLiteral("箱"), QStringLiteral("2026.03.05 09:07"), false},
                    {kClothes, QStringLiteral("衬衫 (红 · L)"), 12.345, 1, 10, {}, {}, true},
                    {kDrinks, QStringLiteral("雪碧"), 0, 0, 8, {}, {}, false}});
    QCOMPARE(model.lowCount(), 2);
    QCOMPARE(model.highCount(), 1);
    QCOMPARE(roleOf(model, 0, "title").toString(), QStringLiteral("饮料 / Cola 可乐"));
    // Limits in the detail line have two decimals, and a missing one is a dash. The alert texts
    // below have one decimal, so 12.345 appears there as 12.3.
    QCOMPARE(roleOf(model, 0, "detail").toString(), QStringLiteral("更新时间: 2026.03.05 09:07   下限: 5.00   上限: -"));
    QCOMPARE(roleOf(model, 0, "quantity").toString(), QStringLiteral("2.00箱"));
    QCOMPARE(roleOf(model, 0, "alertLimit").toString(), QStringLiteral("低于下限 5.0"));
    QCOMPARE(roleOf(model, 1, "alertLimit").toString(), QStringLiteral("超上限 10.0"));
    QCOMPARE(roleOf(model, 1, "alertCount").toString(), QStringLiteral("12.3"));

    // Kind and name together, any case, spaces around ignored; the badges stay over all items.
    model.setSearch(QStringLiteral("  饮料 cola "));
    // 雪碧 is a drink too but has no "cola" in its name, so matching the kind alone is not enough.
    QCOMPARE(warningNames(model), QStringLiteral("Cola 可乐"));
    model.setSearch(QStringLiteral("服装"));
    QCOMPARE(warningNames(model), QStringLiteral("衬衫 (红 · L)"));
    // shownItems follows the search while totalCount stays at all three items.
    QCOMPARE(model.shownItems().size(), 1);
    QCOMPARE(model.totalCount(), 3);
    model.setSearch(QStringLiteral("茶"));
    QCOMPARE(model.rowCount(), 0);
    // Even with no row shown, the low count is still 2, since it is taken over the unfiltered
    // items.
    QCOMPARE(model.lowCount(), 2);
    model.setSearch({});
    QCOMPARE(model.rowCount(), 3);
}

void TestExtensionViews::exportWritesWorkbookUnderFreeName()
{
    Shop shop;
    shop.goods(kDrinks, QStringLiteral("可乐"), 2);
    shop.specGoods(kClothes, QStringLiteral("衬衫"), {{"红", "L", 20, "10", {}}});
    // Gives one row of each sort: 可乐 with 2 is under 5, and the shirt group with 20 is over the
    // fallback maximum of 10.
    shop.extension.setGoodsThreshold(kDrinks, QStringLiteral("可乐"), std::nullopt, 5);
    shop.extension.setGoodsThreshold(kClothes, QStringLiteral("衬衫"), 10, 1.5);
    WarningScreen screen(shop);
    QTemporaryDir downloads;
    // The folder is passed in, so the test writes to a temporary directory and not to the user's
    // downloads.
    await(screen.controller.exportTask(downloads.path()));
    QCOMPARE(screen.lastMessage(), QStringLiteral("库存预警已导出到下载目录"));
    QCOMPARE(screen.messages.last().at(1).toInt(), InventoryWarningController::kExportMessageMs);
    const QStringList files = QDir(downloads.path()).entryList({QStringLiteral("*.xlsx")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    // The rest of the name depends on the time of the export, so only the prefix can be compared.
    QVERIFY(files.first().startsWith(WarningWorkbook::kFilePrefix));

    XlsxReader reader;
    QVERIFY2(reader.open(QDir(downloads.path()).filePath(files.first())), qPrintable(reader.error()));
    QCOMPARE(reader.sheetNames(), QStringList {QStringLiteral("库存预警")});
    const auto sheet = reader.sheet(0);
    QVERIFY(sheet);
    // Cells are addressed as row and column, both from 1, while the sheet index starts at 0. The
    // headings are in row 3 and the data begins in row 4, so two warnings end at row 5.
    QCOMPARE(sheet->text(3, 1), QStringLiteral("商品种类"));
    QCOMPARE(sheet->text(3, 8), QStringLiteral("更新时间"));
    QCOMPARE(sheet->lastRow(), 5);
    QCOMPARE(sheet->text(4, 2), QStringLiteral("可乐"));
    QCOMPARE(sheet->text(4, 3), QStringLiteral("低库存"));
    // Counts and limits are read as numbers, which shows that they were not written as text.
    QCOMPARE(sheet->cell(4, 4)->number, 2.0);
    QCOMPARE(sheet->cell(4, 6)->number, 5.0);
    QVERIFY(!sheet->cell(4, 7)); // no maximum: an empty cell
    QCOMPARE(sheet->text(5, 2), QStringLiteral("衬衫 (红 · L)"));
    QCOMPARE(sheet->text(5, 3), QStringLiteral("超上限"));
    QCOMPARE(sheet->cell(5, 6)->number, 1.5);
    QCOMPARE(sheet->cell(5, 7)->number, 10.0);

    // A name already taken gets a number, and the first file stays.
    const QDateTime time(QDate(2026, 3, 5), QTime(9, 7, 2));
    const QString first = WarningWorkbook::write({}, downloads.path(), time).path;
    const QString second = WarningWorkbook::write({}, downloads.path(), time).path;
    QVERIFY(first.endsWith(QStringLiteral("库存预警-20260305_090702.xlsx")));
    QVERIFY(second.endsWith(QStringLiteral("库存预警-20260305_090702 (2).xlsx")));
    QVERIFY(QFileInfo::exists(first));
    // No folder to write to is said so, not reported as done.
    QVERIFY(!WarningWorkbook::write({}, QStringLiteral("/proc/no-such-folder"), time).ok());
}

void TestExtensionViews::specTemplates()
{
    Shop shop;
    // The second group has an empty title and lists 红 twice, which the default title, the count
    // and the removal below depend on.
    shop.addTemplate(QStringLiteral("color"), QStringLiteral(R"(["常用",""])"), QStringLiteral(R"([["黑","白"],["红","蓝","红"]])"));
    shop.addTemplate(QStringLiteral("size"), QStringLiteral(R"(["尺码"])"), QStringLiteral(R"([["M","L"]])"));
    shop.addTemplate(QStringLiteral("color"), QStringLiteral(R"(["第二"])"), QStringLiteral(R"([["金"]])"));
    GoodsSpecsController specs;
    QAbstractItemModelTester tester(specs.groups(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy messages(&specs, &GoodsSpecsController::message);
    specs.setDatabase(&shop.app);
    await(specs.reloadTask());

    // Two groups of the first colour template; the second colour template is not shown.
    const SpecGroupModel& groups = *specs.groups();
    QCOMPARE(groups.rowCount(), 2);
    QCOMPARE(roleOf(groups, 0, "title").toString(), QStringLiteral("常用"));
    QCOMPARE(roleOf(groups, 1, "title").toString(), QStringLiteral("默认分组"));
    // The count is over the entries as stored, so the repeated 红 is counted twice: 3, not 2.
    QCOMPARE(roleOf(groups, 1, "countText").toString(), QStringLiteral("3 项"));

    // An option already there changes nothing.
    QVERIFY(!specs.addOption(0, QStringLiteral("黑")));
    // Blank text is refused just like a duplicate, and the stored arrays stay as they were seeded.
    QVERIFY(!specs.addOption(0, QStringLiteral("  ")));
    QCOMPARE(shop.templateOptions(1), QStringLiteral(R"([["黑","白"],["红","蓝","红"]])"));
    // The index is that of the group within the shown template. Only this group's array grows; the
    // other is written back unchanged.
    QVERIFY(specs.addOption(0, QStringLiteral("灰")));
    QCOMPARE(roleOf(groups, 0, "options").toStringList(), (QStringList {"黑", "白", "灰"}));
    // Both occurrences go.
    QVERIFY(specs.removeOption(1, QStringLiteral("红")));
    QCOMPARE(messages.last().at(0).toString(), QStringLiteral("已删除「红」"));
    // Reloading reads the groups back from the database, so the options compared below are the
    // stored ones and not just the edited copy in memory.
    await(specs.reloadTask());
    QCOMPARE(shop.templateOptions(1), QStringLiteral(R"([["黑","白","灰"],["蓝"]])"));
    // The second colour template also contains options but is not the one being edited, so it must
    // stay untouched.
    QCOMPARE(shop.templateOptions(3), QStringLiteral(R"([["金"]])"));
    QCOMPARE(roleOf(groups, 1, "options").toStringList(), QStringList {"蓝"});

    // The switch takes effect at once, with no reload to wait for. From here on index 0 means the
    // size group, and the next addition goes to template 2.
    specs.setColorTab(false);
    QCOMPARE(specs.word(), QStringLiteral("尺码"));
    QCOMPARE(groups.rowCount(), 1);
    QVERIFY(specs.addOption(0, QStringLiteral("XL")));
    QCOMPARE(shop.templateOptions(2), QStringLiteral(R"([["M","L","XL"]])"));

    // No template of a type: no groups.
    shop.exec("delete from goodsParams_1 where BG_paramsType = ?", {QStringLiteral("size")});
    // The row was deleted directly in the database, which the controller cannot notice, so the
    // reload has to be asked for.
    await(specs.reloadTask());
    QCOMPARE(groups.rowCount(), 0);
    // With no groups left, index 0 is out of range and the addition is refused.
    QVERIFY(!specs.addOption(0, QStringLiteral("S")));
}

void TestExtensionViews::unitListsKeepAdditionsThroughDeletion()
{
    Shop shop;
    shop.extension.saveUnits({QStringLiteral("箱"), QStringLiteral("件")}, {QStringLiteral("瓶")});
    UnitManagementController units;
    QSignalSpy messages(&units, &UnitManagementController::message);
    units.setDatabase(&shop.app);
    await(units.reloadTask());
    QVERIFY(units.unitsLoaded());
    QVERIFY(!units.unitsEdited()); // "保存" starts disabled
    // The flag selects the list, true for first units and false for second. A duplicate or a blank
    // name is refused and does not count as an edit.
    QVERIFY(!units.addUnit(true, QStringLiteral("箱")));
    QVERIFY(!units.addUnit(false, QStringLiteral(" ")));
    QVERIFY(!units.unitsEdited());

    QVERIFY(units.addUnit(true, QStringLiteral("桶")));
    QVERIFY(units.unitsEdited());
    QVERIFY(units.addUnit(false, QStringLiteral("包")));
    // Only on screen until a save or a deletion.
    QCOMPARE(shop.extension.fetchUnits().firstUnits, (QStringList {"箱", "件"}));

    units.removeUnit(true, QStringLiteral("件"));
    QCOMPARE(messages.last().at(0).toString(), QStringLiteral("已删除「件」"));
    // Deleting stores both lists as they are on screen, so the pending 桶 and 包 are stored together
    // with the removal of 件. This is also why nothing remains to be saved afterwards.
    const UnitSettings stored = shop.extension.fetchUnits();
    QCOMPARE(stored.firstUnits, (QStringList {"箱", "桶"}));
    QCOMPARE(stored.secondUnits, (QStringList {"瓶", "包"}));
    QVERIFY(!units.unitsEdited());
    QCOMPARE(units.firstUnits(), (QStringList {"箱", "桶"}));

    QVERIFY(units.addUnit(false, QStringLiteral("袋")));
    units.saveUnits();
    QCOMPARE(messages.last().at(0).toString(), QStringLiteral("单位数据已保存"));
    QCOMPARE(shop.extension.fetchUnits().secondUnits, (QStringList {"瓶", "包", "袋"}));
    // Nothing left to save: a second press stores and says nothing.
    QVERIFY(!units.unitsEdited());
    const int said = int(messages.size());
    units.saveUnits();
    QCOMPARE(messages.size(), said);
}

void TestExtensionViews::goodsUnitPairs()
{
    Shop shop;
    shop.goods(kDrinks, QStringLiteral("可乐"), 24);
    shop.goods(kDrinks, QStringLiteral("雪碧"), 6);
    // A goods without a kind, to show that an empty kind can be listed and chosen like any other.
    shop.goods({}, QStringLiteral("散货"), 1);
    shop.extension.saveProductUnit(QStringLiteral("箱"), kDrinks, QStringLiteral("雪碧"), QStringLiteral("瓶"), 12);
    shop.extension.saveUnits({QStringLiteral("箱")}, {QStringLiteral("瓶")});
    UnitManagementController units;
    QAbstractItemModelTester kindsTester(units.kinds(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester goodsTester(units.goods(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    units.setDatabase(&shop.app);
    await(units.reloadTask());
    // Kept apart from the kind's name: an empty name is a valid choice, so it cannot also stand
    // for no choice.
    QVERIFY(!units.kindSelected());

    const UnitKindModel& kinds = *units.kinds();
    const int unsorted = rowOf(kinds, QStringLiteral("未分类"));
    QVERIFY(unsorted >= 0);
    // 未分类 is only the text shown; the role that is passed on to the selection keeps the real,
    // empty kind.
    QCOMPARE(roleOf(kinds, unsorted, "kind").toString(), QString());
    QCOMPARE(roleOf(kinds, rowOf(kinds, kDrinks), "countText").toString(), QStringLiteral("2 个商品"));
    await(units.selectKindTask(QString()));
    QVERIFY(units.kindSelected());
    QCOMPARE(units.goods()->rowCount(), 1);

    await(units.selectKindTask(kDrinks));
    const UnitGoodsModel& goods = *units.goods();
    const int cola = rowOf(goods, QStringLiteral("可乐"));
    QCOMPARE(roleOf(goods, cola, "unitText").toString(), QStringLiteral("未设置单位换算"));
    QCOMPARE(roleOf(goods, rowOf(goods, QStringLiteral("雪碧")), "unitText").toString(), QStringLiteral("1 箱 = 12 瓶"));
    // openGoods returns the stored pair, here 1 箱 = 12 瓶, and makes the goods the target of
    // saveGoodsUnit.
    QCOMPARE(units.openGoods(rowOf(goods, QStringLiteral("雪碧"))).toMap().value("factor").toDouble(), 12.0);
    // No pair is stored for 可乐, so the result is null, but it is now the target all the same. The
    // save below depends on this being the last goods opened.
    QVERIFY(units.openGoods(cola).isNull());

    // A unit added inside the dialog is stored at once and offered from then on.
    QCOMPARE(units.addDialogUnit(true, QStringLiteral("托")), (QStringList {"箱", "托"}));
    QCOMPARE(shop.extension.fetchUnits().firstUnits, (QStringList {"箱", "托"}));
    QCOMPARE(units.firstUnits(), (QStringList {"箱", "托"}));
    // Unlike addUnit, this way of adding stores the name itself and so leaves no pending edit
    // behind.
    QVERIFY(!units.unitsEdited());

    units.saveGoodsUnit(QStringLiteral("托"), QStringLiteral("瓶"), 24);
    // The factor is stored as a real number, which SQLite turns into the text "24.0"; the list
    // shows the same value as 24.
    QCOMPARE(shop.value("select BG_unitNum from storage_1 where BG_goodsName = ?", QStringLiteral("可乐")),
             QStringLiteral("24.0"));
    // The goods list is reloaded after the save, so its text is awaited, and the row is looked up
    // anew at each try.
    QTRY_COMPARE(roleOf(goods, rowOf(goods, QStringLiteral("可乐")), "unitText").toString(), QStringLiteral("1 托 = 24 瓶"));
    // Removing a unit name leaves the pairs stored on goods.
    units.removeUnit(true, QStringLiteral("托"));
    QCOMPARE(shop.value("select BG_firstUnit from storage_1 where BG_goodsName = ?", QStringLiteral("可乐")),
             QStringLiteral("托"));
}

QTEST_MAIN(TestExtensionViews)
#include "tst_extension_views.moc"
