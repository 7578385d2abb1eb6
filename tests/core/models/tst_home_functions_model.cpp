/*
 * Checks the table of home functions and the model that shares them out between two ordered name
 * lists, home and more. The model keeps one JSON file in the directory it is given, so its tests
 * work in a temporary directory and compare both the lists and the bytes on disk. restore()
 * repairs whatever the file holds; a permitted move announces and saves the new arrangement, while
 * a refused one leaves lists and file alone.
 */
#include "models/home_functions_model.h"
#include "support/test_support.h"

#include <QColor>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::readAll;
using TestSupport::writeAll;

namespace {

// Preview and stockIn are pinned and lead home in each expected list. Together with kDefaultMore
// this holds each of the 18 ids once.
const QStringList kDefaultHome{"preview", "stockIn", "stockOut", "statistics"};
const QStringList kDefaultMore{"cashier",       "combo",        "stocktaking",    "revenue",
                               "sorting",       "replenishment", "warehouse",     "transfer",
                               "purchaseSales", "productSpecs", "unitManagement", "creditManagement",
                               "inventoryWarning", "xlsBuild"};

// The list is taken by value, so the shared constants stay intact. The remaining names keep their
// order, which the exact list comparisons rely on.
QStringList without(QStringList list, const QStringList& gone)
{
    for (const QString& name : gone)
        list.removeAll(name);
    return list;
}

} // namespace

class TestHomeFunctionsModel : public QObject {
    Q_OBJECT

private slots:
    void definitionsFollowTheirIds();
    void restoreNormalises_data();
    void restoreNormalises();
    void movesFollowTheConstraints();
    void reorderingAndItsLimits();
};

void TestHomeFunctionsModel::definitionsFollowTheirIds()
{
    QCOMPARE(int(allHomeFunctionIds().size()), 18);
    for (HomeFunctionId id : allHomeFunctionIds()) {
        const HomeFunctionDef& def = homeFnDef(id);
        // A definition filed under another id would fail here. The next check needs each name to
        // lead back to its id, because names are what the saved file holds.
        QCOMPARE(def.id, id);
        QCOMPARE(homeFunctionFromName(homeFunctionName(id)), std::optional<HomeFunctionId>(id));
        QVERIFY(!def.labelZh.isEmpty() && !def.labelEn.isEmpty() && !def.icon.isEmpty());
        QVERIFY2(QColor(def.accent).isValid(), qPrintable(def.accent));
        // Exactly the four functions with a section describe themselves.
        QCOMPARE(def.section.has_value(), !def.descriptionZh.isEmpty());
    }
    QCOMPARE(homeFnDef(HomeFunctionId::xlsBuild).labelZh, QStringLiteral("XLS建库"));
    QCOMPARE(homeFnDef(HomeFunctionId::stockOut).descriptionEn, QStringLiteral("Sales / Bundle / Pre-stock"));
    QCOMPARE(homeFnDef(HomeFunctionId::creditManagement).labelEn, QStringLiteral("Credit"));
    // Lookup by name is case-sensitive, so a saved "Preview" is dropped on restore like an unknown
    // name.
    QVERIFY(!homeFunctionFromName(QStringLiteral("Preview")));
}

void TestHomeFunctionsModel::restoreNormalises_data()
{
    QTest::addColumn<QByteArray>("file"); // "" for no file
    QTest::addColumn<QStringList>("home");
    QTest::addColumn<QStringList>("more");

    QTest::newRow("no file") << QByteArray() << kDefaultHome << kDefaultMore;
    QTest::newRow("not JSON") << QByteArray("{\"home\": [") << kDefaultHome << kDefaultMore;
    QTest::newRow("both lists empty") << QByteArray(R"({"home": [], "more": []})") << kDefaultHome << kDefaultMore;
    // The pinned two go in front, stockOut and cashier keep the file's order, and statistics,
    // which the file lacks, is appended. Since cashier now sits on home, it is left out of more.
    QTest::newRow("missing ids come back")
        << QByteArray(R"({"home": ["stockOut", "cashier"], "more": []})")
        << QStringList{"preview", "stockIn", "stockOut", "cashier", "statistics"} << without(kDefaultMore, {"cashier"});
    // The ids the file lacks fill more first and the displaced one follows, so revenue ends up
    // behind xlsBuild and not in its default fourth place.
    QTest::newRow("a more-only function listed on home goes to the end of more")
        << QByteArray(R"({"home": ["revenue"]})") << kDefaultHome << without(kDefaultMore, {"revenue"}) + QStringList{"revenue"};
    // Home wins when both lists name a function: cashier stays there and is dropped from more.
    QTest::newRow("duplicates keep their first place")
        << QByteArray(R"({"home": ["cashier", "cashier", "stockOut"], "more": ["cashier", "combo"]})")
        << QStringList{"preview", "stockIn", "cashier", "stockOut", "statistics"} << without(kDefaultMore, {"cashier"});
    // Here more is a text, not a list, so it counts as empty. Had "combo" been read from it, combo
    // would come before cashier.
    QTest::newRow("unknown names and other values dropped")
        << QByteArray(R"({"home": ["nope", 3, null, "stockOut", "Preview"], "more": "combo"})") << kDefaultHome
        << kDefaultMore;
    QTest::newRow("the pinned two go first")
        << QByteArray(R"({"home": ["stockOut", "preview", "statistics", "stockIn"]})")
        << QStringList{"preview", "stockIn", "stockOut", "statistics"} << kDefaultMore;
    QTest::newRow("home-only functions leave more")
        << QByteArray(R"({"home": [], "more": ["preview", "statistics", "replenishment"]})")
        << QStringList{"preview", "stockIn", "stockOut", "statistics"}
        << QStringList{"replenishment"} + without(kDefaultMore, {"replenishment"});
    // The empty more does not pull combo and replenishment back. The missing stockOut is appended
    // behind them, not put in its default third place.
    QTest::newRow("flexible functions stay where the file put them")
        << QByteArray(R"({"home": ["combo", "statistics", "replenishment"], "more": []})")
        << QStringList{"preview", "stockIn", "combo", "statistics", "replenishment", "stockOut"}
        << without(kDefaultMore, {"combo", "replenishment"});
}

void TestHomeFunctionsModel::restoreNormalises()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, home);
    QFETCH(QStringList, more);
    QTemporaryDir dir;
    const QString path = dir.filePath(HomeFunctionsModel::kFileName);
    if (!file.isEmpty())
        QVERIFY(writeAll(path, file));

    HomeFunctionsModel model(dir.path());
    QSignalSpy changed(&model, &HomeFunctionsModel::changed);
    model.restore();
    // One signal comes in each row, even when there is no file to read.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.homeNames(), home);
    QCOMPARE(model.moreNames(), more);
    // The movable rows are home without the pinned two, so movable index 0 is home index 2.
    QCOMPARE(model.homeMovableNames(), home.mid(2));
    // Restoring writes nothing.
    QCOMPARE(QFileInfo::exists(path), !file.isEmpty());
    if (!file.isEmpty())
        QCOMPARE(readAll(path), file);
}

void TestHomeFunctionsModel::movesFollowTheConstraints()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(HomeFunctionsModel::kFileName);
    HomeFunctionsModel model(dir.path());
    model.restore();
    // The spy starts after restore(), whose own signal would otherwise be counted.
    QSignalSpy changed(&model, &HomeFunctionsModel::changed);

    // Only flexible functions move, and only from the side they are on.
    model.moveToMore(QStringLiteral("statistics"));
    model.moveToHome(QStringLiteral("revenue"));
    // The function cashier is flexible but already in more, so there is nothing to move.
    model.moveToMore(QStringLiteral("cashier"));
    model.moveToHome(QStringLiteral("preview"));
    model.moveToHome(QStringLiteral("nope"));
    QCOMPARE(changed.count(), 0);
    QVERIFY(!QFileInfo::exists(path));

    model.moveToHome(QStringLiteral("cashier"));
    QCOMPARE(model.homeNames(), kDefaultHome + QStringList{"cashier"});
    QCOMPARE(model.moreNames(), without(kDefaultMore, {"cashier"}));
    QCOMPARE(changed.count(), 1);
    // The file is compact JSON with both lists in full, so a change of spacing or key order would
    // fail here.
    QCOMPARE(readAll(path), QByteArray(R"({"home":["preview","stockIn","stockOut","statistics","cashier"],"more":["combo",)"
                                       R"("stocktaking","revenue","sorting","replenishment","warehouse","transfer",)"
                                       R"("purchaseSales","productSpecs","unitManagement","creditManagement",)"
                                       R"("inventoryWarning","xlsBuild"]})"));

    model.moveToHome(QStringLiteral("replenishment"));
    // A move appends to the other list: cashier returns behind xlsBuild, not to its old first
    // place.
    model.moveToMore(QStringLiteral("cashier"));
    QCOMPARE(model.homeNames(), kDefaultHome + QStringList{"replenishment"});
    QCOMPARE(model.moreNames(), without(kDefaultMore, {"cashier", "replenishment"}) + QStringList{"cashier"});

    // The saved arrangement is what the next start restores.
    HomeFunctionsModel next(dir.path());
    next.restore();
    QCOMPARE(next.homeNames(), model.homeNames());
    QCOMPARE(next.moreNames(), model.moreNames());
}

void TestHomeFunctionsModel::reorderingAndItsLimits()
{
    QTemporaryDir dir;
    QVERIFY(writeAll(dir.filePath(HomeFunctionsModel::kFileName),
                     R"({"home": ["preview", "stockIn", "stockOut", "statistics", "cashier", "combo"]})"));
    HomeFunctionsModel model(dir.path());
    model.restore();
    QSignalSpy changed(&model, &HomeFunctionsModel::changed);

    // Dragging the first movable row to the end makes it the last home row.
    model.reorderHomeMovable(0, 4);
    // The target is a gap counted before the row is taken out. Here stockOut leaves index 0 for
    // gap 4; with three rows left, that gap becomes index 3, the end.
    QCOMPARE(model.homeNames(), (QStringList{"preview", "stockIn", "statistics", "cashier", "combo", "stockOut"}));
    // Beyond the end counts as the end; upwards needs no correction.
    model.reorderHomeMovable(1, 99);
    QCOMPARE(model.homeMovableNames(), (QStringList{"statistics", "combo", "stockOut", "cashier"}));
    model.reorderHomeMovable(3, 0);
    QCOMPARE(model.homeMovableNames(), (QStringList{"cashier", "statistics", "combo", "stockOut"}));
    QCOMPARE(changed.count(), 3);
    // Four rows are movable, so a source must be 0 to 3. A source outside that is ignored without
    // a signal, whereas a target that is too large is cut to the end.
    model.reorderHomeMovable(-1, 0);
    model.reorderHomeMovable(4, 0);
    QCOMPARE(changed.count(), 3);

    // The three moves below are all checked against this snapshot: the first two rows swap, then
    // the last function goes to the front and back to the end.
    const QStringList more = model.moreNames();
    model.reorderMore(0, 2);
    QCOMPARE(model.moreNames().mid(0, 2), (QStringList{more[1], more[0]}));
    model.reorderMore(int(more.size()) - 1, 0);
    QCOMPARE(model.moreNames().first(), more.last());
    model.reorderMore(0, 1000);
    QCOMPARE(model.moreNames().last(), more.last());
    QCOMPARE(changed.count(), 6);
    // The size is one past the last row, 12 here because cashier and combo sit on home, so this
    // source is ignored.
    model.reorderMore(int(more.size()), 0);
    QCOMPARE(changed.count(), 6);
}

// QColor parses colour names without a GUI application, so the guiless main, which creates just a
// QCoreApplication, is enough.
QTEST_GUILESS_MAIN(TestHomeFunctionsModel)
#include "tst_home_functions_model.moc"
