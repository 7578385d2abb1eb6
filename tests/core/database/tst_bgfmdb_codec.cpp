/*
 * Pins down the stored text form of model lists: how BgfmdbCodec lays out records, strings and
 * numbers, and what its decoder accepts, skips or rejects. The larger sets are table-driven: a
 * _data slot fills rows, and the slot of the same name runs once per row. Results are mainly
 * compared as encoded bytes, so key order and the difference between 2 and 2.0 count. The decoder
 * reports unreadable text as an empty list, which is why many rows expect "[]".
 */
#include <QFile>
#include <QTest>

#include <limits>

#include "database/bgfmdb_codec.h"

using nlohmann::ordered_json;

namespace {

QByteArray bytes(const std::string& text) { return QByteArray::fromStdString(text); }

// The decoded list as one compact text: compares keys, key order, values and
// number kinds (2 and 2.0 differ) in a single string comparison.
QByteArray listText(const std::vector<ModelRecord>& records)
{
    ordered_json array = ordered_json::array();
    for (const ModelRecord& record : records)
        array.push_back(record);
    return bytes(BgfmdbCodec::encodeCompact(array));
}

// Must match the first record of the golden file, key order included. It mixes quotes,
// backslashes, control characters, a slash, raw Chinese text, an integer, a double and both filled
// and empty containers. The round-trip test extends it with more keys.
ordered_json goldenFirstRecord()
{
    ordered_json specs = ordered_json::object();
    specs["颜色"] = "红";
    specs["sizes"] = ordered_json::array({"S", "M"});
    specs["none"] = ordered_json::object();
    specs["empty"] = ordered_json::array();

    ordered_json record = ordered_json::object();
    record["goodsName"] = "红富士苹果 \"特级\"";
    record["goodsCode"] = "C:\\货架\\A-01";
    // The literal is cut after \x01 and \x1f because a hex escape takes in every hex digit that
    // follows: "\x01ctl" would read as \x01c and then "tl".
    record["remark"] = std::string("line1\nline2\tcol\x01"
                                   "ctl\x1f"
                                   "end\r\b\f");
    record["unitPath"] = "kg/箱";
    record["isSelected"] = true;
    record["count"] = 12;
    record["price"] = 2.5;
    record["specs"] = specs;
    return record;
}

// Adds the values the first record lacks: false, an empty string, an empty array at the top of the
// record, and null.
ordered_json goldenSecondRecord()
{
    ordered_json record = ordered_json::object();
    record["goodsName"] = "Banana";
    record["isSelected"] = false;
    record["note"] = "";
    record["tags"] = ordered_json::array();
    record["extra"] = nullptr;
    return record;
}

// The smallest record used here; goods("A") is {"goodsName":"A","isSelected":false} in compact
// form.
ordered_json goods(const char* name)
{
    ordered_json record = ordered_json::object();
    record["goodsName"] = name;
    record["isSelected"] = false;
    return record;
}

} // namespace

// The slots share no fields, so each test can run alone and in any order.
class TestBgfmdbCodec : public QObject {
    Q_OBJECT

private slots:
    void encodeModelArray_matchesGoldenFile();
    void encodeModelArray_singleRecordLayout();
    void encodeModelArray_emptyList();
    void encodeCompact_hasNoWhiteSpace();
    void encodeIndented_nesting();
    void stringEscaping_data();
    void stringEscaping();
    void numberLayout_data();
    void numberLayout();
    void roundTrip_keepsKeysValuesAndOrder();
    void decodeTolerance_data();
    void decodeTolerance();
    void decodeNumbers_data();
    void decodeNumbers();
    void decodeDeepNesting_givesEmptyList();
};

void TestBgfmdbCodec::encodeModelArray_matchesGoldenFile()
{
    const QString path = QStringLiteral(STOCKMERE_FIXTURES_DIR "/model_array_golden.txt");
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray expected = file.readAll();

    const QByteArray actual = bytes(
        BgfmdbCodec::encodeModelArray({goldenFirstRecord(), goldenSecondRecord()}));
    // The comparison is done by hand because the texts are long: the actual output is saved beside
    // the golden file, and only the surroundings of the first difference are logged.
    if (actual != expected) {
        QFile out(path + QStringLiteral(".actual"));
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(actual);
        // When one text is the beginning of the other, the loop stops at the end of the shorter
        // one, and that is the position reported.
        qsizetype at = 0;
        while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
            ++at;
        // Shows 40 bytes from 20 before the difference: for position 100 that is bytes 80 to 119.
        // Near the start the window begins at 0.
        qWarning("first difference at byte %lld: expected ...%s... got ...%s...",
                 static_cast<long long>(at), expected.mid(qMax<qsizetype>(0, at - 20), 40).constData(),
                 actual.mid(qMax<qsizetype>(0, at - 20), 40).constData());
        QFAIL(qPrintable(QStringLiteral("output differs from the golden file; actual text written to %1.actual").arg(path)));
    }
}

// The inner record goes through string escaping once more, so its line breaks appear as the two
// characters \n and its quotes as \". The marker $$$@ and the quoted class name follow the closing
// bracket directly, with no line break at the end.
void TestBgfmdbCodec::encodeModelArray_singleRecordLayout()
{
    // Five lines; the inner record is itself indented JSON, escaped into a string.
    const QByteArray expected = "[\n"
                                "  {\n"
                                "    \"BGModel*Model4CheckstandGoodsInfo\": "
                                "\"{\\n  \\\"goodsName\\\": \\\"A\\\",\\n  \\\"isSelected\\\": false\\n}\"\n"
                                "  }\n"
                                "]$$$@\"Model4CheckstandGoodsInfo\"";
    QCOMPARE(bytes(BgfmdbCodec::encodeModelArray({goods("A")})), expected);
}

void TestBgfmdbCodec::encodeModelArray_emptyList()
{
    // An empty list still carries the marker and class name. The exact bytes are checked first,
    // since an empty decoding result alone could also mean that the text was rejected.
    QCOMPARE(bytes(BgfmdbCodec::encodeModelArray({})), QByteArray("[]$$$@\"Model4CheckstandGoodsInfo\""));
    QVERIFY(BgfmdbCodec::decodeModelArray(BgfmdbCodec::encodeModelArray({})).empty());
}

void TestBgfmdbCodec::encodeCompact_hasNoWhiteSpace()
{
    ordered_json option = ordered_json::object();
    option["paramName"] = "颜色";
    // The space inside the second string must survive: only white space between tokens is left
    // out.
    option["paramList"] = ordered_json::array({"红", "蓝 色"});
    option["isChoose"] = true;
    option["none"] = ordered_json::object();
    option["empty"] = ordered_json::array();
    option["price"] = 3.0;
    ordered_json list = ordered_json::array();
    list.push_back(ordered_json::object({{std::string(BgfmdbCodec::kChooseParamsTag), option}}));

    QCOMPARE(bytes(BgfmdbCodec::encodeCompact(list)),
             QByteArray("[{\"BGModel*Model4ChooseGoodsParams\":{\"paramName\":\"颜色\","
                        "\"paramList\":[\"红\",\"蓝 色\"],\"isChoose\":true,\"none\":{},"
                        "\"empty\":[],\"price\":3.0}}]"));
    QCOMPARE(bytes(BgfmdbCodec::encodeCompact(ordered_json::object())), QByteArray("{}"));
    // nullptr becomes a JSON null, so a bare scalar is accepted at the top level too.
    QCOMPARE(bytes(BgfmdbCodec::encodeCompact(nullptr)), QByteArray("null"));
}

void TestBgfmdbCodec::encodeIndented_nesting()
{
    ordered_json value = ordered_json::object();
    // "b" is added before "a" to show that keys keep insertion order. Each nesting level adds two
    // spaces, while empty containers stay on one line as {} or [].
    value["b"] = ordered_json::array({1, ordered_json::array({false}), ordered_json::object({{"c", nullptr}})});
    value["a"] = ordered_json::object();
    QCOMPARE(bytes(BgfmdbCodec::encodeIndented(value)),
             QByteArray("{\n"
                        "  \"b\": [\n"
                        "    1,\n"
                        "    [\n"
                        "      false\n"
                        "    ],\n"
                        "    {\n"
                        "      \"c\": null\n"
                        "    }\n"
                        "  ],\n"
                        "  \"a\": {}\n"
                        "}"));
    QCOMPARE(bytes(BgfmdbCodec::encodeIndented(ordered_json::array())), QByteArray("[]"));
}

void TestBgfmdbCodec::stringEscaping_data()
{
    // Byte arrays rather than QString, because several rows hold ill-formed UTF-8 that a QString
    // could not carry unchanged.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("quote and backslash") << QByteArray("a\"b\\c") << QByteArray(R"("a\"b\\c")");
    QTest::newRow("slash stays") << QByteArray("kg/箱") << QByteArray("\"kg/箱\"");
    QTest::newRow("short escapes") << QByteArray("\b\t\n\f\r") << QByteArray(R"("\b\t\n\f\r")");
    // The length is given explicitly; without it the array would end at the NUL and hold only "x".
    QTest::newRow("nul") << QByteArray("x\0y", 3) << QByteArray(R"("x\u0000y")");
    QTest::newRow("other controls lower-case hex")
        << QByteArray("\x01\x0b\x1b\x1f") << QByteArray(R"("\u0001\u000b\u001b\u001f")");
    // 0x7f lies above the control range 0x00 to 0x1f, so it is written as it is.
    QTest::newRow("delete stays raw") << QByteArray("\x7f") << QByteArray("\"\x7f\"");
    QTest::newRow("chinese raw") << QByteArray("苹果") << QByteArray("\"苹果\"");
    QTest::newRow("four-byte raw") << QByteArray("\xF0\x9F\x8D\x8E") << QByteArray("\"\xF0\x9F\x8D\x8E\"");
    // ED A0 BD is the three-byte form of the surrogate U+D83D. Alone it is no character, so it is
    // written as an escape instead of being replaced. The literal is split because "b" is a hex
    // digit.
    QTest::newRow("lone high surrogate")
        << QByteArray("a\xED\xA0\xBD" "b") << QByteArray(R"("a\ud83db")");
    QTest::newRow("lone low surrogate") << QByteArray("\xED\xBF\xBF") << QByteArray(R"("\udfff")");
    // U+DC00 followed by U+D800 is the wrong order for a pair, so the two are not joined.
    QTest::newRow("low before high stays two escapes")
        << QByteArray("\xED\xB0\x80\xED\xA0\x80") << QByteArray(R"("\udc00\ud800")");
    // The halves U+D83C and U+DF4E combine to 0x10000 + (0x3C << 10) + 0x34E = U+1F34E, which is
    // F0 9F 8D 8E in UTF-8.
    QTest::newRow("split pair is one character")
        << QByteArray("\xED\xA0\xBC\xED\xBD\x8E") << QByteArray("\"\xF0\x9F\x8D\x8E\"");
    // FF cannot occur in UTF-8 and becomes U+FFFD, the bytes EF BF BD.
    QTest::newRow("ill-formed byte replaced")
        << QByteArray("a\xFF" "b") << QByteArray("\"a\xEF\xBF\xBD" "b\"");
    // E8 announces three bytes but only two are there; the pair gives one replacement character,
    // not two.
    QTest::newRow("truncated sequence replaced")
        << QByteArray("a\xE8\x8B") << QByteArray("\"a\xEF\xBF\xBD\"");
}

void TestBgfmdbCodec::stringEscaping()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    // toStdString() copies the bytes without conversion, so NUL and ill-formed sequences reach the
    // encoder intact.
    const ordered_json value = input.toStdString();
    QCOMPARE(bytes(BgfmdbCodec::encodeCompact(value)), expected);
    // A lone string has nothing to indent, so both encoders must give the same text.
    QCOMPARE(bytes(BgfmdbCodec::encodeIndented(value)), expected);
}

void TestBgfmdbCodec::numberLayout_data()
{
    // A QVariant keeps the C++ type of the number, which is what separates 3 from 3.0 in the
    // expected text.
    QTest::addColumn<QVariant>("number");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("integer 3") << QVariant(qlonglong(3)) << QByteArray("3");
    QTest::newRow("negative integer") << QVariant(qlonglong(-42)) << QByteArray("-42");
    QTest::newRow("int64 min") << QVariant(std::numeric_limits<qlonglong>::min())
                               << QByteArray("-9223372036854775808");
    QTest::newRow("uint64 max") << QVariant(std::numeric_limits<qulonglong>::max())
                                << QByteArray("18446744073709551615");
    QTest::newRow("integral double 3.0") << QVariant(3.0) << QByteArray("3.0");
    QTest::newRow("2.5") << QVariant(2.5) << QByteArray("2.5");
    QTest::newRow("0.1 shortest") << QVariant(0.1) << QByteArray("0.1");
    // Doubles are written with the fewest digits that read back as the same value: 0.1 needs one,
    // this sum needs 17.
    QTest::newRow("0.1 + 0.2") << QVariant(0.1 + 0.2) << QByteArray("0.30000000000000004");
    QTest::newRow("-0.5") << QVariant(-0.5) << QByteArray("-0.5");
    QTest::newRow("zero") << QVariant(0.0) << QByteArray("0.0");
    QTest::newRow("negative zero") << QVariant(-0.0) << QByteArray("-0.0");
    // Large values stay in fixed form below 1e21 and keep ".0" to mark them as doubles; from 1e21
    // on the exponent form is used, without ".0".
    QTest::newRow("1e20 still fixed") << QVariant(1e20) << QByteArray("100000000000000000000.0");
    QTest::newRow("123456789012345680000.0")
        << QVariant(123456789012345680000.0) << QByteArray("123456789012345680000.0");
    QTest::newRow("1e21 exponent") << QVariant(1e21) << QByteArray("1e+21");
    QTest::newRow("-1.25e22") << QVariant(-1.25e22) << QByteArray("-1.25e+22");
    // The lower limit of the fixed form: 1e-6 is still written out, 1e-7 takes an exponent.
    QTest::newRow("1e-6 still fixed") << QVariant(1e-6) << QByteArray("0.000001");
    QTest::newRow("1.5e-6 fixed") << QVariant(1.5e-6) << QByteArray("0.0000015");
    QTest::newRow("1e-7 exponent") << QVariant(1e-7) << QByteArray("1e-7");
    QTest::newRow("1.5e-7") << QVariant(1.5e-7) << QByteArray("1.5e-7");
    QTest::newRow("largest double") << QVariant(std::numeric_limits<double>::max())
                                    << QByteArray("1.7976931348623157e+308");
    QTest::newRow("smallest subnormal") << QVariant(std::numeric_limits<double>::denorm_min())
                                        << QByteArray("5e-324");
    QTest::newRow("fraction mid-digits") << QVariant(1234.5678) << QByteArray("1234.5678");
    QTest::newRow("nan has no JSON form") << QVariant(std::numeric_limits<double>::quiet_NaN())
                                          << QByteArray("null");
    QTest::newRow("infinity has no JSON form") << QVariant(std::numeric_limits<double>::infinity())
                                               << QByteArray("null");
}

void TestBgfmdbCodec::numberLayout()
{
    QFETCH(QVariant, number);
    QFETCH(QByteArray, expected);
    ordered_json value;
    // The stored type selects the JSON number kind; converting everything to double would lose the
    // kind and the exact 64-bit limits.
    switch (number.typeId()) {
    case QMetaType::LongLong: value = number.toLongLong(); break;
    case QMetaType::ULongLong: value = number.toULongLong(); break;
    case QMetaType::Double: value = number.toDouble(); break;
    default: QFAIL("unexpected column type");
    }
    QCOMPARE(bytes(BgfmdbCodec::encodeCompact(value)), expected);

    // Whatever is written reads back as the same number of the same kind.
    if (value.is_number_float() && !std::isfinite(value.get<double>()))
        return;
    // Non-finite values have returned above, since they are written as null and cannot come back
    // as numbers. The check compares text again because == would take 3 and 3.0, or 0.0 and -0.0,
    // as equal.
    ordered_json record = ordered_json::object({{"n", value}});
    const std::vector<ModelRecord> decoded = BgfmdbCodec::decodeModelArray(BgfmdbCodec::encodeModelArray({record}));
    QCOMPARE(decoded.size(), std::size_t(1));
    QCOMPARE(bytes(BgfmdbCodec::encodeCompact(decoded.front().at("n"))), expected);
}

void TestBgfmdbCodec::roundTrip_keepsKeysValuesAndOrder()
{
    ordered_json first = goldenFirstRecord();
    // The added keys are those a careless round trip would lose: unsorted names, a lone surrogate,
    // the marker inside a value, an integral double and an empty key.
    first["zeta"] = "keys stay in the order written, not sorted";
    first["alpha"] = -7;
    first["lone"] = "\xED\xA0\x80";
    first["emoji"] = "\xF0\x9F\x8D\x8E";
    first["marker inside"] = "$$$@\"Model4CheckstandGoodsInfo\"";
    first["integral double"] = 5.0;
    first[""] = "empty key";
    // The empty object at the end must come back as a record of its own, not be dropped.
    const std::vector<ModelRecord> records {first, goldenSecondRecord(), ordered_json::object()};

    const std::vector<ModelRecord> decoded = BgfmdbCodec::decodeModelArray(BgfmdbCodec::encodeModelArray(records));
    QCOMPARE(listText(decoded), listText(records));

    // Must come before the loop, which uses one index for both lists; a mismatch leaves the test
    // here.
    QCOMPARE(decoded.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        QVERIFY(decoded[i] == records[i]);
        std::vector<std::string> expectedKeys;
        std::vector<std::string> actualKeys;
        for (const auto& item : records[i].items())
            expectedKeys.push_back(item.key());
        for (const auto& item : decoded[i].items())
            actualKeys.push_back(item.key());
        QVERIFY(actualKeys == expectedKeys);
    }
    // JSON equality counts 5 and 5.0 as equal, so the kind is checked separately.
    QVERIFY(decoded[0].at("integral double").is_number_float());
    QCOMPARE(decoded[0].at("lone").get<std::string>(), std::string("\xED\xA0\x80"));
}

void TestBgfmdbCodec::decodeTolerance_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    // Taken from the encoder itself, then cut before the marker, so the first rows vary only what
    // surrounds a valid array.
    const QByteArray stored = bytes(BgfmdbCodec::encodeModelArray({goods("A"), goods("B")}));
    const QByteArray array = stored.left(stored.lastIndexOf("$$$@"));
    const QByteArray ab = R"([{"goodsName":"A","isSelected":false},{"goodsName":"B","isSelected":false}])";
    const QByteArray a = R"([{"a":1}])";

    QTest::newRow("as stored") << stored << ab;
    QTest::newRow("without marker") << array << ab;
    QTest::newRow("other class name") << array + "$$$@\"Model4ChooseGoodsParams\"" << ab;
    QTest::newRow("marker without class name") << array + "$$$@" << ab;
    QTest::newRow("surrounding white space") << "\n\t " + stored + " \r\n" << ab;
    // EF BB BF is the byte order mark and C2 A0 the no-break space; both are skipped ahead of the
    // array.
    QTest::newRow("byte order mark and no-break space")
        << "\xEF\xBB\xBF\xC2\xA0" + stored << ab;
    // Cutting at the first $$$@ would end the array in the middle of a string and make it
    // unreadable.
    QTest::newRow("marker inside a value, cut at the last")
        << QByteArray(R"([{"t":"{\"n\":\"x$$$@y\"}"}]$$$@"Model4CheckstandGoodsInfo")")
        << QByteArray(R"([{"n":"x$$$@y"}])");
    // Cutting at the last marker leaves the first one behind the array, and text after the array
    // makes the whole input unreadable.
    QTest::newRow("marker repeated after the array")
        << array + "$$$@\"Model4CheckstandGoodsInfo\"$$$@\"Model4CheckstandGoodsInfo\""
        << QByteArray("[]");
    QTest::newRow("object member instead of string")
        << QByteArray(R"([{"BGModel*Model4CheckstandGoodsInfo":{"a":1}}])") << a;
    QTest::newRow("any tag accepted") << QByteArray(R"([{"whatever":"{\"a\":1}"}])") << a;
    // Only objects count as elements: the string holding {"b":2} is skipped although its text
    // would parse, and so is the object inside the nested array.
    QTest::newRow("number, string, null and array elements skipped")
        << QByteArray(R"([1,"{\"b\":2}",null,[{"t":"{}"}],{"t":"{\"a\":1}"}])") << a;
    // Within an element, strings and objects can give a record; a number, boolean, null or array
    // is passed over.
    QTest::newRow("other member values skipped")
        << QByteArray(R"([{"t":5,"u":true,"v":null,"w":["{}"],"x":"{\"a\":1}"}])") << a;
    // These inner texts are valid JSON of the wrong kind, so they are skipped one by one.
    // Malformed inner text is treated differently, as the rows further down show.
    QTest::newRow("inner text that is not an object skipped")
        << QByteArray(R"([{"t":"[1]"},{"t":"7"},{"t":"\"s\""},{"t":"{\"a\":1}"}])") << a;
    // One element may give several records, so the result can be longer than the outer array.
    QTest::newRow("every member of an element, in order")
        << QByteArray(R"([{"t":"{\"a\":1}","u":{"b":2}}])") << QByteArray(R"([{"a":1},{"b":2}])");
    QTest::newRow("empty element object") << QByteArray(R"([{},{"t":"{\"a\":1}"}])") << a;
    // "a" is read as 1 and later as 3: the value is replaced, but the key stays ahead of "b".
    QTest::newRow("repeated key keeps first place, last value")
        << QByteArray(R"([{"t":{"a":1,"b":2,"a":3}}])") << QByteArray(R"([{"a":3,"b":2}])");
    QTest::newRow("escaped lone surrogate kept")
        << QByteArray(R"([{"t":"{\"a\":\"\\ud800x\"}"}])") << QByteArray(R"([{"a":"\ud800x"}])");
    QTest::newRow("escaped pair joined")
        << QByteArray(R"([{"t":{"a":"\ud83c\udf4e\u82f9"}}])")
        << QByteArray("[{\"a\":\"\xF0\x9F\x8D\x8E\xE8\x8B\xB9\"}]");
    // C3 expects a continuation byte, which "(" is not; only C3 is replaced and the bracket is
    // kept.
    QTest::newRow("ill-formed byte becomes replacement")
        << QByteArray("[{\"t\":{\"a\":\"x\xC3(\"}}]") << QByteArray("[{\"a\":\"x\xEF\xBF\xBD(\"}]");

    // Malformed inner text voids the whole list, including the good record before it.
    QTest::newRow("one bad inner string empties the result")
        << QByteArray(R"([{"t":"{\"a\":1}"},{"t":"{bad"}])") << QByteArray("[]");
    QTest::newRow("inner trailing text empties the result")
        << QByteArray(R"([{"t":"{\"a\":1} x"}])") << QByteArray("[]");
    // An empty string is not a JSON text, so it counts as malformed rather than as an empty
    // record.
    QTest::newRow("empty inner string empties the result") << QByteArray(R"([{"t":""}])") << QByteArray("[]");
    // From here on the outer text itself is at fault: the wrong kind at the top level, broken
    // syntax or no array at all.
    QTest::newRow("object at top level") << QByteArray(R"({"t":"{\"a\":1}"})") << QByteArray("[]");
    QTest::newRow("string at top level") << QByteArray(R"("[]")") << QByteArray("[]");
    // Drops the last byte, the closing bracket.
    QTest::newRow("truncated array") << array.left(array.size() - 1) << QByteArray("[]");
    QTest::newRow("trailing comma") << QByteArray(R"([{"t":{"a":1}},])") << QByteArray("[]");
    QTest::newRow("text after the array") << array + "x" << QByteArray("[]");
    QTest::newRow("raw control character in a string")
        << QByteArray("[{\"t\":{\"a\":\"x\ty\"}}]") << QByteArray("[]");
    QTest::newRow("unknown escape") << QByteArray(R"([{"t":{"a":"\x"}}])") << QByteArray("[]");
    QTest::newRow("single quotes") << QByteArray("[{'t':{}}]") << QByteArray("[]");
    QTest::newRow("only the marker") << QByteArray("$$$@\"Model4CheckstandGoodsInfo\"") << QByteArray("[]");
    QTest::newRow("blank") << QByteArray(" \n\t ") << QByteArray("[]");
    QTest::newRow("empty") << QByteArray() << QByteArray("[]");
}

void TestBgfmdbCodec::decodeTolerance()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    // The explicit size passes exactly the row's bytes, and listText() turns an empty result into
    // "[]".
    QCOMPARE(listText(BgfmdbCodec::decodeModelArray(std::string_view(text.constData(), text.size()))),
             expected);
}

void TestBgfmdbCodec::decodeNumbers_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QByteArray>("expected"); // empty: the whole list is empty

    QTest::newRow("integer") << QByteArray("12") << QByteArray("12");
    QTest::newRow("negative integer") << QByteArray("-12") << QByteArray("-12");
    QTest::newRow("zero") << QByteArray("0") << QByteArray("0");
    // Read as an integer, which has no negative zero, so the sign is lost; the double -0.0 keeps
    // it.
    QTest::newRow("negative zero") << QByteArray("-0") << QByteArray("0");
    QTest::newRow("fraction") << QByteArray("1.50") << QByteArray("1.5");
    // A fraction or an exponent makes the number a double even when its value is whole, hence
    // 100.0.
    QTest::newRow("exponent makes a double") << QByteArray("1E2") << QByteArray("100.0");
    QTest::newRow("signed exponent") << QByteArray("25e-1") << QByteArray("2.5");
    // This is 2^64, one above the largest uint64, so it is read as a double and written with its
    // shortest digits.
    QTest::newRow("beyond uint64") << QByteArray("18446744073709551616")
                                   << QByteArray("18446744073709552000.0");
    // One below the smallest int64; as a double it rounds to -2^63.
    QTest::newRow("beyond int64") << QByteArray("-9223372036854775809")
                                  << QByteArray("-9223372036854776000.0");
    // Too small for a double is accepted as zero, while too large, as in the overflow rows,
    // rejects the text.
    QTest::newRow("underflow is zero") << QByteArray("1e-400") << QByteArray("0.0");
    QTest::newRow("long underflow is zero")
        << QByteArray("0." + QByteArray(400, '0') + "1") << QByteArray("0.0");
    QTest::newRow("overflow") << QByteArray("1e400") << QByteArray();
    QTest::newRow("long overflow") << QByteArray("1" + QByteArray(400, '0')) << QByteArray();
    // This row and those below break the JSON number grammar, so the text is rejected rather than
    // read in part.
    QTest::newRow("leading zero") << QByteArray("012") << QByteArray();
    QTest::newRow("plus sign") << QByteArray("+1") << QByteArray();
    QTest::newRow("bare point") << QByteArray("1.") << QByteArray();
    QTest::newRow("leading point") << QByteArray(".5") << QByteArray();
    QTest::newRow("bare exponent") << QByteArray("1e") << QByteArray();
    QTest::newRow("lone minus") << QByteArray("-") << QByteArray();
    QTest::newRow("NaN") << QByteArray("NaN") << QByteArray();
}

void TestBgfmdbCodec::decodeNumbers()
{
    QFETCH(QByteArray, number);
    QFETCH(QByteArray, expected);
    // The number goes in unquoted, as a raw token: "12" gives [{"t":{"n":12}}].
    const QByteArray text = R"([{"t":{"n":)" + number + "}}]";
    const std::vector<ModelRecord> decoded =
        BgfmdbCodec::decodeModelArray(std::string_view(text.constData(), text.size()));
    // An empty expectation means that the whole text is refused, not that "n" is missing or null.
    if (expected.isEmpty()) {
        QVERIFY(decoded.empty());
        return;
    }
    QCOMPARE(decoded.size(), std::size_t(1));
    QCOMPARE(bytes(BgfmdbCodec::encodeCompact(decoded.front().at("n"))), expected);
}

void TestBgfmdbCodec::decodeDeepNesting_givesEmptyList()
{
    // As "t" holds an array, the list would be empty at any depth; what matters is that 100000
    // levels return normally instead of exhausting the stack.
    const std::string deep = "[{\"t\":" + std::string(100000, '[') + std::string(100000, ']') + "}]";
    QVERIFY(BgfmdbCodec::decodeModelArray(deep).empty());

    // Moderate nesting inside a record is fine.
    const std::string nested = "[{\"t\":{\"a\":" + std::string(100, '[') + std::string(100, ']') + "}}]";
    QCOMPARE(BgfmdbCodec::decodeModelArray(nested).size(), std::size_t(1));
}

QTEST_APPLESS_MAIN(TestBgfmdbCodec)
#include "tst_bgfmdb_codec.moc"
