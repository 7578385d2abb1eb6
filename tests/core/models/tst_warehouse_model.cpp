/*
 * Checks a model of ten numbered warehouses that knows which one is active and which names they
 * were given. Given names are kept apart from shown ones: an absent or empty name is shown as 仓库
 * plus the number. A rename or a switch to another warehouse is announced through changed() and
 * written at once to a JSON file, provided the number is within 1 to 10. restore() reads that file
 * back and passes over values it cannot use.
 */
#include "models/warehouse_model.h"
#include "support/test_support.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::readAll;
using TestSupport::writeAll;

namespace {

// Content that does not parse gives an empty object, where lookups yield 0 or an empty text
// instead of an error.
QJsonObject fileObject(const QTemporaryDir& dir)
{
    return QJsonDocument::fromJson(readAll(dir.filePath(WarehouseModel::kFileName))).object();
}

} // namespace

class TestWarehouseModel : public QObject {
    Q_OBJECT

private slots:
    void restore_data();
    void restore();
    void renameTrimsSavesAndFallsBack();
    void switchToChecksBounds_data();
    void switchToChecksBounds();
    void changesSurviveRestart();
};

void TestWarehouseModel::restore_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("activeId");
    QTest::addColumn<QStringList>("shownNames"); // nameOf(1) … nameOf(10)

    const QStringList defaults {"仓库1", "仓库2", "仓库3", "仓库4", "仓库5",
                                "仓库6", "仓库7", "仓库8", "仓库9", "仓库10"};
    // Warehouse numbers start at 1 and list positions at 0, so position 1 is warehouse 2.
    QStringList onlySecond = defaults;
    onlySecond[1] = QStringLiteral("东库");
    QStringList firstAndTenth = defaults;
    firstAndTenth[0] = QStringLiteral("门店");
    firstAndTenth[9] = QStringLiteral("冷库");

    QTest::newRow("no file") << QByteArray() << 1 << defaults;
    // A file that does not parse is refused as a whole: the 3 at its start is not picked up.
    QTest::newRow("broken file") << QByteArray("{\"activeId\": 3,") << 1 << defaults;
    // A number out of range gives 1, not the nearest limit, so 12 does not become 10.
    QTest::newRow("active 12 keeps 1") << QByteArray(R"({"activeId": 12})") << 1 << defaults;
    QTest::newRow("active 0 keeps 1") << QByteArray(R"({"activeId": 0})") << 1 << defaults;
    QTest::newRow("active as text") << QByteArray(R"({"activeId": "7"})") << 7 << defaults;
    QTest::newRow("active 10") << QByteArray(R"({"activeId": 10})") << 10 << defaults;
    // A fraction is refused and not rounded: 3.5 gives 1, neither 3 nor 4.
    QTest::newRow("active fractional") << QByteArray(R"({"activeId": 3.5})") << 1 << defaults;
    QTest::newRow("active not a number") << QByteArray(R"({"activeId": "three"})") << 1 << defaults;
    // One of three entries is usable: "north" is not a number, and the 42 under "3" is not a text.
    QTest::newRow("only text names under number keys")
        << QByteArray(R"({"activeId": 2, "names": {"2": "东库", "north": "北库", "3": 42}})") << 2 << onlySecond;
    QTest::newRow("names not an object") << QByteArray(R"({"names": ["东库"]})") << 1 << defaults;
    QTest::newRow("empty name shows the default")
        << QByteArray(R"({"names": {"1": "门店", "4": "", "10": "冷库"}})") << 1 << firstAndTenth;
}

void TestWarehouseModel::restore()
{
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    if (!file.isEmpty())
        QVERIFY(writeAll(dir.filePath(WarehouseModel::kFileName), file));
    WarehouseModel model(dir.path());
    QSignalSpy changed(&model, &WarehouseModel::changed);
    model.restore();
    // The signal comes once in each row, whether or not the file was usable.
    QCOMPARE(changed.count(), 1);
    // QTEST compares with the named column of the current row, which is why activeId and
    // shownNames are not fetched above.
    QTEST(model.activeId(), "activeId");
    QTEST(model.allNameList(), "shownNames");
    QCOMPARE(model.activeName(), model.nameOf(model.activeId()));
}

void TestWarehouseModel::renameTrimsSavesAndFallsBack()
{
    QTemporaryDir dir;
    WarehouseModel model(dir.path());
    model.restore();
    QSignalSpy changed(&model, &WarehouseModel::changed);

    model.rename(4, QStringLiteral("  后仓 "));
    QCOMPARE(model.nameOf(4), QStringLiteral("后仓"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(fileObject(dir).value("names").toObject().value("4").toString(), QStringLiteral("后仓"));

    // Three spaces store an empty name and the default comes back.
    model.rename(4, QStringLiteral("   "));
    // The map from names() holds what was given, nameOf() what is shown: the entry is empty, the
    // shown name is the default.
    QCOMPARE(model.names().value(4), QString());
    QCOMPARE(model.nameOf(4), QStringLiteral("仓库4"));
    QCOMPARE(fileObject(dir).value("names").toObject().value("4").toString(), QString());

    // Numbers outside 1 … 10 are ignored: nothing announced, nothing stored.
    const QByteArray before = readAll(dir.filePath(WarehouseModel::kFileName));
    model.rename(0, QStringLiteral("零"));
    model.rename(11, QStringLiteral("十一"));
    // One signal for each rename of warehouse 4, none for 0 and 11.
    QCOMPARE(changed.count(), 2);
    // The one entry is the empty name of warehouse 4: a blank rename keeps the key instead of
    // removing it.
    QCOMPARE(model.names().size(), 1);
    QCOMPARE(readAll(dir.filePath(WarehouseModel::kFileName)), before);
    // Unlike rename(), nameOf() does not refuse a number outside the range but builds a default
    // name for it.
    QCOMPARE(model.nameOf(11), QStringLiteral("仓库11"));

    // What the database keeps: all ten shown names.
    const QMap<int, QString> all = model.allNames();
    QCOMPARE(all.size(), 10);
    QCOMPARE(all.firstKey(), 1);
    QCOMPARE(all.lastKey(), 10);
    QCOMPARE(all.value(4), QStringLiteral("仓库4"));
}

void TestWarehouseModel::switchToChecksBounds_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("activeAfter");
    QTest::addColumn<int>("announcements");

    QTest::newRow("below") << 0 << false << 1 << 0;
    QTest::newRow("negative") << -3 << false << 1 << 0;
    QTest::newRow("above") << 11 << false << 1 << 0;
    // The result says that the number is valid, not that anything changed: switching to the active
    // 1 returns true with no signal and no file.
    QTest::newRow("same as active") << 1 << true << 1 << 0;
    QTest::newRow("first other") << 2 << true << 2 << 1;
    QTest::newRow("last") << 10 << true << 10 << 1;
}

void TestWarehouseModel::switchToChecksBounds()
{
    QFETCH(int, target);
    QTemporaryDir dir;
    // Without restore() the model starts at warehouse 1, which the activeAfter column relies on
    // for the refused targets.
    WarehouseModel model(dir.path());
    QSignalSpy changed(&model, &WarehouseModel::changed);
    QTEST(model.switchTo(target), "accepted");
    QTEST(model.activeId(), "activeAfter");
    QTEST(int(changed.count()), "announcements");
    // Only a real change writes the file.
    QCOMPARE(QFile::exists(dir.filePath(WarehouseModel::kFileName)), changed.count() > 0);
    if (changed.count() > 0)
        QCOMPARE(fileObject(dir).value("activeId").toInt(), model.activeId());
}

void TestWarehouseModel::changesSurviveRestart()
{
    QTemporaryDir dir;
    {
        WarehouseModel model(dir.path());
        model.restore();
        // Each of these calls has saved by the time it returns, so the second model below needs
        // nothing but the file.
        QVERIFY(model.switchTo(6));
        model.rename(6, QStringLiteral("六号库"));
        model.rename(2, QStringLiteral("东库"));
    }
    WarehouseModel again(dir.path());
    again.restore();
    QCOMPARE(again.activeId(), 6);
    QCOMPARE(again.activeName(), QStringLiteral("六号库"));
    QCOMPARE(again.nameOf(2), QStringLiteral("东库"));
    QCOMPARE(again.nameOf(3), QStringLiteral("仓库3"));
    // The keys are the numbers as text.
    const QJsonObject names = fileObject(dir).value("names").toObject();
    // Just the two renamed warehouses are stored, which is why 3 still shows its default.
    // QJsonObject sorts keys as text, so a stored "10" would come before "2".
    QCOMPARE(names.keys(), (QStringList {"2", "6"}));
}

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included after it;
// without that the link would lack its meta-object code.
QTEST_GUILESS_MAIN(TestWarehouseModel)
#include "tst_warehouse_model.moc"
