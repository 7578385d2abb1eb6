#pragma once

#include "storage/json_file_store.h"

#include <QObject>
#include <QString>

// The supplier and the customer last booked with, per warehouse, so the
// booking forms can offer them again ("last_party.json":
// {"<warehouse>": {"supplier": text, "customer": text}}).
class PartyMemory : public QObject {
    Q_OBJECT

public:
    static inline const QString kFileName = QStringLiteral("last_party.json");

    explicit PartyMemory(const QString& supportDirectory, QObject* parent = nullptr);

    QString lastSupplier(int warehouseId) const { return read(warehouseId, "supplier"); }
    QString lastCustomer(int warehouseId) const { return read(warehouseId, "customer"); }
    // A blank name is no choice and leaves the remembered one.
    void rememberSupplier(int warehouseId, const QString& name) { write(warehouseId, "supplier", name); }
    void rememberCustomer(int warehouseId, const QString& name) { write(warehouseId, "customer", name); }

private:
    QString read(int warehouseId, const char* role) const;
    void write(int warehouseId, const char* role, const QString& name);

    JsonFileStore m_store;
};
