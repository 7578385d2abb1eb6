#pragma once

#include "printer/escpos_encoder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A paper roll: 58 mm prints 32 columns on 384 dots, 80 mm 48 columns on 576.
struct PaperWidth {
    int columns = 32;
    int dots = 384;

    static PaperWidth forMillimetres(int mm) { return mm == 80 ? PaperWidth{48, 576} : PaperWidth{32, 384}; }
};

// Fixed-column text for the receipt: widths count a CJK character as two columns.
namespace ReceiptText {
// The text cut to at most `columns` (never half a wide character).
QString fit(const QString& text, int columns);
// The text broken into lines of at most `columns`.
QStringList wrap(const QString& text, int columns);
QString padLeft(const QString& text, int columns);
QString padRight(const QString& text, int columns);
// Left and right texts on one line with the right one flush right; lines of
// their own when both do not fit.
QStringList leftRight(const QString& left, const QString& right, int columns);
// Quantities as integers or with two decimals; money with two decimals.
QString quantity(double value);
QString money(double value);
} // namespace ReceiptText

struct ReceiptLine {
    QString name;
    double quantity = 0;
    double unitPrice = 0;
    double amount = 0;
};

// One receipt as the shop hands it over. Labels are chosen by language when
// the receipt is made; the layout only places them.
struct Receipt {
    QString shopName;
    QString title;
    // Label/value pairs under the title (order id, time, customer …).
    QList<std::pair<QString, QString>> header;
    QString columnName;
    QString columnQuantity;
    QString columnPrice;
    QString columnAmount;
    QList<ReceiptLine> lines;
    // Label/value pairs of the totals (count, amount, discount, paid, change …).
    QList<std::pair<QString, QString>> totals;
    QString remarkLabel;
    QString remark;
    // Printed as CODE128, or as a QR code when `codeAsQr` (or when too wide for a bar code).
    QString code;
    bool codeAsQr = false;
    QString footer;
};

// The printer bytes of a receipt: reset, text, code, feed and cut.
QByteArray encodeReceipt(const Receipt& receipt, PaperWidth paper);
// Writes the receipt into an encoder already set up (shared by the test page).
void appendReceipt(EscPosEncoder& out, const Receipt& receipt, PaperWidth paper);
