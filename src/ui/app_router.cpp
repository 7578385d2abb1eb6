#include "ui/app_router.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRouter, "stockmere.router")

const QStringList& AppRouter::routes()
{
    static const QStringList all{kSplash,  kLogin,       kDashboard, kSettings, kCashier,
                                 kCombination, kPreStock, kProfile,   kXlsBuild, kPrinter};
    return all;
}

std::optional<QString> AppRouter::redirect(const QString& location, bool signedIn)
{
    // Splash is exempt in both states, so a sign-in change never moves the user off it; leaving
    // takes an explicit navigation.
    if (location == kSplash)
        return std::nullopt;
    if (!signedIn && location != kLogin)
        return kLogin;
    if (signedIn && location == kLogin)
        return kDashboard;
    return std::nullopt;
}

QString AppRouter::initialLocationFor(const QString& platformStartRoute)
{
    return platformStartRoute == kDashboard ? kSplash : platformStartRoute;
}

AppRouter::AppRouter(const QString& platformStartRoute, QObject* parent) : QObject(parent)
{
    m_stack.push_back({initialLocationFor(platformStartRoute), {}});
}

QString AppRouter::location() const
{
    return m_stack.empty() ? QString() : m_stack.back().location;
}

QVariant AppRouter::extra() const
{
    return m_stack.empty() ? QVariant() : m_stack.back().extra;
}

std::optional<QString> AppRouter::resolve(const QString& location) const
{
    // Signed out, "/settings" becomes "/login" on the first pass and is returned on the second.
    QString target = location;
    // The rule settles in at most one step; the bound guards against a future loop.
    for (int hops = 0; hops < 4; ++hops) {
        if (!isRoute(target)) {
            qCWarning(lcRouter) << "unknown location" << target;
            return std::nullopt;
        }
        const auto next = redirect(target, m_signedIn);
        if (!next)
            return target;
        target = *next;
    }
    qCWarning(lcRouter) << "redirect loop at" << location;
    return std::nullopt;
}

bool AppRouter::go(const QString& location, const QVariant& extra)
{
    const auto target = resolve(location);
    if (!target)
        return false;
    // The extra was meant for the requested page, so a redirect drops it.
    const QVariant kept = *target == location ? extra : QVariant();
    // The stack changes before the signals, so slots that read location() see the new page.
    m_stack.clear();
    m_stack.push_back({*target, kept});
    emit replaced(*target, kept);
    emit locationChanged();
    notifyNavigated();
    return true;
}

bool AppRouter::push(const QString& location, const QVariant& extra)
{
    const auto target = resolve(location);
    if (!target)
        return false;
    // A redirected push lands on the redirect's page alone, as a navigation to it would.
    if (*target != location)
        return go(*target);
    m_stack.push_back({*target, extra});
    emit pushed(*target, extra);
    emit locationChanged();
    notifyNavigated();
    return true;
}

bool AppRouter::pop()
{
    // The last entry cannot be popped, which keeps location() from becoming empty.
    if (m_stack.size() < 2)
        return false;
    m_stack.pop_back();
    emit popped();
    emit locationChanged();
    notifyNavigated();
    return true;
}

void AppRouter::setSignedIn(bool signedIn)
{
    if (signedIn == m_signedIn)
        return;
    // Stored before go(), because resolve() reads it: with the old value, leaving "/login" after
    // sign-in would redirect straight back.
    m_signedIn = signedIn;
    emit signedInChanged();
    if (const auto next = redirect(location(), m_signedIn))
        go(*next);
}

void AppRouter::notifyNavigated()
{
    qCInfo(lcRouter) << "at" << location() << "depth" << depth();
    if (m_onNavigate)
        m_onNavigate();
}
