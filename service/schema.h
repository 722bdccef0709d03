#pragma once
// The store's schema for both engines, side by side, as numbered steps. A store records the
// last step it applied in schema_version; opening a store applies the steps after it inside
// one write transaction, so every future change has one way to migrate both engines.
#include "service/store.h"

namespace corvada::service {

enum class Dialect { Sqlite, Postgresql };

// Applies the missing steps; the caller holds a write transaction on db.
void migrateSchema(Connection& db, Dialect dialect);
int latestSchemaVersion();
int schemaVersion(Connection& db);  // 0 for a store that has never been migrated

}  // namespace corvada::service
