/*
 * Keeps the settlement dialog's amounts as the text on screen and works the dependent ones out
 * against m_total, so start() has to set that total first. An edit stores the typed text
 * untouched, so the field is not reformatted under the cursor, and rewrites the others. Cash is
 * compared in whole cents. check() decides whether the dialog may close, and settlement() then
 * turns the texts into values.
 */
#include "settlement_form.h"

#include "utils/number_text.h"

#include <algorithm>
#include <cmath>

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

// Whole cents (never below 0 here) as money with 2 decimals.
QString centsText(qint64 cents)
{
    return QString::number(cents / 100) + QLatin1Char('.') + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

// Clears whatever the previous sale left in the fields; only the currency sign is kept.
void SettlementForm::start(double total, const QString& store, const QString& salesman, bool debt)
{
    m_total = total;
    m_preferential = QStringLiteral("0");
    m_rate = QStringLiteral("100");
    m_actual = two(total);
    m_store = store;
    m_salesman = salesman;
    m_customer.clear();
    m_remark.clear();
    m_debt = debt;
    m_tendered.clear();
    emit changed();
}

void SettlementForm::editPreferential(const QString& text)
{
    m_preferential = text;
    const double value = valueOf(text);
    // The amount replaces any percentage, so the rate returns to 100: with a total of 100, typing
    // 30 gives 70.00 to receive. A discount above the total is kept as typed but leaves the other
    // two fields alone.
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
    // With a total of 80, a rate of 90 gives 72.00 to receive and a discount of 8.00. An empty
    // field counts as 0 and makes the whole total the discount.
    const double actual = m_total * value / 100;
    m_actual = two(actual);
    m_preferential = two(m_total - actual);
    emit changed();
}

void SettlementForm::editActual(const QString& text)
{
    m_actual = text;
    const double value = valueOf(text);
    // The reverse of editPreferential(): with a total of 100, receiving 95 gives a discount of
    // 5.00. More than the total changes neither of the other fields.
    if (value <= m_total) {
        m_rate = QStringLiteral("100");
        m_preferential = two(m_total - value);
    }
    emit changed();
}

void SettlementForm::editTendered(const QString& text)
{
    m_tendered = text;
    emit changed();
}

// Rounds to the nearest cent instead of cutting off, since 19.99 * 100 comes out slightly below
// 1999 in binary.
qint64 SettlementForm::cents(double amount)
{
    // Far beyond any till, and still inside what a cent count holds.
    return std::llround(std::clamp(amount, -1e15, 1e15) * 100.0);
}

qint64 SettlementForm::actualCents() const
{
    // An amount that does not read as a number falls back to the full total, the same as in
    // settlement().
    return cents(NumberText::parseNumberOrNone(m_actual.trimmed()).value_or(m_total));
}

std::optional<qint64> SettlementForm::tenderedCents() const
{
    const QString text = m_tendered.trimmed();
    if (text.isEmpty())
        return actualCents();
    const std::optional<double> value = NumberText::parseNumberOrNone(text);
    // A negative amount counts as unreadable. check() refuses such text, while changeText() shows
    // zero and shortText() stays empty.
    if (!value || *value < 0)
        return std::nullopt;
    return cents(*value);
}

QString SettlementForm::changeText() const
{
    const std::optional<qint64> tendered = tenderedCents();
    const qint64 change = cash() && tendered ? *tendered - actualCents() : 0;
    // Never negative: 100 handed over for 87.50 shows 12.50, and a shortfall shows 0.00 here and
    // its size in shortText().
    return m_currency + centsText(std::max<qint64>(0, change));
}

QString SettlementForm::shortText() const
{
    const std::optional<qint64> tendered = tenderedCents();
    if (!cash() || !tendered || *tendered >= actualCents())
        return {};
    return m_currency + centsText(actualCents() - *tendered);
}

QString SettlementForm::check(bool english) const
{
    if (m_store.trimmed().isEmpty())
        return english ? QStringLiteral("Enter store name") : QStringLiteral("请填写销售门店");
    if (m_salesman.trimmed().isEmpty())
        return english ? QStringLiteral("Enter salesperson") : QStringLiteral("请填写销售人员");
    // Sales on credit skip the cash checks. Readability is tested first because shortText() is
    // also empty for text that does not read.
    if (cash()) {
        if (!tenderedCents())
            return english ? QStringLiteral("Enter a valid cash amount") : QStringLiteral("请输入有效的实收现金");
        const QString missing = shortText();
        if (!missing.isEmpty())
            return english ? QStringLiteral("Cash tendered is %1 short").arg(missing)
                           : QStringLiteral("实收现金不足，还差 %1").arg(missing);
    }
    return {};
}

QVariantMap SettlementForm::settlement() const
{
    const auto read = [](const QString& text, double fallback) {
        return NumberText::parseNumberOrNone(text.trimmed()).value_or(fallback);
    };
    // Fields that do not read take the values of an undiscounted sale: discount 0, rate 100, the
    // full total. The cash goes back from cents to money, so 8750 becomes 87.5.
    return QVariantMap{{QStringLiteral("preferential"), read(m_preferential, 0)},
                       {QStringLiteral("discountRate"), read(m_rate, 100)},
                       {QStringLiteral("actualAmount"), read(m_actual, m_total)},
                       {QStringLiteral("store"), m_store.trimmed()},
                       {QStringLiteral("salesman"), m_salesman.trimmed()},
                       {QStringLiteral("customerName"), m_customer.trimmed()},
                       {QStringLiteral("remark"), m_remark.trimmed()},
                       {QStringLiteral("debt"), m_debt},
                       {QStringLiteral("tendered"), cash() ? double(tenderedCents().value_or(actualCents())) / 100 : -1.0}};
}
