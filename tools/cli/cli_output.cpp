/*
 * Turns rows of text cells into an aligned plain-text table and formats doubles for display.
 * Rendering first measures the header and rows, then writes them padded to those widths, so both
 * passes have to use the same width function.
 */
#include "cli_output.h"

#include "utils/number_text.h"

#include <algorithm>
#include <cmath>

int TextTable::displayWidth(const QString& text)
{
    int width = 0;
    // toUcs4() joins surrogate pairs, so a character above U+FFFF is tested once by its full code
    // point.
    for (const uint code : text.toUcs4()) {
        const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF)
                          || (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF)
                          || (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60)
                          || (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
        width += wide ? 2 : 1;
    }
    return width;
}

std::string TextTable::render() const
{
    const int columns = int(m_header.size());
    std::vector<int> widths(columns, 0);
    auto measure = [&](const QStringList& cells) {
        // Cells beyond the header's columns are ignored, and a short row is later filled with
        // blanks.
        for (int i = 0; i < columns && i < cells.size(); ++i)
            widths[i] = std::max(widths[i], displayWidth(cells[i]));
    };
    measure(m_header);
    for (const QStringList& row : m_rows)
        measure(row);

    QString out;
    auto line = [&](const QStringList& cells) {
        QString text;
        for (int i = 0; i < columns; ++i) {
            const QString cell = i < cells.size() ? cells[i] : QString();
            const QString pad(widths[i] - displayWidth(cell), QLatin1Char(' '));
            const bool right = std::find(m_right.begin(), m_right.end(), i) != m_right.end();
            if (i > 0)
                text += QStringLiteral("  ");
            // A left-aligned last column gets no padding, which avoids trailing spaces.
            text += right ? pad + cell : cell + (i + 1 < columns ? pad : QString());
        }
        out += text + QLatin1Char('\n');
    };
    line(m_header);
    QStringList rule;
    for (int i = 0; i < columns; ++i)
        rule << QString(widths[i], QLatin1Char('-'));
    line(rule);
    for (const QStringList& row : m_rows)
        line(row);
    return out.toStdString();
}

QString numberText(double value, int decimals)
{
    // With 2 decimals the limit is 0.005, so -0.004 becomes 0 before formatting.
    if (std::abs(value) < 0.5 * std::pow(10.0, -decimals))
        value = 0; // no "-0"
    return NumberText::compactNumber(value, decimals);
}
