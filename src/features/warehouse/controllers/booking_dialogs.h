#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <qqmlintegration.h>

// The few stateless rules of the booking screens' pickers and quantity list,
// for their QML views.
class BookingDialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The names a picker shows for a search text (see PickerSearch).
    Q_INVOKABLE static QStringList matching(const QStringList& names, const QString& search);
    // A quantity field's first text: with decimals a whole value as an integer
    // and any other in its shortest form; without decimals the rounded value.
    Q_INVOKABLE static QString quantityText(double value, bool allowDecimal);
    // The fields' numbers in order; a text that does not parse counts as 0.
    Q_INVOKABLE static QVariantList quantityValues(const QStringList& texts);
    // The add dialog's title of an option sheet: "选择颜色" → "新增颜色".
    Q_INVOKABLE static QString optionAddTitle(const QString& sheetTitle);
};
