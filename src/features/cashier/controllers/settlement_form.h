#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <qqmlintegration.h>

#include <optional>

// The settlement dialog's fields: the whole-order discount amount, the
// discount percentage and the amount received keep each other consistent
// against the total; confirming checks store and salesperson. A cash sale
// (not on credit) also takes the cash handed over and shows the change; both
// go to the receipt only, the order tables have no place for them.
class SettlementForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double total READ total NOTIFY changed)
    Q_PROPERTY(QString preferentialText READ preferentialText NOTIFY changed)
    Q_PROPERTY(QString rateText READ rateText NOTIFY changed)
    Q_PROPERTY(QString actualText READ actualText NOTIFY changed)
    Q_PROPERTY(QString store MEMBER m_store NOTIFY changed)
    Q_PROPERTY(QString salesman MEMBER m_salesman NOTIFY changed)
    Q_PROPERTY(QString customerName MEMBER m_customer NOTIFY changed)
    Q_PROPERTY(QString remark MEMBER m_remark NOTIFY changed)
    Q_PROPERTY(bool debt MEMBER m_debt NOTIFY changed)
    Q_PROPERTY(bool cash READ cash NOTIFY changed)
    // The sign money is shown with (the settings' currency).
    Q_PROPERTY(QString currency MEMBER m_currency NOTIFY changed)
    Q_PROPERTY(QString tenderedText READ tenderedText NOTIFY changed)
    // The change due ("¥0.00" while nothing is typed: the exact amount).
    Q_PROPERTY(QString changeText READ changeText NOTIFY changed)
    // What the cash falls short of the amount to receive, "" when it covers it.
    Q_PROPERTY(QString shortText READ shortText NOTIFY changed)

public:
    using QObject::QObject;

    // A new dialog: "0", "100" and the total with 2 decimals; store and
    // salesperson as given; on credit when the shop settles on credit by default.
    Q_INVOKABLE void start(double total, const QString& store, const QString& salesman, bool debt = false);
    // A field's new text (already through the price filter); the others follow.
    Q_INVOKABLE void editPreferential(const QString& text);
    Q_INVOKABLE void editRate(const QString& text);
    Q_INVOKABLE void editActual(const QString& text);
    Q_INVOKABLE void editTendered(const QString& text);
    // "" when the dialog may close, else the refusal ("请填写销售门店" …) in the language asked.
    Q_INVOKABLE QString check(bool english) const;
    // The settlement for CashierController::settleFrom; "tendered" is the cash
    // handed over (the amount to receive when none was typed), -1 on credit.
    Q_INVOKABLE QVariantMap settlement() const;

    double total() const { return m_total; }
    QString preferentialText() const { return m_preferential; }
    QString rateText() const { return m_rate; }
    QString actualText() const { return m_actual; }
    bool cash() const { return !m_debt; }
    QString tenderedText() const { return m_tendered; }
    QString changeText() const;
    QString shortText() const;

    // Amounts in whole cents, so the change has no binary drift.
    static qint64 cents(double amount);
    // The amount to receive and the cash tendered, in cents; the tendered is
    // none when its text does not read as a number and the amount when empty.
    qint64 actualCents() const;
    std::optional<qint64> tenderedCents() const;

signals:
    void changed();

private:
    double m_total = 0;
    QString m_preferential = QStringLiteral("0");
    QString m_rate = QStringLiteral("100");
    QString m_actual = QStringLiteral("0.00");
    QString m_store;
    QString m_salesman;
    QString m_customer;
    QString m_remark;
    bool m_debt = false;
    QString m_currency = QStringLiteral("¥");
    QString m_tendered;
};
