#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

// Named top-level locations and the sign-in redirect. The QML navigator
// mirrors the stack this object keeps, through its signals.
class AppRouter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(int depth READ depth NOTIFY locationChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)

public:
    static inline const QString kSplash = QStringLiteral("/splash");
    static inline const QString kLogin = QStringLiteral("/login");
    static inline const QString kDashboard = QStringLiteral("/");
    static inline const QString kSettings = QStringLiteral("/settings");
    static inline const QString kCashier = QStringLiteral("/cashier");
    static inline const QString kCombination = QStringLiteral("/combination");
    static inline const QString kPreStock = QStringLiteral("/prestock");
    static inline const QString kProfile = QStringLiteral("/profile");
    // The spreadsheet import page; the extra value is the workbook's path.
    static inline const QString kXlsBuild = QStringLiteral("/xls-build");
    static inline const QString kPrinter = QStringLiteral("/printer");

    static const QStringList& routes();
    static bool isRoute(const QString& location) { return routes().contains(location); }
    // Where a navigation to `location` ends up; nullopt when it stays.
    static std::optional<QString> redirect(const QString& location, bool signedIn);
    // "/splash" when the platform starts at "/", otherwise the platform's start route.
    static QString initialLocationFor(const QString& platformStartRoute);

    explicit AppRouter(const QString& platformStartRoute = kDashboard, QObject* parent = nullptr);

    QString location() const;
    QVariant extra() const;
    int depth() const { return int(m_stack.size()); }
    bool signedIn() const { return m_signedIn; }

    // Replaces the whole stack with the (redirected) location.
    Q_INVOKABLE bool go(const QString& location, const QVariant& extra = {});
    Q_INVOKABLE bool push(const QString& location, const QVariant& extra = {});
    Q_INVOKABLE bool pop();

    // The sign-in state the redirect rule reads; a change re-evaluates the current location.
    void setSignedIn(bool signedIn);
    // Runs on every push and pop, for the team-data check.
    void setOnNavigate(std::function<void()> callback) { m_onNavigate = std::move(callback); }

signals:
    void locationChanged();
    void signedInChanged();
    void replaced(const QString& location, const QVariant& extra);
    void pushed(const QString& location, const QVariant& extra);
    void popped();

private:
    struct Entry {
        QString location;
        QVariant extra;
    };
    std::optional<QString> resolve(const QString& location) const;
    void notifyNavigated();

    std::vector<Entry> m_stack;
    bool m_signedIn = false;
    std::function<void()> m_onNavigate;
};
