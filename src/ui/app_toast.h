#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// The floating message at the bottom of the window: one at a time, 2 s.
class AppToast : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(bool hostReady READ hostReady WRITE setHostReady NOTIFY hostReadyChanged)

public:
    static constexpr int kDefaultDurationMs = 2000;

    explicit AppToast(QObject* parent = nullptr);

    QString text() const { return m_text; }
    bool visible() const { return !m_text.isEmpty(); }
    bool hostReady() const { return m_hostReady; }
    void setHostReady(bool ready);

    // Replaces any current message; blank texts and messages before the
    // window exists show nothing.
    Q_INVOKABLE void show(const QString& text, int durationMs = kDefaultDurationMs);
    Q_INVOKABLE void hide();

signals:
    void changed();
    void hostReadyChanged();

private:
    QString m_text;
    bool m_hostReady = false;
    QTimer m_timer;
};
