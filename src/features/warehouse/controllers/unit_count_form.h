#pragma once

#include <QObject>
#include <QString>
#include <qqmlintegration.h>

// The unit count dialog's three linked fields: whole first units plus the
// rest in second units, and the total in second units. Each edit comes from
// the field the user typed in and rewrites only the others, so the updates
// cannot feed back into each other.
class UnitCountForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool allowDecimal READ allowDecimal WRITE setAllowDecimal NOTIFY ruleChanged)
    Q_PROPERTY(int decimalPlaces READ decimalPlaces WRITE setDecimalPlaces NOTIFY ruleChanged)
    // Second units per first unit.
    Q_PROPERTY(double factor READ factor WRITE setFactor NOTIFY ruleChanged)
    Q_PROPERTY(QString factorText READ factorText NOTIFY ruleChanged)
    // Whether the second count and the total take a decimal point.
    Q_PROPERTY(bool decimalInput READ decimalInput NOTIFY ruleChanged)
    Q_PROPERTY(QString firstText READ firstText NOTIFY textsChanged)
    Q_PROPERTY(QString secondText READ secondText NOTIFY textsChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY textsChanged)
    Q_PROPERTY(double total READ total NOTIFY textsChanged)

public:
    static const QString kNoQuantity;
    static const QString kWholeOnly;

    using QObject::QObject;

    bool allowDecimal() const { return m_allowDecimal; }
    void setAllowDecimal(bool allow);
    int decimalPlaces() const { return m_places; }
    void setDecimalPlaces(int places);
    double factor() const { return m_factor; }
    void setFactor(double factor);
    QString factorText() const;
    bool decimalInput() const { return m_allowDecimal && m_places >= 1; }

    QString firstText() const { return m_first; }
    QString secondText() const { return m_second; }
    QString totalText() const { return m_total; }
    double total() const;

    // A quantity above 0 is split and written as the total; otherwise every field is empty.
    Q_INVOKABLE void start(double quantity);
    Q_INVOKABLE void editFirst(const QString& text);
    Q_INVOKABLE void editSecond(const QString& text);
    Q_INVOKABLE void editTotal(const QString& text);
    // Why the total cannot be returned, or empty when it can.
    Q_INVOKABLE QString refusal() const;

    // A count as the fields show it: with decimals allowed and a value that is
    // not whole, at most the decimal places without trailing zeros; else the
    // rounded value.
    QString numberForm(double value) const;

signals:
    void ruleChanged();
    void textsChanged();

private:
    void decompose(double total);
    void syncTotal();

    bool m_allowDecimal = false;
    int m_places = 0;
    double m_factor = 0;
    QString m_first;
    QString m_second;
    QString m_total;
};
