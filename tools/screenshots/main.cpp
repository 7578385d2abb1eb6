// Renders the application's pages to PNG files for review:
//   xvfb-run -a stockmere-screenshots OUTDIR
// Each page in Chinese and English, light and dark.
#include "ui/app_context.h"
#include "ui/app_window.h"
#include "ui/stockmere_application.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickStyle>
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
    AppContext context(support.path());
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

            context.deviceLayout.setDevice(QStringLiteral("android"), 400);
            save(QStringLiteral("phone_gate") + suffix);
            context.deviceLayout.setDevice(platform, shortest);
        }
    }
    return failures == 0 ? 0 : 1;
}
