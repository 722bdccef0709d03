#pragma once
// State every endpoint shares: the options it was started with and the store.
#include <atomic>

#include "service/server.h"
#include "service/store.h"

namespace corvada::service {

struct ServiceContext {
    ServiceContext(const Options& o, Store& s) : options(o), store(s) {}
    const Options& options;
    Store& store;
    std::atomic<unsigned long> permitsIssued{0};  // drives the "alternate" pinning choice
};

}  // namespace corvada::service
