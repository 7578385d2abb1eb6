/*
 * Runs a Bluetooth Low Energy scan through Qt and turns the scanner's signals into state with
 * change notifications. The discovery agent reports a device, the scanner sends out its complete
 * list, and PrinterService stores it, hands it to the list model and emits changed. The scanning
 * flag follows the scanner's signals alone. A failure to start comes back as a return value, a
 * later one through the failed signal.
 */
#include "printer/printer_service.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPrinterService, "stockmere.printer.bluetooth")

namespace {

class QtBluetoothScanner final : public BluetoothScanner {
public:
    bool isSupported() override
    {
        // No adapter (or no Bluetooth stack at all) gives an empty list at once.
        return !QBluetoothLocalDevice::allDevices().isEmpty();
    }

    std::optional<QString> start() override
    {
        if (!m_agent) {
            m_agent = new QBluetoothDeviceDiscoveryAgent(this);
            m_agent->setLowEnergyDiscoveryTimeout(0); // until stopped
            connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, [this] { publish(); });
            connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this, [this] { publish(); });
            connect(m_agent, &QBluetoothDeviceDiscoveryAgent::finished, this, [this] { emit scanningChanged(false); });
            connect(m_agent, &QBluetoothDeviceDiscoveryAgent::canceled, this, [this] { emit scanningChanged(false); });
            connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this, [this] {
                if (m_starting)
                    return; // answered by start() itself
                emit failed(m_agent->errorString());
                // An error need not end the discovery, so the state is asked of the agent instead
                // of assumed false.
                emit scanningChanged(m_agent->isActive());
            });
        }
        // Errors raised during the call are returned to the caller below; the flag keeps the
        // handler above from also emitting them as a signal.
        m_starting = true;
        m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
        m_starting = false;
        if (m_agent->error() != QBluetoothDeviceDiscoveryAgent::NoError) {
            const QString reason = m_agent->errorString();
            return reason.isEmpty() ? QStringLiteral("unknown error") : reason;
        }
        emit scanningChanged(m_agent->isActive());
        return std::nullopt;
    }

    void stop() override
    {
        if (m_agent && m_agent->isActive())
            m_agent->stop();
    }

private:
    // Sends the whole list on each discovery or update, so receivers replace what they have and
    // need no merging.
    void publish()
    {
        QList<BluetoothDevice> devices;
        for (const QBluetoothDeviceInfo& info : m_agent->discoveredDevices()) {
            // Some platforms, such as macOS and iOS, hide the hardware address and give a device
            // UUID, which then serves as the address.
            devices << BluetoothDevice{info.name(), info.address().isNull() ? info.deviceUuid().toString()
                                                                             : info.address().toString(),
                                       int(info.rssi())};
        }
        emit resultsChanged(devices);
    }

    QBluetoothDeviceDiscoveryAgent* m_agent = nullptr;
    bool m_starting = false;
};

} // namespace

std::unique_ptr<BluetoothScanner> makePlatformBluetoothScanner()
{
    return std::make_unique<QtBluetoothScanner>();
}

int BluetoothDeviceModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_devices.size());
}

QVariant BluetoothDeviceModel::data(const QModelIndex& index, int role) const
{
    // Refuses a row out of range, so at() below is not reached with a bad one.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const BluetoothDevice& device = m_devices.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return device.name;
    case AddressRole:
        return device.address;
    case RssiRole:
        return device.rssi;
    default:
        return {};
    }
}

QHash<int, QByteArray> BluetoothDeviceModel::roleNames() const
{
    return {{NameRole, "name"}, {AddressRole, "address"}, {RssiRole, "rssi"}};
}

void BluetoothDeviceModel::setDevices(const QList<BluetoothDevice>& devices)
{
    beginResetModel();
    m_devices = devices;
    endResetModel();
}

PrinterService::PrinterService(std::unique_ptr<BluetoothScanner> scanner, QObject* parent)
    : QObject(parent), m_scanner(std::move(scanner))
{
}

PrinterService::~PrinterService()
{
    // Must run before the members are destroyed: the handlers write to m_devices and m_model,
    // which go before m_scanner does, so a late signal has to find no connection.
    dispose();
}

void PrinterService::startScan()
{
    if (!m_scanner || !m_scanner->isSupported()) {
        m_error = QStringLiteral("当前设备不支持蓝牙");
        emit changed();
        return;
    }
    // A second call during a scan keeps the results found so far instead of clearing them.
    if (m_scanning)
        return;
    setDevices({});
    m_error.clear();
    emit changed();
    // Has to come before start(), which emits scanningChanged from within the call; m_scanning
    // would otherwise miss it and stay false.
    subscribe();
    if (const std::optional<QString> reason = m_scanner->start()) {
        qCWarning(lcPrinterService) << "scan did not start:" << *reason;
        m_error = QStringLiteral("扫描失败：") + *reason;
        emit changed();
    }
}

void PrinterService::stopScan()
{
    if (m_scanner)
        m_scanner->stop();
}

void PrinterService::dispose()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_subscriptions))
        disconnect(connection);
    m_subscriptions.clear();
}

void PrinterService::subscribe()
{
    // Repeated scans share one set of connections; a second set would handle each signal twice.
    if (m_subscribed)
        return;
    m_subscribed = true;
    m_subscriptions << connect(m_scanner.get(), &BluetoothScanner::scanningChanged, this, [this](bool scanning) {
        m_scanning = scanning;
        emit changed();
    });
    m_subscriptions << connect(m_scanner.get(), &BluetoothScanner::resultsChanged, this,
                               [this](const QList<BluetoothDevice>& devices) {
                                   setDevices(devices);
                                   emit changed();
                               });
    m_subscriptions << connect(m_scanner.get(), &BluetoothScanner::failed, this, [this](const QString& reason) {
        m_error = reason;
        emit changed();
    });
}

void PrinterService::setDevices(const QList<BluetoothDevice>& devices)
{
    // An unchanged list is skipped because the model answers with a full reset, which makes views
    // rebuild their rows. The comparison includes rssi, so a new signal strength alone counts as a
    // change.
    if (devices == m_devices)
        return;
    m_devices = devices;
    m_model.setDevices(devices);
}
