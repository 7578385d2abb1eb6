/*
 * Lays a Receipt out as fixed-column text and turns it into printer bytes. The ReceiptText helpers
 * only measure, break and pad strings; appendReceipt feeds their lines to an EscPosEncoder from
 * shop name down to footer, and encodeReceipt wraps that in reset, feed and cut. The encoder
 * carries size, bold and alignment from one line to the next, so whatever a section switches on
 * has to be switched off before the next one.
 */
#include "printer/receipt_layout.h"

#include "utils/number_text.h"

namespace ReceiptText {

namespace {

int charColumns(QChar c) { return c.unicode() < 0x80 ? 1 : 2; }

// Splits at character boundaries, keeping a surrogate pair together.
QStringList characters(const QString& text)
{
    QStringList out;
    for (qsizetype at = 0; at < text.size(); ++at) {
        // A pair is taken whole and its second half skipped; a lone high surrogate at the very end
        // becomes an entry of its own. Callers measure by c[0], so a pair counts as two columns,
        // not four.
        if (text[at].isHighSurrogate() && at + 1 < text.size()) {
            out << text.mid(at, 2);
            ++at;
        } else {
            out << QString(text[at]);
        }
    }
    return out;
}

} // namespace

QString fit(const QString& text, int columns)
{
    QString out;
    int used = 0;
    for (const QString& c : characters(text)) {
        const int width = charColumns(c[0]);
        // Stops at the first character that does not fit, even if a narrower one follows: "AB中" in
        // 3 columns gives "AB".
        if (used + width > columns)
            break;
        out += c;
        used += width;
    }
    return out;
}

// Breaks at characters, not at words. "AB中" in 3 columns gives "AB" and "中", because 2 + 2 exceeds
// 3.
QStringList wrap(const QString& text, int columns)
{
    QStringList lines;
    QString current;
    int used = 0;
    for (const QString& c : characters(text)) {
        if (c == QLatin1String("\n")) {
            lines << current;
            current.clear();
            used = 0;
            continue;
        }
        const int width = charColumns(c[0]);
        // The isEmpty test lets a character wider than the whole line stand alone instead of
        // pushing an empty line before it.
        if (used + width > columns && !current.isEmpty()) {
            lines << current;
            current.clear();
            used = 0;
        }
        current += c;
        used += width;
    }
    // Empty text still yields one empty line, which appendReceipt needs for name.first(). A final
    // line break adds no extra line: "a\n" gives just "a".
    if (!current.isEmpty() || lines.isEmpty())
        lines << current;
    return lines;
}

QString padLeft(const QString& text, int columns)
{
    const int width = EscPosEncoder::columns(text);
    // Text that is already too wide is returned uncut, so an oversized figure shifts what follows
    // it rather than losing digits.
    return width >= columns ? text : QString(columns - width, QLatin1Char(' ')) + text;
}

QString padRight(const QString& text, int columns)
{
    const int width = EscPosEncoder::columns(text);
    return width >= columns ? text : text + QString(columns - width, QLatin1Char(' '));
}

QStringList leftRight(const QString& left, const QString& right, int columns)
{
    const int leftWidth = EscPosEncoder::columns(left);
    const int rightWidth = EscPosEncoder::columns(right);
    // The 1 reserves a space between the texts. On 32 columns, widths 7 and 6 share a line with 19
    // spaces between them; widths 20 and 12 would need 33 and are split.
    if (leftWidth + 1 + rightWidth <= columns)
        return {left + QString(columns - leftWidth - rightWidth, QLatin1Char(' ')) + right};
    QStringList lines = wrap(left, columns);
    for (const QString& piece : wrap(right, columns))
        lines << padLeft(piece, columns);
    return lines;
}

QString quantity(double value)
{
    // Rounded before formatting, so the printed text follows the rounded value.
    return NumberText::formattedNumber(NumberText::roundQuantity(value));
}

QString money(double value)
{
    return NumberText::fixedText(NumberText::roundMoney(value), 2);
}

} // namespace ReceiptText

namespace {

using namespace ReceiptText;

void rule(EscPosEncoder& out, PaperWidth paper)
{
    out.line(QString(paper.columns, QLatin1Char('-')));
}

void pairs(EscPosEncoder& out, const QList<std::pair<QString, QString>>& rows, PaperWidth paper)
{
    for (const auto& [label, value] : rows) {
        for (const QString& text : leftRight(label, value, paper.columns))
            out.line(text);
    }
}

// The quantity, unit price and amount columns; on 80 mm the name shares the first line.
struct Columns {
    int name, quantity, price, amount;
};

// Each set of widths adds up to the paper's columns: 18 + 8 + 11 + 11 = 48 and 10 + 11 + 11 = 32.
// A name width of 0 tells appendReceipt to print the name on lines of its own.
Columns columnsFor(PaperWidth paper)
{
    if (paper.columns >= 48)
        return {18, 8, 11, 11};
    return {0, 10, 11, 11};
}

QString figures(const Columns& c, const QString& quantity, const QString& price, const QString& amount)
{
    return padLeft(quantity, c.quantity) + padLeft(price, c.price) + padLeft(amount, c.amount);
}

} // namespace

void appendReceipt(EscPosEncoder& out, const Receipt& receipt, PaperWidth paper)
{
    const Columns c = columnsFor(paper);
    out.align(EscPosEncoder::Align::Center);
    // A blank shop name prints nothing, not even an empty line.
    if (!receipt.shopName.trimmed().isEmpty()) {
        out.doubleSize(true).bold(true);
        // Double size halves the columns.
        for (const QString& piece : wrap(receipt.shopName.trimmed(), paper.columns / 2))
            out.line(piece);
        out.doubleSize(false).bold(false);
    }
    if (!receipt.title.isEmpty())
        out.bold(true).line(receipt.title).bold(false);
    out.align(EscPosEncoder::Align::Left);
    rule(out, paper);
    pairs(out, receipt.header, paper);
    if (!receipt.lines.isEmpty()) {
        rule(out, paper);
        if (c.name > 0) {
            out.line(padRight(receipt.columnName, c.name)
                     + figures(c, receipt.columnQuantity, receipt.columnPrice, receipt.columnAmount));
        } else {
            out.line(receipt.columnName);
            out.line(figures(c, receipt.columnQuantity, receipt.columnPrice, receipt.columnAmount));
        }
        for (const ReceiptLine& line : receipt.lines) {
            const QString numbers = figures(c, quantity(line.quantity), money(line.unitPrice), money(line.amount));
            if (c.name > 0) {
                // One column short of the name field keeps a space before the figures.
                const QStringList name = wrap(line.name, c.name - 1);
                // The figures stand beside the first piece only. A name of 20 ASCII characters
                // puts 17 here and 3 on the next line.
                out.line(padRight(name.first(), c.name) + numbers);
                for (qsizetype at = 1; at < name.size(); ++at)
                    out.line(name[at]);
            } else {
                for (const QString& piece : wrap(line.name, paper.columns))
                    out.line(piece);
                out.line(numbers);
            }
        }
    }
    rule(out, paper);
    pairs(out, receipt.totals, paper);
    if (!receipt.remark.trimmed().isEmpty()) {
        // Label and remark are wrapped as one text, so the label uses up part of the first line.
        for (const QString& piece : wrap(receipt.remarkLabel + receipt.remark.trimmed(), paper.columns))
            out.line(piece);
    }
    if (!receipt.code.isEmpty() || !receipt.footer.isEmpty())
        rule(out, paper);
    out.align(EscPosEncoder::Align::Center);
    if (!receipt.code.isEmpty()) {
        const QByteArray data = receipt.code.toUtf8();
        // The bar code is tried only when QR is not asked for; a false result from code128 leads
        // to the QR code instead.
        if (receipt.codeAsQr || !out.code128(data, paper.dots))
            out.qrCode(data, paper.columns >= 48 ? 8 : 6);
    }
    if (!receipt.footer.isEmpty())
        out.line(receipt.footer);
    // Left alignment is restored for whatever the caller writes next.
    out.align(EscPosEncoder::Align::Left);
}

QByteArray encodeReceipt(const Receipt& receipt, PaperWidth paper)
{
    EscPosEncoder out;
    out.init();
    appendReceipt(out, receipt, paper);
    out.feed(3).cut();
    return out.bytes();
}
