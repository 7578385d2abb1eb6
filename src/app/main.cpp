#include "database/support_directory_lock.h"
#include "platform/desktop_file_open_host.h"
#include "ui/app_context.h"
#include "ui/app_window.h"
#include "features/auth/models/user_model.h"
#include "ui/self_test.h"
#include "ui/startup_probe.h"
#include "ui/stockmere_application.h"

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

Q_IMPORT_QML_PLUGIN(StockmerePlugin)

int main(int argc, char** argv)
{
    const bool selfTest = std::any_of(argv + 1, argv + argc, [](const char* arg) {
        return qstrcmp(arg, "--self-test") == 0;
    });
    if (selfTest && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // 1. The toolkit.
    StartupProbe::processAgeMs();
    StockmereApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));

    // 2. Console error hooks.
    StockmereApplication::installErrorLogging();

    // The self-test never touches the user's data; "--data DIR" runs on another support directory.
    const QStringList arguments = app.arguments();
    const bool startupFigures = arguments.contains(QStringLiteral("--startup-figures"));
    const qsizetype dataAt = arguments.indexOf(QStringLiteral("--data"));
    if (dataAt >= 0 && arguments.value(dataAt + 1).isEmpty()) {
        qCritical("--data needs a directory");
        return 2;
    }
    QTemporaryDir selfTestDirectory;
    const QString supportDirectory = selfTest ? selfTestDirectory.path()
        : dataAt >= 0 ? QDir(arguments.value(dataAt + 1)).absolutePath()
                      : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(supportDirectory);
    // The account, its keys and the copy's download path live here: this user only.
    QFile::setPermissions(supportDirectory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A second launch hands its file to the running instance and ends.
    DesktopFileOpenHost fileOpenHost(supportDirectory);
    const std::optional<QString> launchFile = DesktopFileOpenHost::fileFromArguments(app.arguments());
    if (!selfTest && fileOpenHost.forwardToRunningInstance(launchFile))
        return 0;
    // The command line's writes take the same lock, so they never book beside
    // this process. One that is running gets a moment to finish.
    SupportDirectoryLock directoryLock(supportDirectory);
    if (!directoryLock.tryLock(selfTest ? 0 : 15000)) {
        qCritical("%s is in use by %s; close it and start again", qPrintable(supportDirectory),
                  qPrintable(directoryLock.holder()));
        return 3;
    }
    AppContext context(supportDirectory,
                       selfTest ? AppContext::CredentialStore::KeyFileOnly : AppContext::CredentialStore::Platform);

    // "--server URL" points the application at one server, e.g. the local reference server.
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--server")); at >= 0) {
        const QUrl server(arguments.value(at + 1));
        if (!server.isValid() || server.host().isEmpty()
            || (server.scheme() != QLatin1String("http") && server.scheme() != QLatin1String("https"))) {
            qCritical("--server needs an http(s) address, e.g. http://127.0.0.1:8080");
            return 2;
        }
        context.useServer(server.toString());
    }

    // 3. Native channels: lifecycle, and files opened from the command line or a second launch.
    if (!selfTest)
        fileOpenHost.listen();
    QObject::connect(&fileOpenHost, &DesktopFileOpenHost::fileOpened, &app,
                     [&context](const QString& path) { context.fileOpenChannel.handleOpenFile(path); });
    context.lifecycleChannel.initialize();
    context.fileOpenChannel.initialize([&launchFile] { return launchFile; });
    // The launch file waited as the pending file; from here every opened file goes to the import.
    context.fileOpenChannel.setListener([&context](const QString& path) { context.openedFiles.route(path); });

    // 4. Orientation rules of the screen.
    context.deviceLayout.initOrientationStyle();

    // 6–7. Shared state objects (the language starts as Chinese), restored from their files.
    context.restore();
    context.wireSync();

    // The start-up figures are taken for a signed-in shop; a data directory
    // without a sign-in gets a stand-in one (its sync finds no server and is skipped).
    if (startupFigures && !context.authModel.signedIn()) {
        UserModel user;
        user.managerId = QStringLiteral("startup-figures");
        user.userName = QStringLiteral("startup-figures");
        user.shopName = QStringLiteral("Startup figures");
        user.userToken = QStringLiteral("startup-figures");
        user.isLogin = true;
        context.authStorage.save(user);
        context.authModel.restore();
        context.router.setSignedIn(true);
    }

    // 14. The root screen.
    context.registerWithQml();
    if (selfTest)
        return runSelfTest(context);

    QQmlApplicationEngine engine;

    AppContext::configureEngine(engine);
    engine.load(AppContext::mainQmlUrl());
    QQuickWindow* window = AppWindow::find(engine);
    if (!window)
        return 1;
    // 5. The desktop window.
    AppWindow::placeAndShow(window);
    std::unique_ptr<StartupProbe> probe;
    if (startupFigures)
        probe = std::make_unique<StartupProbe>(context, *window);
    QObject::connect(&context.dataSync, &DataSyncService::databaseReplaced, window,
                     [window] { AppWindow::closeOpenPopups(window); });
    // The quiet update check; what it finds waits for a signed-in page.
    context.updatePrompt.startAfter();
    QObject::connect(&fileOpenHost, &DesktopFileOpenHost::activationRequested, window, [window] {
        window->raise();
        window->requestActivate();
    });
    return app.exec();
}
