/*
 * Sets the application's identity and reports exceptions nobody caught. notify() wraps event
 * delivery, logs what escapes a handler and returns false for that event; the terminate handler
 * covers exceptions that end the process.
 */
#include "ui/stockmere_application.h"

#include <QDebug>
#include <cstdio>
#include <exception>

StockmereApplication::StockmereApplication(int& argc, char** argv) : QGuiApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("Stockmere"));
    setApplicationName(QStringLiteral("Stockmere"));
    setApplicationVersion(QStringLiteral(STOCKMERE_VERSION));
}

bool StockmereApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QGuiApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        qCritical().noquote() << "Uncaught zone error: " << error.what();
    } catch (...) {
        qCritical().noquote() << "Uncaught zone error: unknown exception";
    }
    return false;
}

void StockmereApplication::installErrorLogging()
{
    std::set_terminate([] {
        // Null when terminate was called without an exception in flight; then nothing is printed
        // before the abort.
        if (const std::exception_ptr current = std::current_exception()) {
            try {
                // Rethrowing is how the stored exception gets back its type, so that what() can be
                // read.
                std::rethrow_exception(current);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "Uncaught zone error: %s\n", error.what());
            } catch (...) {
                std::fprintf(stderr, "Uncaught zone error: unknown exception\n");
            }
        }
        std::abort();
    });
}
