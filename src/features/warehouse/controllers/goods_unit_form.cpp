/*
 * Holds two unit names and a factor as typed text, and checks them on request. The setters accept
 * anything; refusal() is what decides whether the setting can be used.
 */
#include "goods_unit_form.h"

#include "utils/input_kit.h"
#include "utils/number_text.h"

#include <QVariantMap>

const QString GoodsUnitForm::kNoUnit = QStringLiteral("请选择单位");
const QString GoodsUnitForm::kBadFactor = QStringLiteral("请输入正确的换算数量");

void GoodsUnitForm::setFirstUnit(const QString& unit)
{
    // An unchanged value emits nothing, which keeps two-way bindings from calling back and forth.
    if (m_first == unit)
        return;
    m_first = unit;
    emit changed();
}

void GoodsUnitForm::setSecondUnit(const QString& unit)
{
    if (m_second == unit)
        return;
    m_second = unit;
    emit changed();
}

void GoodsUnitForm::setFactorText(const QString& text)
{
    if (m_factorText == text)
        return;
    m_factorText = text;
    emit changed();
}

double GoodsUnitForm::factor() const
{
    return InputKit::parseTyped(m_factorText.trimmed());
}

void GoodsUnitForm::start(const QVariant& current)
{
    // A variant that holds no map converts to an empty one, so all three fields start blank.
    const QVariantMap value = current.toMap();
    m_first = value.value(QStringLiteral("firstUnit")).toString();
    m_second = value.value(QStringLiteral("secondUnit")).toString();
    const double factor = value.value(QStringLiteral("factor")).toDouble();
    m_factorText = factor > 0 ? NumberText::plainNumber(factor) : QString();
    emit changed();
}

QString GoodsUnitForm::refusal() const
{
    if (m_first.trimmed().isEmpty() || m_second.trimmed().isEmpty())
        return kNoUnit;
    // Written as a negated comparison so that NaN is refused along with zero and negative numbers.
    if (!(factor() > 0))
        return kBadFactor;
    return {};
}
