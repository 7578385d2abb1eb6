#pragma once

#include "accounts.h"
#include "files.h"
#include "options.h"
#include "storage.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

// The shop copies clients upload and download: the database ("data"), the
// icon pack ("icon"), archives and the HD picture list.
class SyncFileService {
public:
    // Where the stored files live, relative to the data directory and to the file URL root.
    static constexpr std::string_view kFileRoot = "hzt_db_files/team_management/";

    SyncFileService(Storage& storage, std::uint64_t maxUploadBytes);

    // [] before the first upload of that kind, else [record].
    Json currentCopy(std::int64_t managerId, std::string_view kind);
    Json archiveList(std::int64_t managerId);
    Json hdImages(std::int64_t managerId);

    // Checks the uploaded zip, stores it as the next version and answers its record.
    Json storeUpload(std::int64_t managerId, std::string_view kind, files::ScratchFile& upload);

    // The file behind a download path, only when the server stored it.
    std::optional<std::filesystem::path> storedFile(std::string_view relativePath);

    std::int64_t addHdImage(const AddHdImageOptions& options);

    static bool isKnownKind(std::string_view kind) { return kind == "data" || kind == "icon"; }
    static bool isSafeRelativePath(std::string_view path);

private:
    void checkDataZip(const std::filesystem::path& zipFile);
    void checkIconZip(const std::filesystem::path& zipFile);

    Storage& m_storage;
    std::uint64_t m_maxUploadBytes;
};
