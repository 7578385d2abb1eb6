#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// The process-wide blocking busy overlay. Every show counts; hideAll() removes
// it, and a safety timer removes it anyway after 60 s so a forgotten overlay
// can never lock the application.
class AppLoading : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool hostReady READ hostReady WRITE setHostReady NOTIFY hostReadyChanged)

public:
    static constexpr int kSafetyTimeoutMs = 60000;

    explicit AppLoading(QObject* parent = nullptr);

    bool visible() const { return m_visible; }
    QString message() const { return m_message; }
    int showCount() const { return m_showCount; }
    bool hostReady() const { return m_hostReady; }
    void setHostReady(bool ready);
    void setSafetyTimeout(int ms) { m_safetyTimer.setInterval(ms); }

    Q_INVOKABLE void show(const QString& message = {});
    Q_INVOKABLE void hideAll();

signals:
    void changed();
    void hostReadyChanged();

private:
    bool m_visible = false;
    bool m_hostReady = false;
    int m_showCount = 0;
    QString m_message;
    QTimer m_safetyTimer;
};
