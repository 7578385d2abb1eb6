#pragma once

#include "network/api_client.h"
#include "sync/db_data_model.h"

#include <QList>
#include <QNetworkReply>
#include <QPointer>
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

    // What an upload came to: the new server record, or a refusal because the
    // server's copy is newer than the one the upload was based on.
    struct UploadResult {
        std::optional<DbDataModel> record;
        bool stale = false;
    };

    DownloadService(QNetworkAccessManager& network, ApiClient& api);

    QCoro::Task<bool> download(QString url, QString file, Progress onProgress = {},
                               std::chrono::milliseconds timeout = kDownloadTimeout);
    // `baseVersion`, when not empty, is the team version the zip was made from.
    QCoro::Task<UploadResult> uploadDatabase(QString url, QString managerId, QString zipFile,
                                             QString baseVersion = {});
    // Ends every transfer in flight (a sign-out): each one then reports failure.
    void cancelAll();

    void setUploadTimeout(std::chrono::milliseconds timeout) { m_uploadTimeout = timeout; }

private:
    QNetworkAccessManager& m_network;
    ApiClient& m_api;
    std::chrono::milliseconds m_uploadTimeout = kUploadTimeout;
    QList<QPointer<QNetworkReply>> m_active;
};
