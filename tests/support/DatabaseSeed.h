#pragma once

class Database;

namespace DatabaseSeed {

// One row in every table of the file, each with id 1 (or its own key) and every column filled
// by its type (a column kept as a list of values, as that list), so that every foreign key points
// at a row that exists. Foreign keys are switched off while it writes.
void oneRowPerTable(Database &db);

} // namespace DatabaseSeed
