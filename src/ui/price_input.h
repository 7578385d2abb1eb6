#pragma once

#include <QObject>
#include <QVariantMap>
#include <qqmlintegration.h>

// QML face of the number-field input rules; the rules themselves live in InputKit.
class PriceInput : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // {"text": …, "cursor": …} after the character filter and the leading-zero rule.
    Q_INVOKABLE QVariantMap apply(const QString& text, int cursor) const;
    // A number field's rule: {"text", "cursor", "refused"}; refused means the
    // field keeps its previous text. `places` -1 means no limit.
    Q_INVOKABLE QVariantMap applyRule(const QString& text, int cursor, bool decimal, int places) const;
    // A typed number as the user meant it; 0 when it does not parse.
    Q_INVOKABLE double parse(const QString& text) const;
    // Whole numbers without decimals, others with `places` decimals and no trailing zeros.
    Q_INVOKABLE QString compact(double value, int places) const;
    // Exactly two decimals.
    Q_INVOKABLE QString money(double value) const;
    // Input hints for the numeric keyboard; `decimal` allows the decimal point.
    Q_INVOKABLE int keyboardHints(bool decimal) const;
};
