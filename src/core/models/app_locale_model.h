/*
 * Offers the language to QML as two read-only properties that share one signal, so a switch
 * refreshes both.
 */
#pragma once

#include <QLocale>
#include <QObject>

// The current language. Never stored: every start is Chinese.
class AppLocaleModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString localeName READ localeName NOTIFY changed)
    Q_PROPERTY(bool isZh READ isZh NOTIFY changed)

public:
    explicit AppLocaleModel(QLocale locale = QLocale(QLocale::Chinese, QLocale::China),
                            QObject* parent = nullptr);

    QLocale locale() const { return m_locale; }
    QString localeName() const;
    bool isZh() const;

    // Not invokable from QML, which can only toggle between the two languages.
    void setLocale(const QLocale& locale);
    Q_INVOKABLE void toggleLocale();

signals:
    void changed();

private:
    QLocale m_locale;
};
