#pragma once

#include "printer/receipt_layout.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

// One goods label: name, price and a code to scan.
struct GoodsLabel {
    QString name;
    QString price;    // with the currency, e.g. "¥12.50"
    QString code;     // the goods' barcode, or a generated one
    bool asQr = false;
};

// The text of a save/print failure as a zh/en pair.
struct LabelError {
    QString zh;
    QString en;
};

namespace GoodsLabels {

// A code for goods without a barcode: the same kind and name always give the
// same code, "SM" and ten hex digits, printable as CODE128.
QString generatedCode(const QString& kind, const QString& name);

// Labels for the goods (maps with goodsKind, goodsName, salePrice, qrCode),
// `copies` of each (1 … 999). A goods' own barcode prints as CODE128 (as a QR
// code when it cannot); a generated code prints as a QR code when `generatedAsQr`.
QList<GoodsLabel> labelsFor(const QVariantList& goods, int copies, bool generatedAsQr, const QString& currency);

// The labels for the receipt printer, one after another with a cut between.
QByteArray escPos(const QList<GoodsLabel>& labels, PaperWidth paper);

// The labels on A4 sheets of 3 × 7 labels (63.5 × 38.1 mm), written to `path`.
std::optional<LabelError> writePdf(const QList<GoodsLabel>& labels, const QString& path);

// The label grid: where label `index` of a page sits, in millimetres.
struct SheetGeometry {
    static constexpr int columns = 3;
    static constexpr int rows = 7;
    static constexpr double labelWidth = 63.5;
    static constexpr double labelHeight = 38.1;
    static constexpr double left = 7.25;
    static constexpr double top = 15.15;
    static constexpr double pitchX = 66.0;
    static constexpr double pitchY = 38.1;
};

} // namespace GoodsLabels
