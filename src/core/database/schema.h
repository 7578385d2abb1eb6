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

// Indexes the reads need on top of the shared table layout, one statement per
// warehouse: the goods list walks storage_N newest first.
const std::vector<std::string>& indexStatements();
