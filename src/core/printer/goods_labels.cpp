/*
 * Makes goods labels from a goods list and puts them out as a byte stream for a receipt printer or
 * as A4 sheets in a PDF. labelsFor() settles the text, the code and its kind, and repeats each
 * label for its copies; escPos() and writePdf() lay out the resulting list. In the first form the
 * printer draws the code itself, in the second the modules come from ZXing and are painted here,
 * so each form chooses its own bar width.
 */
#include "printer/goods_labels.h"

#include "utils/number_text.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace {

constexpr int kMaxCopies = 999;

// Decides whether goods' own code can be a barcode. The range is the one code128Data() accepts, so
// the two have to change together.
bool printableAscii(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return !text.isEmpty();
}

// The code's modules (1 = dark); an empty matrix when it cannot be encoded.
ZXing::BitMatrix modulesOf(const GoodsLabel& label)
{
    // Asking for 1 by 1 gets the smallest matrix, one cell per module, and leaves the scaling to
    // drawModules(). ZXing throws on a text it cannot encode; the label is then drawn with its
    // texts but without a symbol.
    try {
        ZXing::MultiFormatWriter writer(label.asQr ? ZXing::BarcodeFormat::QRCode : ZXing::BarcodeFormat::Code128);
        writer.setMargin(0);
        if (label.asQr)
            writer.setEccLevel(4); // M of 0…8
        return writer.encode(label.code.toStdString(), 1, 1);
    } catch (const std::exception&) {
        return {};
    }
}

void drawModules(QPainter& painter, const ZXing::BitMatrix& matrix, const QRect& area, bool oneDimensional)
{
    if (matrix.width() <= 0 || matrix.height() <= 0)
        return;
    // Whole device pixels per module keep the bars sharp at any scale.
    const int module = qMax(1, area.width() / matrix.width());
    // A QR module has to be square and fit both ways, so the smaller size wins; bars just take the
    // full height. In an area of 500 by 500 dots, 29 modules get 17 dots each, 493 in all, and the
    // code starts 3 dots in.
    const int moduleY = oneDimensional ? area.height() : qMax(1, qMin(module, area.height() / matrix.height()));
    const int side = oneDimensional ? module : qMin(module, moduleY);
    const int width = side * matrix.width();
    const int x0 = area.x() + (area.width() - width) / 2;
    const int y0 = area.y() + (oneDimensional ? 0 : (area.height() - side * matrix.height()) / 2);
    // This outlasts the call: text is drawn with the pen, so drawLabel() sets it again before its
    // next drawText().
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    if (oneDimensional) {
        for (int x = 0; x < matrix.width(); ++x) {
            if (matrix.get(x, 0))
                painter.drawRect(QRect(x0 + x * side, y0, side, area.height()));
        }
        return;
    }
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x) {
            if (matrix.get(x, y))
                painter.drawRect(QRect(x0 + x * side, y0 + y * side, side, side));
        }
    }
}

void drawLabel(QPainter& painter, const GoodsLabel& label, const QRect& box, double dotsPerMm)
{
    const int pad = int(3 * dotsPerMm);
    const int padY = int(2 * dotsPerMm);
    const QRect inner = box.adjusted(pad, padY, -pad, -padY);
    QFont nameFont(QStringLiteral("Noto Sans CJK SC"));
    nameFont.setPixelSize(int(3.6 * dotsPerMm));
    nameFont.setBold(true);
    QFont priceFont = nameFont;
    priceFont.setPixelSize(int(4.2 * dotsPerMm));
    QFont codeFont(QStringLiteral("DejaVu Sans Mono"));
    codeFont.setPixelSize(int(2.4 * dotsPerMm));
    const ZXing::BitMatrix matrix = modulesOf(label);
    painter.setPen(Qt::black);

    if (label.asQr) {
        const int side = inner.height();
        const QRect code(inner.left(), inner.top(), side, side);
        drawModules(painter, matrix, code, false);
        const QRect text = inner.adjusted(side + padY, 0, 0, 0);
        painter.setPen(Qt::black);
        painter.setFont(nameFont);
        const QRect nameBox(text.left(), text.top(), text.width(), int(text.height() * 0.55));
        // As many lines as the box holds, the last one ending in "…" when the name goes on.
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;
        const QFontMetrics metrics(nameFont);
        QString name = label.name;
        // Each round replaces the last two characters with one ellipsis, and from the second round
        // on one of those two is the earlier ellipsis: ABCDEF becomes ABCD… and then ABC…. A
        // single character ends the loop even if it does not fit.
        while (name.size() > 1 && metrics.boundingRect(nameBox, flags, name).height() > nameBox.height())
            name = name.left(name.size() - 2) + QChar(0x2026);
        painter.drawText(nameBox, flags, name);
        painter.setFont(priceFont);
        painter.drawText(QRect(text.left(), nameBox.bottom(), text.width(), int(text.height() * 0.25)),
                         Qt::AlignLeft | Qt::AlignVCenter, label.price);
        painter.setFont(codeFont);
        painter.drawText(QRect(text.left(), text.bottom() - int(text.height() * 0.2), text.width(), int(text.height() * 0.2)),
                         Qt::AlignLeft | Qt::AlignBottom, QFontMetrics(codeFont).elidedText(label.code, Qt::ElideMiddle, text.width()));
        return;
    }
    painter.setFont(nameFont);
    const QFontMetrics nameMetrics(nameFont);
    const int nameHeight = nameMetrics.height();
    painter.drawText(QRect(inner.left(), inner.top(), inner.width(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(label.name, Qt::ElideRight, inner.width()));
    painter.setFont(priceFont);
    const int priceHeight = QFontMetrics(priceFont).height();
    painter.drawText(QRect(inner.left(), inner.top() + nameHeight, inner.width(), priceHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, label.price);
    const int codeTextHeight = QFontMetrics(codeFont).height();
    // The bars get the height left after the name, the price, a gap of one millimetre and the code
    // text.
    const int barsTop = inner.top() + nameHeight + priceHeight + int(dotsPerMm);
    const QRect bars(inner.left(), barsTop, inner.width(), inner.bottom() - barsTop - codeTextHeight);
    drawModules(painter, matrix, bars, true);
    painter.setPen(Qt::black);
    painter.setFont(codeFont);
    painter.drawText(QRect(inner.left(), bars.bottom() + 1, inner.width(), codeTextHeight), Qt::AlignHCenter | Qt::AlignTop,
                     label.code);
}

} // namespace

namespace GoodsLabels {

// The separator keeps kind ab with name c apart from kind a with name bc. The result is SM and 10
// hex digits, all printable ASCII, so it can be a barcode. The same kind and name give the same
// code on each print run; a renamed product gets a new one.
QString generatedCode(const QString& kind, const QString& name)
{
    const QByteArray digest = QCryptographicHash::hash((kind + QChar(0x1f) + name).toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("SM") + QString::fromLatin1(digest.toHex().left(10)).toUpper();
}

// Goods with a usable code of their own keep it, and generatedAsQr has no say there: a code with
// characters outside printable ASCII becomes a QR code, others a barcode. Copies stay together,
// and a count of 0 still gives one label.
QList<GoodsLabel> labelsFor(const QVariantList& goods, int copies, bool generatedAsQr, const QString& currency)
{
    QList<GoodsLabel> labels;
    const int each = qBound(1, copies, kMaxCopies);
    for (const QVariant& entry : goods) {
        const QVariantMap map = entry.toMap();
        GoodsLabel label;
        const QString kind = map.value(QStringLiteral("goodsKind")).toString();
        label.name = map.value(QStringLiteral("goodsName")).toString().trimmed();
        label.price = currency + NumberText::fixedText(NumberText::roundMoney(map.value(QStringLiteral("salePrice")).toDouble()), 2);
        const QString own = map.value(QStringLiteral("qrCode")).toString().trimmed();
        // Serial goods hold all their codes in one field: the goods then gets its own code.
        if (!own.isEmpty() && !own.contains(QChar(0x00a5))) {
            label.code = own;
            label.asQr = !printableAscii(own);
        } else {
            label.code = generatedCode(kind, label.name);
            label.asQr = generatedAsQr;
        }
        for (int copy = 0; copy < each; ++copy)
            labels << label;
    }
    return labels;
}

QByteArray escPos(const QList<GoodsLabel>& labels, PaperWidth paper)
{
    EscPosEncoder out;
    out.init();
    for (const GoodsLabel& label : labels) {
        out.align(EscPosEncoder::Align::Center).bold(true);
        // The name is wrapped to the paper's full column count, so it must print at normal width;
        // double size is on for the price alone.
        for (const QString& piece : ReceiptText::wrap(label.name, paper.columns))
            out.line(piece);
        out.bold(false).doubleSize(true).line(label.price).doubleSize(false);
        // code128() writes its bytes when it succeeds and nothing when it refuses, so a QR code
        // takes the place of a barcode too wide for the paper. It prints no text of its own, hence
        // the extra line with the code.
        const QByteArray data = label.code.toUtf8();
        if (label.asQr || !out.code128(data, paper.dots, 60))
            out.qrCode(data, 5).line(label.code);
        out.feed(2).cut();
    }
    return out.bytes();
}

std::optional<LabelError> writePdf(const QList<GoodsLabel>& labels, const QString& path)
{
    if (labels.isEmpty())
        return LabelError{QStringLiteral("没有可打印的标签"), QStringLiteral("There are no labels to print")};
    // The sheet is written beside the target and moved over it only when complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return LabelError{QStringLiteral("无法写入文件 %1").arg(QFileInfo(path).fileName()),
                          QStringLiteral("Cannot write the file %1").arg(QFileInfo(path).fileName())};
    {
        QPdfWriter pdf(&file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(600);
        pdf.setTitle(QStringLiteral("Labels"));
        pdf.setCreator(QStringLiteral("Stockmere"));
        const double dotsPerMm = 600 / 25.4;
        QPainter painter(&pdf);
        if (!painter.isActive())
            return LabelError{QStringLiteral("无法生成标签 PDF"), QStringLiteral("Could not make the label PDF")};
        const int perPage = SheetGeometry::columns * SheetGeometry::rows;
        for (qsizetype at = 0; at < labels.size(); ++at) {
            const int slot = int(at % perPage);
            // The writer starts with a page open, so the first label must not ask for one.
            if (at > 0 && slot == 0)
                pdf.newPage();
            // Slots fill a row before the next one starts: with 3 columns, slot 7 lands in column
            // 1 of row 2, counted from 0. Each box is rounded from its own position in
            // millimetres, so rounding errors do not add up across the sheet.
            const double x = SheetGeometry::left + (slot % SheetGeometry::columns) * SheetGeometry::pitchX;
            const double y = SheetGeometry::top + (slot / SheetGeometry::columns) * SheetGeometry::pitchY;
            const QRect box(qRound(x * dotsPerMm), qRound(y * dotsPerMm), qRound(SheetGeometry::labelWidth * dotsPerMm),
                            qRound(SheetGeometry::labelHeight * dotsPerMm));
            drawLabel(painter, labels.at(at), box, dotsPerMm);
        }
        // Ending the painter completes the PDF, which must be whole in the file before commit()
        // moves it.
        painter.end();
    }
    // A write that failed while the PDF was being made shows up here, since QSaveFile remembers it
    // and refuses to commit. The target then keeps its former content, as it does after the early
    // returns above.
    if (!file.commit())
        return LabelError{QStringLiteral("无法写入文件 %1").arg(QFileInfo(path).fileName()),
                          QStringLiteral("Cannot write the file %1").arg(QFileInfo(path).fileName())};
    return std::nullopt;
}

} // namespace GoodsLabels
