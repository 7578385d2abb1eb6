/*
 * Takes the download path out of one JSON archive entry.
 */
#include "sync/archive_db_model.h"

#include "sync/db_data_model.h"

ArchiveDbModel ArchiveDbModel::fromJson(const nlohmann::ordered_json& json)
{
    return ArchiveDbModel {jsonMemberText(json, "download_path")};
}
