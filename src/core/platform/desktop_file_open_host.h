#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QLocalServer;

// The desktop side of the file-open channel: the file named on the command
// line, and files from a second launch, which hands them to the running
// instance over a local socket and exits. One instance per support directory.
class DesktopFileOpenHost : public QObject {
    Q_OBJECT
public:
    explicit DesktopFileOpenHost(const QString& supportDirectory, QObject* parent = nullptr);
    ~DesktopFileOpenHost() override;

    // The first argument that is not an option, as an absolute path.
    static std::optional<QString> fileFromArguments(const QStringList& arguments);

    // Sends the launch's file (or just a wake-up) to a running instance.
    // True when one answered: this process should then exit.
    bool forwardToRunningInstance(const std::optional<QString>& file) const;
    // Starts listening for later launches.
    bool listen();

    QString serverName() const { return m_serverName; }

signals:
    void fileOpened(const QString& path);
    void activationRequested();

private:
    QString m_serverName;
    QLocalServer* m_server = nullptr;
};
