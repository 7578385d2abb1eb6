/*
 * Reads barcodes from an image with ZXing and settles which text counts as the answer. decode
 * collects the valid results, and Detection::take picks one code from them and refuses later
 * reports.
 */
#include "features/scanner/data/barcode_reading.h"

#include <ZXing/ReadBarcode.h>

namespace BarcodeReading {

QStringList decode(const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The view only points at the pixels, so grey must outlive the read. Rows are padded to four
    // bytes, hence the explicit stride: a width of 101 takes 104 bytes.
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
    for (const QString& value : rawValues) {
        if (value.isEmpty())
            continue;
        // The report {"", "A", "B"} yields "A", and the next report yields nothing.
        m_handled = true;
        QString code = value;
        code.remove(QChar(0x1D));
        return code;
    }
    return std::nullopt;
}

} // namespace BarcodeReading
