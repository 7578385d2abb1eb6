#pragma once

#include "database/table_names.h"

#include <string>
#include <string_view>
#include <vector>

struct SchemaColumn {
    std::string_view name;
    std::string_view type;
};

// Columns of a family after the "BG_bg_id" key, in order.
const std::vector<SchemaColumn>& familyColumns(TableFamily family);

// The CREATE TABLE statement of one table, in the exact text the database carries.
std::string createTableStatement(TableFamily family, int warehouse);

// All 250 statements: every family for warehouses 1…10.
const std::vector<std::string>& schemaStatements();

// Indexes the reads need on top of the shared table layout, for warehouses
// 1…10: the goods list walks storage_N newest first and bookings find goods by
// kind and name; record pages walk the records by storage time and the month
// figures pick them by creation time.
const std::vector<std::string>& indexStatements();

// The names of the record tables' indexes in indexStatements(): the large ones,
// which the uploaded team copy leaves out.
const std::vector<std::string>& recordIndexNames();

// The storage-time index of one record table (statisticsStorage or exwarehouse).
std::string recordTimeIndexStatement(TableFamily family, int warehouse);

// What an archive file gets: the storage-time index of each record table it
// holds (an archive holds only some of the tables).
struct ArchiveIndex {
    std::string table;
    std::string name;
    std::string statement;
};
const std::vector<ArchiveIndex>& archiveIndexes();
