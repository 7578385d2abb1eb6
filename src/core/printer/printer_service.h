#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// One device a Bluetooth scan found.
struct BluetoothDevice {
    QString name;
    QString address;
    int rssi = 0;
    bool operator==(const BluetoothDevice&) const = default;
};

// The platform's Bluetooth Low Energy scanner, behind a seam so the service's
// states are tested without an adapter.
class BluetoothScanner : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isSupported() = 0;
    // Starts a scan without a time limit; the reason when it cannot start.
    virtual std::optional<QString> start() = 0;
    virtual void stop() = 0;

signals:
    void scanningChanged(bool scanning);
    // The complete current list of results.
    void resultsChanged(const QList<BluetoothDevice>& devices);
    void failed(const QString& reason);
};

// The scanner of Qt Bluetooth (LE discovery on the default adapter).
std::unique_ptr<BluetoothScanner> makePlatformBluetoothScanner();

// The scan results for the printer page's list.
class BluetoothDeviceModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, AddressRole, RssiRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setDevices(const QList<BluetoothDevice>& devices);

private:
    QList<BluetoothDevice> m_devices;
};

// Discovery of nearby Bluetooth printers, one for the application.
class PrinterService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool scanning READ scanning NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(int deviceCount READ deviceCount NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* devices READ deviceModel CONSTANT)

public:
    explicit PrinterService(std::unique_ptr<BluetoothScanner> scanner, QObject* parent = nullptr);
    ~PrinterService() override;

    bool scanning() const { return m_scanning; }
    QString error() const { return m_error; }
    QList<BluetoothDevice> devices() const { return m_devices; }
    int deviceCount() const { return int(m_devices.size()); }
    QAbstractListModel* deviceModel() { return &m_model; }

    Q_INVOKABLE void startScan();
    Q_INVOKABLE void stopScan();
    // Stops listening to the scanner (the service ends with the application).
    void dispose();

signals:
    void changed();

private:
    void subscribe();
    void setDevices(const QList<BluetoothDevice>& devices);

    std::unique_ptr<BluetoothScanner> m_scanner;
    BluetoothDeviceModel m_model;
    QList<BluetoothDevice> m_devices;
    QString m_error;
    bool m_scanning = false;
    bool m_subscribed = false;
    QList<QMetaObject::Connection> m_subscriptions;
};
