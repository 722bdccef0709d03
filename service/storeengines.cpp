/*
 * Picks the store engine by the location's scheme prefix; anything else opens a SQLite file.
 */
#include "service/storeengines.h"

#include "service/pgstore.h"
#include "service/sqlitestore.h"

namespace corvada::service {

bool isPostgresLocation(const std::string& location) {
    // rfind from position 0 matches only a prefix, case-sensitively.
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Store> openStore(const std::string& location) {
    if (isPostgresLocation(location)) return std::make_unique<PgStore>(location);
    return std::make_unique<SqliteStore>(location);
}

}  // namespace corvada::service
