#pragma once

#include "storage/json_file_store.h"

#include <QString>

// The chosen printer and the receipt switches, kept in "printer_pref.json".
struct PrinterSettings {
    static constexpr int kDefaultPort = 9100;

    QString connection; // "network", "device", or "" while none is chosen
    QString host;
    int port = kDefaultPort;
    QString devicePath;
    int paperWidth = 58; // 58 or 80 (mm)
    bool printAfterSale = false;
    bool drawerAttached = false;

    bool configured() const;
    bool operator==(const PrinterSettings&) const = default;
};

class PrinterSettingsStore {
public:
    explicit PrinterSettingsStore(const QString& directory);

    // A missing or damaged file, or a bad value, gives the defaults for that value.
    PrinterSettings load() const;
    void save(const PrinterSettings& settings) const;

private:
    JsonFileStore m_file;
};
