/*
 * Turns the update description's JSON into an AppUpdateInfo and answers what the flow asks of it.
 * fromJson reads tolerantly: a missing or odd value becomes 0 or empty text instead of an error,
 * and isValid decides afterwards whether enough arrived to offer an update.
 */
#include "update/app_update_info.h"

#include "sync/db_data_model.h"
#include "version/app_version.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

using nlohmann::ordered_json;

// A non-object or a missing key gives 0. Text must be a whole integer: " 12 " gives 12, but "3.9"
// gives 0, while the JSON number 3.9 gives 3.
int AppUpdateInfo::readInt(const ordered_json& object, const char* key)
{
    if (!object.is_object())
        return 0;
    const auto found = object.find(key);
    if (found == object.end())
        return 0;
    const ordered_json& value = *found;
    // Casting a double outside the int range is undefined, so 1e12 becomes 2147483647 and a
    // non-finite number 0.
    const auto clamp = [](double number) {
        if (!std::isfinite(number))
            return 0;
        return int(std::clamp(std::trunc(number), double(std::numeric_limits<int>::min()),
                              double(std::numeric_limits<int>::max())));
    };
    if (value.is_number_integer() || value.is_number_float())
        return clamp(value.get<double>());
    if (value.is_string()) {
        bool ok = false;
        const int number = QString::fromStdString(value.get<std::string>()).trimmed().toInt(&ok);
        return ok ? number : 0;
    }
    return 0;
}

AppUpdateInfo AppUpdateInfo::fromJson(const ordered_json& json)
{
    const auto text = [&json](const char* key) { return jsonMemberText(json, key).trimmed(); };
    const auto has = [&json](const char* key) { return json.is_object() && json.contains(key); };
    AppUpdateInfo info;
    info.code = readInt(json, "Code");
    info.updateStatus = readInt(json, "UpdateStatus");
    info.versionName = text("VersionName");
    // Derived from the name, so an unusable VersionName also makes isValid fail once the code
    // falls below 1.
    info.versionCode = AppVersion::codeOf(info.versionName);
    info.modifyContent = text("ModifyContent");
    info.downloadUrl = text("DownloadUrl");
    // The Apk keys count only when the File key is absent; a FileSize of null still wins and gives
    // 0.
    info.fileSize = has("FileSize") ? readInt(json, "FileSize") : readInt(json, "ApkSize");
    // Lower case because the digest is later compared as text with fileDigest's lower-case hex.
    info.fileMd5 = (has("FileMd5") ? text("FileMd5") : text("ApkMd5")).toLower();
    info.fileSha256 = text("FileSha256").toLower();
    return info;
}

bool AppUpdateInfo::isValid() const
{
    return code == 0 && updateStatus >= 1 && !downloadUrl.isEmpty() && versionCode >= 1;
}

bool AppUpdateInfo::hasUpdateOver(int installedCode) const
{
    return isValid() && installedCode < versionCode;
}

QStringList AppUpdateInfo::modifyLines() const
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    for (const QString& line : modifyContent.split(lineBreak)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

QString AppUpdateInfo::fileSizeText() const
{
    if (fileSize < 1)
        return {};
    // 1023 stays "1023 KB", 1024 becomes "1.0 MB" and 1536 "1.5 MB".
    const double megabytes = fileSize / 1024.0;
    if (megabytes >= 1)
        return QString::number(megabytes, 'f', 1) + QStringLiteral(" MB");
    return QString::number(fileSize) + QStringLiteral(" KB");
}
