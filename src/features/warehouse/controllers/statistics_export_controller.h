#pragma once

#include "export/statistics_excel_exporter.h"
#include "features/dashboard/controllers/dashboard_controller.h"
#include "features/warehouse/models/inventory_group_model.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>

// The export button of a statistics view: the records of its source as a
// workbook, then (on the desktop) a save-file dialog and the file shown in
// the file manager. Messages go out as zh/en pairs through toastRequested.
//
// QML: set `dashboard` and `source` ("inventory", "stockIn", "stockOut"); for
// the inventory, `goodsModel` gives the goods shown (else the dashboard's
// goods shown in statistics). C++ may hand over a list with setRecords() and
// leave `source` empty.
class StatisticsExportController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DashboardController* dashboard READ dashboard WRITE setDashboard NOTIFY inputsChanged)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY inputsChanged)
    Q_PROPERTY(InventoryGroupModel* goodsModel READ goodsModel WRITE setGoodsModel NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged)
    // From the press until the flow ends, the save dialog included.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // A save-file dialog follows the export (desktops); otherwise the written file is the result.
    Q_PROPERTY(bool askForLocation READ askForLocation WRITE setAskForLocation NOTIFY inputsChanged)
    Q_PROPERTY(bool revealInFileManager MEMBER m_reveal NOTIFY inputsChanged)
    // The file of the last export and its name, for the dialog.
    Q_PROPERTY(QString writtenPath READ writtenPath NOTIFY writtenChanged)
    Q_PROPERTY(QString suggestedFileName READ suggestedFileName NOTIFY writtenChanged)
    Q_PROPERTY(QUrl suggestedFileUrl READ suggestedFileUrl NOTIFY writtenChanged)
    Q_PROPERTY(QUrl suggestedFolderUrl READ suggestedFolderUrl NOTIFY writtenChanged)

public:
    using RevealHandler = std::function<void(const QString& folder)>;

    explicit StatisticsExportController(QObject* parent = nullptr);
    ~StatisticsExportController() override;

    DashboardController* dashboard() const { return m_dashboard; }
    void setDashboard(DashboardController* dashboard);
    QString source() const { return m_source; }
    void setSource(const QString& source);
    InventoryGroupModel* goodsModel() const { return m_goodsModel; }
    void setGoodsModel(InventoryGroupModel* model);
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    bool busy() const { return m_busy; }
    bool askForLocation() const { return m_askForLocation; }
    void setAskForLocation(bool ask);
    QString writtenPath() const { return m_writtenPath; }
    QString suggestedFileName() const;
    QUrl suggestedFileUrl() const;
    QUrl suggestedFolderUrl() const;

    // Records given by C++, exported when `source` is empty.
    void setRecords(QList<WarehouseRecord> records) { m_records = std::move(records); }
    // What a press would export now.
    QList<WarehouseRecord> recordsToExport() const;
    // Folders, clock, timeouts, picture lookup; unset parts keep their defaults.
    void setExportOptions(StatisticsExcelExporter::Options options) { m_options = std::move(options); }
    // Shows a folder in the file manager; the desktop's by default.
    void setRevealHandler(RevealHandler handler) { m_revealHandler = std::move(handler); }

    // The button's press; does nothing while busy.
    Q_INVOKABLE void exportRecords() { exportTask(); }
    QCoro::Task<> exportTask();
    // The save dialog's answers after saveLocationRequested().
    Q_INVOKABLE void saveTo(const QUrl& file);
    Q_INVOKABLE void cancelSave();

signals:
    void inputsChanged();
    void busyChanged();
    void writtenChanged();
    // The workbook is written; the view asks where it should go.
    void saveLocationRequested();
    void toastRequested(const QString& zh, const QString& en);

private:
    void setBusy(bool busy);
    void fail(const QString& error);
    void finish(const QString& path);
    StatisticsExcelExporter::Options exportOptions() const;

    QPointer<DashboardController> m_dashboard;
    QPointer<InventoryGroupModel> m_goodsModel;
    QString m_source;
    QString m_title;
    QList<WarehouseRecord> m_records;
    bool m_busy = false;
    bool m_askForLocation;
    bool m_reveal = true;
    QString m_writtenPath;
    StatisticsExcelExporter::Options m_options;
    RevealHandler m_revealHandler;
};
