#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// The server's description of one archive database file. The server also
// sends table_id, manager_id, version_index and upload_time; only the path is
// needed to fetch the file.
struct ArchiveDbModel {
    QString download_path;

    // A missing or null key gives ""; any other value its text form.
    static ArchiveDbModel fromJson(const nlohmann::ordered_json& json);

    bool operator==(const ArchiveDbModel&) const = default;
};
