#pragma once

#include <QValidator>
#include <qqmlintegration.h>

// The number fields' input rule as a validator, so every edit — typed,
// pasted or scanned — is normalised in place or refused as one step, and a
// refused edit leaves the previous text (the text input undoes it).
class NumberValidator : public QValidator {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool decimal MEMBER m_decimal NOTIFY ruleChanged)
    // Digits after the point at most; -1: no limit.
    Q_PROPERTY(int places MEMBER m_places NOTIFY ruleChanged)

public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;

signals:
    void ruleChanged();

private:
    bool m_decimal = true;
    int m_places = -1;
};
