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

#include <SQLiteCpp/Database.h>
#include <vector>

// The shop copies clients upload and download: the database ("data"), the
// icon pack ("icon"), archives and the HD picture list.
class SyncFileService {
public:
    // Where the stored files live, relative to the data directory and to the file URL root.
    static constexpr std::string_view kFileRoot = "hzt_db_files/team_management/";

    // Entries an icon pack may hold.
    static constexpr std::int64_t kMaxIconEntries = 10000;

    SyncFileService(Storage& storage, std::uint64_t maxUploadBytes, int keepCopies = 10);

    // [] before the first upload of that kind, else [record].
    Json currentCopy(std::int64_t managerId, std::string_view kind);
    Json archiveList(std::int64_t managerId);
    Json hdImages(std::int64_t managerId);

    // Checks the uploaded zip, stores it as the next version and answers its record.
    // With a base version, the upload is refused (ErrorCode::StaleBase) unless that is
    // still the current version: it would replace changes its device never saw.
    Json storeUpload(std::int64_t managerId, std::string_view kind, files::ScratchFile& upload,
                     std::optional<std::int64_t> baseVersion = std::nullopt);

    // The file behind a download path, only when the server stored it.
    std::optional<std::filesystem::path> storedFile(std::string_view relativePath);

    std::int64_t addHdImage(const AddHdImageOptions& options);

    static bool isKnownKind(std::string_view kind) { return kind == "data" || kind == "icon"; }
    static bool isSafeRelativePath(std::string_view path);

    // Unpacks the database of a zip that holds exactly one entry, `entryName` at its
    // root, and checks it is a healthy SQLite file whose schema is plain tables and
    // indexes only. Refusals throw ApiError.
    void unpackDatabase(const std::filesystem::path& zipFile, files::ScratchFile& target,
                        const std::string& entryName = "FMDB.db");

    // Opens a database that came from outside: its schema is never trusted, no
    // trigger or view of it runs.
    static SQLite::Database openUntrusted(const std::filesystem::path& file, int flags);
    // Refuses (ApiError) anything but ordinary tables and plain column indexes.
    static void requirePlainSchema(SQLite::Database& db);

    // The stored data copies of a shop, newest first.
    struct StoredCopy {
        std::int64_t version = 0;
        std::string path;
        std::int64_t uploadTime = 0;
        bool current = false;
    };
    std::vector<StoredCopy> dataCopies(std::int64_t managerId);
    // Publishes a kept copy again as the next version; answers its record.
    Json restoreDataCopy(std::int64_t managerId, std::int64_t version);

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
                                       const std::string& relativePath, int keepCopies);
    int keepCopies() const { return m_keepCopies; }
    // Removes a stored file and the random directory that held only it.
    void removeStoredFile(const std::string& relativePath);

private:
    void checkDataZip(const std::filesystem::path& zipFile);
    void checkIconZip(const std::filesystem::path& zipFile);

    Storage& m_storage;
    std::uint64_t m_maxUploadBytes;
    int m_keepCopies;
};
