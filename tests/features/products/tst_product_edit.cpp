/*
 * Checks the product edit and gallery controllers without any QML, against a real SQLite shop
 * database in a temporary folder. A test seeds its own Shop with four kinds of goods, often
 * rewrites some columns by SQL, opens a controller on one article, edits it, saves it and reads
 * the stored text back. The main concern is that saving writes the edited fields and leaves the
 * others exactly as stored, even where the page shows them rounded or reformatted. The gallery
 * tests cover how device and server images are merged and how deletion waits for the operation
 * password. Time is fixed throughout, by one clock for bookings and another for the edit page.
 */
#include "database/database_read_pool.h"
#include "database/local_database.h"
#include "features/products/controllers/product_edit_controller.h"
#include "features/products/controllers/product_gallery_controller.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "network/service_hosts.h"
#include "security/operation_password_store.h"
#include "support/auth_test_support.h"
#include "support/test_server.h"
#include "support/test_support.h"
#include "sync/icon_store.h"
#include "ui/app_database.h"
#include "ui/goods_pictures.h"
#include "ui/operation_guard.h"

#include <QAbstractItemModelTester>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <SQLiteCpp/Statement.h>

using TestSupport::await;

namespace {

// A shop database with the edit page's controller over it.
struct Shop {
    // Declared first because the database and the pool open files in this folder: members are
    // built in this order and destroyed in reverse, so the folder is removed last.
    QTemporaryDir dir;
    LocalDatabase database{dir.path()};
    DatabaseReadPool pool{dir.path()};
    AppDatabase app{database, pool};
    // Each booking a minute after the one before, so batches have their own storage times.
    QDateTime clock{QDate(2026, 3, 1), QTime(9, 0)};
    // Each call moves the clock on and returns the new value, so the first booking is at 09:01 and
    // the second at 09:02. The lambda holds a pointer to this Shop and reads clock, so clock
    // stands before repo and a Shop must stay where it was built.
    WarehouseRepository repo{database, [this] { return clock = clock.addSecs(60); }};

    // SQLiteCpp throws on a failing statement, so a mistyped setup stops the test instead of
    // passing unnoticed.
    void exec(const QString& sql) { database.open().exec(sql.toStdString()); }

    // Gives the first column of the first row as text. No row and a null value get their own
    // marks, so neither can be taken for an empty string.
    QString value(const QString& sql)
    {
        SQLite::Statement query(database.open(), sql.toStdString());
        if (!query.executeStep())
            return QStringLiteral("<none>");
        return query.getColumn(0).isNull() ? QStringLiteral("<null>") : QString::fromStdString(query.getColumn(0).getString());
    }

    // Column and name are put into the SQL text as they are, so a name must not contain a single
    // quote. The answer is the stored text itself, which lets a test tell '3.50' from '3.5'.
    QString goods(const char* column, const QString& name)
    {
        return value(QStringLiteral("select %1 from storage_1 where BG_goodsName = '%2'").arg(QLatin1String(column), name));
    }

    // Every column of the goods row (and its batch and serial rows) but the
    // remark and the change time, as stored, nulls marked.
    QString rowText(const QString& name)
    {
        QString all;
        // Writes each row as "column=value|" pairs ending in a line break, so a changed, lost or
        // added row alters the text. A null turned into an empty string shows up as well.
        const auto dump = [&](const QString& sql, const QStringList& skipped) {
            SQLite::Statement query(database.open(), sql.toStdString());
            while (query.executeStep()) {
                for (int i = 0; i < query.getColumnCount(); ++i) {
                    if (skipped.contains(QString::fromUtf8(query.getColumnName(i))))
                        continue;
                    all += query.getColumnName(i) + QStringLiteral("=")
                        + (query.getColumn(i).isNull() ? QStringLiteral("<null>")
                                                       : QString::fromStdString(query.getColumn(i).getString()))
                        + QLatin1Char('|');
                }
                all += QLatin1Char('\n');
            }
        };
        // These two columns are left out because the save under test is meant to change them: the
        // remark is edited and the change time moves on.
        dump(QStringLiteral("select * from storage_1 where BG_goodsName = '%1'").arg(name),
             {QStringLiteral("BG_goodsMark"), QStringLiteral("BG_bg_updateTime")});
        // The rows are ordered by id, so that the texts from before and after a save can be
        // compared.
        dump(QStringLiteral("select * from freshGoodsStorageList_1 where BG_goodsName = '%1' order by BG_bg_id").arg(name), {});
        dump(QStringLiteral("select * from snGoodsInfo_1 where BG_goodsName = '%1' order by BG_bg_id").arg(name), {});
        return all;
    }

    // The controller is given a pointer to app, so the Shop has to outlive it. The database is set
    // before read(), which needs it, and the read has finished when this returns. The page's clock
    // stands at 2026-03-05 10:00, which the expiry texts are worked out from.
    std::unique_ptr<ProductEditController> open(const QString& kind, const QString& name)
    {
        auto controller = std::make_unique<ProductEditController>();
        controller->setProperty("database", QVariant::fromValue(&app));
        controller->setClock([] { return QDateTime(QDate(2026, 3, 5), QTime(10, 0)); });
        await(controller->read(kind, name));
        return controller;
    }
};

// The four goods types, each written the plain way first.
void seed(Shop& shop)
{
    // Five pieces at a cost of 2, so the page shows a total value of 10.
    shop.repo.addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), {}, 1, 5, 2, 3, false, QStringLiteral("旧备注"));
    // Two red L and three blue M, so the goods row counts 5.
    shop.repo.addSpecStockIn(QStringLiteral("服装"), QStringLiteral("衬衫"), {},
                             {{QStringLiteral("红"), QStringLiteral("L"), 2, QStringLiteral("10"), {}},
                              {QStringLiteral("蓝"), QStringLiteral("M"), 3, QStringLiteral("10"), {}}},
                             {}, 30, 1);
    // Two batches of 2 and 3. The first expired on 1 March, before the page's clock, and the
    // second runs until 20 March.
    shop.repo.addFreshStockIn(QStringLiteral("2026.03.01 00:00"), QStringLiteral("食品"), QStringLiteral("牛奶"), {}, {}, 2,
                              4, 6, 1);
    shop.repo.addFreshStockIn(QStringLiteral("2026.03.20 00:00"), QStringLiteral("食品"), QStringLiteral("牛奶"), {}, {}, 3,
                              4, 6, 1);
    // Three serial numbers make a quantity of 3; the count follows from the codes and is not
    // passed separately.
    shop.repo.addSnStockIn(QStringLiteral("数码"), QStringLiteral("手机"), {},
                           {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")}, QStringLiteral("900"), 1200,
                           {}, 1);
}

} // namespace

// Each test that needs goods builds and seeds its own Shop, so the tests share no state and can
// run in any order.
class TestProductEdit : public QObject {
    Q_OBJECT

private slots:
    void numberForms_data();
    void numberForms();
    void untouchedFieldsStayAsStored_data();
    void untouchedFieldsStayAsStored();
    void editedFieldsAreWritten_data();
    void editedFieldsAreWritten();
    void totalAndCostFollowEachOtherOnce();
    void serialGoodsChangeOnlyByRemovingUnits();
    void specificationAndBatchQuantities();
    void tagsAtMostThreeWithoutDuplicates();
    void refusalsAndMissingGoods();
    void renameTakesTheImagesAlong();
    void galleryMergesDeviceAndServerImages();
    void galleryDeleteAsksThePassword();
};

void TestProductEdit::numberForms_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("count: half up, integer goods") << "count" << 7.5 << false << "8";
    // Tells the two ways of rounding apart: rounding half up would give -2 here, while 7.5 gives 8
    // either way.
    QTest::newRow("count: half away from zero") << "count" << -2.5 << false << "-3";
    QTest::newRow("count: decimals kept") << "count" << 2.25 << true << "2.25";
    QTest::newRow("count: whole without point") << "count" << 3.0 << true << "3";
    QTest::newRow("price: zero is empty") << "price" << 0.0 << false << "";
    QTest::newRow("price: whole") << "price" << 3.0 << false << "3";
    QTest::newRow("price: two decimals") << "price" << 3.5 << false << "3.50";
    // Only the display is cut to two decimals. That an unedited cost of 1.2345 stays stored in
    // full is checked in untouchedFieldsStayAsStored().
    QTest::newRow("price: four decimals shown as two") << "price" << 1.2345 << false << "1.23";
    QTest::newRow("total: whole") << "total" << 100.0 << false << "100";
    QTest::newRow("total: cents") << "total" << 9.876 << false << "9.88";
}

void TestProductEdit::numberForms()
{
    QFETCH(QString, form);
    QFETCH(double, value);
    QFETCH(bool, decimals);
    // A form other than "count" or "price" goes to totalForm(). Only the count form looks at the
    // decimals flag.
    const QString text = form == QLatin1String("count") ? ProductEditController::countForm(value, decimals)
        : form == QLatin1String("price")               ? ProductEditController::priceForm(value)
                                                       : ProductEditController::totalForm(value);
    QTEST(text, "text");
}

// Each setup stores a text that would change if the page read it as a number and wrote it back,
// such as '3.50', '1.250' or '12.0'. The last column is the quantity the page shows for it.
void TestProductEdit::untouchedFieldsStayAsStored_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("shownQuantity");
    // These goods do not allow decimals, so 2.5 is shown as 3. A save that wrote the shown value
    // back would add half a piece to the stock.
    QTest::newRow("decimal count on integer goods")
        << "饮料" << "可乐" << "update storage_1 set BG_goodsCount = '2.5', BG_isWeightSalesModel = '' where BG_goodsName = '可乐'"
        << "3";
    QTest::newRow("four-decimal cost and prices with zeros")
        << "饮料" << "可乐"
        << "update storage_1 set BG_averageCostPrice = '1.2345', BG_purchasePrice = '3.50', BG_salePrice = '3' "
           "where BG_goodsName = '可乐'"
        << "5";
    // The flag '1' has to count as "decimals allowed", otherwise the quantity would be shown as 1
    // and not as 1.25.
    QTest::newRow("blank cost, padded count, flag as 1, units as double text")
        << "饮料" << "可乐"
        << "update storage_1 set BG_averageCostPrice = '', BG_goodsCount = '1.250', BG_isWeightSalesModel = '1', "
           "BG_firstUnit = '箱', BG_secondUnit = '瓶', BG_unitNum = '12.0', BG_goodsTag = 'a, b' where BG_goodsName = '可乐'"
        << "1.25";
    QTest::newRow("null columns stay null")
        << "饮料" << "可乐" << "update storage_1 set BG_goodsTag = null, BG_firstUnit = null, BG_unitNum = null where BG_goodsName = '可乐'"
        << "5";
    QTest::newRow("specification goods in the unwrapped form")
        << "服装" << "衬衫"
        << R"(update storage_1 set BG_goodsCount = '5.0', BG_goodsParamsArr = '[{"colorParams":"红","sizeParams":"L","count":"2","purchasePrice":"10.00"}]' where BG_goodsName = '衬衫')"
        << "5";
    // Both batches are set to '2.50', and 2.5 + 2.5 still makes the 5 of the goods row.
    QTest::newRow("dated goods with padded batch counts")
        << "食品" << "牛奶" << "update freshGoodsStorageList_1 set BG_goodsCount = '2.50' where BG_goodsName = '牛奶'"
        << "5";
    // The list has four pieces but three real codes, so the quantity stays 3 and the blank piece
    // has to survive the save.
    QTest::newRow("serial goods with a blank piece in its codes")
        << "数码" << "手机" << "update storage_1 set BG_goodsQRCode = 'A1¥ ¥A2¥A3', BG_goodsCount = '3.0' where BG_goodsName = '手机'"
        << "3";
}

void TestProductEdit::untouchedFieldsStayAsStored()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, setup);
    Shop shop;
    seed(shop);
    shop.exec(setup);
    // Taken after the setup and before the page is opened, so it holds the odd forms themselves.
    const QString before = shop.rowText(name);

    auto edit = shop.open(kind, name);
    QVERIFY(edit->exists());
    QTEST(edit->quantity(), "shownQuantity");
    QSignalSpy saved(edit.get(), &ProductEditController::saved);
    // One real edit is needed so that the save has something to write. The blanks around the text
    // are to be cut off.
    edit->setRemark(QStringLiteral("  只改备注 "));
    edit->save();
    // The signal is counted straight after the call, so the save has to be complete when save()
    // returns.
    QCOMPARE(saved.count(), 1);
    QCOMPARE(shop.goods("BG_goodsMark", name), QStringLiteral("只改备注"));
    QCOMPARE(shop.rowText(name), before);
}

void TestProductEdit::editedFieldsAreWritten_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::newRow("quantity") << "quantity" << QVariant("7") << "BG_goodsCount" << "7";
    // A lone point is no number. The stored 2.5 has to stay, and must be replaced neither by 0 nor
    // by the rounded 3 on screen.
    QTest::newRow("quantity that does not parse keeps the count") << "quantity" << QVariant(".") << "BG_goodsCount" << "2.5";
    QTest::newRow("average cost") << "averageCost" << QVariant("1.5") << "BG_averageCostPrice" << "1.5";
    QTest::newRow("purchase price") << "purchasePrice" << QVariant("3.50") << "BG_purchasePrice" << "3.5";
    // A cleared price is stored as 0, the counterpart of the price form, which shows 0 as an empty
    // field.
    QTest::newRow("sale price cleared") << "salePrice" << QVariant("") << "BG_salePrice" << "0";
    QTest::newRow("decimals allowed") << "allowDecimal" << QVariant(true) << "BG_isWeightSalesModel" << "yes";
    QTest::newRow("barcode trimmed") << "barcode" << QVariant(" 690 ") << "BG_goodsQRCode" << "690";
    QTest::newRow("kind") << "kind" << QVariant("零食") << "BG_goodsKind" << "零食";
}

void TestProductEdit::editedFieldsAreWritten()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(QString, column);
    Shop shop;
    seed(shop);
    // Gives the count and the cost forms that the page shows rounded, so that a row which keeps
    // the count can prove that 2.5 survives.
    shop.exec(QStringLiteral("update storage_1 set BG_goodsCount = '2.5', BG_averageCostPrice = '1.2345' where BG_goodsName = '可乐'"));
    auto edit = shop.open(QStringLiteral("饮料"), QStringLiteral("可乐"));
    // setProperty() answers false for a name the class does not declare, so a misspelt row fails
    // here.
    QVERIFY(edit->setProperty(property.toUtf8().constData(), value));
    QVERIFY(edit->hasChanges());
    edit->save();
    QTEST(shop.goods(column.toUtf8().constData(), QStringLiteral("可乐")), "stored");
}

void TestProductEdit::totalAndCostFollowEachOtherOnce()
{
    Shop shop;
    seed(shop);
    auto edit = shop.open(QStringLiteral("饮料"), QStringLiteral("可乐"));
    QCOMPARE(edit->totalValue(), QStringLiteral("10")); // 5 × 2
    // 8 × 2 = 16: a new quantity recomputes the total from the cost.
    edit->setQuantity(QStringLiteral("8"));
    QCOMPARE(edit->totalValue(), QStringLiteral("16"));
    QSignalSpy changed(edit.get(), &ProductEditController::changed);
    edit->setTotalValue(QStringLiteral("100"));
    // 100 / 8 = 12.50: a typed total recomputes the cost. If that in turn set the total again, the
    // two would chase each other, hence the single changed signal below.
    QCOMPARE(edit->averageCost(), QStringLiteral("12.50"));
    QCOMPARE(edit->totalValue(), QStringLiteral("100")); // the total is not computed back
    QCOMPARE(changed.count(), 1);
    // Nothing is written while either value is not above 0.
    edit->setQuantity(QStringLiteral("0"));
    // With a quantity of 0 the total keeps its last value.
    QCOMPARE(edit->totalValue(), QStringLiteral("100"));
    edit->setTotalValue(QStringLiteral("50"));
    // 50 / 0 has no result, so the cost stays at 12.50 as well.
    QCOMPARE(edit->averageCost(), QStringLiteral("12.50"));
    // The quantity is above 0 again, but the cost is not worked out from the 50 typed meanwhile:
    // 50 / 8 would be 6.25, while 12.5 is stored.
    edit->setQuantity(QStringLiteral("8"));
    edit->save();
    QCOMPARE(shop.goods("BG_averageCostPrice", QStringLiteral("可乐")), QStringLiteral("12.5"));
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("可乐")), QStringLiteral("8"));
}

void TestProductEdit::serialGoodsChangeOnlyByRemovingUnits()
{
    Shop shop;
    seed(shop);
    auto edit = shop.open(QStringLiteral("数码"), QStringLiteral("手机"));
    // Watches the model until the end of the test and fails it if rows are removed without the
    // proper signals.
    QAbstractItemModelTester tester(edit->serialRows());
    QCOMPARE(edit->goodsType(), QStringLiteral("serial"));
    QCOMPARE(edit->badgeText(), QStringLiteral("SN商品"));
    QVERIFY(edit->quantityReadOnly());
    QVERIFY(!edit->decimalSwitchEnabled());
    QCOMPARE(edit->quantityHint(), QStringLiteral("由SN条码决定"));
    QCOMPARE(edit->serialRows()->rowCount(), 3);
    QCOMPARE(edit->serialRows()->rows().at(0).line1, QStringLiteral("入库金额：￥900"));
    QCOMPARE(edit->serialRows()->rows().at(0).line2, QStringLiteral("标签：无"));

    QSignalSpy toasts(edit.get(), &ProductEditController::toastRequested);
    // For serial goods there is no quantity editor to open, so the answer is empty and the user
    // gets a message instead. Other goods answer "spec" or "date".
    QCOMPARE(edit->quantityAction(), QString());
    QCOMPARE(toasts.takeFirst().at(0).toString(), QStringLiteral("请通过删除 SN 条码调整数量"));
    edit->setQuantity(QStringLiteral("9")); // not typed into
    QCOMPARE(edit->quantity(), QStringLiteral("3"));

    // Index 1 is A2. Its removal lowers the quantity from 3 to 2 in the page at once; the database
    // follows with the save.
    edit->removeSerial(1);
    QCOMPARE(edit->quantity(), QStringLiteral("2"));
    QCOMPARE(edit->serialRows()->rowCount(), 2);
    edit->save();
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("手机")), QStringLiteral("2"));
    // The remaining codes are joined again with ¥. The goods row and the serial table have to
    // agree, so the row of A2 must be gone as well.
    QCOMPARE(shop.goods("BG_goodsQRCode", QStringLiteral("手机")), QStringLiteral("A1¥A3"));
    QCOMPARE(shop.value(QStringLiteral("select count(*) from snGoodsInfo_1 where BG_snCode = 'A2'")), QStringLiteral("0"));
    QCOMPARE(shop.value(QStringLiteral("select count(*) from snGoodsInfo_1")), QStringLiteral("2"));
}

void TestProductEdit::specificationAndBatchQuantities()
{
    Shop shop;
    seed(shop);
    auto shirt = shop.open(QStringLiteral("服装"), QStringLiteral("衬衫"));
    QAbstractItemModelTester specTester(shirt->specRows());
    QCOMPARE(shirt->goodsType(), QStringLiteral("spec"));
    QVERIFY(!shirt->decimalSwitchEnabled());
    // The answer names the editor the page should open for this type of goods.
    QCOMPARE(shirt->quantityAction(), QStringLiteral("spec"));
    const QVariantList rows = shirt->quantityRows();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).toMap().value("label").toString(), QStringLiteral("红 · L"));
    QCOMPARE(shirt->specRows()->rows().at(0).line1, QStringLiteral("进价 10   售价 30"));
    // One number for each row of quantityRows(), in the same order; the quantity becomes their
    // sum, 4 + 1 = 5.
    shirt->applyQuantities({4, 1});
    QCOMPARE(shirt->quantity(), QStringLiteral("5"));
    QCOMPARE(shirt->specRows()->rows().at(0).trailing, QStringLiteral("×4"));
    // The numbers replace the earlier ones and are not added to them: 4 + 3 = 7 is stored, not 12.
    shirt->applyQuantities({4, 3});
    shirt->save();
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("衬衫")), QStringLiteral("7"));
    // Read back through the repository, to show that the single specifications were saved and not
    // just their sum.
    const ProductDetail stored = *shop.repo.fetchProductDetail(QStringLiteral("服装"), QStringLiteral("衬衫"), 1);
    QCOMPARE(stored.specs.at(0).count, 4.0);
    QCOMPARE(stored.specs.at(1).count, 3.0);

    // Batches: the expiry state against the page's clock (2026-03-05 10:00).
    auto milk = shop.open(QStringLiteral("食品"), QStringLiteral("牛奶"));
    QAbstractItemModelTester batchTester(milk->batchRows());
    QCOMPARE(milk->badgeText(), QStringLiteral("生鲜商品"));
    QCOMPARE(milk->batchRows()->rowCount(), 2);
    QCOMPARE(milk->batchRows()->rows().at(0).status, QStringLiteral("已过期"));
    QVERIFY(milk->batchRows()->rows().at(0).alert);
    // From 5 March 10:00 to 20 March 00:00 is 14 days and 14 hours, which is shown as 15 days.
    QCOMPARE(milk->batchRows()->rows().at(1).status, QStringLiteral("未过期：15 天后过期"));
    QCOMPARE(milk->batchRows()->rows().at(1).line1, QStringLiteral("过期时间：2026.03.20 00:00"));
    // "无" stands for goods without a date. They have no expiry state at any time, so the real
    // clock does no harm here.
    QCOMPARE(ProductEditController::expiryState(QStringLiteral("无"), QDateTime::currentDateTime()), QString());
    QCOMPARE(milk->quantityAction(), QStringLiteral("date"));
    // The emptied batch keeps its row with a count of 0, as the "0,3" below shows; it is not
    // deleted.
    milk->applyQuantities({0, 3});
    QCOMPARE(milk->quantity(), QStringLiteral("3"));
    milk->save();
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("牛奶")), QStringLiteral("3"));
    QCOMPARE(shop.value(QStringLiteral("select group_concat(BG_goodsCount) from freshGoodsStorageList_1")),
             QStringLiteral("0,3"));
}

void TestProductEdit::tagsAtMostThreeWithoutDuplicates()
{
    Shop shop;
    seed(shop);
    auto edit = shop.open(QStringLiteral("饮料"), QStringLiteral("可乐"));
    QSignalSpy toasts(edit.get(), &ProductEditController::toastRequested);
    // Five attempts leave three tags: the blanks around 冰 are cut off, the second 甜 is a duplicate
    // and the text of two blanks is empty.
    for (const char* tag : {"甜", " 冰 ", "甜", "  ", "热卖"})
        edit->addTag(QString::fromUtf8(tag));
    QCOMPARE(edit->tags(), (QStringList{"甜", "冰", "热卖"}));
    QCOMPARE(toasts.count(), 0); // a duplicate or an empty text is ignored silently
    // A new tag beyond the limit is refused with a message, unlike the duplicate and the empty
    // text before.
    edit->addTag(QStringLiteral("第四"));
    QCOMPARE(edit->tags().size(), 3);
    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), QStringLiteral("最多添加 3 个标签"));
    edit->removeTag(0);
    edit->save();
    // The tags are stored in one column, joined by commas in the order they were added, without
    // the first one.
    QCOMPARE(shop.goods("BG_goodsTag", QStringLiteral("可乐")), QStringLiteral("冰,热卖"));
}

void TestProductEdit::refusalsAndMissingGoods()
{
    Shop shop;
    seed(shop);
    auto missing = shop.open(QStringLiteral("饮料"), QStringLiteral("没有"));
    QVERIFY(!missing->loading());
    QVERIFY(!missing->exists());

    auto edit = shop.open(QStringLiteral("饮料"), QStringLiteral("可乐"));
    QSignalSpy toasts(edit.get(), &ProductEditController::toastRequested);
    QSignalSpy saved(edit.get(), &ProductEditController::saved);
    // The shirt belongs to another kind, 服装, and is still refused: a goods name has to be unique
    // over all kinds.
    edit->setName(QStringLiteral("衬衫"));
    edit->save();
    QCOMPARE(toasts.takeFirst().at(0).toString(), QStringLiteral("库中已存在该商品名"));
    // The refusal has to end the saving state, or the page could not try again.
    QVERIFY(!edit->saving());
    QCOMPARE(edit->name(), QStringLiteral("衬衫")); // the edits stay on screen

    // The goods went away while the page was open: nothing reports success.
    edit->setName(QStringLiteral("可乐"));
    // Removes the row behind the controller's back, so the save finds nothing to change.
    shop.exec(QStringLiteral("delete from storage_1 where BG_goodsName = '可乐'"));
    edit->save();
    QCOMPARE(toasts.takeFirst().at(0).toString(), QStringLiteral("商品不存在或已被删除"));
    // The spy has been there since before the first attempt, so this covers both refusals.
    QCOMPARE(saved.count(), 0);
}

void TestProductEdit::renameTakesTheImagesAlong()
{
    Shop shop;
    seed(shop);
    auto edit = shop.open(QStringLiteral("饮料"), QStringLiteral("可乐"));
    // The picker hands over a file URL, while the image is kept as a plain local path.
    edit->pickImage(QStringLiteral("file:///pictures/cola.png"));
    QCOMPARE(edit->imageUrl(), QStringLiteral("/pictures/cola.png"));
    QVERIFY(edit->hasChanges());
    edit->setName(QStringLiteral(" 可口可乐 "));
    QCOMPARE(edit->storedName(), QStringLiteral("可乐")); // the gallery opens under the stored key until the save
    edit->save();
    // Images are filed under kind and name. Had the rename left them behind, the new name would
    // show none and the old one would still hold one.
    QCOMPARE(shop.repo.fetchGoodsImages(QStringLiteral("饮料"), QStringLiteral("可口可乐")).size(), 1);
    QCOMPARE(shop.repo.fetchGoodsImages(QStringLiteral("饮料"), QStringLiteral("可乐")).size(), 0);

    ProductGalleryController gallery;
    // No pictures object is set, so the gallery shows the images of this device only.
    gallery.setProperty("database", QVariant::fromValue(&shop.app));
    gallery.open(QStringLiteral("饮料"), QStringLiteral("可口可乐"));
    QTRY_VERIFY(!gallery.loading());
    QCOMPARE(gallery.images()->urls(), QStringList{"/pictures/cola.png"});
}

void TestProductEdit::galleryMergesDeviceAndServerImages()
{
    TestServer server;
    QVERIFY(server.start());
    TestDevice device(server.apiBaseUrl(), QStringLiteral("gallery-1"));
    QVERIFY(registerManager(device, QStringLiteral("13400000021")));
    const QString manager = device.auth.managerId();
    // Added in the order 2, 1, 3, so that the result can show whether the server's images are
    // sorted by their index and not by arrival.
    for (const auto& [url, index] : {std::pair("https://cdn.test/2.png", 2), std::pair("https://cdn.test/1.png", 1),
                                     std::pair("https://cdn.test/local.png", 3)}) {
        // The server's own program writes the image records straight into the data folder of the
        // running server, under the manager registered above.
        QProcess process;
        process.start(TestServer::executable(), {"add-hd-image", "--data", server.dataDir(), "--manager", manager, "--goods",
                                                 "可乐", "--url", url, "--index", QString::number(index)});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
    }

    Shop shop;
    seed(shop);
    // Fifteen device images with the one added below, three more than the gallery takes.
    for (int i = 0; i < 14; ++i)
        shop.repo.addGoodsImage(QStringLiteral("饮料"), QStringLiteral("可乐"), QStringLiteral("/p/%1.png").arg(i), 1);
    // The same address as the server's third image, and the newest on this device.
    shop.repo.addGoodsImage(QStringLiteral("饮料"), QStringLiteral("可乐"), QStringLiteral("https://cdn.test/local.png"), 1);

    IconStore icons;
    const ServiceHosts hosts = ServiceHosts::forServer(QStringLiteral("https://files.test"));
    GoodsPictures pictures(icons, device.api, hosts, &device.auth);
    ProductGalleryController gallery;
    QAbstractItemModelTester tester(gallery.images());
    gallery.setProperty("database", QVariant::fromValue(&shop.app));
    gallery.setProperty("pictures", QVariant::fromValue(&pictures));
    gallery.open(QStringLiteral("饮料"), QStringLiteral("可乐"));
    QTRY_VERIFY(!gallery.loading());
    const QStringList urls = gallery.images()->urls();
    // Twelve of this device, newest first, then the server's in their order; the shared address once.
    QCOMPARE(urls.size(), 14);
    QCOMPARE(urls.at(0), QStringLiteral("https://cdn.test/local.png"));
    QCOMPARE(urls.at(1), QStringLiteral("/p/13.png"));
    // The twelve are local.png and then 13 down to 3; the oldest, 0 to 2, fall away. Of the
    // server's three the shared one is dropped, which leaves 12 + 2 = 14.
    QCOMPARE(urls.at(11), QStringLiteral("/p/3.png"));
    QCOMPARE(urls.mid(12), (QStringList{"https://cdn.test/1.png", "https://cdn.test/2.png"}));
    // The shared address is kept as a device image, so the merge prefers the device's entry over
    // the server's.
    QVERIFY(gallery.images()->images().at(0).local);
    QVERIFY(!gallery.images()->images().at(12).local);
    QCOMPARE(gallery.subtitle(), QStringLiteral("饮料 · 可乐　14 张"));

    // Signed out, or with the server out of reach: this device's images only.
    device.api.setBaseUrl(QStringLiteral("http://127.0.0.1:9/php"));
    gallery.open(QStringLiteral("饮料"), QStringLiteral("可乐"));
    // The attempt to reach the server has to fail first, so this wait is longer than the usual
    // five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!gallery.loading(), 15000);
    QCOMPARE(gallery.images()->rowCount(), 12);
}

void TestProductEdit::galleryDeleteAsksThePassword()
{
    Shop shop;
    seed(shop);
    shop.repo.addGoodsImage(QStringLiteral("饮料"), QStringLiteral("可乐"), QStringLiteral("/p/a.png"), 1);
    shop.repo.addGoodsImage(QStringLiteral("饮料"), QStringLiteral("可乐"), QStringLiteral("/p/b.png"), 1);
    OperationPasswordStore store(shop.dir.path(), 1000);
    store.setPassword(QStringLiteral("1234"));
    OperationGuard guard;
    guard.setStore(&store);
    ProductGalleryController gallery;
    gallery.setProperty("database", QVariant::fromValue(&shop.app));
    gallery.setProperty("guard", QVariant::fromValue(&guard));
    gallery.open(QStringLiteral("饮料"), QStringLiteral("可乐"));
    QTRY_VERIFY(!gallery.loading());
    // Newest first, so index 0 below is b.png.
    QCOMPARE(gallery.images()->urls(), (QStringList{"/p/b.png", "/p/a.png"}));

    // Cancelled: nothing goes.
    gallery.remove(0);
    // remove() does not delete at once: it asks the guard and goes on only after an answer. Until
    // then the gallery is busy.
    QTRY_VERIFY(guard.promptOpen());
    QCOMPARE(guard.action(), QStringLiteral("删除图片"));
    guard.cancel();
    // A refusal has to end the busy state too, or no further deletion could start.
    QTRY_VERIFY(!gallery.busy());
    QCOMPARE(gallery.images()->rowCount(), 2);
    QVERIFY(!gallery.hasChanges());

    // A wrong password keeps the prompt; the right one deletes.
    gallery.remove(0);
    QTRY_VERIFY(guard.promptOpen());
    guard.submit(QStringLiteral("0000"));
    QVERIFY(guard.wrongPassword());
    QVERIFY(guard.promptOpen());
    // The blanks around the password are ignored.
    guard.submit(QStringLiteral(" 1234 "));
    QTRY_COMPARE(gallery.images()->urls(), QStringList{"/p/a.png"});
    QVERIFY(gallery.hasChanges());
    // The list on screen and the table have to agree: two images were stored and one is left.
    QCOMPARE(shop.value(QStringLiteral("select count(*) from goodsImage_1")), QStringLiteral("1"));

    // Upload adds and lists the new one first.
    gallery.upload(QStringLiteral("file:///p/c.png"));
    // An upload goes through without a password, and the file URL is again turned into a local
    // path.
    QTRY_COMPARE(gallery.images()->urls(), (QStringList{"/p/c.png", "/p/a.png"}));
}

// The controllers need an event loop but no window, so the application is created without a GUI
// and the test also runs where there is no display.
QTEST_GUILESS_MAIN(TestProductEdit)
#include "tst_product_edit.moc"
