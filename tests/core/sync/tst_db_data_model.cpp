/*
 * Checks that DbDataModel and ArchiveDbModel read JSON tolerantly and that DbDataModel writes it
 * in a fixed form. The rows for turning a value into text are shared: addValueRows feeds both
 * models, and withMember puts each raw value into an otherwise ordinary object, under
 * version_token for one and download_path for the other. The remaining tests cover a full object,
 * input that is not an object, key order, the round trip and copyWith.
 */
#include <QTest>

#include "sync/archive_db_model.h"
#include "sync/db_data_model.h"

using nlohmann::ordered_json;

class TestDbDataModel : public QObject {
    Q_OBJECT

private slots:
    void fromJson_fieldText_data();
    void fromJson_fieldText();
    void fromJson_readsEveryField();
    void fromJson_nonObject_data();
    void fromJson_nonObject();
    void toJson_keysInOrder();
    void toJson_roundTrip();
    void copyWith_replacesOnlyVersionToken();
    void archiveFromJson_data();
    void archiveFromJson();
};

namespace {

// The member under test is written as raw JSON so that number kinds (7 vs 7.0)
// reach fromJson exactly as the server sends them.
ordered_json withMember(const char* key, const QByteArray& rawValue)
{
    ordered_json json = ordered_json::object();
    json["table_id"] = "t";
    // Null and empty differ here: QByteArray() leaves the key out, while the four letters null
    // give a JSON null. An empty array that is not null would reach parse, which throws on empty
    // input.
    if (!rawValue.isNull())
        json[key] = ordered_json::parse(rawValue.toStdString());
    return json;
}

// The rows go to whichever _data function is running, so both callers must fetch rawValue and
// expected by these names. A missing member and a JSON null become empty text, strings pass
// unchanged, and the other kinds become their JSON text.
void addValueRows()
{
    QTest::addColumn<QByteArray>("rawValue"); // null: the key is missing
    QTest::addColumn<QString>("expected");

    QTest::newRow("missing") << QByteArray() << "";
    QTest::newRow("null") << QByteArray("null") << "";
    QTest::newRow("string") << QByteArray(R"("abc/文件.zip")") << "abc/文件.zip";
    QTest::newRow("empty string") << QByteArray(R"("")") << "";
    QTest::newRow("string that looks like a number") << QByteArray(R"("007")") << "007";
    QTest::newRow("integer") << QByteArray("7") << "7";
    QTest::newRow("negative integer") << QByteArray("-12") << "-12";
    // Too large for 32 bits, so the number must not pass through a 32-bit int on its way to text.
    QTest::newRow("large integer") << QByteArray("1700000000123") << "1700000000123";
    QTest::newRow("fraction") << QByteArray("7.5") << "7.5";
    // The kind of number survives: 7.0 is parsed as floating point and keeps its ".0", while 7
    // above stays "7".
    QTest::newRow("integral double") << QByteArray("7.0") << "7.0";
    QTest::newRow("true") << QByteArray("true") << "true";
    QTest::newRow("false") << QByteArray("false") << "false";
    QTest::newRow("object as compact JSON") << QByteArray(R"({"a": [1, "x"]})") << R"({"a":[1,"x"]})";
}

} // namespace

void TestDbDataModel::fromJson_fieldText_data() { addValueRows(); }

void TestDbDataModel::fromJson_fieldText()
{
    QFETCH(QByteArray, rawValue);
    QFETCH(QString, expected);
    const DbDataModel model = DbDataModel::fromJson(withMember("version_token", rawValue));
    QCOMPARE(model.version_token, expected);
    // Whatever version_token holds, table_id must still be read and the absent manager_id must
    // stay empty.
    QCOMPARE(model.table_id, QStringLiteral("t"));
    QCOMPARE(model.manager_id, QString());
}

void TestDbDataModel::fromJson_readsEveryField()
{
    // The keys stand in the reverse of the order toJson writes, two values are numbers and one key
    // is unknown, so reading may depend on neither position nor type.
    const ordered_json json = ordered_json::parse(R"({
        "upload_time": "2024-03-05 09:07:02",
        "download_path": "https://files.example/db/12.zip",
        "version_token": 12,
        "manager_id": "m-1",
        "table_id": 3,
        "unknown": "ignored"
    })");
    const DbDataModel model = DbDataModel::fromJson(json);
    QCOMPARE(model.table_id, QStringLiteral("3"));
    QCOMPARE(model.manager_id, QStringLiteral("m-1"));
    QCOMPARE(model.version_token, QStringLiteral("12"));
    QCOMPARE(model.download_path, QStringLiteral("https://files.example/db/12.zip"));
    QCOMPARE(model.upload_time, QStringLiteral("2024-03-05 09:07:02"));
}

void TestDbDataModel::fromJson_nonObject_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::newRow("null") << QByteArray("null");
    // The array holds a proper object and the string below spells a key name; neither may be taken
    // for a model.
    QTest::newRow("array") << QByteArray(R"([{"table_id":"1"}])");
    QTest::newRow("string") << QByteArray(R"("table_id")");
    QTest::newRow("number") << QByteArray("5");
}

void TestDbDataModel::fromJson_nonObject()
{
    QFETCH(QByteArray, raw);
    const ordered_json json = ordered_json::parse(raw.toStdString());
    QVERIFY(DbDataModel::fromJson(json) == DbDataModel {});
    QCOMPARE(ArchiveDbModel::fromJson(json).download_path, QString());
}

void TestDbDataModel::toJson_keysInOrder()
{
    // Fields are set in reverse, so the order in the output can only come from toJson.
    DbDataModel model;
    model.upload_time = QStringLiteral("2024-03-05");
    model.download_path = QStringLiteral("a/b.zip");
    model.version_token = QStringLiteral("9");
    model.manager_id = QStringLiteral("经理");
    model.table_id = QStringLiteral("1");
    QCOMPARE(QByteArray::fromStdString(model.toJson().dump()),
             QByteArray(R"({"table_id":"1","manager_id":"经理","version_token":"9",)"
                        R"("download_path":"a/b.zip","upload_time":"2024-03-05"})"));
    // Empty fields are written as empty strings; their keys are not left out.
    QCOMPARE(QByteArray::fromStdString(DbDataModel {}.toJson().dump()),
             QByteArray(R"({"table_id":"","manager_id":"","version_token":"","download_path":"","upload_time":""})"));
}

void TestDbDataModel::toJson_roundTrip()
{
    // Values are given by position, so they depend on the field order in DbDataModel; the third is
    // version_token, as the copyWith test shows.
    const DbDataModel model {QStringLiteral("1"), QStringLiteral("m"), QStringLiteral("v7"),
                             QStringLiteral("p/x.zip"), QStringLiteral("2024")};
    // First through the JSON object in memory, then through text, which adds dump and parse to the
    // path.
    QVERIFY(DbDataModel::fromJson(model.toJson()) == model);
    QVERIFY(DbDataModel::fromJson(ordered_json::parse(model.toJson().dump())) == model);
}

void TestDbDataModel::copyWith_replacesOnlyVersionToken()
{
    const DbDataModel original {QStringLiteral("1"), QStringLiteral("m"), QStringLiteral("old"),
                                QStringLiteral("p/x.zip"), QStringLiteral("2024")};
    const DbDataModel copy = original.copyWith(QStringLiteral("new"));
    QCOMPARE(copy.version_token, QStringLiteral("new"));
    QCOMPARE(original.version_token, QStringLiteral("old"));
    DbDataModel expected = original;
    expected.version_token = QStringLiteral("new");
    QVERIFY(copy == expected);
    // Shows that the comparison takes version_token into account, which the check above relies on.
    QVERIFY(!(copy == original));
}

void TestDbDataModel::archiveFromJson_data() { addValueRows(); }

void TestDbDataModel::archiveFromJson()
{
    QFETCH(QByteArray, rawValue);
    QFETCH(QString, expected);
    ordered_json json = withMember("download_path", rawValue);
    json["manager_id"] = "m";
    json["version_index"] = 3;
    json["upload_time"] = "2024";
    QCOMPARE(ArchiveDbModel::fromJson(json).download_path, expected);
}

QTEST_APPLESS_MAIN(TestDbDataModel)
#include "tst_db_data_model.moc"
