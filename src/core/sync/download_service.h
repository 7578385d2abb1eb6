#pragma once

#include "network/api_client.h"
#include "sync/db_data_model.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// Moves files over HTTP: downloads stream to disk (a failed one leaves no
// partial file), the database upload streams the zip as multipart form data.
class DownloadService {
public:
    using Progress = std::function<void(double)>;
    static constexpr std::chrono::seconds kDownloadTimeout{300};
    static constexpr std::chrono::seconds kUploadTimeout{60};

    DownloadService(QNetworkAccessManager& network, ApiClient& api);

    QCoro::Task<bool> download(QString url, QString file, Progress onProgress = {},
                               std::chrono::milliseconds timeout = kDownloadTimeout);
    QCoro::Task<std::optional<DbDataModel>> uploadDatabase(QString url, QString managerId, QString zipFile);

    void setUploadTimeout(std::chrono::milliseconds timeout) { m_uploadTimeout = timeout; }

private:
    QNetworkAccessManager& m_network;
    ApiClient& m_api;
    std::chrono::milliseconds m_uploadTimeout = kUploadTimeout;
};
