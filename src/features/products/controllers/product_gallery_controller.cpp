#include "product_gallery_controller.h"

#include "features/warehouse/data/warehouse_repository.h"
#include "sync/hd_image_repository.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcGallery, "stockmere.products.gallery")

ProductGalleryController::ProductGalleryController(QObject* parent) : QObject(parent) {}

ProductGalleryController::~ProductGalleryController() = default;

void ProductGalleryController::open(const QString& kind, const QString& name)
{
    m_kind = kind;
    m_name = name;
    m_hasChanges = false;
    m_server.reset();
    m_images.setImages({});
    read();
}

QString ProductGalleryController::subtitle() const
{
    return m_kind + QStringLiteral(" · ") + m_name + QStringLiteral("　") + QString::number(m_images.rowCount())
        + QStringLiteral(" 张");
}

QCoro::Task<> ProductGalleryController::read()
{
    const QPointer<ProductGalleryController> self(this);
    const quint64 ticket = ++m_ticket;
    m_loading = true;
    emit changed();
    QStringList local;
    if (m_database) {
        try {
            for (const GoodsImageItem& item : WarehouseRepository(m_database->database()).fetchGoodsImages(m_kind, m_name))
                local.append(item.imageUrl);
        } catch (const std::exception& error) {
            qCWarning(lcGallery) << "reading the images failed:" << error.what();
            emit toastRequested(QString::fromUtf8(error.what()));
        }
    }
    QStringList server;
    const QString managerId = m_pictures ? m_pictures->managerId() : QString();
    if (m_pictures && !managerId.isEmpty()) {
        if (!m_server)
            m_server = std::make_unique<HdImageRepository>(m_pictures->api(), m_pictures->hosts());
        // A failed request leaves the server's part empty.
        // No temporaries inside the co_await: g++ 12 destroys those twice.
        QCoro::Task<QStringList> asking = m_server->urlsForGoods(managerId, m_name);
        server = co_await std::move(asking);
        if (!self || ticket != m_ticket)
            co_return;
    }
    m_images.setImages(GalleryImageModel::merge(local, server));
    m_loading = false;
    emit changed();
}

void ProductGalleryController::upload(const QString& path)
{
    const QString file = path.startsWith(QLatin1String("file:")) ? QUrl(path).toLocalFile() : path.trimmed();
    if (file.isEmpty() || !m_database || m_busy)
        return;
    try {
        WarehouseRepository(m_database->database()).addGoodsImage(m_kind, m_name, file, 1);
    } catch (const std::exception& error) {
        emit toastRequested(QString::fromUtf8(error.what()));
        return;
    }
    m_hasChanges = true;
    read();
}

QCoro::Task<bool> ProductGalleryController::removeImage(int row)
{
    if (row < 0 || row >= m_images.rowCount() || m_busy || !m_database)
        co_return false;
    const GalleryImageModel::Image image = m_images.images().at(row);
    // Server images belong to the shop's server and stay.
    if (!image.local)
        co_return false;
    const QPointer<ProductGalleryController> self(this);
    m_busy = true;
    emit changed();
    bool confirmed = false;
    if (m_guard) {
        QCoro::Task<bool> asking = m_guard->confirm(QStringLiteral("删除图片"));
        confirmed = co_await std::move(asking);
    }
    if (!self)
        co_return false;
    m_busy = false;
    emit changed();
    if (!confirmed)
        co_return false;
    try {
        WarehouseRepository(m_database->database()).removeGoodsImage(m_kind, m_name, image.url);
    } catch (const std::exception& error) {
        emit toastRequested(QString::fromUtf8(error.what()));
        co_return false;
    }
    m_hasChanges = true;
    QCoro::Task<> reading = read();
    co_await std::move(reading);
    co_return true;
}
