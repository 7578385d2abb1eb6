#pragma once

#include <QString>

class VersionHistory;

// The installed version: its name and the number the update check compares.
struct AppVersion {
    QString name;
    int code = 0;

    // "2.3.15(20315)".
    QString text() const;

    // First digit run of each of the first three dot-separated parts:
    // "2.3.15" → 20315, "ver1.2" → 10200.
    static int codeOf(const QString& name);
    // The package's version when it is not blank, else the newest one of the
    // built-in history. `packageVersion` is the build's project version.
    static AppVersion from(const QString& packageVersion, const QString& fallbackName);
    // The project version this build was made with; may be blank.
    static QString buildVersion();
    // The running build's version over the history's fallback.
    static AppVersion installed(const VersionHistory& history);

    bool operator==(const AppVersion&) const = default;
};
