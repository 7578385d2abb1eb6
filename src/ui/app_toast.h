#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

// The floating message at the bottom of the window: one at a time, 2 s; a new
// message replaces the current one, except a notice (see showNotice).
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
    // While a notice shows, the message waits for its end instead.
    Q_INVOKABLE void show(const QString& text, int durationMs = kDefaultDurationMs);
    // A message the user must get to read (the name of a kept copy): nothing
    // replaces it before its time. What comes meanwhile waits: notices in their
    // order, then the latest ordinary message.
    Q_INVOKABLE void showNotice(const QString& text, int durationMs = kDefaultDurationMs);
    // Ends the current message; a notice keeps its time.
    Q_INVOKABLE void hide();
    // The messages waiting for a notice to end, in the order they will show.
    QStringList waiting() const;

signals:
    void changed();
    void hostReadyChanged();

private:
    struct Message {
        QString text;
        int durationMs = kDefaultDurationMs;
    };
    void display(const Message& message, bool notice);
    // The current message's time is over: the next waiting one shows.
    void expire();
    bool noticeShowing() const { return m_notice && visible(); }

    QString m_text;
    bool m_hostReady = false;
    bool m_notice = false;
    QList<Message> m_waitingNotices;
    std::optional<Message> m_waitingMessage;
    QTimer m_timer;
};
