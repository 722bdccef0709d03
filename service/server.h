#pragma once
// The reference service host: the forum service endpoints, the product web site pages, a
// Pinata-compatible pinning endpoint, a Kubo-compatible add endpoint on its own port and an
// IPFS gateway. Usable in-process (tests start one on ephemeral loopback ports) and from the
// corvada-service program.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/serviceoptions.h"

namespace corvada::service {

class Service {
public:
    explicit Service(Options options);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Opens the store, binds both ports and serves on background threads; returns once both
    // listeners accept connections. False (with lastError()) when the store or a port fails.
    bool start();
    void stop();  // idempotent; also done by the destructor
    std::string lastError() const;

    int port() const;
    int ipfsApiPort() const;
    std::string baseUrl() const;     // "http(s)://host:port" (no trailing "/")
    std::string ipfsApiUrl() const;  // "http://host:ipfsApiPort" (no trailing "/")
    std::string gatewayPrefix() const;  // baseUrl() + "/ipfs/"
    int metricsPort() const;   // the metrics listener's port, or port() when it has none

    // Operator helpers (also used by tests); work once start() succeeded.
    std::string mintQuibs(long quibs);                    // new single-use code
    std::optional<long> balance(const std::string& forumId) const;  // nullopt: no such forum
    int memberCount(const std::string& forumId) const;
    // No other instance serves the store, so index fetches answer from the cache alone (always
    // on SQLite; on PostgreSQL while a recent check found no other instance).
    bool alone() const;
    std::string requestLog() const;                       // the logged lines so far

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace corvada::service
