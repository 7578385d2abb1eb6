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
    // Input hints for the numeric keyboard; `decimal` allows the decimal point.
    Q_INVOKABLE int keyboardHints(bool decimal) const;
};
