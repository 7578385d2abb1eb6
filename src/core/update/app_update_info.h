#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

// Where an update comes from: an installer to download and run, or the store page.
enum class UpdateSource { windowsInstaller, macAppStore };

// The update service's answer, read from its JSON description.
struct AppUpdateInfo {
    int code = 0;
    // 0 or less: nothing offered; 2: the update is mandatory.
    int updateStatus = 0;
    QString versionName;
    int versionCode = 0;
    QString modifyContent;
    QString downloadUrl;
    // Kilobytes.
    int fileSize = 0;
    // Lower-case hexadecimal digests of the installer; either may be empty.
    QString fileMd5;
    QString fileSha256;
    UpdateSource source = UpdateSource::windowsInstaller;

    static AppUpdateInfo fromJson(const nlohmann::ordered_json& json);

    bool isValid() const;
    bool hasUpdateOver(int installedCode) const;
    bool isMandatory() const { return updateStatus == 2; }
    bool hasDigest() const { return !fileMd5.isEmpty() || !fileSha256.isEmpty(); }
    QStringList modifyLines() const;
    // "2.0 MB", "900 KB", "" below 1 KB.
    QString fileSizeText() const;

    // Integers from JSON integers, other numbers (truncated) or trimmed text; else 0.
    static int readInt(const nlohmann::ordered_json& object, const char* key);
};

// What a check came to.
struct UpdateCheckResult {
    enum class Kind { UpdateAvailable, UpdateNotNeeded, UpdateCheckFailed };
    Kind kind = Kind::UpdateNotNeeded;
    AppUpdateInfo info;
    QString message;

    static UpdateCheckResult available(AppUpdateInfo info) { return {Kind::UpdateAvailable, std::move(info), {}}; }
    static UpdateCheckResult notNeeded() { return {}; }
    static UpdateCheckResult failed(QString message) { return {Kind::UpdateCheckFailed, {}, std::move(message)}; }
};
