/*
 * Checks the rules that booking dialogs apply apart from any QML: splitting a quantity into two
 * units and summing it again, refusing incomplete input, formatting quantities, searching names
 * and editing an ordered list of goods kinds. Much of it is table driven: a _data slot fills rows,
 * and the slot of the same name runs once per row and compares with QTEST. Several kind list
 * checks instead take one model through a sequence of edits, so later expectations there rest on
 * earlier steps. A spy on the model's edited signal shows whether a change was announced and with
 * which list.
 */
#include "features/warehouse/controllers/booking_dialogs.h"
#include "features/warehouse/controllers/goods_kind_list_model.h"
#include "features/warehouse/controllers/goods_unit_form.h"
#include "features/warehouse/controllers/unit_count_form.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

// The rules behind the booking screens' unit, quantity and picker dialogs.
class TestBookingDialogRules : public QObject {
    Q_OBJECT

private slots:
    // QtTest finds these slots by name and runs them in the order declared; a slot ending in _data
    // is not a test itself but supplies the rows for its partner, so the two must be renamed
    // together.
    void unitCountOpensSplit_data();
    void unitCountOpensSplit();
    void unitCountEditsStayInStep_data();
    void unitCountEditsStayInStep();
    void unitCountRefusals_data();
    void unitCountRefusals();
    void goodsUnitStartsFromTheCurrentSetting_data();
    void goodsUnitStartsFromTheCurrentSetting();
    void goodsUnitRefusals_data();
    void goodsUnitRefusals();
    void quantityTexts_data();
    void quantityTexts();
    void pickerSearch_data();
    void pickerSearch();
    void optionAddTitle();
    void kindListSortsAndFilters();
    void kindListEditsAreSavedWhole();
    void kindListDeletesOnlyUnusedKinds();
    void kindListMovesBefore_data();
    void kindListMovesBefore();
    void kindListKeepsOrderWhileSearching();
};

namespace {

// One row's settings for a count form. It is filled by position from braces, so the order of the
// fields has to match the lists passed to setUp, such as {false, 0, factor}.
struct CountRule {
    bool allowDecimal = false;
    int places = 0;
    double factor = 12;
};

// Applied before start() or any edit, because the number of places and the factor decide how a
// quantity is split and written.
void setUp(UnitCountForm& form, const CountRule& rule)
{
    form.setAllowDecimal(rule.allowDecimal);
    form.setDecimalPlaces(rule.places);
    form.setFactor(rule.factor);
}

// The order first, second, total is the one the "expected" columns are written in.
QStringList texts(const UnitCountForm& form)
{
    return {form.firstText(), form.secondText(), form.totalText()};
}

// Reads the rows through data(), as a view would, so under a search text this gives just the
// matching kinds, while kinds() still gives the whole list.
QStringList shown(const GoodsKindListModel& model)
{
    QStringList kinds;
    for (int row = 0; row < model.rowCount(); ++row)
        kinds.append(model.index(row).data(GoodsKindListModel::KindRole).toString());
    return kinds;
}

} // namespace

void TestBookingDialogRules::unitCountOpensSplit_data()
{
    // A streamed value must have exactly its column's type or QtTest aborts the run, hence 12.0
    // and 30.0 rather than 12 and 30 for the double columns.
    QTest::addColumn<bool>("allowDecimal");
    QTest::addColumn<int>("places");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QStringList>("expected"); // first, second, total
    // 30 / 12 gives 2 full boxes, and 30 - 2 * 12 leaves 6 bottles.
    QTest::newRow("30 bottles, 12 a box") << false << 0 << 12.0 << 30.0 << QStringList {"2", "6", "30"};
    QTest::newRow("exact boxes") << false << 0 << 12.0 << 24.0 << QStringList {"2", "0", "24"};
    // A factor of 0 would mean dividing by zero, so the form counts no boxes and puts the whole
    // quantity in the second field.
    QTest::newRow("factor 0 keeps all in second units") << false << 0 << 0.0 << 30.0 << QStringList {"0", "30", "30"};
    QTest::newRow("2.50 reads 2.5") << true << 2 << 12.0 << 2.50 << QStringList {"0", "2.5", "2.5"};
    // The parts must still add up after rounding to two places: 1 * 12 + 2.26 = 14.26.
    QTest::newRow("decimals cut to the places") << true << 2 << 12.0 << 14.256 << QStringList {"1", "2.26", "14.26"};
    // With whole numbers only, 14.6 becomes 15, which is 1 * 12 + 3.
    QTest::newRow("whole only rounds") << false << 0 << 12.0 << 14.6 << QStringList {"1", "3", "15"};
    // 2.4 / 1.2 has to count as 2 full units with 0 left; a quotient a hair under 2 that was
    // simply cut would show 1 and 1.2.
    QTest::newRow("decimal factor not short by a rounding error") << true << 2 << 1.2 << 2.4 << QStringList {"2", "0", "2.4"};
    // A quantity of 0 opens with empty fields, not with zeros, so the user can type straight away.
    QTest::newRow("nothing yet") << false << 0 << 12.0 << 0.0 << QStringList {"", "", ""};
}

void TestBookingDialogRules::unitCountOpensSplit()
{
    QFETCH(bool, allowDecimal);
    QFETCH(int, places);
    QFETCH(double, factor);
    QFETCH(double, quantity);
    UnitCountForm form;
    setUp(form, {allowDecimal, places, factor});
    // start() comes after the settings, since it fills all three texts from the quantity in one
    // go.
    form.start(quantity);
    QTEST(texts(form), "expected");
}

void TestBookingDialogRules::unitCountEditsStayInStep_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected"); // first, second, total
    // Starting from 1 box + 5 bottles where a field keeps its text.
    QTest::newRow("1 box and 5 bottles give 17") << 12.0 << "second" << "5" << QStringList {"1", "5", "17"};
    // The 5 bottles stay as they are: 3 * 12 + 5 = 41.
    QTest::newRow("boxes change the total") << 12.0 << "first" << "3" << QStringList {"3", "5", "41"};
    QTest::newRow("total splits again") << 12.0 << "total" << "30" << QStringList {"2", "6", "30"};
    // The edited field keeps exactly what was typed, here nothing, while the two derived fields
    // show 0.
    QTest::newRow("cleared total counts as 0") << 12.0 << "total" << "" << QStringList {"0", "0", ""};
    QTest::newRow("cleared boxes count as 0") << 12.0 << "first" << "" << QStringList {"", "5", "5"};
    QTest::newRow("factor 0: total is the second count") << 0.0 << "total" << "30" << QStringList {"0", "30", "30"};
    // The typed 4 stays in its field, but 4 * 0 + 5 leaves the total at 5.
    QTest::newRow("factor 0: boxes add nothing") << 0.0 << "first" << "4" << QStringList {"4", "5", "5"};
}

void TestBookingDialogRules::unitCountEditsStayInStep()
{
    QFETCH(double, factor);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    UnitCountForm form;
    setUp(form, {false, 0, factor});
    // Brings the form to 1 box and 5 bottles, a total of 17 at factor 12, by the same edit calls
    // the dialog's fields would need.
    form.start(0);
    form.editFirst(QStringLiteral("1"));
    form.editSecond(QStringLiteral("5"));
    // Created after the preparing edits, so it counts the signals of the one edit under test.
    QSignalSpy changed(&form, &UnitCountForm::textsChanged);
    if (field == QLatin1String("first"))
        form.editFirst(typed);
    else if (field == QLatin1String("second"))
        form.editSecond(typed);
    else
        form.editTotal(typed);
    QTEST(texts(form), "expected");
    // One edit updates up to three texts but announces them once. The first row types the 5 that
    // is already there, so the signal is expected even when no text differs.
    QCOMPARE(changed.count(), 1);
}

void TestBookingDialogRules::unitCountRefusals_data()
{
    QTest::addColumn<bool>("allowDecimal");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<double>("value");
    QTest::newRow("empty") << false << 0 << "" << UnitCountForm::kNoQuantity << 0.0;
    // The check goes by value and not by whether text is present: "0.00" is filled in but is still
    // no quantity.
    QTest::newRow("zero") << true << 2 << "0.00" << UnitCountForm::kNoQuantity << 0.0;
    QTest::newRow("lone point") << true << 2 << "." << UnitCountForm::kNoQuantity << 0.0;
    // The number is refused, yet total() still reports 2.5 instead of rounding it or falling back
    // to 0.
    QTest::newRow("fraction where whole only") << false << 0 << "2.5" << UnitCountForm::kWholeOnly << 2.5;
    QTest::newRow("whole") << false << 0 << "17" << QString() << 17.0;
    QTest::newRow("decimal allowed") << true << 2 << "2.5" << QString() << 2.5;
}

void TestBookingDialogRules::unitCountRefusals()
{
    QFETCH(bool, allowDecimal);
    QFETCH(int, places);
    QFETCH(QString, total);
    UnitCountForm form;
    setUp(form, {allowDecimal, places, 12});
    // Edits the total without a start() before it, so a new form must accept input as it is.
    form.editTotal(total);
    QTEST(form.refusal(), "refusal");
    QTEST(form.total(), "value");
}

void TestBookingDialogRules::goodsUnitStartsFromTheCurrentSetting_data()
{
    QTest::addColumn<QVariant>("current");
    QTest::addColumn<QStringList>("expected"); // first, second, factor text
    QTest::newRow("none") << QVariant() << QStringList {"", "", ""};
    QTest::newRow("whole factor")
        << QVariant(QVariantMap {{"firstUnit", "箱"}, {"secondUnit", "瓶"}, {"factor", 12.0}})
        << QStringList {"箱", "瓶", "12"};
    QTest::newRow("fractional factor")
        << QVariant(QVariantMap {{"firstUnit", "斤"}, {"secondUnit", "两"}, {"factor", 2.5}})
        << QStringList {"斤", "两", "2.5"};
    // The factor is an int here and a double in the rows above; start() has to read both from the
    // map. A 0 is shown as an empty field.
    QTest::newRow("factor 0 shows empty")
        << QVariant(QVariantMap {{"firstUnit", "箱"}, {"secondUnit", "瓶"}, {"factor", 0}})
        << QStringList {"箱", "瓶", ""};
}

void TestBookingDialogRules::goodsUnitStartsFromTheCurrentSetting()
{
    QFETCH(QVariant, current);
    GoodsUnitForm form;
    // Leaves an old factor behind, so the rows expecting an empty text prove that start() clears
    // the field and does not just skip an absent value.
    form.setFactorText(QStringLiteral("99"));
    form.start(current);
    QTEST((QStringList {form.firstUnit(), form.secondUnit(), form.factorText()}), "expected");
}

void TestBookingDialogRules::goodsUnitRefusals_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("factor");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no first unit") << "" << "瓶" << "12" << GoodsUnitForm::kNoUnit;
    // A unit made of blanks counts as no unit.
    QTest::newRow("no second unit") << "箱" << " " << "12" << GoodsUnitForm::kNoUnit;
    // Everything is wrong here, and the unit is reported first; the factor is looked at once both
    // units are given.
    QTest::newRow("units before factor") << "" << "" << "" << GoodsUnitForm::kNoUnit;
    QTest::newRow("factor 0") << "箱" << "瓶" << "0" << GoodsUnitForm::kBadFactor;
    QTest::newRow("empty factor") << "箱" << "瓶" << "" << GoodsUnitForm::kBadFactor;
    QTest::newRow("factor not a number") << "箱" << "瓶" << "." << GoodsUnitForm::kBadFactor;
    QTest::newRow("complete") << "箱" << "瓶" << "12" << QString();
}

void TestBookingDialogRules::goodsUnitRefusals()
{
    GoodsUnitForm form;
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, factor);
    form.setFirstUnit(first);
    form.setSecondUnit(second);
    form.setFactorText(factor);
    QTEST(form.refusal(), "refusal");
}

void TestBookingDialogRules::quantityTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("allowDecimal");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole with decimals") << 3.0 << true << "3";
    QTest::newRow("shortest decimal") << 2.125 << true << "2.125";
    // A half is rounded up to 3, not to the even neighbour 2.
    QTest::newRow("rounded without decimals") << 2.5 << false << "3";
    QTest::newRow("whole without decimals") << 7.0 << false << "7";
}

void TestBookingDialogRules::quantityTexts()
{
    QFETCH(double, value);
    QFETCH(bool, allowDecimal);
    QTEST(BookingDialogs::quantityText(value, allowDecimal), "text");
}

void TestBookingDialogRules::pickerSearch_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");
    // Must hold the same names in the same order as the list passed in pickerSearch(), because
    // matches are expected in source order.
    const QStringList all {"Acme 批发", "华联超市", "acme retail"};
    QTest::newRow("blank shows all") << "  " << all;
    QTest::newRow("case and blanks ignored") << " ACME " << QStringList {"Acme 批发", "acme retail"};
    QTest::newRow("chinese") << "超市" << QStringList {"华联超市"};
    QTest::newRow("no match") << "xyz" << QStringList {};
}

void TestBookingDialogRules::pickerSearch()
{
    QFETCH(QString, search);
    QTEST(BookingDialogs::matching({"Acme 批发", "华联超市", "acme retail"}, search), "expected");
}

void TestBookingDialogRules::optionAddTitle()
{
    // A leading "选择" is replaced by "新增"; a title without it, as in the next line, just gets "新增"
    // put in front.
    QCOMPARE(BookingDialogs::optionAddTitle(QStringLiteral("选择颜色")), QStringLiteral("新增颜色"));
    QCOMPARE(BookingDialogs::optionAddTitle(QStringLiteral("尺寸")), QStringLiteral("新增尺寸"));
    // Texts that hold no number become 0.0 instead of being dropped, so each value keeps the index
    // of its row.
    QCOMPARE(BookingDialogs::quantityValues({"3", "2.5", "", "."}), (QVariantList {3.0, 2.5, 0.0, 0.0}));
}

void TestBookingDialogRules::kindListSortsAndFilters()
{
    GoodsKindListModel model;
    // Watches the model's signals and indexes on each change and reports a breach as a test
    // failure. It is set up before load() so that filling the model is checked too.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.load({"饮料", "Snacks", "apples", "零食"}, {});
    // The order goes by character code: upper case before lower case, then Chinese, with 零 before
    // 饮.
    QCOMPARE(model.kinds(), (QStringList {"Snacks", "apples", "零食", "饮料"}));
    QCOMPARE(shown(model), model.kinds());

    // The blanks are trimmed and case is ignored, so "S" finds "Snacks" and also the last letter
    // of "apples".
    model.setSearchText(QStringLiteral(" S "));
    QCOMPARE(shown(model), (QStringList {"Snacks", "apples"}));
    QCOMPARE(model.count(), 2);
    // Rows name their kind's place in the whole list.
    QCOMPARE(model.index(1).data(GoodsKindListModel::PositionRole).toInt(), 1);
    model.setSearchText(QStringLiteral("零"));
    // The single row left is row 0, but its kind sits at index 2 of the whole list, and that index
    // is what edits need.
    QCOMPARE(model.index(0).data(GoodsKindListModel::PositionRole).toInt(), 2);
}

void TestBookingDialogRules::kindListEditsAreSavedWhole()
{
    GoodsKindListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy saved(&model, &GoodsKindListModel::edited);
    model.load({"饮料", "零食"}, {});
    // Loading is not an edit; announcing it would make the caller save what it has just handed
    // over.
    QCOMPARE(saved.count(), 0);

    // A new kind goes in front; one already there, or a blank name, changes nothing.
    QVERIFY(model.add(QStringLiteral(" 日用品 ")));
    // takeLast() also removes the signal from the spy, so the next count of 0 covers just the
    // refused calls that follow.
    QCOMPARE(saved.takeLast().at(0).toStringList(), (QStringList {"日用品", "零食", "饮料"}));
    QVERIFY(!model.add(QStringLiteral("零食")));
    QVERIFY(!model.add(QStringLiteral("  ")));
    QCOMPARE(saved.count(), 0);

    // A rename stays in place, even onto a name already there: both entries remain.
    QVERIFY(model.rename(2, QStringLiteral("零食")));
    QCOMPARE(saved.takeLast().at(0).toStringList(), (QStringList {"日用品", "零食", "零食"}));
    QCOMPARE(shown(model), (QStringList {"日用品", "零食", "零食"}));
    QVERIFY(!model.rename(0, QString()));
    QVERIFY(!model.rename(7, QStringLiteral("x")));
    QCOMPARE(saved.count(), 0);
}

void TestBookingDialogRules::kindListDeletesOnlyUnusedKinds()
{
    GoodsKindListModel model;
    QSignalSpy saved(&model, &GoodsKindListModel::edited);
    // 零食 has no usage entry and 日用品 has a count of 0; both count as unused.
    model.load({"饮料", "零食", "日用品"}, {{"饮料", 3}, {"日用品", 0}});
    // Sorted: 日用品, 零食, 饮料.
    QCOMPARE(model.index(2).data(GoodsKindListModel::DeletableRole).toBool(), false);
    QCOMPARE(model.index(1).data(GoodsKindListModel::DeletableRole).toBool(), true);

    QCOMPARE(model.remove(2), GoodsKindListModel::kInUse);
    QCOMPARE(model.kinds(), (QStringList {"日用品", "零食", "饮料"}));
    QCOMPARE(saved.count(), 0);
    // Deletes from the back: taking out index 1 leaves 日用品 at index 0 for the next call.
    QCOMPARE(model.remove(1), QString());
    QCOMPARE(model.remove(0), QString());
    QCOMPARE(saved.count(), 2);
    QCOMPARE(saved.last().at(0).toStringList(), QStringList {"饮料"});
}

void TestBookingDialogRules::kindListMovesBefore_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QStringList>("expected");
    // From a b c d.
    QTest::newRow("later before earlier") << 3 << 1 << true << QStringList {"a", "d", "b", "c"};
    // Taking a out shifts the rest forward, so in front of c now means index 1, not 2.
    QTest::newRow("earlier before later") << 0 << 2 << true << QStringList {"b", "a", "c", "d"};
    QTest::newRow("to the front") << 2 << 0 << true << QStringList {"c", "a", "b", "d"};
    QTest::newRow("onto the next: already in front") << 1 << 2 << false << QStringList {"a", "b", "c", "d"};
    QTest::newRow("onto itself") << 1 << 1 << false << QStringList {"a", "b", "c", "d"};
}

void TestBookingDialogRules::kindListMovesBefore()
{
    QFETCH(int, from);
    QFETCH(int, to);
    GoodsKindListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy saved(&model, &GoodsKindListModel::edited);
    // Loaded in reverse; the rows rely on load() sorting this to a b c d.
    model.load({"d", "c", "b", "a"}, {});
    QTEST(model.moveBefore(from, to), "moved");
    QTEST(model.kinds(), "expected");
    // QTEST reads the column by itself; this local copy serves the signal count, since a move that
    // changes nothing must not cause a save.
    QFETCH(bool, moved);
    QCOMPARE(saved.count(), moved ? 1 : 0);
}

void TestBookingDialogRules::kindListKeepsOrderWhileSearching()
{
    GoodsKindListModel model;
    QSignalSpy saved(&model, &GoodsKindListModel::edited);
    model.load({"a1", "a2", "b"}, {});
    model.setSearchText(QStringLiteral("a"));
    QVERIFY(!model.canRearrange());
    // The same move succeeds below once the search is cleared, so it is the search text and not
    // the positions that blocks it.
    QVERIFY(!model.moveBefore(1, 0));
    QCOMPARE(model.kinds(), (QStringList {"a1", "a2", "b"}));
    QCOMPARE(saved.count(), 0);
    model.setSearchText(QString());
    QVERIFY(model.canRearrange());
    QVERIFY(model.moveBefore(1, 0));
    QCOMPARE(model.kinds(), (QStringList {"a2", "a1", "b"}));
}

// Makes the main function that runs the slots. The include after it pulls in the code moc
// generates, which a Q_OBJECT class declared in a .cpp file needs.
QTEST_MAIN(TestBookingDialogRules)
#include "tst_booking_dialog_rules.moc"
