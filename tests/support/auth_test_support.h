#pragma once

// One installation of the application's account side over a temporary
// support directory, talking to a TestServer.

#include "features/auth/data/auth_model.h"
#include "features/auth/data/auth_storage.h"
#include "network/api_client.h"
#include "support/api_test_support.h"
#include "support/test_support.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

struct TestDevice {
    explicit TestDevice(const QString& apiBaseUrl, const QString& deviceId = QStringLiteral("device-a"),
                        const QString& directory = {})
        : path(directory.isEmpty() ? dir.path() : directory),
          api(network, path, apiBaseUrl),
          storage(path, nullptr),
          auth(api, storage)
    {
        TestSupport::writeAll(QDir(path).filePath(ApiClient::kDeviceIdFile), deviceId.toUtf8());
    }

    QTemporaryDir dir;
    QString path;
    QNetworkAccessManager network;
    ApiClient api;
    AuthStorage storage;
    AuthModel auth;
};

inline const QString kManagerPassword = QStringLiteral("secret 1");

// Registers a manager through the model (e-mail made from the phone unless
// given); the device is signed in afterwards.
inline bool registerManager(TestDevice& device, const QString& phone, const QString& email = {})
{
    const QString address = email.isEmpty() ? phone + QStringLiteral("@shop.test") : email;
    const auto error = TestSupport::await(
        device.auth.registerAccount(QStringLiteral("blue"), kManagerPassword, phone, address));
    if (error)
        qWarning().noquote() << "register failed:" << *error;
    return !error && device.auth.signedIn();
}
