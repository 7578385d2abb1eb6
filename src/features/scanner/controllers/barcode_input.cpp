/*
 * Passes typed text to BarcodeReading and turns its nullopt into an empty string.
 */
#include "barcode_input.h"

#include "features/scanner/data/barcode_reading.h"

QString BarcodeInput::confirmed(const QString& typed) const
{
    return BarcodeReading::confirmedText(typed).value_or(QString());
}
