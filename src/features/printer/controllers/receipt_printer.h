#pragma once

#include "printer/printer_settings.h"
#include "printer/goods_labels.h"
#include "printer/printer_transport.h"
#include "printer/receipts.h"

#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>

class AppLocaleModel;
class AppSettingsModel;
class AuthModel;
class LocalDatabase;
class WarehouseModel;

// The shop's receipt and label printer, one for the whole application (made in
// the application context, reached from QML as the singleton `ReceiptPrinter`).
//
// Every print call returns at once; the bytes go out on a worker thread, one
// job after another, and each job ends with `finished(ok, zhText, enText)`.
// While no printer is set, a print call only emits `notConnected()` (the
// screens answer with the "未连接打印机" dialog, whose "去连接" opens "/printer").
//
// Calls:
//   printCheckoutOrder(orderId, tendered)   a cashier order, or a combination
//                                           sale's order, of the active warehouse;
//                                           tendered < 0: no cash line
//   printCombinationOrder(orderId)          the same for a combination-sale order
//   afterSale(orderId, cash, tendered)      after a checkout or combination sale:
//                                           prints when printAfterSale && configured,
//                                           kicks the drawer when cash && drawerAttached
//   openDrawer()                            the drawer pulse alone (drawer attached or not)
//   printRecord(record, stockOut)           a stock-in or stock-out record; `record` is
//                                           the "print" map of a statistics detail
//   printTestPage()                         a short page with both barcode kinds
//   printLabels(goods, copies)              goods labels on the receipt printer; each goods
//                                           is a map with goodsKind, goodsName, salePrice,
//                                           qrCode (blank: a generated code)
//   saveLabelsPdf(goods, copies, fileUrl)   the same labels as an A4 sheet (PDF); ends with
//                                           `labelsSaved(path)` or `finished(false, …)`
//   suggestedLabelsFileUrl()                where the save dialog starts
class ReceiptPrinter : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool configured READ configured NOTIFY changed)
    Q_PROPERTY(bool printAfterSale READ printAfterSale WRITE setPrintAfterSale NOTIFY changed)
    Q_PROPERTY(bool drawerAttached READ drawerAttached WRITE setDrawerAttached NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The printer page's settings: "network" (host:port) or "device" (a device file), 58 or 80 mm.
    Q_PROPERTY(QString connection READ connection WRITE setConnection NOTIFY changed)
    Q_PROPERTY(QString host READ host NOTIFY changed)
    Q_PROPERTY(int port READ port NOTIFY changed)
    Q_PROPERTY(QString devicePath READ devicePath NOTIFY changed)
    Q_PROPERTY(int paperWidth READ paperWidth WRITE setPaperWidth NOTIFY changed)
    // One line naming the chosen printer ("" while none is set).
    Q_PROPERTY(QString printerText READ printerText NOTIFY changed)

public:
    ReceiptPrinter(const QString& supportDirectory, LocalDatabase& database, AuthModel& auth,
                   WarehouseModel& warehouses, AppSettingsModel& settings, AppLocaleModel& locale,
                   QObject* parent = nullptr);
    ~ReceiptPrinter() override;

    bool configured() const;
    bool printAfterSale() const { return m_settings.printAfterSale; }
    void setPrintAfterSale(bool on);
    bool drawerAttached() const { return m_settings.drawerAttached; }
    void setDrawerAttached(bool on);
    bool busy() const { return m_busy; }
    QString connection() const { return m_settings.connection; }
    void setConnection(const QString& connection);
    QString host() const { return m_settings.host; }
    int port() const { return m_settings.port; }
    QString devicePath() const { return m_settings.devicePath; }
    int paperWidth() const { return m_settings.paperWidth; }
    void setPaperWidth(int width);
    QString printerText() const;
    const PrinterSettings& settings() const { return m_settings; }

    // Checks and keeps a network printer "host" or "host:port" (port 9100 when
    // left out); a refusal is answered as a zh/en pair in a map
    // {"ok": false, "zh": …, "en": …}, success as {"ok": true}.
    Q_INVOKABLE QVariantMap setNetworkPrinter(const QString& address);
    // Checks and keeps a printer device file (an absolute path, e.g. /dev/usb/lp0).
    Q_INVOKABLE QVariantMap setDevicePrinter(const QString& path);
    Q_INVOKABLE void clearPrinter();

    Q_INVOKABLE void printCheckoutOrder(const QString& orderId, double tendered);
    Q_INVOKABLE void printCombinationOrder(const QString& orderId);
    Q_INVOKABLE void afterSale(const QString& orderId, bool cash, double tendered);
    Q_INVOKABLE void openDrawer();
    Q_INVOKABLE void printRecord(const QVariantMap& record, bool stockOut);
    Q_INVOKABLE void printTestPage();
    Q_INVOKABLE void printLabels(const QVariantList& goods, int copies);
    Q_INVOKABLE void saveLabelsPdf(const QVariantList& goods, int copies, const QUrl& fileUrl);
    Q_INVOKABLE QUrl suggestedLabelsFileUrl() const;

    // Tests: the time limit of one job's connection and write; what shows a saved sheet.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    using RevealHandler = std::function<void(const QString& folder)>;
    void setRevealHandler(RevealHandler handler) { m_reveal = std::move(handler); }

signals:
    void changed();
    void busyChanged();
    void finished(bool ok, const QString& zhText, const QString& enText);
    void notConnected();
    void labelsSaved(const QString& path);

private:
    struct Job {
        QByteArray bytes;
        QString doneZh;
        QString doneEn;
    };
    // Whether a printer is set; emits notConnected() when not.
    bool ready();
    void enqueue(QByteArray bytes, QString doneZh, QString doneEn);
    void startNext();
    void setBusy(bool busy);
    void fail(const QString& zh, const QString& en);
    void save();
    ReceiptContext receiptContext() const;
    PaperWidth paper() const;
    // The receipt of an order of the active warehouse (cashier first, or
    // combination first); empty with `finished(false, …)` already sent when none.
    QByteArray orderReceipt(const QString& orderId, double tendered, bool combinationFirst);
    QList<GoodsLabel> labels(const QVariantList& goods, int copies) const;

    LocalDatabase& m_database;
    AuthModel& m_auth;
    WarehouseModel& m_warehouses;
    AppSettingsModel& m_appSettings;
    AppLocaleModel& m_locale;
    PrinterSettingsStore m_store;
    PrinterSettings m_settings;
    QQueue<Job> m_jobs;
    bool m_savingPdf = false;
    bool m_sending = false;
    bool m_busy = false;
    int m_timeoutMs = PrinterTransport::kDefaultTimeoutMs;
    RevealHandler m_reveal;
};
