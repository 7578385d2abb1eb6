#pragma once

#include <QLocale>
#include <QString>

// Picks the Chinese or the English text of a pair by language.
class AppStrings {
public:
    static AppStrings of(const QLocale& locale);

    bool isZh() const { return m_isZh; }
    const QString& text(const QString& zh, const QString& en) const { return m_isZh ? zh : en; }

    QString appName() const;
    QString stockIn() const;
    QString stockOut() const;
    QString profile() const;
    QString logout() const;
    QString setup() const;
    QString settings() const;
    QString todaySummary() const;

private:
    explicit AppStrings(bool isZh) : m_isZh(isZh) {}
    bool m_isZh;
};
