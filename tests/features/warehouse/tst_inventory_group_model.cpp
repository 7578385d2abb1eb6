/*
 * Checks how a flat list model turns warehouse records into kind headers followed by goods rows,
 * and how it maps kinds to scroll offsets. A small shop list is fed into a fresh model for each
 * run, a mode and search text are set, and the rows are flattened into strings for comparison. The
 * grouping test is driven by a data table; the offset test works out pixel positions from fixed
 * row heights.
 */
#include "features/warehouse/models/inventory_group_model.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {

WarehouseRecord goods(const QString& kind, const QString& name, const QString& mark = {}, bool statsVisible = true)
{
    WarehouseRecord record;
    record.goodsKind = kind;
    record.goodsName = name;
    record.mark = mark;
    record.statsVisible = statsVisible;
    return record;
}

// "H:kind(n)" for a header, the name for a goods row.
QStringList rows(const InventoryGroupModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        if (index.data(InventoryGroupModel::IsHeaderRole).toBool())
            out.append(QStringLiteral("H:%1(%2)").arg(index.data(InventoryGroupModel::TitleRole).toString())
                           .arg(index.data(InventoryGroupModel::HeaderCountRole).toInt()));
        else
            out.append(index.data(InventoryGroupModel::NameRole).toString());
    }
    return out;
}

// Stored out of order on purpose: the two drinks are apart and in the reverse of their expected
// order, one kind is only a space, and one goods is hidden from statistics but has a remark to
// search for.
const QList<WarehouseRecord> kShop {
    goods(QStringLiteral("饮料"), QStringLiteral("雪碧")),
    goods(QStringLiteral(" "), QStringLiteral("散装糖")),
    goods(QStringLiteral("零食"), QStringLiteral("薯片"), QStringLiteral("Promo Pack"), false),
    goods(QStringLiteral("饮料"), QStringLiteral("可乐")),
    goods(QStringLiteral("Apples"), QStringLiteral("Fuji")),
};

} // namespace

class TestInventoryGroupModel : public QObject {
    Q_OBJECT

private slots:
    void groups_data();
    void groups();
    void offsetsFollowTheRowHeights();
};

void TestInventoryGroupModel::groups_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("kinds");
    const QStringList allKinds {"Apples", "零食", "饮料"};
    QTest::newRow("all, kinds sorted, blank kind last")
        << int(InventoryGroupModel::Mode::stockOut) << ""
        << QStringList {"H:Apples(1)", "Fuji", "H:零食(1)", "薯片", "H:饮料(2)", "可乐", "雪碧", "H:(无种类)(1)", "散装糖"}
        << allKinds;
    // The search text is trimmed and compared without case: "  promo " finds the mark "Promo
    // Pack". The kinds list stays whole, as a search narrows the rows but not the kinds.
    QTest::newRow("remark matches without case") << int(InventoryGroupModel::Mode::stockIn) << "  promo "
                                                 << QStringList {"H:零食(1)", "薯片"} << allKinds;
    QTest::newRow("kind text matches") << int(InventoryGroupModel::Mode::stockIn) << "饮料"
                                       << QStringList {"H:饮料(2)", "可乐", "雪碧"} << allKinds;
    QTest::newRow("nothing matches") << int(InventoryGroupModel::Mode::stockIn) << "xyz" << QStringList {} << allKinds;
    // The total counts 4 of the 5 goods, because the hidden one is left out, and its kind goes
    // from kinds() as well.
    QTest::newRow("statistics: a total first, hidden goods and their kind gone")
        << int(InventoryGroupModel::Mode::statistics) << ""
        << QStringList {"H:(4)", "H:Apples(1)", "Fuji", "H:饮料(2)", "可乐", "雪碧", "H:(无种类)(1)", "散装糖"}
        << QStringList {"Apples", "饮料"};
}

void TestInventoryGroupModel::groups()
{
    QFETCH(int, mode);
    QFETCH(QString, search);
    InventoryGroupModel model;
    // Attached before the first change, so it also watches the model's signals while mode,
    // inventory and search are set.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setMode(InventoryGroupModel::Mode(mode));
    model.setInventory(kShop);
    model.setSearchText(search);
    QTEST(rows(model), "expected");
    QTEST(model.kinds(), "kinds");
    // Switching the mode keeps the inventory and regroups it.
    model.setMode(InventoryGroupModel::Mode::stockIn);
    model.setSearchText(QString());
    // Headers are not counted. After the statistics row, 5 also proves that the hidden goods was
    // only filtered, not dropped.
    QCOMPARE(model.goodsCount(), 5);
}

void TestInventoryGroupModel::offsetsFollowTheRowHeights()
{
    InventoryGroupModel model;
    model.setInventory(kShop);
    // Header 38, goods row 129 (128 and the divider).
    QCOMPARE(model.offsetOfKind(QString()), 0.0);
    QCOMPARE(model.offsetOfKind(QStringLiteral("Apples")), 0.0);
    QCOMPARE(model.offsetOfKind(QStringLiteral("零食")), 38.0 + 129);
    QCOMPARE(model.offsetOfKind(QStringLiteral("饮料")), 2 * (38.0 + 129));
    QCOMPARE(model.contentHeight(), 4 * 38.0 + 5 * 129);
    QCOMPARE(model.kindAtOffset(0), QStringLiteral("Apples"));
    QCOMPARE(model.kindAtOffset(38 + 129 + 50), QStringLiteral("零食"));
    // This is offset 521: the group starts at 334, its header ends at 372 and its first goods at
    // 501, so the point lies in the second goods row.
    QCOMPARE(model.kindAtOffset(2 * (38 + 129) + 38 + 129 + 10), QStringLiteral("饮料"));
    QCOMPARE(model.kindAtOffset(1e6), InventoryGroupModel::kNoKind);
    // A kind whose goods are all filtered out has no place to scroll to.
    model.setSearchText(QStringLiteral("可乐"));
    QCOMPARE(model.offsetOfKind(QStringLiteral("零食")), -1.0);
    QCOMPARE(model.goodsAt(1)->goodsName, QStringLiteral("可乐"));
    QCOMPARE(model.goodsAt(0), nullptr);
    // Statistics heights: the total header 44, kind headers 36, goods rows 113.
    model.setMode(InventoryGroupModel::Mode::statistics);
    model.setSearchText(QString());
    // Only the total header and the Apples group (36 + 113) lie above, which makes 193; the hidden
    // goods' kind takes no height.
    QCOMPARE(model.offsetOfKind(QStringLiteral("饮料")), 44.0 + 36 + 113);
}

QTEST_GUILESS_MAIN(TestInventoryGroupModel)
#include "tst_inventory_group_model.moc"
