/*
 * Turns images into barcode texts, trims typed input, and decides which of the texts in successive
 * reports count as a newly read code. Only Detection keeps state between calls.
 */
#include "features/scanner/data/barcode_reading.h"

#include <ZXing/ReadBarcode.h>

namespace BarcodeReading {

QStringList decode(const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The view only points at the pixels, so grey has to outlive the read. The row stride is
    // passed because QImage pads rows to four bytes: a grey row 101 pixels wide takes 104 bytes.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    QStringList texts;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (result.isValid())
            texts.append(QString::fromStdString(result.text()));
    }
    return texts;
}

std::optional<QString> confirmedText(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> Detection::take(const QStringList& rawValues)
{
    if (m_handled)
        return std::nullopt;
    QStringList codes;
    for (const QString& value : rawValues) {
        if (value.isEmpty())
            continue;
        QString code = value;
        code.remove(QChar(0x1D));
        codes.append(code);
    }
    if (!m_continuous) {
        if (codes.isEmpty())
            return std::nullopt;
        m_handled = true;
        return codes.constFirst();
    }
    // Codes that stayed in view since the last report; one new code per report,
    // so a second new one is taken by the next report that still shows it.
    QStringList stillInView;
    for (const QString& code : std::as_const(codes)) {
        if (m_inView.contains(code) && !stillInView.contains(code))
            stillInView.append(code);
    }
    // With A in view, a report of A, B, C takes B and remembers A and B. C is left out of the
    // memory, so the next report of A, B, C takes it.
    std::optional<QString> taken;
    for (const QString& code : std::as_const(codes)) {
        if (!code.isEmpty() && !stillInView.contains(code)) {
            taken = code;
            stillInView.append(code);
            break;
        }
    }
    // Codes absent from this report are forgotten here, and an empty report forgets them all, so a
    // label shown again later counts as new.
    m_inView = stillInView;
    return taken;
}

} // namespace BarcodeReading
