/*
 * Keeps three linked texts, the amount off, the percentage and the amount received, in step with a
 * fixed total. start() has to run first to set that total; each edit then stores the typed text
 * and derives the other two, and settlement() turns them into numbers. An amount off or received
 * above the total changes only its own field.
 */
#include "settlement_form.h"

#include "utils/number_text.h"

namespace {

// A field's text as a number; one that does not read as a number counts as 0.
double valueOf(const QString& text)
{
    return NumberText::parseNumberOrNone(text.trimmed()).value_or(0);
}

QString two(double value)
{
    return NumberText::fixedText(value, 2);
}

} // namespace

void SettlementForm::start(double total, const QString& store, const QString& salesman)
{
    // Kept as given, as the base of the later edits; only the texts are formatted to 2 decimals.
    m_total = total;
    m_preferential = QStringLiteral("0");
    m_rate = QStringLiteral("100");
    m_actual = two(total);
    m_store = store;
    m_salesman = salesman;
    m_customer.clear();
    m_remark.clear();
    m_debt = false;
    emit changed();
}

void SettlementForm::editPreferential(const QString& text)
{
    // The typed text is stored unformatted, so the field does not change while someone is typing,
    // for example at "5.".
    m_preferential = text;
    const double value = valueOf(text);
    // With a total of 80, "5" gives 75.00 received and puts the rate back to 100. Empty text
    // counts as 0.
    if (value <= m_total) {
        m_rate = QStringLiteral("100");
        m_actual = two(m_total - value);
    }
    emit changed();
}

void SettlementForm::editRate(const QString& text)
{
    m_rate = text;
    const double value = valueOf(text);
    // With a total of 80, "90" gives 72.00 received and 8.00 off.
    const double actual = m_total * value / 100;
    m_actual = two(actual);
    m_preferential = two(m_total - actual);
    emit changed();
}

void SettlementForm::editActual(const QString& text)
{
    m_actual = text;
    const double value = valueOf(text);
    // The reverse of editPreferential(): 70 received on a total of 80 gives 10.00 off.
    if (value <= m_total) {
        m_rate = QStringLiteral("100");
        m_preferential = two(m_total - value);
    }
    emit changed();
}

QString SettlementForm::check(bool english) const
{
    if (m_store.trimmed().isEmpty())
        return english ? QStringLiteral("Enter store name") : QStringLiteral("请填写销售门店");
    if (m_salesman.trimmed().isEmpty())
        return english ? QStringLiteral("Enter salesperson") : QStringLiteral("请填写销售人员");
    return {};
}

QVariantMap SettlementForm::settlement() const
{
    const auto read = [](const QString& text, double fallback) {
        // The fallback differs by field: 0 off, 100 percent, or the full total, where valueOf()
        // gives 0 throughout.
        return NumberText::parseNumberOrNone(text.trimmed()).value_or(fallback);
    };
    return QVariantMap{{QStringLiteral("preferential"), read(m_preferential, 0)},
                       {QStringLiteral("discountRate"), read(m_rate, 100)},
                       {QStringLiteral("actualAmount"), read(m_actual, m_total)},
                       {QStringLiteral("store"), m_store.trimmed()},
                       {QStringLiteral("salesman"), m_salesman.trimmed()},
                       {QStringLiteral("customerName"), m_customer.trimmed()},
                       {QStringLiteral("remark"), m_remark.trimmed()},
                       {QStringLiteral("debt"), m_debt}};
}
