#include "ui/number_validator.h"

#include "utils/input_kit.h"

QValidator::State NumberValidator::validate(QString& input, int& pos) const
{
    const auto result = InputKit::applyNumberRule({input, pos}, {m_decimal, m_places});
    if (!result)
        return Invalid;
    input = result->text;
    pos = result->cursor;
    // Empty and a lone "." are acceptable too: Enter still submits, the value reads 0.
    return Acceptable;
}
