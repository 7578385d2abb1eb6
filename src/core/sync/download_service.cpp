/*
 * Runs downloads and database uploads as coroutines over one shared QNetworkAccessManager. Each
 * transfer adds its reply to m_active, which lets cancelAll abort it from outside; the waiting
 * coroutine then resumes and takes its ordinary failure path. A download writes chunks to disk as
 * they arrive and judges the outcome at the end. An upload sends a multipart form and then reads
 * the server's JSON answer, where an HTTP success alone does not count as an accepted upload.
 */
#include "sync/download_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcTransfer, "stockmere.transfer")

using nlohmann::ordered_json;

namespace {

// Deletes through the event loop, because a reply must not be destroyed directly while one of its
// own signals may still be running.
struct LaterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// A transfer's log line names its host only: the path of a stored copy is what
// keeps it private, so neither it nor a query ever reaches a log.
QString safeTarget(const QString& url)
{
    return QUrl(url).host();
}

bool isHttpSuccess(const QNetworkReply* reply)
{
    // Without an HTTP answer the attribute is missing and reads as 0, which falls outside the
    // range.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status <= 299;
}

} // namespace

DownloadService::DownloadService(QNetworkAccessManager& network, ApiClient& api) : m_network(network), m_api(api) {}

QCoro::Task<bool> DownloadService::download(QString url, QString file, Progress onProgress,
                                            std::chrono::milliseconds timeout)
{
    // A QPointer turns null once its reply is deleted, so finished transfers are swept out here
    // and the list does not grow.
    m_active.removeAll(nullptr);
    QFile out(file);
    bool ok = false;
    try {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QNetworkRequest request{QUrl(url)};
        request.setRawHeader("Cache-Control", "no-cache");
        // Gives up when nothing arrives for this long, however large the file.
        request.setTransferTimeout(int(timeout.count()));
        std::unique_ptr<QNetworkReply, LaterDeleter> reply(m_network.get(request));
        QNetworkReply* raw = reply.get();
        m_active.append(raw);

        // The lambda captures these locals by reference. They live in the coroutine frame, so they
        // stay valid while the function is suspended.
        bool failed = false;
        qint64 received = 0;
        const auto drain = [&] {
            if (failed)
                return;
            // The file is opened at the first data, once the status is known, so the body of an
            // error answer is never written as if it were the download.
            if (!out.isOpen()) {
                if (!isHttpSuccess(raw)) {
                    failed = true;
                    raw->abort();
                    return;
                }
                if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                    // Set before abort(), since that ends the wait and the code after it reads
                    // this flag to tell a local failure from a finished transfer.
                    failed = true;
                    raw->abort();
                    return;
                }
            }
            const QByteArray chunk = raw->readAll();
            if (out.write(chunk) != chunk.size()) {
                failed = true;
                raw->abort();
                return;
            }
            received += chunk.size();
            // An answer without Content-Length gives 0 here, so no intermediate progress is
            // reported. With a length of 200, 50 received bytes report 0.25.
            const qint64 length = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (onProgress && length > 0)
                onProgress(std::clamp(double(received) / double(length), 0.0, 1.0));
        };
        QObject::connect(raw, &QNetworkReply::readyRead, raw, drain);
        co_await qCoro(raw).waitForFinished();
        if (!failed && raw->error() == QNetworkReply::NoError) {
            // A successful reply with an empty body may never emit readyRead; this call then
            // creates the empty file.
            drain(); // whatever arrived with the end
            if (!failed && out.isOpen() && out.flush()) {
                out.close();
                ok = true;
            }
        }
        if (!ok) {
            const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // Status 0 means no HTTP answer came, so Qt's own error number is logged instead.
            qCWarning(lcTransfer).noquote() << "download failed:" << safeTarget(url)
                                            << (status ? QStringLiteral("HTTP %1").arg(status)
                                                       : QStringLiteral("error %1").arg(int(raw->error())));
        }
    } catch (const std::exception& error) {
        qCWarning(lcTransfer).noquote() << "download failed:" << safeTarget(url) << error.what();
        ok = false;
    }
    if (!ok) {
        if (out.isOpen())
            out.close();
        // Failure also removes a file that stood at this path before, even if the transfer never
        // opened it, so the path must be one the caller can lose.
        QFile::remove(file);
        co_return false;
    }
    if (onProgress)
        onProgress(1.0);
    co_return true;
}

void DownloadService::cancelAll()
{
    // Takes the list out first: abort() emits finished at once, and code resumed by that may
    // change m_active while this loop runs.
    const auto active = std::exchange(m_active, {});
    for (const QPointer<QNetworkReply>& reply : active) {
        if (reply && reply->isRunning())
            reply->abort();
    }
}

QCoro::Task<DownloadService::UploadResult> DownloadService::uploadDatabase(QString url, QString managerId,
                                                                           QString zipFile, QString baseVersion)
{
    m_active.removeAll(nullptr);
    try {
        auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
        const auto textPart = [](const char* name, const QString& value) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(QLatin1String(name)));
            part.setBody(value.toUtf8());
            return part;
        };
        multipart->append(textPart("type", QStringLiteral("data")));
        multipart->append(textPart("manager_id", managerId));
        // The field is left out altogether when there is no base version, rather than sent empty.
        if (!baseVersion.isEmpty())
            multipart->append(textPart("base_version", baseVersion));

        // The form owns the file object, so the early return below frees both.
        auto* zip = new QFile(zipFile, multipart.get());
        if (!zip->open(QIODevice::ReadOnly))
            co_return UploadResult{};
        QHttpPart filePart;
        filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"upFile[]\"; filename=\"FMDB.zip\""));
        filePart.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
        filePart.setBodyDevice(zip);
        multipart->append(filePart);

        QNetworkRequest request{QUrl(url)};
        for (const auto& [name, value] : m_api.multipartHeaders())
            request.setRawHeader(name, value);
        std::unique_ptr<QNetworkReply, LaterDeleter> reply(m_network.post(request, multipart.get()));
        QNetworkReply* raw = reply.get();
        // The body is read while the request is being sent, so the form and its open file must
        // live as long as the reply. Making the reply their parent ensures that.
        multipart.release()->setParent(raw);
        m_active.append(raw);

        // Limits the whole upload, however steadily it moves, unlike the download's timeout, which
        // counts only silence.
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, raw, &QNetworkReply::abort);
        limit.start(m_uploadTimeout);
        co_await qCoro(raw).waitForFinished();
        limit.stop();

        if (!isHttpSuccess(raw) || raw->error() != QNetworkReply::NoError) {
            qCWarning(lcTransfer).noquote() << "upload failed:" << safeTarget(url)
                                            << raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
                                            << raw->error();
            co_return UploadResult{};
        }
        const QByteArray body = raw->readAll();
        // The last argument turns exceptions off: malformed JSON comes back as a discarded value
        // and ends as an ordinary failure.
        const ordered_json json = ordered_json::parse(body.begin(), body.end(), nullptr, false);
        if (json.is_discarded() || !json.is_object())
            co_return UploadResult{};
        // Read as text, so 6 and "6" are treated alike. Code 6 becomes the stale result, 0 goes on
        // to the record, and other codes or a missing one are failures.
        const QString code = jsonMemberText(json, "error_code");
        if (code == QLatin1String("6"))
            co_return UploadResult{std::nullopt, true};
        if (code != QLatin1String("0"))
            co_return UploadResult{};
        const auto data = json.find("data");
        if (data == json.end())
            co_return UploadResult{};
        if (data->is_object() && !data->empty())
            co_return UploadResult{DbDataModel::fromJson(*data), false};
        // The record may also come wrapped in a list, as in [{"table_id": 7}]; the first element
        // is used. An answer with code 0 but no filled record still counts as a failure.
        if (data->is_array() && !data->empty() && data->front().is_object() && !data->front().empty())
            co_return UploadResult{DbDataModel::fromJson(data->front()), false};
        co_return UploadResult{};
    } catch (const std::exception& error) {
        qCWarning(lcTransfer) << "upload failed:" << error.what();
        co_return UploadResult{};
    }
}
