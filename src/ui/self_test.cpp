/*
 * Checks that the interface loads and starts: it shows the main window, pumps events until the
 * router reaches login, then compiles each bundled QML file on its own. Engine warnings, component
 * errors and a missed navigation gather in one list, which is printed at the end and decides the
 * exit code.
 */
#include "ui/self_test.h"

#include "ui/app_context.h"
#include "ui/app_window.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTextStream>
#include <QThread>

int runSelfTest(AppContext& context)
{
    QTextStream out(stdout);
    QStringList errors;
    QQmlApplicationEngine engine;
    AppContext::configureEngine(engine);
    // Connected before load(), so warnings from loading the main file are caught too.
    QObject::connect(&engine, &QQmlEngine::warnings, &engine, [&errors](const QList<QQmlError>& warnings) {
        for (const QQmlError& warning : warnings)
            errors << warning.toString();
    });

    // The window first, as the application loads it; then every file on its own.
    engine.load(AppContext::mainQmlUrl());
    QQuickWindow* window = AppWindow::find(engine);
    if (!window) {
        errors << QStringLiteral("the main window did not load");
    } else {
        AppWindow::placeAndShow(window);
        // The splash page leaves for the login location about a second after its first frame.
        QDeadlineTimer deadline(8000);
        // Navigation needs events to run, so they are pumped here in short passes until login or
        // the 8-second limit.
        while (context.router.location() != AppRouter::kLogin && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (context.router.location() != AppRouter::kLogin)
            errors << QStringLiteral("start-up did not reach the login location (at %1)").arg(context.router.location());
        // One more pass lets events still pending after the navigation run, so their warnings
        // count too.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    }

    int files = 0;
    QDirIterator it(QStringLiteral(":/Stockmere"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The iterator gives ":/Stockmere/X.qml"; with "qrc" in front it becomes the URL
        // "qrc:/Stockmere/X.qml".
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc") + path), QQmlComponent::PreferSynchronous);
        ++files;
        if (component.isError()) {
            for (const QQmlError& error : component.errors())
                errors << error.toString();
        }
    }

    for (const QString& error : errors)
        out << "QML error: " << error << Qt::endl;
    out << "self-test: " << files << " QML files, " << errors.size() << " errors" << Qt::endl;
    return errors.isEmpty() ? 0 : 1;
}
