#pragma once

#include "purchase_sales_models.h"
#include "ui/app_database.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The purchase-and-sales view of warehouse 1: suppliers and customers with
// ratings and record counts, special prices, one party's records, new
// parties and the workbook export. Messages go out through message().
class PurchaseSalesController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppDatabase* database MEMBER m_database NOTIFY databaseChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    // "" unless the last load failed.
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(PartyListModel* suppliers READ suppliers CONSTANT)
    Q_PROPERTY(PartyListModel* customers READ customers CONSTANT)
    Q_PROPERTY(SpecialPriceModel* specialPrices READ specialPrices CONSTANT)
    // The party page: whose records, and them.
    Q_PROPERTY(PartyRecordModel* records READ records CONSTANT)
    Q_PROPERTY(QString recordParty READ recordParty NOTIFY recordsChanged)
    Q_PROPERTY(bool recordSupplier READ recordSupplier NOTIFY recordsChanged)
    Q_PROPERTY(bool recordsLoading READ recordsLoading NOTIFY recordsChanged)
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)

public:
    explicit PurchaseSalesController(QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    QString error() const { return m_error; }
    PartyListModel* suppliers() { return &m_suppliers; }
    PartyListModel* customers() { return &m_customers; }
    SpecialPriceModel* specialPrices() { return &m_specialPrices; }
    PartyRecordModel* records() { return &m_records; }
    QString recordParty() const { return m_recordParty; }
    bool recordSupplier() const { return m_recordSupplier; }
    bool recordsLoading() const { return m_recordsLoading; }
    bool exporting() const { return m_exporting; }

    Q_INVOKABLE void load() { read(); }
    QCoro::Task<> read();

    // A tap on star n of a shown party: the question to ask ("" when there is
    // no such row); n equal to the current rating clears it.
    Q_INVOKABLE QString askStars(bool supplier, int row, int star);
    // Saves the rating asked for; false when none is asked (a second press).
    Q_INVOKABLE bool confirmStars();
    Q_INVOKABLE void cancelStars() { m_pendingStars.reset(); }

    // "新增关系" on a tab (0 suppliers, 1 customers, 2 special prices):
    // the supplier tab adds a supplier, the others a customer.
    static bool addsSupplier(int tab) { return tab == 0; }
    Q_INVOKABLE void addParty(int tab, const QString& name);

    // Opens the record page of a shown party.
    Q_INVOKABLE void openParty(bool supplier, int row);
    QCoro::Task<> readRecords(bool supplier, QString name);

    // "导出 Excel": every supplier, customer and special price as loaded.
    Q_INVOKABLE void exportWorkbook() { exportTask(); }
    QCoro::Task<> exportTask();
    // Where the workbook may go, in order; the downloads folder first by default.
    void setExportFolders(QStringList folders) { m_exportFolders = std::move(folders); }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    QString lastExportPath() const { return m_lastExportPath; }

signals:
    void databaseChanged();
    void stateChanged();
    void recordsChanged();
    void exportingChanged();
    // A floating message and how long it stays.
    void message(const QString& text, int durationMs);

private:
    struct PendingStars {
        bool supplier = false;
        QString name;
        int stars = 0;
    };

    QPointer<AppDatabase> m_database;
    bool m_loading = false;
    bool m_loaded = false;
    QString m_error;
    PurchaseSalesData m_data;
    PartyListModel m_suppliers;
    PartyListModel m_customers;
    SpecialPriceModel m_specialPrices;
    PartyRecordModel m_records;
    QString m_recordParty;
    bool m_recordSupplier = false;
    bool m_recordsLoading = false;
    bool m_exporting = false;
    quint64 m_ticket = 0;
    quint64 m_recordsTicket = 0;
    std::optional<PendingStars> m_pendingStars;
    QStringList m_exportFolders;
    std::function<QDateTime()> m_clock;
    QString m_lastExportPath;
};
