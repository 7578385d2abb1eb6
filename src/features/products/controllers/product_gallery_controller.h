#pragma once

#include "features/products/models/gallery_image_model.h"
#include "ui/app_database.h"
#include "ui/goods_pictures.h"
#include "ui/operation_guard.h"

#include <QObject>
#include <QPointer>
#include <qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <memory>

class HdImageRepository;

// The image gallery of one goods of warehouse 1: its images on this device
// (which it can add and delete) followed by the shop's images on the server.
class ProductGalleryController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppDatabase* database MEMBER m_database NOTIFY dependenciesChanged)
    Q_PROPERTY(GoodsPictures* pictures MEMBER m_pictures NOTIFY dependenciesChanged)
    Q_PROPERTY(OperationGuard* guard MEMBER m_guard NOTIFY dependenciesChanged)
    Q_PROPERTY(QString goodsKind READ goodsKind NOTIFY changed)
    Q_PROPERTY(QString goodsName READ goodsName NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // An image was added or deleted; the gallery returns it when left.
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(GalleryImageModel* images READ images CONSTANT)

public:
    explicit ProductGalleryController(QObject* parent = nullptr);
    ~ProductGalleryController() override;

    Q_INVOKABLE void open(const QString& kind, const QString& name);
    Q_INVOKABLE void reload() { read(); }
    QCoro::Task<> read();
    // A picture chosen on this device joins the goods' images.
    Q_INVOKABLE void upload(const QString& path);
    // After the page's own question: the operation password, then the delete.
    Q_INVOKABLE void remove(int row) { removeImage(row); }
    QCoro::Task<bool> removeImage(int row);

    QString goodsKind() const { return m_kind; }
    QString goodsName() const { return m_name; }
    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    bool hasChanges() const { return m_hasChanges; }
    QString subtitle() const;
    GalleryImageModel* images() { return &m_images; }

signals:
    void dependenciesChanged();
    void changed();
    void toastRequested(const QString& text);

private:
    QPointer<AppDatabase> m_database;
    QPointer<GoodsPictures> m_pictures;
    QPointer<OperationGuard> m_guard;
    // One per opened gallery: the server's list is asked for once.
    std::unique_ptr<HdImageRepository> m_server;
    QString m_kind;
    QString m_name;
    bool m_loading = false;
    bool m_busy = false;
    bool m_hasChanges = false;
    quint64 m_ticket = 0;
    GalleryImageModel m_images;
};
