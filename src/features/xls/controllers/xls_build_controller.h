#pragma once

#include "features/xls/data/xls_import_repository.h"
#include "features/xls/models/xls_row_list_model.h"
#include "ui/app_database.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>

// The spreadsheet import view: reads a workbook off the UI thread into a
// preview, books it on confirmation, and hands out the template. Messages go
// out through messageRequested (Chinese in every language).
class XlsBuildController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppDatabase* database READ database WRITE setDatabase NOTIFY changed)
    Q_PROPERTY(int warehouseId READ warehouseId WRITE setWarehouseId NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY changed)
    Q_PROPERTY(int previewCount READ previewCount NOTIFY changed)
    Q_PROPERTY(XlsRowListModel* rows READ rows CONSTANT)
    // A save-file dialog follows the template (desktops); otherwise it stays where it was written.
    Q_PROPERTY(bool askForLocation MEMBER m_askForLocation NOTIFY changed)
    Q_PROPERTY(QUrl templateFileUrl READ templateFileUrl NOTIFY changed)
    Q_PROPERTY(QUrl templateFolderUrl READ templateFolderUrl NOTIFY changed)

public:
    using RevealHandler = std::function<void(const QString& folder)>;

    explicit XlsBuildController(QObject* parent = nullptr);

    AppDatabase* database() const { return m_database; }
    void setDatabase(AppDatabase* database);
    int warehouseId() const { return m_warehouseId; }
    // A preview belongs to its warehouse: another one discards it.
    void setWarehouseId(int warehouseId);
    bool busy() const { return m_busy; }
    bool hasPreview() const { return m_hasPreview; }
    int previewCount() const { return m_rows.rowCount(); }
    XlsRowListModel* rows() { return &m_rows; }
    QUrl templateFileUrl() const;
    QUrl templateFolderUrl() const;

    // A local path or a file URL, read off the UI thread; ignored while busy.
    Q_INVOKABLE void previewFile(const QString& pathOrUrl);
    // Books the preview; nothing without one, or while busy.
    Q_INVOKABLE void confirm();
    // Discards the preview.
    Q_INVOKABLE void cancel();

    Q_INVOKABLE void downloadTemplate();
    // The save dialog's answers after saveLocationRequested().
    Q_INVOKABLE void saveTemplateTo(const QUrl& file);
    Q_INVOKABLE void cancelTemplateSave();

    // Tests: bounds, clock, where the template is written, the file manager.
    void setLimits(const XlsImportRepository::Limits& limits) { m_limits = limits; }
    void setClock(XlsImportRepository::Clock clock) { m_clock = std::move(clock); }
    void setTemporaryFolder(const QString& folder) { m_temporaryFolder = folder; }
    void setRevealHandler(RevealHandler handler) { m_revealHandler = std::move(handler); }

signals:
    void changed();
    void messageRequested(const QString& text);
    void saveLocationRequested();
    // Rows were booked into the warehouse.
    void imported(int warehouseId);

private:
    // The steps after the press; the checks and the busy flag come first, on the press.
    QCoro::Task<> previewTask(QString path, int warehouseId, quint64 ticket);
    void finishPreview(ReadOutcome<QList<XlsRow>> outcome, int warehouseId, quint64 ticket);
    QCoro::Task<> confirmTask(quint64 ticket);
    void book(quint64 ticket);
    void setBusy(bool busy);
    void setPreview(QList<XlsRow> rows);
    void clearPreview();

    QPointer<AppDatabase> m_database;
    int m_warehouseId = 1;
    bool m_busy = false;
    bool m_hasPreview = false;
    // The warehouse the preview was read for.
    int m_previewWarehouse = 0;
    quint64 m_ticket = 0;
    XlsRowListModel m_rows;
    XlsImportRepository::Limits m_limits;
    XlsImportRepository::Clock m_clock;
    bool m_askForLocation;
    QString m_temporaryFolder;
    QString m_templatePath;
    RevealHandler m_revealHandler;
};
