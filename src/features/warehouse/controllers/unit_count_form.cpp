/*
 * Converts between a total in second units and its split into whole first units and a rest.
 * decompose goes from the total to the split and syncTotal goes back, so an edit runs one of them
 * and then signals once for the three texts. The texts are the only stored counts; numbers are
 * parsed from them when needed.
 */
#include "unit_count_form.h"

#include "utils/input_kit.h"
#include "utils/number_text.h"

#include <cmath>

const QString UnitCountForm::kNoQuantity = QStringLiteral("请输入数量");
const QString UnitCountForm::kWholeOnly = QStringLiteral("该商品数量只能为整数");

// The three rule setters leave the texts as they stand; a new rule shows in them at the next start
// or edit.
void UnitCountForm::setAllowDecimal(bool allow)
{
    if (m_allowDecimal == allow)
        return;
    m_allowDecimal = allow;
    emit ruleChanged();
}

void UnitCountForm::setDecimalPlaces(int places)
{
    if (m_places == places)
        return;
    m_places = places;
    emit ruleChanged();
}

void UnitCountForm::setFactor(double factor)
{
    if (m_factor == factor)
        return;
    m_factor = factor;
    emit ruleChanged();
}

QString UnitCountForm::factorText() const
{
    return NumberText::plainNumber(m_factor);
}

double UnitCountForm::total() const
{
    return InputKit::parseTyped(m_total);
}

QString UnitCountForm::numberForm(double value) const
{
    if (m_allowDecimal && value != std::floor(value))
        return NumberText::compactNumber(value, m_places);
    return NumberText::fixedText(value, 0);
}

void UnitCountForm::start(double quantity)
{
    if (quantity > 0) {
        decompose(quantity);
        m_total = numberForm(quantity);
    } else {
        m_first.clear();
        m_second.clear();
        m_total.clear();
    }
    emit textsChanged();
}

void UnitCountForm::editFirst(const QString& text)
{
    m_first = text;
    syncTotal();
    emit textsChanged();
}

void UnitCountForm::editSecond(const QString& text)
{
    m_second = text;
    syncTotal();
    emit textsChanged();
}

void UnitCountForm::editTotal(const QString& text)
{
    m_total = text;
    decompose(InputKit::parseTyped(text));
    emit textsChanged();
}

QString UnitCountForm::refusal() const
{
    const double value = total();
    if (!(value > 0))
        return kNoQuantity;
    if (!m_allowDecimal && value != std::floor(value))
        return kWholeOnly;
    return {};
}

// With a factor of 12 a total of 30 gives 2 first units and 30 − 24 = 6 second units.
void UnitCountForm::decompose(double total)
{
    if (!(m_factor > 0)) {
        m_first = QStringLiteral("0");
        m_second = numberForm(total);
        return;
    }
    // Rounded first, so 2.4 ÷ 1.2 counts as 2 and not 1.999….
    const double first = std::floor(NumberText::roundDecimals(total / m_factor, 9));
    m_first = NumberText::fixedText(first, 0);
    m_second = numberForm(NumberText::roundDecimals(total - first * m_factor, 9));
}

// The way back from decompose: 2 and 6 with a factor of 12 give 2 × 12 + 6 = 30.
void UnitCountForm::syncTotal()
{
    // Without a conversion the first count adds nothing, as decompose puts it all in second units.
    const double perFirst = m_factor > 0 ? m_factor : 0;
    const double sum = InputKit::parseTyped(m_first) * perFirst + InputKit::parseTyped(m_second);
    m_total = numberForm(NumberText::roundDecimals(sum, 9));
}
