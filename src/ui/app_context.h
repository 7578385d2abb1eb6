#pragma once

#include "database/local_database.h"
#include "features/auth/data/auth_model.h"
#include "features/auth/data/auth_storage.h"
#include "features/xls/controllers/xls_opened_file_router.h"
#include "features/profile/data/profile_data_model.h"
#include "layout/device_layout.h"
#include "models/app_locale_model.h"
#include "models/app_settings_model.h"
#include "models/app_theme_model.h"
#include "models/home_functions_model.h"
#include "models/warehouse_model.h"
#include "network/api_client.h"
#include "network/service_hosts.h"
#include "sync/data_sync_service.h"
#include "sync/download_service.h"
#include "sync/icon_store.h"
#include "platform/native_channels.h"
#include "printer/printer_service.h"
#include "features/printer/controllers/receipt_printer.h"
#include "security/operation_password_store.h"
#include "ui/app_database.h"
#include "ui/goods_pictures.h"
#include "ui/app_loading.h"
#include "ui/app_router.h"
#include "ui/app_toast.h"
#include "ui/system_browser.h"

#include <QNetworkAccessManager>
#include <QString>
#include <memory>

class QQmlEngine;

// The process-wide objects, created once over one support directory and
// handed to QML as singletons. main() drives the start-up order over them;
// the screenshot tool and the self-test build the same set.
class AppContext {
public:
    // Where the signed-in credentials' key is kept: the platform's credential
    // store when it answers, or only the user-only key file (self-test, tools).
    enum class CredentialStore { Platform, KeyFileOnly };

    explicit AppContext(const QString& supportDirectory, CredentialStore credentials = CredentialStore::Platform);
    ~AppContext();

    // Reads every preference file; each object keeps its defaults on a bad file.
    void restore();
    // Team sync triggers: every change schedules an upload, every page change
    // checks for a newer copy; the dashboard calls dataSync.refreshAll().
    void wireSync();
    // Points every service host at one server (its API under "/php").
    void useServer(const QString& baseUrl);
    // Makes the objects reachable from QML (module "Stockmere.State"). Once per process.
    void registerWithQml();
    // The root QML file of the application.
    static QUrl mainQmlUrl();
    // Lets `import Stockmere` find the module inside the application's resources.
    static void configureEngine(QQmlEngine& engine);

    const QString supportDirectory;
    ServiceHosts serviceHosts;
    FileOpenChannel fileOpenChannel;
    NativeLifecycleChannel lifecycleChannel;
    SystemBrowserLauncher browserLauncher;
    LocalDatabase database;
    // Reads off the UI thread; closed and reopened when a team copy replaces the file.
    DatabaseReadPool readPool;
    QNetworkAccessManager network;
    ApiClient apiClient;
    AuthStorage authStorage;
    AuthModel authModel;
    DownloadService downloads;
    IconStore iconStore;
    DataSyncService dataSync;

    AppLocaleModel localeModel;
    AppThemeModel themeModel;
    AppSettingsModel settingsModel;
    WarehouseModel warehouseModel;
    HomeFunctionsModel homeFunctionsModel;
    ProfileDataModel profileDataModel;
    // Reads "security.json" at its first question, not at start.
    OperationPasswordStore operationPasswordStore;
    AppDatabase appDatabase;
    GoodsPictures goodsPictures;
    DeviceLayout deviceLayout;
    AppRouter router;
    // Opened workbooks go to the import page once a signed-in page is shown.
    XlsOpenedFileRouter openedFiles{router};
    AppToast toast;
    AppLoading loading;
    SystemBrowser systemBrowser;
    PrinterService printerService{makePlatformBluetoothScanner()};
    ReceiptPrinter receiptPrinter{supportDirectory, database, authModel, warehouseModel, settingsModel, localeModel};
};
