#include "service/store.h"

#include <ctime>

#include "service/pgstore.h"
#include "service/sqlitestore.h"

namespace corvada::service {

long long unixNow() { return static_cast<long long>(std::time(nullptr)); }

bool isPostgresLocation(const std::string& location) {
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

void runTransaction(Connection& connection, const char* begin,
                    const std::function<void(Connection&)>& fn) {
    connection.exec(begin);
    try {
        fn(connection);
        connection.exec("COMMIT");
    } catch (...) {
        try {
            connection.exec("ROLLBACK");
        } catch (const StoreError&) {
        }
        throw;
    }
}

std::unique_ptr<Store> openStore(const std::string& location) {
    if (isPostgresLocation(location)) return std::make_unique<PgStore>(location);
    return std::make_unique<SqliteStore>(location);
}

}  // namespace corvada::service
