// Number texts as stored and typed: parsing never fails loudly, and every
// finite number's stored text reads back as the same number.
#include "features/warehouse/models/warehouse_records.h"
#include "utils/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

// Gives one text to four parsers, sends each finite result through doubleText and back, then runs
// the formatters and rounding only to see that they survive, as their results are dropped.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));

    // The char pointer overload can see the text only up to its first zero byte, while the QString
    // covers all the bytes.
    const double values[] = {WarehouseRecord::parseDouble(text), NumberText::parseStoredDouble(text),
                             NumberText::parseStoredDouble(bytes.c_str()),
                             NumberText::parseNumberOrNone(text).value_or(0)};
    for (const double value : values) {
        // NaN never equals itself and would abort below.
        if (!std::isfinite(value))
            continue;
        // The comparison is exact, with no tolerance for lost digits.
        if (NumberText::parseStoredDouble(NumberText::doubleText(value).c_str()) != value)
            std::abort();
        NumberText::plainNumber(value);
        NumberText::formattedNumber(value);
        NumberText::formattedQuantity(value);
        NumberText::averageCostText(value);
        NumberText::fixedText(value, 2);
        NumberText::compactNumber(value, 3);
        NumberText::roundMoney(value);
        NumberText::roundQuantity(value);
    }
    return 0;
}
