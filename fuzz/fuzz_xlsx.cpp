// A workbook from anyone: the reader refuses or reads it, within its limits.
#include "export/xlsx_reader.h"

#include <cstdint>

// Opens the input as a workbook and walks its sheets, rows, media and drawings; the results are
// dropped, so only a crash or a sanitizer report counts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    XlsxReader reader;
    XlsxLimits limits;
    limits.maxEntryBytes = 8 * 1024 * 1024;
    limits.maxCompressionRatio = 100;
    limits.maxSharedStrings = 100000;
    limits.maxCellText = 32767;
    reader.setLimits(limits);
    if (!reader.openData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        return 0;
    const QStringList names = reader.sheetNames();
    for (int i = 0; i < names.size(); ++i) {
        // A sheet that can't be had is skipped here, but its rows are still tried below.
        if (const auto sheet = reader.sheet(i)) {
            sheet->text(1, 1);
            sheet->lastRow();
        }
        // Reads a cell, yet returns true whatever it holds.
        reader.readRows(i, [](const XlsxRow& row) { return row.cell(1) || true; });
    }
    for (const QString& media : reader.mediaEntries())
        reader.entry(media);
    reader.drawingEntries();
    return 0;
}
