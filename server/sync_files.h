#pragma once

#include "accounts.h"
#include "files.h"
#include "options.h"
#include "storage.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

    // Unpacks the database of a "data" zip (its "FMDB.db", else its only ".db" entry)
    // and checks it is a healthy SQLite file. Refusals throw ApiError.
    void unpackDatabase(const std::filesystem::path& zipFile, files::ScratchFile& target);

    // A new random directory for one stored file: the directory is the only
    // secret of a download URL, as downloads carry no token.
    static std::string newStoredPath(std::int64_t managerId, std::string_view fileName);

    struct Published {
        Json record;
        std::vector<std::string> superseded;  // stored files no longer listed
    };
    // Inside the caller's transaction: `relativePath` becomes the next version of
    // `kind`; the previous copy stays for a device still downloading it, older ones go.
    static Published insertNextVersion(SQLite::Database& db, std::int64_t managerId, std::string_view kind,
                                       const std::string& relativePath);
    // Removes a stored file and the random directory that held only it.
    void removeStoredFile(const std::string& relativePath);

private:
    void checkDataZip(const std::filesystem::path& zipFile);
    void checkIconZip(const std::filesystem::path& zipFile);

    Storage& m_storage;
    std::uint64_t m_maxUploadBytes;
};
