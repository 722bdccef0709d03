#pragma once
// The file descriptors a configuration may hold at once, checked against the process's limit
// before the service starts: a service that runs out of descriptors cannot accept a client,
// and says nothing about it.
#include <cstddef>
#include <string>

#include "service/server.h"

namespace corvada::service {

struct DescriptorBudget {
    std::size_t connections = 0;  // client sockets, and the file a cached answer is sent from
    std::size_t listeners = 0;    // listening sockets and event loops of the network threads
    std::size_t store = 0;        // store connections (a SQLite one holds its file, WAL and index)
    std::size_t cache = 0;        // cached IPFS content held as files
    std::size_t node = 0;         // questions to the service's own IPFS node
    std::size_t margin = 0;       // standard streams, name lookups, certificate files, libraries

    std::size_t total() const { return connections + listeners + store + cache + node + margin; }
    std::string describe() const;  // the parts, for the message that refuses a start
};

inline constexpr std::size_t kDescriptorMargin = 64;

DescriptorBudget descriptorBudget(const Options& options);

// "" when the soft RLIMIT_NOFILE holds the budget, after raising it (up to the hard limit)
// when it is lower; otherwise why the configuration cannot run, naming what to change.
std::string fitDescriptorLimit(const Options& options);

}  // namespace corvada::service
