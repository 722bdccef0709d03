#pragma once
// The store engines by the location that names one. The one place that knows them all: the
// store's interface (service/store.h) knows none, and the program, the host and the tools
// choose through this.
#include <memory>
#include <string>

#include "service/store.h"

namespace corvada::service {

// "postgresql://..." or "postgres://..." (any libpq connection URI) opens a PostgreSQL store;
// anything else is a SQLite file, created when missing. Either way the schema is brought up
// to date. Throws StoreError naming the store when that fails.
std::unique_ptr<Store> openStore(const std::string& location);
bool isPostgresLocation(const std::string& location);

}  // namespace corvada::service
