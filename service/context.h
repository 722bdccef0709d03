#pragma once
// State every endpoint shares: the options it was started with, the store and the caches in
// front of it.
#include <atomic>
#include <memory>

#include "service/blobcache.h"
#include "service/indexcache.h"
#include "service/ledger.h"
#include "service/metrics.h"
#include "service/serviceoptions.h"
#include "service/sharedversionreads.h"
#include "service/store.h"

namespace corvada::service {

struct ServiceContext {
    ServiceContext(const Options& o, Store& s)
        : options(o), store(s), blobs(o.blobCacheBytes, o.blobCacheFiles) {
        if (s.shared()) versions = std::make_unique<SharedVersionReads>(latestIndexVersions(s));
    }
    const Options& options;
    Store& store;
    IndexCache index;
    // With a shared store: the versions that let a fetch trust its cached index.
    std::unique_ptr<SharedVersionReads> versions;
    BlobCache blobs;
    Metrics metrics;
    std::atomic<unsigned long> permitsIssued{0};  // drives the "alternate" pinning choice
    std::atomic<std::size_t> nodeRegistrations{0};  // waiting for the IPFS node, or asking it

    // A write transaction that may change what the forum's index shows; update makes the
    // cached entry that matches the committed state (a failed write forgets the entry).
    void changeForum(const std::string& forumId, const std::function<void(Connection&)>& fn,
                     const IndexCache::Update& update) {
        store.write(fn, {[&] { index.beginChange(forumId); },
                         [&](bool committed) {
                             index.endChange(forumId, committed ? update : forgetIndex);
                         }});
    }

    static SharedVersionReads::Lookup latestIndexVersions(Store& s) {
        return [&s](const std::vector<std::string>& ids) {
            SharedVersionReads::Versions found;
            s.readLatest([&](Connection& db) { found = indexVersions(db, ids); });
            return found;
        };
    }

    static IndexCache::Entry forgetIndex(const IndexCache::Entry&) { return nullptr; }
};

}  // namespace corvada::service
