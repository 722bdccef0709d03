/*
 * Holds the helpers both store engines share: the clock and the transaction wrapper.
 */
#include "service/store.h"

#include <ctime>


namespace corvada::service {

long long unixNow() { return static_cast<long long>(std::time(nullptr)); }

void runTransaction(Connection& connection, const char* begin,
                    const std::function<void(Connection&)>& fn) {
    connection.exec(begin);
    try {
        fn(connection);
        connection.exec("COMMIT");
    } catch (...) {
        try {
            // A failing rollback is swallowed so that throw rethrows the original error.
            connection.exec("ROLLBACK");
        } catch (const StoreError&) {
        }
        throw;
    }
}

}  // namespace corvada::service
