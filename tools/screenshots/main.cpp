// Renders the application's pages to PNG files for review:
//   xvfb-run -a stockmere-screenshots OUTDIR
// Each page in Chinese and English, light and dark.
#include "features/auth/models/user_model.h"
#include "ui/app_context.h"
#include "ui/app_window.h"
#include "ui/stockmere_application.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickStyle>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>

Q_IMPORT_QML_PLUGIN(StockmerePlugin)

namespace {

void wait(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Pages pushed on a StackView are only reachable through the visual tree;
// hidden items are skipped, so a page on its way out is never pressed.
QObject* findInTree(QQuickItem* item, const QString& name)
{
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QObject* found = findInTree(child, name))
            return found;
    }
    return nullptr;
}

QObject* findNamed(QQuickWindow* window, const char* name)
{
    return findInTree(window->contentItem(), QString::fromLatin1(name));
}

bool isShown(QQuickWindow* window, const char* name)
{
    QObject* found = findNamed(window, name);
    return found && found->property("visible").toBool();
}

// Presses a control the way a tap does: through its clicked() signal.
bool press(QQuickWindow* window, const char* name)
{
    QObject* control = findNamed(window, name);
    return control && QMetaObject::invokeMethod(control, "clicked");
}

bool waitFor(const std::function<bool()>& condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

} // namespace

int main(int argc, char** argv)
{
    StockmereApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QTextStream out(stdout);
    if (app.arguments().size() < 2) {
        out << "usage: stockmere-screenshots OUTDIR" << Qt::endl;
        return 2;
    }
    const QDir outDir(app.arguments().at(1));
    QDir().mkpath(outDir.absolutePath());

    QTemporaryDir support;
    AppContext context(support.path(), AppContext::CredentialStore::KeyFileOnly);
    // A closed loopback port: every request fails at once, and no page waits on the network.
    context.useServer(QStringLiteral("http://127.0.0.1:9"));
    context.restore();
    context.registerWithQml();

    QQmlApplicationEngine engine;

    AppContext::configureEngine(engine);
    engine.load(AppContext::mainQmlUrl());
    QQuickWindow* window = AppWindow::find(engine);
    if (!window)
        return 1;
    AppWindow::placeAndShow(window);
    wait(300);

    int failures = 0;
    auto save = [&](const QString& name) {
        wait(250);
        const QString path = outDir.filePath(name + QStringLiteral(".png"));
        if (window->grabWindow().save(path)) {
            out << path << Qt::endl;
        } else {
            out << "cannot write " << path << Qt::endl;
            ++failures;
        }
    };

    const QString platform = context.deviceLayout.platform();
    const qreal shortest = context.deviceLayout.screenShortestSide();
    for (const auto mode : {AppThemeMode::Light, AppThemeMode::Dark}) {
        for (const bool zh : {true, false}) {
            context.themeModel.setMode(mode);
            context.localeModel.setLocale(zh ? QLocale(QLocale::Chinese, QLocale::China)
                                             : QLocale(QLocale::English, QLocale::UnitedStates));
            const QString suffix = QStringLiteral("_%1_%2").arg(zh ? "zh" : "en", AppThemeModel::nameOf(mode));

            context.router.go(AppRouter::kSplash);
            wait(500); // the splash's fade-in
            save(QStringLiteral("splash") + suffix);

            if (!waitFor([&] { return context.router.location() == AppRouter::kLogin; }, 5000)) {
                out << "splash did not move on to the login location" << Qt::endl;
                ++failures;
            }
            save(QStringLiteral("login") + suffix);

            // Sign-in with nothing typed shows the error box; then the registration form.
            press(window, "submitButton");
            save(QStringLiteral("login_error") + suffix);
            press(window, "registerLink");
            waitFor([&] { return isShown(window, "signInLink"); }, 3000);
            press(window, "submitButton");
            save(QStringLiteral("login_register") + suffix);

            press(window, "signInLink");
            waitFor([&] { return isShown(window, "forgotLink"); }, 3000);
            press(window, "forgotLink");
            waitFor([&] { return findNamed(window, "recoveryTitle") != nullptr; }, 3000);
            context.toast.hide();
            press(window, "resetButton");
            save(QStringLiteral("recovery_email") + suffix);
            if (QObject* tabs = findNamed(window, "methodTabs"))
                tabs->setProperty("currentIndex", 1);
            wait(200);
            save(QStringLiteral("recovery_security") + suffix);

            // A signed-in manager reaches the home location.
            UserModel user;
            user.managerId = QStringLiteral("10086");
            user.userName = QStringLiteral("13800138000");
            user.shopName = zh ? QStringLiteral("街角杂货铺") : QStringLiteral("Corner Store");
            user.userToken = QStringLiteral("screenshot-token");
            user.isLogin = true;
            context.authStorage.save(user);
            context.authModel.restore();
            waitFor([&] { return context.router.location() == AppRouter::kDashboard; }, 3000);
            save(QStringLiteral("dashboard") + suffix);
            context.authModel.logout();
            waitFor([&] { return context.router.location() == AppRouter::kLogin; }, 3000);

            context.deviceLayout.setDevice(QStringLiteral("android"), 400);
            save(QStringLiteral("phone_gate") + suffix);
            context.deviceLayout.setDevice(platform, shortest);
        }
    }
    return failures == 0 ? 0 : 1;
}
