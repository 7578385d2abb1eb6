/*
 * Measures a start by reading the process age at each swapped frame and noting when each milestone
 * is first seen: first frame, splash left, dashboard present, overview complete. The last
 * milestone or the timeout, whichever comes first, calls finish(), which prints the figures and
 * ends the event loop. Times start at -1, which also means "not reached" in the output.
 */
#include "ui/startup_probe.h"

#include "ui/app_context.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <ctime>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace {

// The first moment this process could measure, for systems without /proc.
const QElapsedTimer& fallbackClock()
{
    // Starts on the first call and is shared by later ones, so that first call sets the zero
    // point.
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock;
}

QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    // Depth first, the item itself before its children; null when no item has the name.
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

double StartupProbe::processAgeMs()
{
#ifdef Q_OS_LINUX
    // Field 22 of /proc/self/stat: the start time in clock ticks after boot.
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        // The second field is the program name in parentheses and may itself hold spaces or ")",
        // so splitting starts after the last ")". The text from close + 2 begins with field 3,
        // which puts field 22 at index 22 - 3 = 19.
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        timespec now {};
        if (fields.size() > 19 && clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
            // With 100 ticks a second, a start at tick 5000 is 50000 ms after boot; at 50.8 s of
            // uptime the age is 800 ms.
            const double startMs = fields.at(19).toDouble() * 1000.0 / double(sysconf(_SC_CLK_TCK));
            return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6 - startMs;
        }
    }
#endif
    return double(fallbackClock().elapsed());
}

qint64 StartupProbe::statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon makes the match cover the whole field name. A line "VmRSS:   1234 kB" then gives
    // 1234.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

StartupProbe::StartupProbe(AppContext& context, QQuickWindow& window, int timeoutMs)
    : QObject(&window), m_context(context), m_window(&window)
{
    // Sets the fallback's zero point now rather than at the first frame.
    fallbackClock();
    // With threaded rendering the signal comes from the render thread; the automatic connection
    // then queues onFrame() to this object's thread.
    connect(&window, &QQuickWindow::frameSwapped, this, &StartupProbe::onFrame);
    connect(&context.router, &AppRouter::locationChanged, this, [this] {
        if (m_leftSplashMs < 0 && m_context.router.location() != AppRouter::kSplash)
            m_leftSplashMs = processAgeMs();
    });
    QTimer::singleShot(timeoutMs, this, [this] { finish(false); });
}

void StartupProbe::onFrame()
{
    if (m_done || !m_window)
        return;
    const double now = processAgeMs();
    // Sampled per frame, so a peak between two frames is not seen; a failed read gives -1 and
    // leaves the peak as it is.
    m_peakAnonKb = std::max(m_peakAnonKb, statusKb("RssAnon"));
    if (m_firstFrameMs < 0)
        m_firstFrameMs = now;
    // The page does not exist at first, so the search repeats each frame until its controller is
    // found.
    if (!m_controller) {
        if (QQuickItem* page = findItem(m_window->contentItem(), QStringLiteral("dashboardPage")))
            m_controller = page->property("controller").value<QObject*>();
    }
    if (!m_controller)
        return;
    if (m_dashboardFrameMs < 0)
        m_dashboardFrameMs = now;
    // The frame that draws the last card's data follows the change that completed it.
    if (m_overviewMs < 0 && m_controller->property("overviewComplete").toBool()) {
        m_overviewMs = now;
        finish(true);
    }
}

void StartupProbe::finish(bool complete)
{
    if (m_done)
        return;
    // Set first, so a timeout after completion, or a late frame, cannot print a second report.
    m_done = true;
    QJsonObject figures {
        {QStringLiteral("complete"), complete},
        {QStringLiteral("firstFrameMs"), qRound(m_firstFrameMs)},
        {QStringLiteral("leftSplashMs"), qRound(m_leftSplashMs)},
        {QStringLiteral("dashboardFirstFrameMs"), qRound(m_dashboardFrameMs)},
        {QStringLiteral("overviewCompleteMs"), qRound(m_overviewMs)},
        {QStringLiteral("overviewAfterDashboardMs"),
         m_overviewMs >= 0 && m_dashboardFrameMs >= 0 ? qRound(m_overviewMs - m_dashboardFrameMs) : -1},
        {QStringLiteral("peakRssKb"), statusKb("VmHWM")},
        {QStringLiteral("rssKb"), statusKb("VmRSS")},
        {QStringLiteral("rssAnonKb"), statusKb("RssAnon")},
        {QStringLiteral("peakRssAnonKb"), m_peakAnonKb},
    };
    std::fputs(QJsonDocument(figures).toJson(QJsonDocument::Indented).constData(), stdout);
    std::fflush(stdout);
    QCoreApplication::exit(complete ? 0 : 1);
}
