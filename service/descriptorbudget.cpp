#include "service/descriptorbudget.h"

#include <sys/resource.h>

#include "service/indexcache.h"

namespace corvada::service {

std::string DescriptorBudget::describe() const {
    return std::to_string(total()) + " (connections " + std::to_string(connections) + ", listeners " +
           std::to_string(listeners) + ", store " + std::to_string(store) + ", cache " +
           std::to_string(cache) + ", IPFS node " + std::to_string(node) + ", margin " +
           std::to_string(margin) + ")";
}

DescriptorBudget descriptorBudget(const Options& o) {
    // The same roles as Service::start: a forum service with a node of its own serves no
    // content and has no IPFS API port.
    const bool servesContent = o.ipfsNode || o.ipfsApiUrl.empty();
    const bool asksNode = !o.ipfsNode && !o.ipfsApiUrl.empty();
    const std::size_t listenerCount = servesContent ? 2 : 1;
    const std::size_t cacheFiles = o.blobCacheBytes > 0 ? o.blobCacheFiles : 0;
    DescriptorBudget b;
    // A file answer is sent from a duplicate of the cached file's descriptor.
    b.connections = std::size_t{o.maxConnections} * (servesContent && cacheFiles > 0 ? 2 : 1) +
                    (servesContent ? std::size_t{o.maxConnections} : 0);
    // Each network thread of each listener: its socket, its loop's epoll instance and
    // wake-up channel.
    b.listeners = listenerCount * static_cast<std::size_t>(o.threads) * 3 + listenerCount;
    const std::size_t storeThreads = static_cast<std::size_t>(o.storeReaders + o.storeWriters) +
                                     (asksNode ? static_cast<std::size_t>(o.ipfsNodeThreads) : 0);
    b.store = (storeThreads + 1) * 3;
    b.cache = cacheFiles + kMaxIndexFiles;
    b.node = asksNode ? static_cast<std::size_t>(o.ipfsNodeThreads) : 0;
    b.margin = kDescriptorMargin;
    return b;
}

std::string fitDescriptorLimit(const Options& options) {
    const DescriptorBudget budget = descriptorBudget(options);
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return "cannot read the limit of open files";
    const rlim_t needed = budget.total();
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < needed) {
        // The soft limit is ours to raise up to the hard one (systemd's default soft limit
        // of 1024 expects services to do so).
        if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= needed) {
            rlimit raised = limit;
            raised.rlim_cur = needed;
            if (setrlimit(RLIMIT_NOFILE, &raised) == 0) return "";
        }
        return "this configuration needs " + budget.describe() +
               " file descriptors, but the limit of open files is " + std::to_string(limit.rlim_cur) +
               " (hard limit " +
               (limit.rlim_max == RLIM_INFINITY ? std::string("unlimited") : std::to_string(limit.rlim_max)) +
               "): lower MaxConnections, Threads, StoreReaders, StoreWriters or BlobCacheFiles, or raise "
               "the limit (LimitNOFILE= in the unit, ulimit -n)";
    }
    return "";
}

}  // namespace corvada::service
