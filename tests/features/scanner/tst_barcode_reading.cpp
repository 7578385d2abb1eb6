/*
 * Draws barcodes with the ZXing writer and checks that the scanner code reads them back. The first
 * tests go from a drawn image through BarcodeReading::decode to a list of texts, and from there
 * through Detection::take to the one value a scan hands over. The camera tests wrap such images in
 * video frames, push them into a QVideoSink and wait for the scanner's codeFound signal, or call
 * its report method directly with texts. A single scan is over after its first value, while a
 * continuous one goes on and reports a code again only after it has been out of sight.
 */
#include "features/scanner/controllers/camera_barcode_scanner.h"
#include "features/scanner/data/barcode_reading.h"

#include <QSignalSpy>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <QtTest>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace {

// A barcode drawn the way a camera would see a clean label: black on white,
// with a quiet zone, as an RGB image.
QImage barcodeImage(ZXing::BarcodeFormat format, const QString& content, int width, int height)
{
    // The writer may return a matrix of another size than asked for, so the image below takes its
    // size from the matrix and not from width and height.
    const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(format)
                                      .setEncoding(ZXing::CharacterSet::UTF8)
                                      .setMargin(10)
                                      .encode(content.toStdWString(), width, height);
    // ToMatrix turns set modules into 0 and clear ones into 255, so the same number can serve as
    // red, green and blue.
    const auto matrix = ZXing::ToMatrix<uint8_t>(bits);
    QImage image(matrix.width(), matrix.height(), QImage::Format_RGB32);
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x) {
            const int v = matrix.get(x, y);
            image.setPixel(x, y, qRgb(v, v, v));
        }
    }
    return image;
}

// A camera frame holding the image, as the camera view hands it on.
QVideoFrame videoFrame(const QImage& image)
{
    // ARGB32 holds its bytes as blue, green, red, alpha on a little-endian machine, which is the
    // order of the BGRA8888 frame, so rows can be copied unchanged.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QVideoFrame frame(QVideoFrameFormat(argb.size(), QVideoFrameFormat::Format_BGRA8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    // Rows are copied one at a time because a frame's bytesPerLine may include padding beyond the
    // four bytes per pixel.
    for (int y = 0; y < argb.height(); ++y)
        memcpy(frame.bits(0) + y * frame.bytesPerLine(0), argb.constScanLine(y), size_t(argb.width()) * 4);
    // The pixels must be unmapped before the frame is handed on, or a reader could not map it for
    // reading.
    frame.unmap();
    return frame;
}

// The control character that stands between GS1 fields in decoded text. Detection::take removes
// it, so a scan result never contains it in the rows below.
const QChar kGroupSeparator(0x1D);
// FNC1 in the writer's escape: a GS1-128 code, as on a carton label.
const QString kFnc1 = QString(QChar(0x00F1));

} // namespace

// Qt Test runs each private slot as a test and pairs a slot with the one of the same name ending
// in _data. A renamed test must therefore be renamed together with its data slot.
class TestBarcodeReading : public QObject {
    Q_OBJECT

private slots:
    void decodesGeneratedBarcodes_data();
    void decodesGeneratedBarcodes();
    void nothingInAnEmptyFrame();
    void dialogsTrimAndIgnoreBlankInput_data();
    void dialogsTrimAndIgnoreBlankInput();
    void detectionTakesTheFirstValueOnce();
    void cameraFramesCloseWithTheFirstCode();
    void continuousScanTakesEachCodeOncePerSighting_data();
    void continuousScanTakesEachCodeOncePerSighting();
    void continuousCameraKeepsReporting();
};

void TestBarcodeReading::decodesGeneratedBarcodes_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<QString>("scanned"); // what the camera page closes with

    // The writer gets 12 digits and adds the thirteenth: 26 from the odd places plus 3 times 34
    // from the even ones is 128, and 2 more reach the next multiple of ten.
    QTest::newRow("EAN-13 gains its check digit") << int(ZXing::BarcodeFormat::EAN13) << "690123456789" << QSize(300, 120)
                                                  << "6901234567892" << "6901234567892";
    QTest::newRow("Code 128 serial number") << int(ZXing::BarcodeFormat::Code128) << "SN-2026-0001" << QSize(400, 120)
                                            << "SN-2026-0001" << "SN-2026-0001";
    QTest::newRow("QR code with Chinese text") << int(ZXing::BarcodeFormat::QRCode) << "货栈 QR 12345" << QSize(300, 300)
                                               << "货栈 QR 12345" << "货栈 QR 12345";
    // The leading FNC1 only marks the code as GS1 and leaves no character in the text. The second
    // one is decoded as a group separator, which stays in decoded and is gone from scanned.
    QTest::newRow("GS1-128 with a group separator")
        << int(ZXing::BarcodeFormat::Code128) << kFnc1 + "0101234567890128" + "10ABC" + kFnc1 + "2112345"
        << QSize(520, 120) << "010123456789012810ABC" + QString(kGroupSeparator) + "2112345"
        << "010123456789012810ABC2112345";
    // Here the separator is written into the content as a plain character instead of the writer's
    // FNC1 escape, and it must still be dropped from the scanned value.
    QTest::newRow("GS1 DataMatrix") << int(ZXing::BarcodeFormat::DataMatrix)
                                    << "0101234567890128" + QString(kGroupSeparator) + "10ABC" << QSize(240, 240)
                                    << "0101234567890128" + QString(kGroupSeparator) + "10ABC" << "010123456789012810ABC";
}

void TestBarcodeReading::decodesGeneratedBarcodes()
{
    QFETCH(int, format);
    QFETCH(QString, content);
    QFETCH(QSize, size);
    QFETCH(QString, decoded);
    QFETCH(QString, scanned);
    const QImage image = barcodeImage(ZXing::BarcodeFormat(format), content, size.width(), size.height());
    // The comparison is with a whole list, so a label that is read twice or yields an extra text
    // fails as well.
    const QStringList texts = BarcodeReading::decode(image);
    QCOMPARE(texts, QStringList{decoded});
    BarcodeReading::Detection detection;
    QCOMPARE(detection.take(texts), std::optional<QString>(scanned));

    // A frame larger than the label, with the label off-centre, reads the same.
    QImage frame(image.width() * 2, image.height() * 2, QImage::Format_ARGB32);
    // The white fill continues the label's quiet zone, so no edge appears where the label ends.
    frame.fill(Qt::white);
    // The frame is twice the label in both directions, so the shifted label fits. A 300 by 120
    // label starts at 100, 60 in a 600 by 240 frame.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            frame.setPixel(x + image.width() / 3, y + image.height() / 2, image.pixel(x, y));
    }
    QCOMPARE(BarcodeReading::decode(frame), QStringList{decoded});
}

void TestBarcodeReading::nothingInAnEmptyFrame()
{
    // An even grey frame has no edges to read, and a null image has no pixels at all. Both must
    // give an empty list.
    QImage blank(640, 480, QImage::Format_RGB32);
    blank.fill(Qt::gray);
    QVERIFY(BarcodeReading::decode(blank).isEmpty());
    QVERIFY(BarcodeReading::decode(QImage()).isEmpty());
}

void TestBarcodeReading::dialogsTrimAndIgnoreBlankInput_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("code"); // "" when the dialog stays open
    QTest::newRow("scanner burst") << "6901234567892" << "6901234567892";
    QTest::newRow("blanks around") << "  690123 \t" << "690123";
    QTest::newRow("inner blanks kept") << " A B " << "A B";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("only blanks") << " \t " << "";
}

void TestBarcodeReading::dialogsTrimAndIgnoreBlankInput()
{
    QFETCH(QString, typed);
    QFETCH(QString, code);
    // value_or makes a missing result look like an empty string, so the next line checks
    // separately that blank input gives no value at all.
    QCOMPARE(BarcodeReading::confirmedText(typed).value_or(QString()), code);
    QCOMPARE(BarcodeReading::confirmedText(typed).has_value(), !code.isEmpty());
}

void TestBarcodeReading::detectionTakesTheFirstValueOnce()
{
    BarcodeReading::Detection detection;
    QCOMPARE(detection.take({}), std::nullopt);
    // Empty texts count as no code: they yield nothing and leave the detection open for the next
    // report.
    QCOMPARE(detection.take({QString(), QString()}), std::nullopt);
    QVERIFY(!detection.handled());
    // The empty text is skipped, the second loses its separator and becomes AB, and C is passed
    // over because a report yields one value at most.
    QCOMPARE(detection.take({QString(), QStringLiteral("A") + kGroupSeparator + QStringLiteral("B"), QStringLiteral("C")}),
             std::optional<QString>(QStringLiteral("AB")));
    QVERIFY(detection.handled());
    QCOMPARE(detection.take({QStringLiteral("D")}), std::nullopt);
}

void TestBarcodeReading::cameraFramesCloseWithTheFirstCode()
{
    // Declared before the scanner, so the scanner is destroyed while the sink it was given still
    // exists.
    QVideoSink sink;
    CameraBarcodeScanner scanner;
    scanner.setVideoSink(&sink);
    QSignalSpy found(&scanner, &CameraBarcodeScanner::codeFound);
    // A frame without a code closes nothing.
    QImage blank(320, 240, QImage::Format_RGB32);
    blank.fill(Qt::white);
    sink.setVideoFrame(videoFrame(blank));
    // The absence of a signal can only be seen by letting time pass, whereas the arrival below is
    // polled for and ends as soon as it comes.
    QTest::qWait(200);
    QCOMPARE(found.size(), 0);
    QVERIFY(!scanner.handled());

    // A carton's GS1 code: its group separators are dropped.
    const QString gs1 = kFnc1 + QStringLiteral("0109501101530003") + QStringLiteral("10AB12") + kFnc1 + QStringLiteral("3103000123");
    sink.setVideoFrame(videoFrame(barcodeImage(ZXing::BarcodeFormat::Code128, gs1, 480, 120)));
    QTRY_COMPARE(found.size(), 1);
    QCOMPARE(found.at(0).at(0).toString(), QStringLiteral("010950110153000310AB123103000123"));
    QVERIFY(scanner.handled());
    // Later frames, even with another code, are ignored.
    sink.setVideoFrame(videoFrame(barcodeImage(ZXing::BarcodeFormat::QRCode, QStringLiteral("later"), 200, 200)));
    QTest::qWait(200);
    QCOMPARE(found.size(), 1);
}

// A report yields at most one code, and a code stays quiet for as long as the reports keep showing
// it. One report without it, whether empty or showing another label, makes it new again.
void TestBarcodeReading::continuousScanTakesEachCodeOncePerSighting_data()
{
    QTest::addColumn<QList<QStringList>>("reports");
    QTest::addColumn<QStringList>("taken"); // per report, "" for none
    QTest::newRow("same label frame after frame") << QList<QStringList> {{"A"}, {"A"}, {"A"}} << QStringList {"A", "", ""};
    QTest::newRow("label taken away and shown again")
        << QList<QStringList> {{"A"}, {}, {"A"}} << QStringList {"A", "", "A"};
    QTest::newRow("one label after another") << QList<QStringList> {{"A"}, {"B"}, {"A"}} << QStringList {"A", "B", "A"};
    // Two new labels at once: the second follows with the next report that still shows it.
    QTest::newRow("two labels at once")
        << QList<QStringList> {{"A", "B"}, {"A", "B"}, {"A", "B"}} << QStringList {"A", "B", ""};
    // Codes are compared after the separator is removed, so XY in the second report counts as the
    // label already taken.
    QTest::newRow("blank values and separators")
        << QList<QStringList> {{QString(), QStringLiteral("X") + kGroupSeparator + QStringLiteral("Y")}, {QStringLiteral("XY")}} << QStringList {"XY", ""};
}

void TestBarcodeReading::continuousScanTakesEachCodeOncePerSighting()
{
    QFETCH(QList<QStringList>, reports);
    QFETCH(QStringList, taken);
    BarcodeReading::Detection detection;
    detection.setContinuous(true);
    QStringList got;
    for (const QStringList& report : reports)
        got << detection.take(report).value_or(QString());
    QCOMPARE(got, taken);
    // Continuous scanning never ends by itself.
    QVERIFY(!detection.handled());
}

void TestBarcodeReading::continuousCameraKeepsReporting()
{
    CameraBarcodeScanner scanner;
    QSignalSpy found(&scanner, &CameraBarcodeScanner::codeFound);
    QSignalSpy continuous(&scanner, &CameraBarcodeScanner::continuousChanged);
    scanner.setContinuous(true);
    // Setting the same value again must not emit continuousChanged a second time.
    scanner.setContinuous(true);
    QCOMPARE(continuous.size(), 1);
    // report is called directly, without frames, so the signal counts can be checked at once. The
    // repeated 6901 adds nothing and 6902 makes the second signal.
    scanner.report({QStringLiteral("6901")});
    scanner.report({QStringLiteral("6901")});
    scanner.report({QStringLiteral("6902")});
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(1).at(0).toString(), QStringLiteral("6902"));
    QVERIFY(!scanner.handled());
    // Back to a single read: the next code ends the scan.
    scanner.setContinuous(false);
    // Codes taken while continuous do not use up the single read: 6903 is still reported as the
    // third, and only then is 6904 ignored.
    scanner.report({QStringLiteral("6903")});
    QVERIFY(scanner.handled());
    scanner.report({QStringLiteral("6904")});
    QCOMPARE(found.size(), 3);
}

// The test class is declared in a source file, so its generated meta-object code has to be
// included here, after the class.
QTEST_MAIN(TestBarcodeReading)
#include "tst_barcode_reading.moc"
