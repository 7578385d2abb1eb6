#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <qqmlintegration.h>

// The goods unit dialog's setting: 1 first unit = N second units.
class GoodsUnitForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString firstUnit READ firstUnit WRITE setFirstUnit NOTIFY changed)
    Q_PROPERTY(QString secondUnit READ secondUnit WRITE setSecondUnit NOTIFY changed)
    Q_PROPERTY(QString factorText READ factorText WRITE setFactorText NOTIFY changed)
    // The typed factor; 0 when it does not parse.
    Q_PROPERTY(double factor READ factor NOTIFY changed)

public:
    static const QString kNoUnit;
    static const QString kBadFactor;

    using QObject::QObject;

    QString firstUnit() const { return m_first; }
    void setFirstUnit(const QString& unit);
    QString secondUnit() const { return m_second; }
    void setSecondUnit(const QString& unit);
    QString factorText() const { return m_factorText; }
    void setFactorText(const QString& text);
    double factor() const;

    // Starts from the current setting ({firstUnit, secondUnit, factor}), or
    // empty for none; a factor not above 0 shows as an empty field.
    Q_INVOKABLE void start(const QVariant& current);
    // Why the setting cannot be returned, or empty when it can.
    Q_INVOKABLE QString refusal() const;

signals:
    void changed();

private:
    QString m_first;
    QString m_second;
    QString m_factorText;
};
