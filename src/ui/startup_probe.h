#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class AppContext;
class QQuickWindow;

// "--startup-figures": how long the real window takes to show the dashboard
// and to fill its overview, and how much memory that costs, printed as one
// JSON object before the application quits.
class StartupProbe : public QObject {
    Q_OBJECT

public:
    StartupProbe(AppContext& context, QQuickWindow& window, int timeoutMs = 60000);

    // Milliseconds since the process started (falls back to since this call).
    static double processAgeMs();
    // Kilobytes of a "/proc/self/status" field (VmHWM, VmRSS, RssAnon); -1 where unknown.
    static qint64 statusKb(const char* field);

private:
    void onFrame();
    void finish(bool complete);

    AppContext& m_context;
    QPointer<QQuickWindow> m_window;
    double m_firstFrameMs = -1;
    double m_leftSplashMs = -1;
    double m_dashboardFrameMs = -1;
    double m_overviewMs = -1;
    qint64 m_peakAnonKb = 0;
    QPointer<QObject> m_controller;
    bool m_done = false;
};
