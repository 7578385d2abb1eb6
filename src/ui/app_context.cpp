#include "ui/app_context.h"

#include "localization/app_strings.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>

namespace {

std::unique_ptr<SessionKeyStore> credentialStoreFor(AppContext::CredentialStore choice, const QString& directory)
{
    if (choice == AppContext::CredentialStore::Platform)
        return std::make_unique<KeychainSessionKeyStore>(directory);
    // KeyFileOnly passes a null store, which leaves AuthStorage with its key file alone.
    return nullptr;
}

} // namespace

AppContext::AppContext(const QString& supportDirectory, CredentialStore credentials)
    : supportDirectory(supportDirectory),
      serviceHosts(ServiceHosts::load(supportDirectory)),
      database(supportDirectory),
      readPool(supportDirectory),
      apiClient(network, supportDirectory, serviceHosts.apiBaseUrl()),
      authStorage(supportDirectory, credentialStoreFor(credentials, supportDirectory)),
      authModel(apiClient, authStorage),
      downloads(network, apiClient),
      dataSync(database, apiClient, downloads, serviceHosts, iconStore),
      themeModel(supportDirectory),
      settingsModel(supportDirectory),
      warehouseModel(supportDirectory),
      homeFunctionsModel(supportDirectory),
      profileDataModel(authModel, apiClient),
      operationPasswordStore(supportDirectory),
      appDatabase(database, readPool),
      goodsPictures(iconStore, apiClient, serviceHosts, &authModel),
      systemBrowser(browserLauncher, serviceHosts)
{
    themeModel.setSystemDarkProvider([] {
        // The platform palette is the portable signal for the system's dark mode here.
        return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    });
    apiClient.setApiVersion(QStringLiteral(STOCKMERE_VERSION));
    updateService.setLocaleProvider([this] { return localeModel.locale(); });
    // The redirect rule follows the sign-in state; a session the server ended says why.
    QObject::connect(&authModel, &AuthModel::changed, &router,
                     [this] { router.setSignedIn(authModel.signedIn()); });
    QObject::connect(&authModel, &AuthModel::signedOutByServer, &toast,
                     [this](const QString& message) { toast.show(message); });
    // Readers opened on the replaced file must not answer for the new one.
    QObject::connect(&dataSync, &DataSyncService::databaseReplaced, &toast, [this] { readPool.reset(); });
}

void AppContext::wireSync()
{
    database.setOnMarkedDirty([this] {
        if (authModel.signedIn())
            dataSync.scheduleAutoUpload(authModel.managerId());
    });
    router.setOnNavigate([this] {
        const QString managerId = authModel.signedIn() ? authModel.managerId() : QString();
        if (managerId.isEmpty())
            return;
        QCoro::connect(dataSync.checkForUpdates(managerId), &toast, [this](bool updated) {
            if (updated)
                toast.show(QStringLiteral("团队数据已更新"));
        });
    });
    // The database belongs to the account it was synced with: another manager's never goes up.
    QObject::connect(&authModel, &AuthModel::changed, &dataSync, [this] {
        if (authModel.signedIn())
            dataSync.adoptAccount(authModel.managerId());
        else
            dataSync.signOut();
    });
    QObject::connect(&dataSync, &DataSyncService::uploaded, &toast,
                     [this] { toast.show(QStringLiteral("团队数据上传成功")); });
    // The name of a kept copy is told once: no later message may cover it.
    QObject::connect(&dataSync, &DataSyncService::localChangesKept, &toast, [this](const QString& path) {
        toast.showNotice(AppStrings::of(localeModel.locale())
                             .text(QStringLiteral("团队数据已替换本机未上传的修改，本机修改已另存为 %1"),
                                   QStringLiteral("The team's data replaced changes not yet uploaded; they were kept as %1"))
                             .arg(QFileInfo(path).fileName()),
                         6000);
    });
    QObject::connect(&dataSync, &DataSyncService::accountDataSetAside, &toast, [this](const QString& path) {
        toast.showNotice(AppStrings::of(localeModel.locale())
                             .text(QStringLiteral("上一个账号的数据已另存为 %1"),
                                   QStringLiteral("The previous account's data was kept as %1"))
                             .arg(QFileInfo(path).fileName()),
                         6000);
    });
    if (authModel.signedIn())
        dataSync.adoptAccount(authModel.managerId());
}

void AppContext::useServer(const QString& baseUrl)
{
    serviceHosts = ServiceHosts::forServer(baseUrl);
    // The client received its base URL at construction, so replacing serviceHosts alone would
    // leave it on the former server.
    apiClient.setBaseUrl(serviceHosts.apiBaseUrl());
}

AppContext::~AppContext() = default;

void AppContext::restore()
{
    themeModel.restore();
    settingsModel.restore();
    warehouseModel.restore();
    homeFunctionsModel.restore();
    authModel.restore();
    iconStore.init(supportDirectory);
    versionHistory.init();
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
    qmlRegisterSingletonInstance(uri, 1, 0, "HomeFunctionsModel", &homeFunctionsModel);
    qmlRegisterSingletonInstance(uri, 1, 0, "DataSyncService", &dataSync);
    qmlRegisterSingletonInstance(uri, 1, 0, "ProfileDataModel", &profileDataModel);
    qmlRegisterSingletonInstance(uri, 1, 0, "OperationPasswordStore", &operationPasswordStore);
    qmlRegisterSingletonInstance(uri, 1, 0, "AppDatabase", &appDatabase);
    qmlRegisterSingletonInstance(uri, 1, 0, "GoodsPictures", &goodsPictures);
    // Only for reading the device id: nothing of the client is invokable from QML.
    qmlRegisterSingletonInstance(uri, 1, 0, "ApiClient", &apiClient);
    qmlRegisterSingletonInstance(uri, 1, 0, "PrinterService", &printerService);
    qmlRegisterSingletonInstance(uri, 1, 0, "ReceiptPrinter", &receiptPrinter);
    qmlRegisterSingletonInstance(uri, 1, 0, "PartyMemory", &partyMemory);
    qmlRegisterSingletonInstance(uri, 1, 0, "BookingSound", &bookingSound);
    qmlRegisterSingletonInstance(uri, 1, 0, "UpdateService", &updateService);
    qmlRegisterSingletonInstance(uri, 1, 0, "UpdatePrompt", &updatePrompt);
}

QUrl AppContext::mainQmlUrl()
{
    return QUrl(QStringLiteral("qrc:/Stockmere/Main.qml"));
}

void AppContext::configureEngine(QQmlEngine& engine)
{
    // Must run before the root file is loaded, because imports are resolved during loading; the
    // module is then looked up under "qrc:/Stockmere".
    engine.addImportPath(QStringLiteral("qrc:/"));
}
