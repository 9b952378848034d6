#pragma once

class DbConnection;

// The schema of the local database and its upgrade steps.
namespace LocalDbSchema {

inline constexpr int currentVersion = 8;

// Brings the open file to the current version inside one exclusive
// transaction; raises (after rolling back) when any step fails.
void migrate(DbConnection &db);

// Indexes the program adds beside the versioned schema, on every open;
// each is created only when missing.
void ensureSyncIndexes(DbConnection &db);

// The steps themselves, run inside migrate()'s transaction.
void create(DbConnection &db);
void upgrade(DbConnection &db, int oldVersion);

} // namespace LocalDbSchema
