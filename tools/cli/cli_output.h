#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// A plain-text table for a terminal: columns padded to the widest cell, wide
// (CJK) characters counted as two columns.
class TextTable {
public:
    explicit TextTable(QStringList header) : m_header(std::move(header)) {}
    void addRow(QStringList cells) { m_rows.push_back(std::move(cells)); }
    // Columns whose cells are numbers are aligned to the right.
    void setRightAligned(std::vector<int> columns) { m_right = std::move(columns); }
    std::string render() const;

    static int displayWidth(const QString& text);

private:
    QStringList m_header;
    std::vector<QStringList> m_rows;
    std::vector<int> m_right;
};

// Numbers as people read them: no trailing zeros, at most `decimals` decimals.
QString numberText(double value, int decimals = 2);
