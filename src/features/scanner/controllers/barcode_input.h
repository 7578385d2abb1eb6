#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the barcode dialogs accept, for QML: a scanner's burst and a typed
// code alike, trimmed; "" when the text is blank and the dialog stays open.
class BarcodeInput : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QString confirmed(const QString& typed) const;
};
