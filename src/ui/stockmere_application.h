#pragma once

#include <QGuiApplication>

// The application object. An exception that escapes an event handler is
// written to the console and the event loop goes on, so one failing action
// never ends the process.
class StockmereApplication : public QGuiApplication {
    Q_OBJECT
public:
    StockmereApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Console hooks for errors that reach no handler: Qt messages keep their
    // standard form; a terminate prints its cause first.
    static void installErrorLogging();
};
