#include "ui/app_context.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>

AppContext::AppContext(const QString& supportDirectory)
    : supportDirectory(supportDirectory),
      serviceHosts(ServiceHosts::load(supportDirectory)),
      database(supportDirectory),
      themeModel(supportDirectory),
      settingsModel(supportDirectory),
      systemBrowser(browserLauncher, serviceHosts)
{
    themeModel.setSystemDarkProvider([] {
        // The platform palette is the portable signal for the system's dark mode here.
        return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    });
}

AppContext::~AppContext() = default;

void AppContext::restore()
{
    themeModel.restore();
    settingsModel.restore();
}

void AppContext::registerWithQml()
{
    // A module of their own: the style singletons of "Stockmere" read them without an import cycle.
    const char* uri = "Stockmere.State";
    qmlRegisterSingletonInstance(uri, 1, 0, "AppLocaleModel", &localeModel);
    qmlRegisterSingletonInstance(uri, 1, 0, "AppThemeModel", &themeModel);
    qmlRegisterSingletonInstance(uri, 1, 0, "AppSettingsModel", &settingsModel);
    qmlRegisterSingletonInstance(uri, 1, 0, "DeviceLayout", &deviceLayout);
    qmlRegisterSingletonInstance(uri, 1, 0, "AppRouter", &router);
    qmlRegisterSingletonInstance(uri, 1, 0, "AppToast", &toast);
    qmlRegisterSingletonInstance(uri, 1, 0, "AppLoading", &loading);
    qmlRegisterSingletonInstance(uri, 1, 0, "SystemBrowser", &systemBrowser);
}

QUrl AppContext::mainQmlUrl()
{
    return QUrl(QStringLiteral("qrc:/Stockmere/Main.qml"));
}

void AppContext::configureEngine(QQmlEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
}
