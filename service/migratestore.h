#pragma once
// corvada-service migrate-store: copies a whole store (codes, forums, members, posts in their
// order, pin tokens, IPFS content) into another, empty one — typically a SQLite file into
// PostgreSQL when forums outgrow one machine. The service must not be running on the source
// meanwhile. The copy is one transaction on the target: it is complete or absent.
#include <string>

namespace corvada::service {

struct MigrationCounts {
    long long codes = 0, forums = 0, members = 0, posts = 0, tokens = 0, blobs = 0;
};

// Throws StoreError (or std::runtime_error) naming what failed; the target is left unchanged.
MigrationCounts migrateStore(const std::string& fromFile, const std::string& toLocation);

}  // namespace corvada::service
