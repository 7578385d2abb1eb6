/*
 * Exercises the warehouse extension repository against a real SQLite database, from unit lists and
 * credits to stock taking, transfers, sorting and warnings. A test that needs data builds its own
 * Shop, fills tables through raw SQL or through the stock repository, calls the repository under
 * test, and then reads the tables back as text, so the stored format is checked along with the
 * values. Tests of refused or failing writes first clear the dirty flag and take a snapshot, and
 * afterwards expect both to be as they were. Expected time stamps depend on how often the shared
 * clock has been read, so an extra timed call placed earlier in a test shifts them.
 */
#include "database/local_database.h"
#include "database/table_names.h"
#include "features/warehouse/data/extension_repository.h"
#include "features/warehouse/data/spec_params.h"
#include "features/warehouse/data/warehouse_repository.h"

#include <QTemporaryDir>
#include <QtTest>
#include <SQLiteCpp/Statement.h>

#include <initializer_list>
#include <utility>

namespace {

using Values = std::initializer_list<std::pair<const char*, QString>>;

// A shop database in a temporary directory; the clock moves on by a second at
// every reading, so each write has its own time stamps.
struct Shop {
    // Members are built in this order and destroyed in reverse: the directory must exist before
    // the database gets its path, and it is removed only after the database object is gone.
    QTemporaryDir dir;
    LocalDatabase database{dir.path()};
    // The lambdas below add the second before they return, so the first reading is 09:07:03.045
    // and the second 09:07:04.045. The milliseconds are not zero, so a stamp that drops or badly
    // pads them would show up as something other than ".045".
    QDateTime clock{QDate(2026, 3, 5), QTime(9, 7, 2, 45)};
    // The lambda captures this and changes the clock member, so a Shop must stay where it was
    // built. Both repositories advance the same clock, which means that a timed call on stock also
    // moves the stamps that repo writes next.
    ExtensionRepository repo{database, [this] { return clock = clock.addSecs(1); }};
    WarehouseRepository stock{database, [this] { return clock = clock.addSecs(1); }};

    // Goes through open() at each use instead of at construction, so a Shop that has run no query
    // still has a closed database. The transfer refusal test relies on this.
    SQLite::Database& db() { return database.open(); }
    void exec(const std::string& sql) { db().exec(sql); }

    // Binds each value as text, which lets tests store blanks and malformed numbers just as easily
    // as good ones. It cannot store null: tests that need a null use exec() or leave the column
    // out. Table and column names are pasted into the SQL, so they must come from literals in the
    // tests.
    void insert(const std::string& table, Values values)
    {
        std::string columns;
        std::string marks;
        for (const auto& [name, value] : values) {
            columns += std::string(columns.empty() ? "" : ",") + name;
            marks += std::string(marks.empty() ? "" : ",") + "?";
        }
        // Names and placeholders are built in the same pass, so the n-th "?" belongs to the n-th
        // pair. Two pairs give "insert into t (a,b) values (?,?)".
        SQLite::Statement statement(db(), "insert into " + table + " (" + columns + ") values (" + marks + ")");
        // SQLite numbers its parameters from 1, not from 0.
        int index = 1;
        for (const auto& [name, value] : values)
            statement.bind(index++, value.toStdString());
        statement.exec();
    }

    // One column of the first row ("<null>" for null, "<none>" without a row).
    QString value(const std::string& sql, const QStringList& params = {})
    {
        SQLite::Statement query(db(), sql);
        for (int i = 0; i < params.size(); ++i)
            query.bind(i + 1, params[i].toStdString());
        // The two markers keep three cases apart that would otherwise all look like empty text: no
        // row at all, a null, and a stored empty string, which comes back as "".
        if (!query.executeStep())
            return QStringLiteral("<none>");
        if (query.getColumn(0).isNull())
            return QStringLiteral("<null>");
        return QString::fromStdString(query.getColumn(0).getString());
    }

    // Every row of a query, columns joined by "|".
    QStringList rows(const std::string& sql)
    {
        // Gives rows in the order the query yields them, so a query with several results needs its
        // own "order by" if the order matters. Nulls are shown only when a column is selected by
        // itself: where a test joins columns in SQL with "||", a single null turns the whole cell
        // into "<null>".
        QStringList all;
        SQLite::Statement query(db(), sql);
        while (query.executeStep()) {
            QStringList cells;
            for (int i = 0; i < query.getColumnCount(); ++i)
                cells << (query.getColumn(i).isNull() ? QStringLiteral("<null>")
                                                      : QString::fromStdString(query.getColumn(i).getString()));
            all << cells.join(QLatin1Char('|'));
        }
        return all;
    }

    // Reads from the row with the lowest id among those with this name. The kind is not part of
    // the condition, so where a name occurs twice the later row has to be checked by another
    // query.
    QString goods(const char* column, const QString& name, int warehouse = 1)
    {
        return value(std::string("select ") + column + " from storage_" + std::to_string(warehouse)
                         + " where BG_goodsName = ? order by BG_bg_id",
                     {name});
    }

    // Every row of the tables these operations touch, to prove nothing changed.
    QString snapshot()
    {
        // The text holds every column, time stamps included, so even a write that stores the same
        // value again with a new update time makes two snapshots differ. Only warehouses 1 and 2
        // are covered; an effect elsewhere needs its own check.
        QString all;
        for (TableFamily family : {TableFamily::storage, TableFamily::statisticsStorage, TableFamily::exwarehouse,
                                   TableFamily::stockTakingList, TableFamily::freshGoodsStorageList,
                                   TableFamily::snGoodsInfo, TableFamily::userInfo, TableFamily::goodsParams,
                                   TableFamily::goodsUnit, TableFamily::customer, TableFamily::suppliers}) {
            for (int warehouse : {1, 2}) {
                const std::string table = tableName(family, warehouse);
                // Some tests drop a table, and selecting from it would throw. Tables that are not
                // there are passed over, and the name written before the rows makes a row that
                // changes tables visible.
                if (value("select count(*) from sqlite_master where name = ?", {QString::fromStdString(table)}) == "0")
                    continue;
                all += QString::fromStdString(table) + QLatin1Char('\n');
                all += rows("select * from " + table + " order by BG_bg_id").join(QLatin1Char('\n'));
            }
        }
        return all;
    }
};

QString groupsSummary(const GoodsSpec& spec)
{
    // Flattens a template for comparison: groups are separated by ";", options by "/". Titles A
    // and B with lists [红, 蓝] and [黑] become "A:红/蓝;B:黑", and a group without options ends right
    // after its colon.
    QStringList parts;
    for (const SpecGroup& group : spec.groups)
        parts << group.title + QLatin1Char(':') + group.options.join(QLatin1Char('/'));
    return parts.join(QLatin1Char(';'));
}

QString optionalText(std::optional<double> value)
{
    // The dash keeps an absent threshold apart from one that is zero, which prints as "0".
    return value ? QString::number(*value) : QStringLiteral("-");
}

QString warningSummary(const QList<InventoryWarningItem>& items)
{
    // One warning becomes "name=count high|low min/max". A count of 5 with a low threshold of 5
    // and no high one reads "g=5 low 5/-", so one string checks the side, the count and the
    // thresholds that were applied.
    QStringList parts;
    for (const InventoryWarningItem& item : items)
        parts << item.displayName + QLatin1Char('=') + QString::number(item.count) + (item.isOver ? " high " : " low ")
                + optionalText(item.minCount) + QLatin1Char('/') + optionalText(item.maxCount);
    return parts.join(QLatin1Char(','));
}

QString specText(std::initializer_list<std::tuple<const char*, const char*, double, const char*, const char*>> specs)
{
    // Builds the stored text with the same encoder the program uses, so tests compare
    // specifications without fixing the exact layout of that text. Each tuple is colour, size,
    // count, low threshold, high threshold, and an empty threshold means none is set.
    QList<SpecItem> list;
    for (const auto& [color, size, count, minCount, maxCount] : specs) {
        SpecItem spec;
        spec.color = QString::fromUtf8(color);
        spec.size = QString::fromUtf8(size);
        spec.count = count;
        spec.minGoodsCount = QString::fromUtf8(minCount);
        spec.maxGoodsCount = QString::fromUtf8(maxCount);
        list << spec;
    }
    return SpecParams::encode(list);
}

StockTakingItem countedItem(const QList<StockTakingItem>& items, const QString& name, double counted)
{
    // Loops by value on purpose: the match is changed and returned as a copy, while the caller's
    // list keeps the quantities it was loaded with. An unknown name yields a default-constructed
    // item, so a misspelt name in a test does not fail here.
    for (StockTakingItem item : items) {
        if (item.goodsName == name) {
            item.countedQuantity = counted;
            return item;
        }
    }
    return {};
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it supplies the rows for the slot of the same name, which then runs once per row and so builds a
// new Shop for each of them.
class TestExtensionRepository : public QObject {
    Q_OBJECT

private slots:
    // Templates and units
    void specTemplatesPairTitlesWithOptionLists_data();
    void specTemplatesPairTitlesWithOptionLists();
    void updateSpecOptionsPadsTheListOfGroups();
    void specOptionsAreTrimmedAndUnique();
    void unitListsAndUnitPair();

    // Parties and credit
    void partyNamesListsAndRecordCounts();
    void starsAndNewParties();
    void partyRecordsNewestFirst();
    void creditListsAndTotals();
    void settleCredit_data();
    void settleCredit();

    // Categories and warehouses
    void categoriesAndTheirGoodsFollowSortNumbers();
    void warehouseNamesGoToEveryWarehouse();
    void warehouseTotalsAndClearing();

    // Stock taking
    void stockTakingBooksGainsAndLosses_data();
    void stockTakingBooksGainsAndLosses();
    void stockTakingMeasuresAgainstTheBookAtSubmit();
    void stockTakingLogAndDeletion();

    // Transfer
    void transferRefusalsChangeNothing_data();
    void transferRefusalsChangeNothing();
    void transferCopiesNewGoodsAndAddsToKnownGoods();
    void transferCopyFollowsTheTargetColumns();
    void transferFailingHalfWayLeavesBothWarehouses_data();
    void transferFailingHalfWayLeavesBothWarehouses();

    // Goods order
    void sortingWritesConsecutivePositions();
    void sortingFailureRollsBack();

    // Warnings
    void thresholdTexts_data();
    void thresholdTexts();
    void thresholdsPerGoodsKindAndSpecification();
    void warningList_data();
    void warningList();
    void warningSettingsLists();

    // All or nothing, and bounds
    void failingWriteLeavesDatabaseAsBefore_data();
    void failingWriteLeavesDatabaseAsBefore();
    void warehouseNumberOutsideRangeIsRefused();
};

// ---------------------------------------------------------------- templates and units

void TestExtensionRepository::specTemplatesPairTitlesWithOptionLists_data()
{
    QTest::addColumn<QString>("titles");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("groups");
    // Titles lead: each title gives one group, and the list at the same position gives its
    // options. The third title has no list, so C stays with an empty group, while in the next row
    // the second list has no title and is dropped.
    QTest::newRow("more titles than lists") << R"(["A","B","C"])" << R"([["红","蓝"],["黑"]])" << "A:红/蓝;B:黑;C:";
    QTest::newRow("more lists than titles") << R"(["A"])" << R"([["x"],["y"]])" << "A:x";
    QTest::newRow("element not an array") << R"(["A","B"])" << R"([["x"],"y"])" << "A:x;B:";
    // A null title or option reads as empty text but keeps its place. The first group becomes "A:"
    // followed by an empty option, "/" and "x"; the second has neither title nor list and leaves
    // just ":".
    QTest::newRow("null elements") << R"(["A",null])" << R"([[null,"x"]])" << "A:/x;:";
    // Options that do not parse cost only the options, and the title survives. Titles that are not
    // an array leave no groups at all, as the next row shows.
    QTest::newRow("malformed options") << R"(["A"])" << "[[" << "A:";
    QTest::newRow("titles not an array") << R"({"a":1})" << R"([["x"]])" << "";
    QTest::newRow("blank") << "" << " " << "";
}

void TestExtensionRepository::specTemplatesPairTitlesWithOptionLists()
{
    QFETCH(QString, titles);
    QFETCH(QString, options);
    QFETCH(QString, groups);
    Shop shop;
    // The three rows get the ids 1, 2 and 3. The size template under test has id 2 and sits
    // between two others, so the test also shows that odd text in one row does not spoil the row
    // after it.
    shop.insert("goodsParams_1", {{"BG_paramsType", "material"}, {"BG_titleArr", R"(["M"])"}, {"BG_paramsArr", R"([["m"]])"}});
    shop.insert("goodsParams_1", {{"BG_paramsType", "size"}, {"BG_titleArr", titles}, {"BG_paramsArr", options}});
    shop.insert("goodsParams_1", {{"BG_paramsType", "color"}, {"BG_titleArr", R"(["颜色"])"}, {"BG_paramsArr", R"([["白"]])"}});

    const QList<GoodsSpec> specs = shop.repo.fetchGoodsSpecs();
    QCOMPARE(specs.size(), 2); // the material template is not one of ours
    QCOMPARE(specs[0].id, 2);
    QCOMPARE(specs[0].type, QStringLiteral("size"));
    QCOMPARE(groupsSummary(specs[0]), groups);
    QCOMPARE(specs[1].type, QStringLiteral("color"));
    QCOMPARE(groupsSummary(specs[1]), QStringLiteral("颜色:白"));
}

// Replaces the option list at one position of the stored array and leaves the other lists as they
// are. The position may lie past the end, in which case the gap is filled with empty lists so that
// the new one keeps its index.
void TestExtensionRepository::updateSpecOptionsPadsTheListOfGroups()
{
    Shop shop;
    shop.insert("goodsParams_1", {{"BG_paramsType", "color"}, {"BG_titleArr", R"(["A","B"])"}, {"BG_paramsArr", R"([["a"],["b"]])"}});

    // The array holds lists 0 and 1, so writing position 4 adds empty lists at 2 and 3 first. The
    // option with a quote shows that the text is escaped as JSON.
    shop.repo.updateSpecOptions(4, {QStringLiteral("黑"), QStringLiteral("x\"y")}, 1);
    QCOMPARE(shop.value("select BG_paramsArr from goodsParams_1"), QString::fromUtf8(R"([["a"],["b"],[],[],["黑","x\"y"]])"));
    QCOMPARE(shop.value("select BG_bg_updateTime from goodsParams_1"), QStringLiteral("2026-03-05 09:07:03.045"));
    QVERIFY(shop.database.isDirty());

    // An empty option list is a valid value: it empties position 0 but does not remove it, as that
    // would shift the lists behind it away from their titles.
    shop.repo.updateSpecOptions(0, {}, 1);
    QCOMPARE(shop.value("select BG_paramsArr from goodsParams_1"), QString::fromUtf8(R"([[],["b"],[],[],["黑","x\"y"]])"));

    // An unknown template or a negative position writes nothing.
    shop.database.clearDirty();
    const QString before = shop.snapshot();
    shop.repo.updateSpecOptions(0, {QStringLiteral("z")}, 99);
    shop.repo.updateSpecOptions(-1, {QStringLiteral("z")}, 1);
    QCOMPARE(shop.snapshot(), before);
    QVERIFY(!shop.database.isDirty());
}

// Options are collected over all templates of a type in one warehouse, in the order of their first
// appearance. Trimming comes before the comparison, so " 红 " and "红" count as the same colour.
void TestExtensionRepository::specOptionsAreTrimmedAndUnique()
{
    Shop shop;
    // Four elements fall away between this row and the next: the second "红" and the second "蓝" as
    // duplicates, the empty text, and the number 5, which is not text.
    shop.insert("goodsParams_1", {{"BG_paramsType", "color"}, {"BG_paramsArr", R"([[" 红 ","蓝"],["红","",5]])"}});
    shop.insert("goodsParams_1", {{"BG_paramsType", "color"}, {"BG_paramsArr", R"([["蓝","绿"]])"}});
    // "L" stands directly in the outer array instead of in a list of its own, so it is skipped.
    // The lists on both sides of it still count, which leaves M and XL.
    shop.insert("goodsParams_1", {{"BG_paramsType", "size"}, {"BG_paramsArr", R"([["M"],"L",["XL"]])"}});
    shop.insert("goodsParams_1", {{"BG_paramsType", "size"}, {"BG_paramsArr", "[["}});
    // Uses exec() because insert() cannot bind a null. The row of type 'other' holds a well-formed
    // option "X", so its absence from the result shows that the type decides, not the content.
    shop.exec("insert into goodsParams_1 (BG_paramsType, BG_paramsArr) values ('size', null), ('other', '[[\"X\"]]')");

    const SpecOptions options = shop.repo.fetchSpecOptions(1);
    QCOMPARE(options.colors, (QStringList{"红", "蓝", "绿"}));
    QCOMPARE(options.sizes, (QStringList{"M", "XL"}));

    // Templates belong to one warehouse: those stored for warehouse 1 do not show up in warehouse
    // 2. A warehouse whose table is gone reads as one without options and raises no error.
    QVERIFY(shop.repo.fetchSpecOptions(2).colors.isEmpty());
    shop.exec("drop table goodsParams_3");
    const SpecOptions missing = shop.repo.fetchSpecOptions(3);
    QVERIFY(missing.colors.isEmpty() && missing.sizes.isEmpty());
}

// Covers two separate things: the two lists of unit names a warehouse offers, kept together in one
// "unit" row, and the unit pair with its conversion number that is stored on a goods row.
void TestExtensionRepository::unitListsAndUnitPair()
{
    Shop shop;
    QVERIFY(shop.repo.fetchUnits().firstUnits.isEmpty());

    // The first list goes into element 0 of the stored array and the second into element 1. Both
    // are written even when empty, as the later save shows, so the positions keep their meaning.
    shop.repo.saveUnits({QStringLiteral("箱"), QStringLiteral("件")}, {QStringLiteral("瓶")});
    QCOMPARE(shop.rows("select BG_paramsType, BG_titleArr, BG_paramsArr, BG_bg_createTime from goodsUnit_1"),
             QStringList{QString::fromUtf8(R"(unit|["一级单位","二级单位"]|[["箱","件"],["瓶"]]|2026-03-05 09:07:03.045)")});
    QVERIFY(shop.database.isDirty());

    // A second save updates the same row.
    shop.repo.saveUnits({QStringLiteral("桶")}, {});
    QCOMPARE(shop.rows("select BG_paramsArr, BG_bg_updateTime from goodsUnit_1"),
             QStringList{QString::fromUtf8(R"([["桶"],[]]|2026-03-05 09:07:04.045)")});
    // Saving replaces both lists: 箱 and 件 are gone, and the empty second list has removed 瓶.
    QCOMPARE(shop.repo.fetchUnits().firstUnits, QStringList{"桶"});
    QVERIFY(shop.repo.fetchUnits().secondUnits.isEmpty());

    // Warehouse 2 keeps its own lists; a row that does not decode reads as empty.
    shop.insert("goodsUnit_2", {{"BG_paramsType", "unit"}, {"BG_paramsArr", R"([["a"],["b","c"]])"}});
    QCOMPARE(shop.repo.fetchUnits(2).secondUnits, (QStringList{"b", "c"}));
    shop.exec("update goodsUnit_2 set BG_paramsArr = '[['");
    QVERIFY(shop.repo.fetchUnits(2).firstUnits.isEmpty());

    // Two goods share a name but not a kind. Only the row where both match may get the units, so
    // the k2 row has to keep its nulls.
    shop.insert("storage_1", {{"BG_goodsKind", "k"}, {"BG_goodsName", "n"}});
    shop.insert("storage_1", {{"BG_goodsKind", "k2"}, {"BG_goodsName", "n"}});
    // The arguments run first unit, kind, name, second unit, number. They are all strings apart
    // from the last, so the compiler does not notice a swap. The number is stored as text with at
    // least one decimal: 12 becomes "12.0", 2.5 stays "2.5".
    shop.repo.saveProductUnit(QStringLiteral("箱"), QStringLiteral("k"), QStringLiteral("n"), QStringLiteral("瓶"), 12);
    QCOMPARE(shop.rows("select BG_goodsKind, BG_firstUnit, BG_secondUnit, BG_unitNum from storage_1 order by BG_bg_id"),
             (QStringList{"k|箱|瓶|12.0", "k2|<null>|<null>|<null>"}));
    shop.repo.saveProductUnit(QStringLiteral("箱"), QStringLiteral("k"), QStringLiteral("n"), QStringLiteral("瓶"), 2.5);
    QCOMPARE(shop.goods("BG_unitNum", QStringLiteral("n")), QStringLiteral("2.5"));
}

// ---------------------------------------------------------------- parties and credit

void TestExtensionRepository::partyNamesListsAndRecordCounts()
{
    Shop shop;
    // Of the names inserted here and the null below, only 乙 and 甲 may remain: blank, empty and
    // null names are dropped, and the second 甲 is merged with the first.
    for (const char* name : {"乙", "甲", " ", "甲", ""})
        shop.insert("customer_2", {{"BG_cName", QString::fromUtf8(name)}});
    shop.exec("insert into customer_2 (BG_cName) values (null)");
    QCOMPARE(shop.repo.fetchCustomers(2), (QStringList{"乙", "甲"}));
    QVERIFY(shop.repo.fetchSuppliers(2).isEmpty());
    shop.exec("drop table suppliers_3");
    QVERIFY(shop.repo.fetchSuppliers(3).isEmpty());

    shop.insert("suppliers_1", {{"BG_cName", "老供"}, {"BG_phoneNum", "123"}, {"BG_starValue", "4"}, {"BG_mark", "备"},
                                {"BG_bg_updateTime", "2026-01-01"}});
    shop.insert("suppliers_1", {{"BG_cName", "新供"}, {"BG_bg_updateTime", "2026-02-01"}});
    // This supplier has the latest change time of the three, so if blank names were not filtered
    // out it would come first in the list.
    shop.insert("suppliers_1", {{"BG_cName", " "}, {"BG_bg_updateTime", "2026-03-01"}});
    shop.insert("customer_1", {{"BG_cName", "客"}});
    shop.insert("specialCustomerPrice_1", {{"BG_cName", "客"}, {"BG_wGoodsName", "可乐"}, {"BG_wPrice", "3"},
                                           {"BG_specialPrice", "2.5"}, {"BG_bg_updateTime", "2026-01-01"}});
    // The blank special price makes the normal price count, so 雪碧 is listed at 4. 可乐 has both
    // prices, and there the special one wins: 2.5 and not 3.
    shop.insert("specialCustomerPrice_1", {{"BG_cName", "客"}, {"BG_wGoodsName", "雪碧"}, {"BG_wPrice", "4"},
                                           {"BG_specialPrice", " "}, {"BG_bg_updateTime", "2026-02-01"}});
    // The counts come from the stock-in and stock-out records, not from the party tables. The
    // record without a supplier name must not create an entry of its own in the map.
    for (const char* supplier : {"老供", "老供", "新供", ""})
        shop.insert("statisticsStorage_1", {{"BG_suppliersName", QString::fromUtf8(supplier)}});
    shop.insert("exwarehouse_1", {{"BG_customerName", "客"}});

    const PurchaseSalesData data = shop.repo.fetchPurchaseSales();
    QCOMPARE(data.suppliers.size(), 2);
    QCOMPARE(data.suppliers[0].name, QStringLiteral("新供")); // most recently changed first
    // Joins three fields into one check: phone "123", stars "4" and remark "备". The stars are kept
    // as text, as the joining shows.
    QCOMPARE(data.suppliers[1].phone + data.suppliers[1].stars + data.suppliers[1].mark, QStringLiteral("1234备"));
    QCOMPARE(data.suppliers[0].phone, QString());
    QCOMPARE(data.customers.size(), 1);
    QCOMPARE(data.specialPrices.size(), 2);
    QCOMPARE(data.specialPrices[0].goodsName + QString::number(data.specialPrices[0].price), QStringLiteral("雪碧4"));
    QCOMPARE(data.specialPrices[1].customerName + QString::number(data.specialPrices[1].price), QStringLiteral("客2.5"));
    QCOMPARE(data.supplierRecordCounts, (QMap<QString, int>{{"老供", 2}, {"新供", 1}}));
    QCOMPARE(data.customerRecordCounts, (QMap<QString, int>{{"客", 1}}));

    // Without the party column the counts are left empty.
    shop.exec("alter table exwarehouse_1 drop column BG_customerName");
    QVERIFY(shop.repo.fetchPurchaseSales().customerRecordCounts.isEmpty());
}

void TestExtensionRepository::starsAndNewParties()
{
    Shop shop;
    // The flag chooses the table: true writes to the suppliers, false to the customers. The name
    // is trimmed before it is stored.
    shop.repo.addContact(true, QStringLiteral(" 新供应商 "));
    shop.repo.addContact(false, QStringLiteral("新客户"));
    QCOMPARE(shop.rows("select BG_cName, BG_starValue, BG_bg_createTime from suppliers_1"),
             QStringList{"新供应商||2026-03-05 09:07:03.045"});
    QCOMPARE(shop.repo.fetchCustomers(1), QStringList{"新客户"});
    QVERIFY(shop.database.isDirty());

    shop.repo.setContactStar(true, QStringLiteral("新供应商"), 3);
    QCOMPARE(shop.value("select BG_starValue from suppliers_1"), QStringLiteral("3"));
    // This is the third clock reading: the two additions took seconds 3 and 4, and setting the
    // star took 5. Each of these writes reads the clock once.
    QCOMPARE(shop.value("select BG_bg_updateTime from suppliers_1"), QStringLiteral("2026-03-05 09:07:05.045"));
    // Zero stars are stored as empty text and not as "0", the same value a newly added party
    // starts with.
    shop.repo.setContactStar(true, QStringLiteral("新供应商"), 0);
    QCOMPARE(shop.value("select BG_starValue from suppliers_1"), QString());
    // The coalesce tells a null from empty text, and expecting an empty result shows that a new
    // customer's stars are written as "" and not left null.
    QCOMPARE(shop.value("select coalesce(BG_starValue, 'null') from customer_1"), QString());

    shop.database.clearDirty();
    const QString before = shop.snapshot();
    shop.repo.addContact(false, QStringLiteral("  "));
    QCOMPARE(shop.snapshot(), before);
    QVERIFY(!shop.database.isDirty());
}

void TestExtensionRepository::partyRecordsNewestFirst()
{
    Shop shop;
    // Five rows more than the limit of 100. The minute part is padded to three digits, from
    // "10:000" to "10:104", so that text order and numeric order agree; without padding "10:99"
    // would sort after "10:104".
    for (int i = 0; i < 105; ++i)
        shop.insert("exwarehouse_1", {{"BG_customerName", "客"}, {"BG_goodsKind", "k"}, {"BG_goodsName", QString::number(i)},
                                      {"BG_goodsCount", "2"}, {"BG_goodsPrice", "9.5"},
                                      {"BG_goodsStorageTime", QStringLiteral("2026.01.01 10:%1").arg(i, 3, 10, QLatin1Char('0'))},
                                      {"BG_goodsMark", "m"}});
    shop.insert("exwarehouse_1", {{"BG_customerName", "别人"}});
    // The count "x" is no number and has to read as 0 without the record being lost. The row is in
    // warehouse 2, so the last check, which uses the default warehouse, finds nothing.
    shop.insert("statisticsStorage_2", {{"BG_suppliersName", "供"}, {"BG_goodsName", "入"}, {"BG_goodsCount", "x"}});

    const QList<ContactRecord> records = shop.repo.fetchCustomerRecords(QStringLiteral("客"));
    QCOMPARE(records.size(), 100);
    QCOMPARE(records.first().goodsName, QStringLiteral("104"));
    QCOMPARE(records.first().count, 2.0);
    QCOMPARE(records.first().amount, 9.5);
    QCOMPARE(records.first().mark, QStringLiteral("m"));
    QVERIFY(!records.first().isSupplier);

    const QList<ContactRecord> supplied = shop.repo.fetchSupplierRecords(QStringLiteral("供"), 2);
    QCOMPARE(supplied.size(), 1);
    QVERIFY(supplied[0].isSupplier);
    QCOMPARE(supplied[0].count, 0.0);
    QVERIFY(shop.repo.fetchSupplierRecords(QStringLiteral("供")).isEmpty());
}

void TestExtensionRepository::creditListsAndTotals()
{
    Shop shop;
    // The four stock-out rows cover the ways a row can stand: two open credits, a settled one, and
    // a sale that was no credit. An open credit has credit mark 1 and payment mark 0. The empty
    // paid amount here counts as nothing paid, so the rest is the full 0.1.
    shop.insert("exwarehouse_1", {{"BG_goodsName", "a"}, {"BG_customerName", "甲"}, {"BG_creditMark", "1"}, {"BG_paymentMark", "0"},
                                  {"BG_goodsPrice", "0.1"}, {"BG_paymentPrice", ""}, {"BG_goodsStorageTime", "2026.01.01 08:00"},
                                  {"BG_recallGoodsId", "R1"}});
    shop.insert("exwarehouse_1", {{"BG_goodsName", "b"}, {"BG_customerName", "乙"}, {"BG_creditMark", "1"}, {"BG_paymentMark", "0"},
                                  {"BG_goodsPrice", "0.2"}, {"BG_paymentPrice", "0"}, {"BG_goodsStorageTime", "2026.02.01 08:00"}});
    shop.insert("exwarehouse_1", {{"BG_goodsName", "c"}, {"BG_creditMark", "1"}, {"BG_paymentMark", "1"},
                                  {"BG_goodsPrice", "50"}, {"BG_paymentPrice", "50.00"}});
    shop.insert("exwarehouse_1", {{"BG_goodsName", "not credit"}, {"BG_creditMark", "0"}, {"BG_paymentMark", "0"},
                                  {"BG_goodsPrice", "7"}});
    shop.insert("statisticsStorage_1", {{"BG_goodsName", "p"}, {"BG_suppliersName", "供"}, {"BG_creditMark", "1"},
                                        {"BG_paymentMark", "0"}, {"BG_goodsPrice", "100"}, {"BG_paymentPrice", "30.5"},
                                        {"BG_goodsCount", "4"}});

    const CreditManagementData receivables = shop.repo.fetchCredits();
    QCOMPARE(receivables.items.size(), 2);
    QCOMPARE(receivables.items[0].goodsName, QStringLiteral("b")); // newest first
    QCOMPARE(receivables.items[1].party, QStringLiteral("甲"));
    QCOMPARE(receivables.items[1].recallGoodsId, QStringLiteral("R1"));
    // QCOMPARE compares doubles with a tolerance and would accept the noisy sum of 0.1 and 0.2 as
    // well, so the exact comparison has to be written with ==.
    QVERIFY(receivables.total == 0.3); // exactly, not 0.30000000000000004

    const CreditManagementData payables = shop.repo.fetchPayables();
    QCOMPARE(payables.items.size(), 1);
    QCOMPARE(payables.items[0].party, QStringLiteral("供"));
    QCOMPARE(payables.items[0].count, 4.0);
    // The rest is the price less what has been paid: 100 - 30.5 = 69.5. The total of the open
    // items adds up these rests, not the prices.
    QCOMPARE(payables.items[0].rest(), 69.5);
    QCOMPARE(payables.total, 69.5);

    // Settled credits are total amounts, since nothing is left open on them: the one row with
    // payment mark 1 gives 50, where a sum of rests would give 0.
    const CreditManagementData settled = shop.repo.fetchSettledCredits(CreditSide::receivable);
    QCOMPARE(settled.items.size(), 1);
    QCOMPARE(settled.total, 50.0);
    QVERIFY(shop.repo.fetchSettledCredits(CreditSide::payable).items.isEmpty());

    shop.exec("drop table statisticsStorage_1");
    QVERIFY(shop.repo.fetchPayables().items.isEmpty());
}

void TestExtensionRepository::settleCredit_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<double>("paidNow");
    QTest::addColumn<QString>("expected"); // payment mark | paid | remark of the two credit rows
    // In each row the price is 100 and 30 has been paid, so the rest is 70. Settling sets the
    // payment mark, stores the full price as paid, and puts a dated note before the old remark.
    const QString settledReceivable = QStringLiteral("1|100.00|[已收款:2026.03.05 09:07]旧");
    QTest::newRow("the rest settles") << 0 << 70.0 << settledReceivable;
    // The rest after this payment is 70 - 69.9995 = 0.0005, which is below the tolerance of 0.001.
    QTest::newRow("within 0.001 settles") << 0 << 69.9995 << settledReceivable;
    // Here 0.0015 would be left, more than the tolerance, but the new paid sum 99.9985 rounds to
    // 100.00 when it is stored. The credit must then be settled, or it would stay open with a rest
    // of zero.
    QTest::newRow("rounding to cents settles") << 0 << 69.9985 << settledReceivable;
    // The paid sum would be 110, and it is capped at the price, so no credit shows more paid than
    // was owed.
    QTest::newRow("more than the rest settles at the amount") << 0 << 80.0 << settledReceivable;
    // 30 + 20 = 50 is less than the price: only the paid sum changes, and the mark and the remark
    // stay as they were.
    QTest::newRow("a part stays open") << 0 << 20.0 << "0|50.00|旧";
    QTest::newRow("payable settles") << 1 << 70.0 << "1|100.00|[已付款:2026.03.05 09:07]旧";
}

void TestExtensionRepository::settleCredit()
{
    QFETCH(int, side);
    QFETCH(double, paidNow);
    QFETCH(QString, expected);
    Shop shop;
    const std::string table = side == 0 ? "exwarehouse_1" : "statisticsStorage_1";
    // Two rows of one credit, and a row that shares the id but is no credit.
    shop.insert(table, {{"BG_goodsName", "a"}, {"BG_creditMark", "1"}, {"BG_paymentMark", "0"}, {"BG_goodsPrice", "100"},
                        {"BG_paymentPrice", "30.00"}, {"BG_recallGoodsId", "C7"}, {"BG_goodsMark", "旧"}});
    shop.insert(table, {{"BG_goodsName", "a"}, {"BG_creditMark", "1"}, {"BG_paymentMark", "0"}, {"BG_goodsPrice", "100"},
                        {"BG_paymentPrice", "30.00"}, {"BG_recallGoodsId", "C7"}, {"BG_goodsMark", "旧"}});
    // A row such as a return can carry the same id as a credit. The update has to check the credit
    // mark too, otherwise this row would be marked as paid and get the note.
    shop.insert(table, {{"BG_goodsName", "return"}, {"BG_creditMark", "0"}, {"BG_paymentMark", "0"},
                        {"BG_recallGoodsId", "C7"}, {"BG_goodsMark", "退"}});
    const CreditManagementData open = side == 0 ? shop.repo.fetchCredits() : shop.repo.fetchPayables();
    QCOMPARE(open.items.size(), 2);
    // Two rows with a rest of 70 each. The amount paid is applied to each row that shares the id,
    // so settling one listed item changes both rows in the same way.
    QCOMPARE(open.total, 140.0);

    shop.repo.settleCredit(open.items[0], side == 0 ? CreditSide::receivable : CreditSide::payable, paidNow);
    QVERIFY(shop.database.isDirty());
    QCOMPARE(shop.rows("select BG_paymentMark || '|' || BG_paymentPrice || '|' || BG_goodsMark from " + table
                       + " where BG_creditMark = '1'"),
             (QStringList{expected, expected}));
    // The paid price of this row is null, and joining it without coalesce would make the whole
    // text null and hide the mark and the remark.
    QCOMPARE(shop.value("select BG_paymentMark || BG_goodsMark || coalesce(BG_paymentPrice, '') from " + table
                        + " where BG_creditMark = '0'"),
             QStringLiteral("0退"));
    QCOMPARE(shop.value("select BG_bg_updateTime from " + table + " where BG_creditMark = '1'"),
             QStringLiteral("2026-03-05 09:07:03.045"));

    // No id or nothing paid: nothing happens.
    shop.database.clearDirty();
    const QString before = shop.snapshot();
    CreditItem noId = open.items[0];
    // A blank id must not reach the update, where it could match every credit row that has no id
    // of its own.
    noId.recallGoodsId = QStringLiteral(" ");
    shop.repo.settleCredit(noId, CreditSide::receivable, 10);
    shop.repo.settleCredit(open.items[0], CreditSide::receivable, 0);
    shop.repo.settleCredit(open.items[0], CreditSide::payable, -5);
    QCOMPARE(shop.snapshot(), before);
    QVERIFY(!shop.database.isDirty());
}

// ---------------------------------------------------------------- categories and warehouses

void TestExtensionRepository::categoriesAndTheirGoodsFollowSortNumbers()
{
    Shop shop;
    // Sort numbers are stored as text, and "10" sorts before "9" as text. The inserted order is
    // also the wrong one, so b1 comes first only if the numbers are compared as numbers.
    shop.insert("storage_1", {{"BG_goodsKind", "B"}, {"BG_goodsName", "b2"}, {"BG_sortNum", "10"}, {"BG_goodsCount", "3"},
                              {"BG_firstUnit", "箱"}, {"BG_secondUnit", "瓶"}, {"BG_unitNum", "12.0"}});
    shop.insert("storage_1", {{"BG_goodsKind", "B"}, {"BG_goodsName", "b1"}, {"BG_sortNum", "9"}});
    shop.insert("storage_1", {{"BG_goodsKind", "A"}, {"BG_goodsName", "a1"}, {"BG_sortNum", " "}});
    shop.insert("storage_1", {{"BG_goodsKind", "C"}, {"BG_goodsName", "c1"}, {"BG_sortNum", "2"}});
    shop.insert("storage_1", {{"BG_goodsKind", "C"}, {"BG_goodsName", "c0"}, {"BG_sortNum", "2"}});
    shop.insert("storage_1", {{"BG_goodsKind", ""}, {"BG_goodsName", "loose"}, {"BG_sortNum", "5"}});
    shop.exec("insert into storage_1 (BG_goodsKind, BG_goodsName, BG_sortNum) values (null, 'nokind', '7')");

    QStringList categories;
    for (const GoodsCategory& category : shop.repo.fetchGoodsCategories())
        categories << category.kind + QLatin1Char('=') + QString::number(category.count);
    // Numbers, not texts: 9 before 10; blank sorts last; no kind and an empty kind are one category.
    QCOMPARE(categories, (QStringList{"C=2", "=2", "B=2", "A=1"}));

    QStringList products;
    for (const CategoryProduct& product : shop.repo.fetchCategoryProducts(QStringLiteral("B")))
        products << product.goodsName + QLatin1Char('|') + QString::number(product.count) + QLatin1Char('|') + product.firstUnit
                + QLatin1Char('|') + product.secondUnit + QLatin1Char('|') + QString::number(product.unitNum);
    QCOMPARE(products, (QStringList{"b1|0|||0", "b2|3|箱|瓶|12"}));
    // Both C goods have sort number 2 and c1 was inserted first, yet c0 leads: equal numbers do
    // not fall back on the order of insertion.
    QCOMPARE(shop.repo.fetchCategoryProducts(QStringLiteral("C")).first().goodsName, QStringLiteral("c0"));
    // An empty kind asks for the goods without a kind, and it has to find the null as well as the
    // empty text. A plain "=" in SQL would never match the null.
    QCOMPARE(shop.repo.fetchCategoryProducts(QString()).size(), 2);
}

void TestExtensionRepository::warehouseNamesGoToEveryWarehouse()
{
    Shop shop;
    shop.insert("userInfo_1", {{"BG_userInfoKey", "1005"}, {"BG_goodsKindStr", "a,b"}, {"BG_warehouseNameArr", "[]"}});
    shop.exec("drop table userInfo_4");
    // Three entries test the clean-up of the input: the blank name is replaced by the default
    // "仓库5", number 11 is outside the range and dropped, and the remaining two are written in
    // order of their numbers, not as given.
    shop.repo.saveWarehouseNames({{5, QStringLiteral(" ")}, {2, QStringLiteral("二号\"库")}, {11, QStringLiteral("x")}});

    // The comparison is on text, so the order of the keys counts as well: "warehouseName" stands
    // before "type", whereas a QJsonObject writes its keys sorted. The quote in the name must be
    // escaped.
    const QString expected = QString::fromUtf8(
        R"([{"warehouseName":"二号\"库","type":"2"},{"warehouseName":"仓库5","type":"5"}])");
    // The existing row keeps its kinds; every other warehouse gets a new "1005" row.
    QCOMPARE(shop.rows("select BG_goodsKindStr, BG_warehouseNameArr, coalesce(BG_bg_createTime, 'none'), BG_bg_updateTime "
                       "from userInfo_1"),
             QStringList{"a,b|" + expected + "|none|2026-03-05 09:07:03.045"});
    // Warehouse 4 is left out since its table was dropped; the save has to pass over it and still
    // reach 5 and 10. One clock reading serves all warehouses, so the stamps agree.
    for (int id : {2, 3, 5, 10}) {
        QCOMPARE(shop.rows("select BG_userInfoKey, BG_warehouseNameArr, BG_bg_createTime from userInfo_" + std::to_string(id)),
                 QStringList{"1005|" + expected + "|2026-03-05 09:07:03.045"});
    }
    QVERIFY(shop.database.isDirty());
}

void TestExtensionRepository::warehouseTotalsAndClearing()
{
    Shop shop;
    shop.stock.addStockIn(QStringLiteral("k"), QStringLiteral("a"), {}, 1, 0.1, 1, 1, true);
    shop.stock.addStockIn(QStringLiteral("k"), QStringLiteral("b"), {}, 1, 0.2, 1, 1, true);
    // A count that is no number and the null in the next line both have to add 0. The sum for
    // warehouse 1 is then 0.1 + 0.2.
    shop.insert("storage_1", {{"BG_goodsKind", "k"}, {"BG_goodsName", "odd"}, {"BG_goodsCount", "abc"}});
    shop.exec("insert into storage_1 (BG_goodsKind, BG_goodsName, BG_goodsCount) values ('k', 'none', null)");
    // Puts batch goods and serial goods into warehouse 2, so that clearing has rows to remove in
    // the tables for both. They add 4 pieces and 2 serial numbers, which gives the total of 6.
    shop.stock.addFreshStockIn(QStringLiteral("2026.04.01 00:00"), QStringLiteral("k"), QStringLiteral("milk"), {}, {}, 4, 1, 1, 2);
    shop.stock.addSnStockIn(QStringLiteral("k"), QStringLiteral("phone"), {}, {"A", "B"}, QStringLiteral("9"), 10, {}, 2);
    shop.stock.addStockIn(QStringLiteral("k"), QStringLiteral("kept"), {}, 3, 5, 1, 1);
    shop.exec("drop table storage_7");

    const QMap<int, double> totals = shop.repo.fetchWarehouseGoodsCounts();
    // The map has an entry for each of the ten warehouses, even for number 7, whose table is gone
    // and whose total is 0.
    QCOMPARE(totals.size(), 10);
    QVERIFY(totals.value(1) == 0.3); // exactly, not 0.30000000000000004
    QCOMPARE(totals.value(2), 6.0);
    QCOMPARE(totals.value(3), 5.0);
    QCOMPARE(totals.value(7), 0.0);

    shop.database.clearDirty();
    shop.repo.clearWarehouseInventory(2);
    QVERIFY(shop.database.isDirty());
    for (const char* table : {"storage_2", "freshGoodsStorageList_2", "snGoodsInfo_2"})
        QCOMPARE(shop.value(std::string("select count(*) from ") + table), QStringLiteral("0"));
    // Records stay; other warehouses are untouched.
    QCOMPARE(shop.value("select count(*) from statisticsStorage_2"), QStringLiteral("2"));
    QCOMPARE(shop.value("select count(*) from storage_3"), QStringLiteral("1"));
    QCOMPARE(shop.repo.fetchWarehouseGoodsCounts().value(2), 0.0);

    shop.repo.clearWarehouseInventory(7); // no goods table: the rest still goes
    // Unlike a dropped table, a number outside the range is an error of the caller and is thrown,
    // not passed over.
    QVERIFY_THROWS_EXCEPTION(InvalidWarehouseError, shop.repo.clearWarehouseInventory(0));
}

// ---------------------------------------------------------------- stock taking

void TestExtensionRepository::stockTakingBooksGainsAndLosses_data()
{
    QTest::addColumn<bool>("weighed");
    QTest::addColumn<QString>("book");
    QTest::addColumn<double>("counted");
    QTest::addColumn<QString>("newCount");
    QTest::addColumn<QString>("gain");   // statisticsStorage_1 row or ""
    QTest::addColumn<QString>("loss");   // exwarehouse_1 row or ""
    QTest::addColumn<QString>("logRow"); // stockTakingList_1 row or ""
    // Purchase price 4, sale price 5 throughout.
    QTest::newRow("whole-unit gain, rounded") << false << "8" << 9.6 << "10"
                                              << "2|8.00|[盘入]|no|0|0|管理员" << "" << "2|8.00|[盘入]|no";
    QTest::newRow("within 0.001 books nothing") << false << "8" << 8.0004 << "8" << "" << "" << "";
    // The difference is far above the tolerance, but 8.4 rounds to 8, the book value. The rounding
    // has to come before the test for a difference, or a record with quantity 0 would be booked.
    QTest::newRow("rounds back to the book") << false << "8" << 8.4 << "8" << "" << "" << "";
    // Losses are valued at the sale price, 3 × 5 = 15.00, and the stock-out record also keeps both
    // prices of the goods, 4.00 and 5.00.
    QTest::newRow("loss at sale price") << false << "8" << 5.0 << "5"
                                        << "" << "3|15.00|4.00|5.00|[盘出]|no|0|0|管理员" << "3|15.00|[盘出]|no";
    // 1.758 - 1.5 = 0.258, and 0.258 × 4 = 1.032 is stored as 1.03. Quantities may have three
    // decimals, amounts have two.
    QTest::newRow("weighed gain keeps three decimals") << true << "1.5" << 1.758 << "1.758"
                                                       << "0.258|1.03|[盘入]|yes|0|0|管理员" << "" << "0.258|1.03|[盘入]|yes";
    QTest::newRow("weighed, two decimals at least") << true << "4" << 4.5 << "4.50"
                                                    << "0.50|2.00|[盘入]|yes|0|0|管理员" << "" << "0.50|2.00|[盘入]|yes";
    // The goods are not sold by weight, but a book count of 2.5 shows that fractions are in use,
    // so 2.4 is kept. Rounding it to 2 would book a loss of 0.50 instead of 0.10.
    QTest::newRow("book not whole is not rounded") << false << "2.5" << 2.4 << "2.40"
                                                   << "" << "0.10|0.50|4.00|5.00|[盘出]|no|0|0|管理员"
                                                   << "0.10|0.50|[盘出]|no";
    // 0.3 - 0.1 gives 0.19999999999999998 in floating point; the stored quantity has to be "0.20",
    // and the amount 0.20 × 5 = 1.00.
    QTest::newRow("weighed loss without float noise") << true << "0.3" << 0.1 << "0.10"
                                                      << "" << "0.20|1.00|4.00|5.00|[盘出]|yes|0|0|管理员"
                                                      << "0.20|1.00|[盘出]|yes";
}

void TestExtensionRepository::stockTakingBooksGainsAndLosses()
{
    QFETCH(bool, weighed);
    QFETCH(QString, book);
    QFETCH(double, counted);
    QFETCH(QString, newCount);
    QFETCH(QString, gain);
    QFETCH(QString, loss);
    QFETCH(QString, logRow);
    Shop shop;
    shop.insert("storage_1", {{"BG_goodsKind", "k"}, {"BG_goodsName", "g"}, {"BG_goodsCount", book},
                              {"BG_purchasePrice", "4"}, {"BG_salePrice", "5"}, {"BG_goodsQRCode", "690"},
                              {"BG_isWeightSalesModel", weighed ? "yes" : ""}, {"BG_goodsStorageTime", "old"}});
    shop.insert("storage_1", {{"BG_goodsKind", "k"}, {"BG_goodsName", "other"}, {"BG_goodsCount", "1"}});

    const StockTakingData data = shop.repo.fetchStockTakingItems();
    QCOMPARE(data.items.size(), 2);
    QCOMPARE(data.items[0].goodsName, QStringLiteral("g"));
    // A loaded item starts with the counted quantity equal to the book, so goods the user does not
    // touch show no difference when the whole list is submitted.
    QCOMPARE(data.items[0].countedQuantity, data.items[0].count);
    QCOMPARE(data.items[0].isWeighed, weighed);
    const StockTakingItem item = countedItem(data.items, QStringLiteral("g"), counted);

    // The list submitted is "other" as loaded, followed by the changed copy of g. The untouched
    // item must book nothing, which the counts of gains and losses confirm.
    const StockTakingSubmitResult result = shop.repo.submitStockTaking(data.items.mid(1) << item);
    QCOMPARE(result.gains, gain.isEmpty() ? 0 : 1);
    QCOMPARE(result.losses, loss.isEmpty() ? 0 : 1);
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("g")), newCount);
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("other")), QStringLiteral("1"));
    // An empty log row stands for "nothing booked": in that case neither the dirty flag nor the
    // storage time of the goods may change.
    QCOMPARE(shop.database.isDirty(), !logRow.isEmpty());
    QCOMPARE(shop.goods("BG_goodsStorageTime", QStringLiteral("g")),
             logRow.isEmpty() ? QStringLiteral("old") : QStringLiteral("2026.03.05 09:07"));

    // Because "||" with a null gives null, this comparison also proves that each of the joined
    // columns was filled in.
    const QStringList gains = shop.rows(
        "select BG_goodsCount || '|' || BG_goodsPrice || '|' || BG_goodsMark || '|' || BG_isWeightSalesModel || '|' || "
        "BG_creditMark || '|' || BG_paymentMark || '|' || BG_executor from statisticsStorage_1");
    QCOMPARE(gains, gain.isEmpty() ? QStringList() : QStringList{gain});
    const QStringList losses = shop.rows(
        "select BG_goodsCount || '|' || BG_goodsPrice || '|' || BG_goodsOldPurchasePrice || '|' || BG_goodsOldSalePrice "
        "|| '|' || BG_goodsMark || '|' || BG_isWeightSalesModel || '|' || BG_creditMark || '|' || BG_paymentMark || '|' "
        "|| BG_executor from exwarehouse_1");
    QCOMPARE(losses, loss.isEmpty() ? QStringList() : QStringList{loss});
    QCOMPARE(shop.rows("select BG_goodsCount || '|' || BG_goodsPrice || '|' || BG_goodsMark || '|' || BG_isWeightSalesModel "
                       "from stockTakingList_1"),
             logRow.isEmpty() ? QStringList() : QStringList{logRow});
    if (!logRow.isEmpty()) {
        // A gain is recorded in the stock-in table and a loss in the stock-out table, and each
        // data row expects at most one of the two.
        const QString recordTable = gain.isEmpty() ? "exwarehouse_1" : "statisticsStorage_1";
        QCOMPARE(shop.value(("select BG_recallGoodsId || '|' || BG_goodsQRCode || '|' || BG_bg_createTime || '|' || "
                             "BG_goodsStorageTime from " + recordTable).toStdString()),
                 QStringLiteral("REC%1|690|2026-03-05 09:07:03.045|2026.03.05 09:07")
                     .arg(QString::number(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3, 45)).toMSecsSinceEpoch()) + "0"));
    }
}

void TestExtensionRepository::stockTakingMeasuresAgainstTheBookAtSubmit()
{
    Shop shop;
    shop.stock.addStockIn(QStringLiteral("k"), QStringLiteral("a"), {}, 1, 10, 4, 5);
    shop.stock.addStockIn(QStringLiteral("k"), QStringLiteral("b"), {}, 1, 10, 4, 5);
    shop.stock.addStockIn(QStringLiteral("k"), QStringLiteral("gone"), {}, 1, 10, 4, 5);
    const QList<StockTakingItem> items = shop.repo.fetchStockTakingItems().items;

    // After the list was loaded: 3 of a are sold, b is sold down to what will be counted, gone is deleted.
    shop.stock.addStockOut({}, QStringLiteral("k"), QStringLiteral("a"), 1, 3, 15);
    shop.stock.addStockOut({}, QStringLiteral("k"), QStringLiteral("b"), 1, 2, 10);
    shop.exec("delete from storage_1 where BG_goodsName = 'gone'");

    // The count of b equals its present book value, so nothing is booked for it, although it
    // differs from the loaded 10. The deleted goods are skipped: they are not created again and do
    // not stop the others.
    const StockTakingSubmitResult result = shop.repo.submitStockTaking(
        {countedItem(items, QStringLiteral("a"), 8), countedItem(items, QStringLiteral("b"), 8),
         countedItem(items, QStringLiteral("gone"), 1)});
    // a: 7 in the book now, 8 found: a gain of 1, not a loss of 2 that would hide the sale.
    QCOMPARE(result.gains, 1);
    QCOMPARE(result.losses, 0);
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("a")), QStringLiteral("8"));
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("b")), QStringLiteral("8"));
    QCOMPARE(shop.rows("select BG_goodsName || '|' || BG_goodsCount || '|' || BG_goodsMark from stockTakingList_1"),
             QStringList{"a|1|[盘入]"});
    QCOMPARE(shop.value("select count(*) from storage_1 where BG_goodsName = 'gone'"), QStringLiteral("0"));
    QCOMPARE(shop.value("select count(*) from exwarehouse_1 where BG_goodsMark = '[盘出]'"), QStringLiteral("0"));
}

void TestExtensionRepository::stockTakingLogAndDeletion()
{
    Shop shop;
    shop.insert("stockTakingList_1", {{"BG_goodsName", "a"}, {"BG_goodsCount", "4"}, {"BG_goodsPrice", "10.00"},
                                      {"BG_goodsStorageTime", "2026.01.01 08:00"}, {"BG_goodsMark", "[盘入]"},
                                      {"BG_isWeightSalesModel", "no"}});
    // The empty count reads as 0, and the single price has to be 0 in that case, as a division by
    // it would have no usable result.
    shop.insert("stockTakingList_1", {{"BG_goodsName", "b"}, {"BG_goodsCount", ""}, {"BG_goodsPrice", "3"},
                                      {"BG_goodsStorageTime", "2026.02.01 08:00"}, {"BG_isWeightSalesModel", "yes"}});
    shop.insert("stockTakingList_1", {{"BG_goodsName", "c"}, {"BG_goodsCount", "3"}, {"BG_goodsPrice", "10"},
                                      {"BG_goodsStorageTime", "2026.02.01 08:00"}});

    const QList<StockTakingRecord> records = shop.repo.fetchStockTakingRecords();
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[0].goodsName, QStringLiteral("c")); // same time: the later row first
    // 10 / 3 is rounded to two decimals, giving 3.33.
    QCOMPARE(records[0].singlePrice(), 3.33);
    QCOMPARE(records[1].singlePrice(), 0.0);
    QVERIFY(records[1].isWeighed);
    // Count and price come back as the stored text, so "10.00" keeps its zeros. Joined with the
    // mark they give "410.00[盘入]".
    QCOMPARE(records[2].count + records[2].price + records[2].mark, QStringLiteral("410.00[盘入]"));
    QCOMPARE(records[2].singlePrice(), 2.5);

    shop.stock.addStockIn(QStringLiteral("k"), QStringLiteral("a"), {}, 1, 1, 1, 1);
    shop.database.clearDirty();
    // Deleting a log entry removes only that line. It does not undo the stock taking, so the goods
    // row added above must still be there.
    QVERIFY(shop.repo.deleteStockTakingRecord(records[2].id));
    QVERIFY(shop.database.isDirty());
    QCOMPARE(shop.rows("select BG_goodsName from stockTakingList_1 order by BG_bg_id"), (QStringList{"b", "c"}));
    QCOMPARE(shop.value("select count(*) from storage_1"), QStringLiteral("1"));

    shop.exec("drop table stockTakingList_1");
    shop.database.clearDirty();
    // With the table gone, deletion reports false and fetching gives an empty list. Neither
    // throws, and the database does not count as changed.
    QVERIFY(!shop.repo.deleteStockTakingRecord(1));
    QVERIFY(shop.repo.fetchStockTakingRecords().isEmpty());
    QVERIFY(!shop.database.isDirty());
}

// ---------------------------------------------------------------- transfer

void TestExtensionRepository::transferRefusalsChangeNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("message");
    QTest::newRow("same warehouse") << "饮料" << "可乐" << 1.0 << 2 << 2 << "源仓库与目标仓库不能相同";
    QTest::newRow("zero") << "饮料" << "可乐" << 0.0 << 1 << 2 << "调拨数量必须大于 0";
    // A positive quantity can still be too small: 0.0004 is less than the 0.001 that quantities
    // are kept to, and moving it would write a transfer of nothing.
    QTest::newRow("below a thousandth") << "饮料" << "可乐" << 0.0004 << 1 << 2 << "调拨数量必须大于 0";
    QTest::newRow("negative") << "饮料" << "可乐" << -1.0 << 1 << 2 << "调拨数量必须大于 0";
    QTest::newRow("target table missing") << "饮料" << "可乐" << 1.0 << 1 << 9 << "仓库数据不存在";
    // The transfer reports a number outside the range as a message for the user, where other calls
    // of the repository throw InvalidWarehouseError.
    QTest::newRow("warehouse outside 1…10") << "饮料" << "可乐" << 1.0 << 1 << 11 << "仓库数据不存在";
    QTest::newRow("unknown goods") << "饮料" << "雪碧" << 1.0 << 1 << 2 << "源仓库没有该商品";
    // The limit is the stock itself, 2.5, and the message names it. Asking for 2.6 is refused as a
    // whole; no partial transfer takes place.
    QTest::newRow("more than in stock") << "饮料" << "可乐" << 2.6 << 1 << 2 << "源仓库库存不足（现有 2.5）";
    // Serial goods and, in the next row, dated goods have rows of their own per serial number or
    // batch. A quantity alone does not say which of these would move, so both are refused even
    // though there is enough stock.
    QTest::newRow("serial goods") << "数码" << "耳机" << 1.0 << 1 << 2 << "序列号商品不能按数量调拨";
    QTest::newRow("dated goods") << "食品" << "牛奶" << 1.0 << 1 << 2 << "批次商品不能按数量调拨";
}

void TestExtensionRepository::transferRefusalsChangeNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(double, quantity);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, message);
    Shop shop;
    shop.stock.addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), {}, 1, 2.5, 3, 4, true);
    shop.stock.addSnStockIn(QStringLiteral("数码"), QStringLiteral("耳机"), {}, {"A", "B"}, QStringLiteral("9"), 10, {}, 1);
    shop.stock.addFreshStockIn(QStringLiteral("2026.04.01 00:00"), QStringLiteral("食品"), QStringLiteral("牛奶"), {}, {}, 4, 1,
                               1, 1);
    shop.exec("drop table storage_9");
    shop.database.clearDirty();
    const QString before = shop.snapshot();

    QCOMPARE(shop.repo.transferStock(kind, name, quantity, from, to).value_or(QStringLiteral("<none>")), message);
    QCOMPARE(shop.snapshot(), before);
    QVERIFY(!shop.database.isDirty());

    // The first two checks need no database at all.
    if (from == to || quantity <= 0) {
        Shop unopened;
        QCOMPARE(unopened.repo.transferStock(kind, name, quantity, from, to).value_or(QStringLiteral("<none>")), message);
        QVERIFY(!unopened.database.isOpen());
    }
}

void TestExtensionRepository::transferCopiesNewGoodsAndAddsToKnownGoods()
{
    Shop shop;
    // The only specification holds the whole stock of 2.5, so a transfer has an unambiguous
    // specification to take its quantity from.
    const QString specs = specText({{"红", "L", 2.5, "1", ""}});
    shop.insert("storage_1", {{"BG_goodsKind", "饮料"}, {"BG_goodsName", "可乐"}, {"BG_goodsCount", "2.5"},
                              {"BG_purchasePrice", "3"}, {"BG_salePrice", "4.50"}, {"BG_averageCostPrice", "3.100"},
                              {"BG_goodsQRCode", "690"}, {"BG_goodsParamsArr", specs}, {"BG_isWeightSalesModel", "yes"},
                              {"BG_sortNum", "1"}, {"BG_firstUnit", "箱"}, {"BG_unitNum", "12.0"}, {"BG_goodsTag", "t"},
                              {"BG_bg_createTime", "old"}, {"BG_bg_updateTime", "old"}, {"BG_goodsSinglePrice", ""}});
    // A second row with the same kind and name must not be touched.
    shop.insert("storage_1", {{"BG_goodsKind", "饮料"}, {"BG_goodsName", "可乐"}, {"BG_goodsCount", "7"}, {"BG_sortNum", "5"}});
    // A blank count means there is nothing to move, so these goods must not be offered below.
    shop.insert("storage_1", {{"BG_goodsKind", "饮料"}, {"BG_goodsName", "空"}, {"BG_goodsCount", " "}});

    QStringList offered;
    for (const SortableProduct& product : shop.repo.fetchTransferProducts(1))
        offered << product.displayName() + QLatin1Char('=') + QString::number(product.count);
    // Sorted because this check is about which goods are offered, not in which order.
    offered.sort();
    QCOMPARE(offered, (QStringList{"饮料 · 可乐=2.5", "饮料 · 可乐=7"}));
    shop.exec("drop table storage_9");
    QVERIFY(shop.repo.fetchTransferProducts(9).isEmpty());

    QCOMPARE(shop.repo.transferStock(QStringLiteral("饮料"), QStringLiteral("可乐"), 2, 1, 2), std::nullopt);
    QVERIFY(shop.database.isDirty());
    // The transfer takes from the first row with this kind and name: 2.5 - 2 = 0.5. The second row
    // keeps its 7 and gets no update time.
    QCOMPARE(shop.rows("select BG_goodsCount, BG_bg_updateTime from storage_1 where BG_goodsName = '可乐' order by BG_bg_id"),
             (QStringList{"0.5|2026-03-05 09:07:03.045", "7|<null>"}));
    // The copy: every column of the source but the key, the count and the times.
    const std::string others = "BG_goodsKind, BG_goodsName, BG_goodsStorageTime, BG_goodsQRCode, BG_goodsMark, "
                               "BG_goodsSinglePrice, BG_purchasePrice, BG_salePrice, BG_averageCostPrice, "
                               "BG_isWeightSalesModel, BG_isFreshGoodsModel, BG_sortNum, BG_firstUnit, "
                               "BG_secondUnit, BG_unitNum, BG_maxGoodsCount, BG_minGoodsCount, BG_supplierName, BG_goodsTag";
    QCOMPARE(shop.rows("select " + others + " from storage_2"),
             shop.rows("select " + others + " from storage_1 where BG_bg_id = 1"));
    QCOMPARE(shop.rows("select BG_goodsCount, BG_bg_createTime, BG_bg_updateTime from storage_2"),
             QStringList{"2.0|2026-03-05 09:07:03.045|2026-03-05 09:07:03.045"});
    // The specification moves with its quantity; the source keeps the rest of it.
    QCOMPARE(shop.value("select BG_goodsParamsArr from storage_2"), specText({{"红", "L", 2, "1", ""}}));
    QCOMPARE(shop.value("select BG_goodsParamsArr from storage_1 where BG_bg_id = 1"), specText({{"红", "L", 0.5, "1", ""}}));

    // Into goods the target already has: the counts add up, without float noise.
    shop.exec("update storage_1 set BG_goodsCount = '0.3' where BG_bg_id = 1");
    shop.exec("update storage_2 set BG_goodsCount = '0.1'");
    QCOMPARE(shop.repo.transferStock(QStringLiteral("饮料"), QStringLiteral("可乐"), 0.2, 1, 2), std::nullopt);
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("可乐")), QStringLiteral("0.1"));
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("可乐"), 2), QStringLiteral("0.3"));
    // Still one row: known goods are found again and added to, not copied a second time.
    QCOMPARE(shop.value("select count(*) from storage_2"), QStringLiteral("1"));
    // No stock-in or stock-out record is written.
    QCOMPARE(shop.value("select (select count(*) from statisticsStorage_1) + (select count(*) from exwarehouse_1) + "
                        "(select count(*) from statisticsStorage_2) + (select count(*) from exwarehouse_2)"),
             QStringLiteral("0"));
}

void TestExtensionRepository::transferCopyFollowsTheTargetColumns()
{
    Shop shop;
    shop.insert("storage_1", {{"BG_goodsKind", "k"}, {"BG_goodsName", "n"}, {"BG_goodsCount", "5"}, {"BG_goodsMark", "m"},
                              {"BG_goodsTag", "t"}});
    // Gives the source a column the target does not know. An insert that named all columns of the
    // source would fail on it.
    shop.exec("alter table storage_1 add column BG_extra text default 'x'");
    // The target lacks a column the source has and has two the source lacks, one with a quote in its name.
    shop.exec("alter table storage_3 drop column BG_goodsTag");
    // In SQL a doubled quote inside a quoted name stands for one quote, so the column is called
    // odd"name. Column names read from the table have to be quoted in the same way when the copy
    // statement is built.
    shop.exec("alter table storage_3 add column \"odd\"\"name\" text");
    shop.exec("alter table storage_3 add column BG_local text");

    QCOMPARE(shop.repo.transferStock(QStringLiteral("k"), QStringLiteral("n"), 5, 1, 3), std::nullopt);
    // Only columns found in both tables are copied; those known to the target alone stay null.
    QCOMPARE(shop.rows("select BG_goodsCount, BG_goodsMark, \"odd\"\"name\", BG_local from storage_3"),
             QStringList{"5.0|m|<null>|<null>"});
    // Moving the whole stock leaves the goods in the source with a count of 0.0 and does not
    // delete the row.
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("n")), QStringLiteral("0.0"));
}

void TestExtensionRepository::transferFailingHalfWayLeavesBothWarehouses_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("targetHasGoods");
    // The flag decides which statement is reached: goods unknown to the target are inserted, known
    // ones are updated. Each trigger needs the matching case, or it would never fire.
    QTest::newRow("copy into the target fails") << "before insert on storage_2" << false;
    QTest::newRow("target update fails") << "before update on storage_2" << true;
}

void TestExtensionRepository::transferFailingHalfWayLeavesBothWarehouses()
{
    QFETCH(QString, trigger);
    QFETCH(bool, targetHasGoods);
    Shop shop;
    shop.stock.addStockIn(QStringLiteral("k"), QStringLiteral("n"), {}, 1, 5, 1, 1);
    if (targetHasGoods)
        shop.stock.addStockIn(QStringLiteral("k"), QStringLiteral("n"), {}, 2, 1, 1, 1);
    // raise(abort) undoes only the statement that fires it; what earlier statements of the same
    // transaction wrote stays until a rollback. The unchanged snapshot therefore shows that the
    // repository rolls back itself.
    shop.exec(("create trigger fail_half_way " + trigger + " begin select raise(abort, 'disk full'); end").toStdString());
    shop.database.clearDirty();
    const QString before = shop.snapshot();

    const std::optional<QString> message = shop.repo.transferStock(QStringLiteral("k"), QStringLiteral("n"), 2, 1, 2);
    QVERIFY(message.has_value());
    // The database error is not thrown but returned as a message, with the cause from SQLite after
    // the fixed beginning.
    QVERIFY2(message->startsWith(QStringLiteral("调拨失败: ")) && message->contains(QStringLiteral("disk full")),
             qPrintable(*message));
    QCOMPARE(shop.snapshot(), before);
    QVERIFY(!shop.database.isDirty());

    // The connection is usable afterwards, outside any transaction.
    shop.exec("drop trigger fail_half_way");
    // If the failed call had left its transaction open, starting a new one would fail here. 5 - 2
    // = 3.0 shows that the first attempt took nothing.
    QCOMPARE(shop.repo.transferStock(QStringLiteral("k"), QStringLiteral("n"), 2, 1, 2), std::nullopt);
    QCOMPARE(shop.goods("BG_goodsCount", QStringLiteral("n")), QStringLiteral("3.0"));
}

// ---------------------------------------------------------------- goods order

void TestExtensionRepository::sortingWritesConsecutivePositions()
{
    Shop shop;
    // Current order: A(a1, a2), B(b1), C(c1), with a blank and a duplicate row.
    shop.insert("storage_1", {{"BG_goodsKind", "C"}, {"BG_goodsName", "c1"}, {"BG_sortNum", "7"}});
    shop.insert("storage_1", {{"BG_goodsKind", "A"}, {"BG_goodsName", "a2"}, {"BG_sortNum", "1"}});
    shop.insert("storage_1", {{"BG_goodsKind", "B"}, {"BG_goodsName", "b1"}, {"BG_sortNum", "3"}});
    shop.insert("storage_1", {{"BG_goodsKind", "A"}, {"BG_goodsName", "a1"}, {"BG_sortNum", "0"}});
    shop.insert("storage_1", {{"BG_goodsKind", "B"}, {"BG_goodsName", "b2"}, {"BG_sortNum", ""}});
    shop.insert("storage_1", {{"BG_goodsKind", "A"}, {"BG_goodsName", "a1"}, {"BG_sortNum", "2"}});
    // The cast compares positions as numbers, and the id settles ties, so the result does not
    // depend on the order in which rows were written.
    const std::string order = "select BG_goodsName || '=' || BG_sortNum from storage_1 order by cast(BG_sortNum as integer), BG_bg_id";

    // Only A and B listed: their goods from 0; C keeps its number.
    shop.repo.saveCategoryOrder({QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("X")});
    QCOMPARE(shop.rows(order), (QStringList{"b1=0", "b2=1", "a1=2", "a2=3", "a1=4", "c1=7"}));
    QVERIFY(shop.database.isDirty());
    QCOMPARE(shop.value("select BG_bg_updateTime from storage_1 where BG_goodsName = 'b1'"),
             QStringLiteral("2026-03-05 09:07:03.045"));
    // Goods of a kind that is not listed are not written at all, so even their update time stays
    // null.
    QCOMPARE(shop.value("select coalesce(BG_bg_updateTime, 'untouched') from storage_1 where BG_goodsName = 'c1'"),
             QStringLiteral("untouched"));

    // Every kind listed: the whole warehouse is renumbered 0…n−1.
    shop.repo.saveCategoryOrder({QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")});
    QCOMPARE(shop.rows(order), (QStringList{"c1=0", "a1=1", "a2=2", "a1=3", "b1=4", "b2=5"}));

    // Within a kind: the kind keeps its place; unknown and repeated names are ignored.
    shop.repo.saveProductOrderWithinCategory(QStringLiteral("A"),
                                             {QStringLiteral("a2"), QStringLiteral("zz"), QStringLiteral("a1"), QStringLiteral("a2")});
    QCOMPARE(shop.rows(order), (QStringList{"c1=0", "a2=1", "a1=2", "a1=3", "b1=4", "b2=5"}));
    shop.repo.saveProductOrderWithinCategory(QStringLiteral("B"), {QStringLiteral("b2"), QStringLiteral("b1")});
    QCOMPARE(shop.rows(order), (QStringList{"c1=0", "a2=1", "a1=2", "a1=3", "b2=4", "b1=5"}));
}

void TestExtensionRepository::sortingFailureRollsBack()
{
    Shop shop;
    // The sort numbers run down from 9 to 6, so the present order is 3, 2, 1, 0 and the new
    // positions 0 to 3 differ from all the old ones. Each row really has to be written.
    for (int i = 0; i < 4; ++i)
        shop.insert("storage_1", {{"BG_goodsKind", "A"}, {"BG_goodsName", QString::number(i)}, {"BG_sortNum", QString::number(9 - i)}});
    // The third write fails, after two have run.
    shop.exec("create trigger fail_late before update of BG_sortNum on storage_1 when new.BG_sortNum = '2' "
              "begin select raise(abort, 'disk full'); end");
    shop.database.clearDirty();
    const QString before = shop.snapshot();
    // Sorting passes the database error on as an exception, unlike a transfer, which turns it into
    // a message.
    QVERIFY_THROWS_EXCEPTION(SQLite::Exception, shop.repo.saveCategoryOrder({QStringLiteral("A")}));
    QCOMPARE(shop.snapshot(), before);
    QVERIFY(!shop.database.isDirty());
}

// ---------------------------------------------------------------- warnings

void TestExtensionRepository::thresholdTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("given");
    QTest::addColumn<QString>("text");
    // No threshold and a threshold of zero have to stay different in the stored text: "" against
    // "0". Whole numbers are written without decimals.
    QTest::newRow("none") << 0.0 << false << "";
    QTest::newRow("whole") << 3.0 << true << "3";
    QTest::newRow("zero") << 0.0 << true << "0";
    QTest::newRow("fraction") << 2.5 << true << "2.5";
    QTest::newRow("negative") << -1.0 << true << "-1";
}

void TestExtensionRepository::thresholdTexts()
{
    QFETCH(double, value);
    QFETCH(bool, given);
    QFETCH(QString, text);
    QCOMPARE(ExtensionRepository::_thresholdText(given ? std::optional<double>(value) : std::nullopt), text);
}

void TestExtensionRepository::thresholdsPerGoodsKindAndSpecification()
{
    Shop shop;
    // Two entries have the same colour and size, so that setting a threshold for 红 L has to change
    // both, and one differs only in size and must not change.
    const QString specs = specText({{"红", "L", 3, "", ""}, {"红", "M", 1, "", ""}, {"红", "L", 4, "", ""}});
    shop.insert("storage_1", {{"BG_goodsKind", "衣"}, {"BG_goodsName", "T恤"}, {"BG_goodsParamsArr", specs}});
    shop.insert("storage_1", {{"BG_goodsKind", "衣"}, {"BG_goodsName", "裤"}});
    shop.insert("storage_1", {{"BG_goodsKind", "鞋"}, {"BG_goodsName", "靴"}, {"BG_goodsParamsArr", "[{bad"}});
    // Rows where the low threshold was never written are null and drop out. A cleared one is empty
    // text, so it is still listed, as "裤:/".
    const std::string thresholds = "select BG_goodsName || ':' || BG_minGoodsCount || '/' || BG_maxGoodsCount from "
                                   "storage_1 where BG_minGoodsCount is not null order by BG_bg_id";

    // The high threshold comes before the low one in the arguments, whereas the query prints
    // low/high: 10.0 and 2.5 are shown as "2.5/10".
    shop.repo.setGoodsThreshold(QStringLiteral("衣"), QStringLiteral("裤"), 10.0, 2.5);
    QCOMPARE(shop.rows(thresholds), QStringList{"裤:2.5/10"});
    QCOMPARE(shop.goods("BG_bg_updateTime", QStringLiteral("裤")), QStringLiteral("2026-03-05 09:07:03.045"));
    QVERIFY(shop.database.isDirty());
    // Both thresholds are overwritten for every goods row of the kind. The nullopt clears the high
    // threshold of 10 that 裤 had from the call above, and the kind 鞋 is not touched.
    shop.repo.setCategoryThreshold(QStringLiteral("衣"), std::nullopt, 3.0);
    QCOMPARE(shop.rows(thresholds), (QStringList{"T恤:3/", "裤:3/"}));
    shop.repo.setGoodsThreshold(QStringLiteral("衣"), QStringLiteral("裤"), std::nullopt, std::nullopt);
    QCOMPARE(shop.rows(thresholds), (QStringList{"T恤:3/", "裤:/"}));

    // Every specification of that colour and size; the others keep theirs.
    shop.repo.setSpecThreshold(QStringLiteral("红"), QStringLiteral("衣"), QStringLiteral("T恤"), 8.0, 2.0, QStringLiteral("L"));
    QCOMPARE(shop.goods("BG_goodsParamsArr", QStringLiteral("T恤")), specText({{"红", "L", 3, "2", "8"}, {"红", "M", 1, "", ""},
                                                                                {"红", "L", 4, "2", "8"}}));

    // No such specification, text that does not decode, or no goods: nothing is written.
    shop.database.clearDirty();
    const QString before = shop.snapshot();
    // Each of these three calls fails to find its target at a different step: the colour, the
    // decoding of the text, the goods. In the second case the broken text must stay as it is and
    // not be replaced by an empty list.
    shop.repo.setSpecThreshold(QStringLiteral("蓝"), QStringLiteral("衣"), QStringLiteral("T恤"), 8.0, 2.0, QStringLiteral("L"));
    shop.repo.setSpecThreshold(QStringLiteral("红"), QStringLiteral("鞋"), QStringLiteral("靴"), 8.0, 2.0, QStringLiteral("L"));
    shop.repo.setSpecThreshold(QStringLiteral("红"), QStringLiteral("衣"), QStringLiteral("无"), 8.0, 2.0, QStringLiteral("L"));
    QCOMPARE(shop.snapshot(), before);
    QVERIFY(!shop.database.isDirty());
}

void TestExtensionRepository::warningList_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("minCount");
    QTest::addColumn<QString>("maxCount");
    QTest::addColumn<QString>("specs");
    QTest::addColumn<QString>("expected");
    // The two limits are not treated alike: a count equal to the low threshold already warns, a
    // count equal to the high one does not.
    QTest::newRow("at the low threshold is low") << "5" << "5" << "" << "" << "g=5 low 5/-";
    QTest::newRow("at the high threshold is fine") << "10" << "" << "10" << "" << "";
    QTest::newRow("above the high threshold") << "10.5" << "1" << "10" << "" << "g=10.5 high 1/10";
    // With a low threshold of 5 above a high one of 2, a count of 3 breaks both. Only one warning
    // is given, and it is the high one.
    QTest::newRow("low and high at once is high") << "3" << "5" << "2" << "" << "g=3 high 5/2";
    QTest::newRow("no thresholds") << "0" << " " << "" << "" << "";
    // Text that is not a number counts as no threshold. If it were read as 0, the count of 0 would
    // give a low warning.
    QTest::newRow("threshold not a number") << "0" << "x" << "abc" << "" << "";
    // Red L has 3 pieces and its own limit of 2, so it does not warn, although 3 is below the
    // limit of 5 for the goods. Blue has no limit of its own, takes the 5, and warns at 4.
    QTest::newRow("a specification's own low threshold wins")
        << "9" << "5" << "" << specText({{"红", "L", 3, "2", ""}, {"蓝", "", 4, "", ""}}) << "g (蓝)=4 low 5/-";
    // The limit "x" of the second specification is not a number, so the 6 of the goods applies,
    // while its own low limit of 1 is kept. A specification without colour and size is shown as
    // 默认规格.
    QTest::newRow("specifications fall back to the goods")
        << "0" << "" << "6" << specText({{"", "", 7, "", ""}, {"红", "M", 9, "1", "x"}}) << "g (默认规格)=7 high -/6,g (红 · M)=9 high 1/6";
}

void TestExtensionRepository::warningList()
{
    QFETCH(QString, count);
    QFETCH(QString, minCount);
    QFETCH(QString, maxCount);
    QFETCH(QString, specs);
    QFETCH(QString, expected);
    Shop shop;
    shop.insert("storage_1", {{"BG_goodsKind", "k"}, {"BG_goodsName", "g"}, {"BG_goodsCount", count},
                              {"BG_minGoodsCount", minCount}, {"BG_maxGoodsCount", maxCount}, {"BG_goodsParamsArr", specs},
                              {"BG_firstUnit", "箱"}, {"BG_bg_updateTime", "2026-01-02 03:04:05.000"}});
    const QList<InventoryWarningItem> items = shop.repo.fetchInventoryWarnings();
    QCOMPARE(warningSummary(items), expected);
    for (const InventoryWarningItem& item : items) {
        QCOMPARE(item.goodsKind, QStringLiteral("k"));
        QCOMPARE(item.firstUnit, QStringLiteral("箱"));
        QCOMPARE(item.time, QStringLiteral("2026-01-02 03:04:05.000")); // no storage time: the change time
    }
}

void TestExtensionRepository::warningSettingsLists()
{
    Shop shop;
    shop.insert("storage_1", {{"BG_goodsKind", "B"}, {"BG_goodsName", "b2"}, {"BG_sortNum", "4"}, {"BG_minGoodsCount", "1"}});
    shop.insert("storage_1", {{"BG_goodsKind", "B"}, {"BG_goodsName", "b1"}, {"BG_sortNum", "4"}, {"BG_maxGoodsCount", "x"},
                              {"BG_goodsCount", "2"}, {"BG_firstUnit", "箱"},
                              {"BG_goodsParamsArr", specText({{"红", "", 1, "1", ""}, {"蓝", "", 1, " ", " "}})}});
    shop.insert("storage_1", {{"BG_goodsKind", "A"}, {"BG_goodsName", "a"}, {"BG_sortNum", "9"}});
    shop.insert("storage_1", {{"BG_goodsKind", ""}, {"BG_goodsName", "loose"}, {"BG_sortNum", "0"}});

    QStringList categories;
    // Each entry is "kind=configured/total". B reaches 2/2 because b2 has a threshold itself and
    // b1 has one through a specification. Goods without a kind are left out, even though their
    // sort number 0 would put them first.
    for (const WarningCategory& category : shop.repo.fetchWarningCategories())
        categories << category.kind + QStringLiteral("=%1/%2").arg(category.configured).arg(category.total);
    QCOMPARE(categories, (QStringList{"B=2/2", "A=0/1"}));

    const QList<WarningGoods> goods = shop.repo.fetchWarningGoods(QStringLiteral("B"));
    QCOMPARE(goods.size(), 2);
    // b1 and b2 share sort number 4, and b1 leads although it was inserted later.
    QCOMPARE(goods[0].goodsName, QStringLiteral("b1"));
    QVERIFY(!goods[0].maxCount && !goods[0].minCount); // "x" is no threshold
    QVERIFY(goods[0].isSpec());
    QCOMPARE(goods[0].configuredSpecCount(), 1);
    QCOMPARE(goods[0].count, 2.0);
    QCOMPARE(goods[0].firstUnit, QStringLiteral("箱"));
    // The fallback of -1 makes an absent threshold fail the comparison, where value() would throw.
    QCOMPARE(goods[1].minCount.value_or(-1), 1.0);
    QVERIFY(!goods[1].isSpec());
}

// ---------------------------------------------------------------- all or nothing

void TestExtensionRepository::failingWriteLeavesDatabaseAsBefore_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<int>("operation");
    // By the time b's log row is refused, the gain of a has been booked in full, so a rollback
    // that covered only the current goods would leave changes behind.
    QTest::newRow("stock taking: second goods' log row fails") << "before insert on stockTakingList_1 when new.BG_goodsName = 'b'" << 0;
    QTest::newRow("stock taking: loss record fails after the gain") << "before insert on exwarehouse_1" << 0;
    // A delete trigger fires per row, so the setup has to put a serial row into warehouse 1 for it
    // to take effect.
    QTest::newRow("clearing: serial rows fail after goods and batches") << "before delete on snGoodsInfo_1" << 1;
    // The operation number picks the call in the switch below: 0 is stock taking, 1 clearing, 2
    // the warehouse names. This trigger sits on warehouse 6, outside the snapshot, while the
    // snapshot watches warehouses 1 and 2 for names left behind.
    QTest::newRow("warehouse names: a later warehouse fails") << "before insert on userInfo_6" << 2;
}

void TestExtensionRepository::failingWriteLeavesDatabaseAsBefore()
{
    QFETCH(QString, trigger);
    QFETCH(int, operation);
    Shop shop;
    shop.stock.addStockIn(QStringLiteral("k"), QStringLiteral("a"), {}, 1, 5, 1, 1);
    shop.stock.addStockIn(QStringLiteral("k"), QStringLiteral("b"), {}, 1, 5, 1, 1);
    shop.stock.addFreshStockIn(QStringLiteral("2026.04.01 00:00"), QStringLiteral("k"), QStringLiteral("milk"), {}, {}, 4, 1, 1, 1);
    shop.stock.addSnStockIn(QStringLiteral("k"), QStringLiteral("phone"), {}, {"A"}, QStringLiteral("9"), 10, {}, 1);
    // The items are loaded before the snapshot and the trigger is created last, so that only the
    // call under test can run into it.
    const QList<StockTakingItem> items = shop.repo.fetchStockTakingItems().items;
    shop.exec(("create trigger fail_half_way " + trigger + " begin select raise(abort, 'disk full'); end").toStdString());
    shop.database.clearDirty();
    const QString before = shop.snapshot();

    try {
        switch (operation) {
        case 0:
            // The book has 5 of each. Counting 6 of a gives a gain and 4 of b gives a loss, in
            // that order, so both kinds of record are written within one submission.
            shop.repo.submitStockTaking({countedItem(items, QStringLiteral("a"), 6), countedItem(items, QStringLiteral("b"), 4)});
            break;
        case 1: shop.repo.clearWarehouseInventory(1); break;
        case 2: shop.repo.saveWarehouseNames({{1, QStringLiteral("总仓")}}); break;
        }
        // Reached only if the call returns normally, which would mean that the trigger never fired
        // and that the checks below proved nothing.
        QFAIL("the failing statement did not stop the operation");
    } catch (const SQLite::Exception& error) {
        // Makes sure that the exception comes from the trigger and not from some other SQL error,
        // which would also leave the database unchanged.
        QVERIFY2(QByteArray(error.what()).contains("disk full"), error.what());
    }
    QCOMPARE(shop.snapshot(), before);
    QVERIFY(!shop.database.isDirty());
}

void TestExtensionRepository::warehouseNumberOutsideRangeIsRefused()
{
    Shop shop;
    // Reads and writes both reject a number outside 1 to 10 by throwing. The values lie just below
    // the range, just above it, and well below zero.
    QVERIFY_THROWS_EXCEPTION(InvalidWarehouseError, shop.repo.fetchUnits(0));
    QVERIFY_THROWS_EXCEPTION(InvalidWarehouseError, shop.repo.saveUnits({}, {}, 11));
    QVERIFY_THROWS_EXCEPTION(InvalidWarehouseError, shop.repo.fetchCustomers(-3));
    QVERIFY_THROWS_EXCEPTION(InvalidWarehouseError, shop.repo.fetchTransferProducts(11));
    QVERIFY(!shop.database.isDirty());
}

// Makes a main function without a GUI application, so the tests run without a display. The class
// with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be included after it.
QTEST_GUILESS_MAIN(TestExtensionRepository)
#include "tst_extension_repository.moc"
