#include "ui/app_context.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>

namespace {

std::unique_ptr<SessionKeyStore> credentialStoreFor(AppContext::CredentialStore choice, const QString& directory)
{
    if (choice == AppContext::CredentialStore::Platform)
        return std::make_unique<KeychainSessionKeyStore>(directory);
    return nullptr;
}

} // namespace

AppContext::AppContext(const QString& supportDirectory, CredentialStore credentials)
    : supportDirectory(supportDirectory),
      serviceHosts(ServiceHosts::load(supportDirectory)),
      database(supportDirectory),
      apiClient(network, supportDirectory, serviceHosts.apiBaseUrl()),
      authStorage(supportDirectory, credentialStoreFor(credentials, supportDirectory)),
      authModel(apiClient, authStorage),
      themeModel(supportDirectory),
      settingsModel(supportDirectory),
      warehouseModel(supportDirectory),
      profileDataModel(authModel, apiClient),
      operationPasswordStore(supportDirectory),
      appDatabase(database),
      systemBrowser(browserLauncher, serviceHosts)
{
    themeModel.setSystemDarkProvider([] {
        // The platform palette is the portable signal for the system's dark mode here.
        return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    });
    apiClient.setApiVersion(QStringLiteral(STOCKMERE_VERSION));
    // The redirect rule follows the sign-in state; a session the server ended says why.
    QObject::connect(&authModel, &AuthModel::changed, &router,
                     [this] { router.setSignedIn(authModel.signedIn()); });
    QObject::connect(&authModel, &AuthModel::signedOutByServer, &toast,
                     [this](const QString& message) { toast.show(message); });
}

void AppContext::useServer(const QString& baseUrl)
{
    serviceHosts = ServiceHosts::forServer(baseUrl);
    apiClient.setBaseUrl(serviceHosts.apiBaseUrl());
}

AppContext::~AppContext() = default;

void AppContext::restore()
{
    themeModel.restore();
    settingsModel.restore();
    warehouseModel.restore();
    authModel.restore();
    router.setSignedIn(authModel.signedIn());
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
    qmlRegisterSingletonInstance(uri, 1, 0, "AuthModel", &authModel);
    qmlRegisterSingletonInstance(uri, 1, 0, "WarehouseModel", &warehouseModel);
    qmlRegisterSingletonInstance(uri, 1, 0, "ProfileDataModel", &profileDataModel);
    qmlRegisterSingletonInstance(uri, 1, 0, "OperationPasswordStore", &operationPasswordStore);
    qmlRegisterSingletonInstance(uri, 1, 0, "AppDatabase", &appDatabase);
}

QUrl AppContext::mainQmlUrl()
{
    return QUrl(QStringLiteral("qrc:/Stockmere/Main.qml"));
}

void AppContext::configureEngine(QQmlEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
}
