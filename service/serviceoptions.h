#pragma once
// What a service is started with: its listeners, store, IPFS node, limits and salts. Apart from
// the host (service/server.h), so the layers below it need not include the host.
#include <cstddef>
#include <string>
#include <vector>

#include "storage/sharedsecrets.h"

namespace corvada::service {

// Salts the service shares with the client; same key names as the client's [SECRETS] section.
struct ServiceSecrets {
    std::string editorRoleSalt = defaults::kEditorRoleSalt;
    std::string viewerRoleSalt = defaults::kViewerRoleSalt;
    std::string availabilitySalt = defaults::kAvailabilitySalt;
    std::string creationSalt = defaults::kCreationSalt;
    std::string joinSalt = defaults::kJoinSalt;
    std::string readDescSalt = defaults::kReadDescSalt;
    std::string controlSalt = defaults::kControlSalt;
    std::string verifySalt = defaults::kVerifySalt;
    std::string permitSalt = defaults::kPermitSalt;
    std::string registerSalt = defaults::kRegisterSalt;
};

struct Options {
    std::string host = "127.0.0.1";
    int port = 0;         // 0 = ephemeral
    int ipfsApiPort = 0;  // Kubo-compatible add endpoint; 0 = ephemeral
    std::string dbPath;   // "" = private temporary database, removed when the Service ends;
                          // "postgresql://..." = a PostgreSQL store other instances may share
    // An IPFS node of its own: the forum service then keeps no content and serves neither the
    // IPFS API port nor the pinning endpoint; it asks the node's Kubo RPC API whether a CID to
    // be registered is pinned, and sends gateway requests to gatewayUrl (when given).
    std::string ipfsApiUrl, gatewayUrl;
    bool ipfsNode = false;  // serve only the IPFS stand-ins (add API, pinning, gateway)
    std::string certFile, keyFile;  // both set = HTTPS on the main port

    long postingCostQuibs = 100;    // deducted per registered post
    long setupFeeQuibs = 0;         // balance a forum must have reached once before posting
    std::string minFeeRupees = "100";  // served as /minfee.txt
    std::string pinningChoice = "alternate";  // "alternate" | "pinata" | "infura"
    long indexOffset = 0;           // second figure of the index header
    long pinTokenLifetimeSeconds = 3600;  // a permit's Pinata token expires after this
    std::string newestBuild = "1.0.1.0";

    // The HTTP layer: event-driven, so these threads only move bytes; store work runs on the
    // reader and writer pools below.
    int threads = 2;                // network threads per listener
    int storeReaders = 4;           // threads for requests that only read the store
    int storeWriters = 2;           // threads for requests that write it
    // Registrations that need the IPFS node (with ipfsApiUrl) wait for it on a pool of their
    // own, so a slow node holds neither the store's threads nor other members' requests.
    int ipfsNodeThreads = 4;
    unsigned ipfsNodeDeadlineSeconds = 10;  // a registration's questions to the node, in all
    std::size_t maxBodyBytes = 32u * 1024u * 1024u;   // 413 beyond
    std::size_t maxHeadBytes = 16u * 1024u;           // request line and headers; 431 beyond
    std::size_t maxHeaderCount = 100;                 // 431 beyond
    unsigned maxConnections = 4096;                   // per listener
    unsigned maxConnectionsPerClient = 256;           // per client address; 0 = no limit
    unsigned idleTimeoutSeconds = 15;                 // a connection with no traffic is closed
    unsigned headTimeoutSeconds = 10;                 // a whole request head must arrive in this
    int listenBacklog = 4096;
    std::size_t blobCacheBytes = 64u * 1024u * 1024u;  // gateway content kept in memory
    // Health, readiness and metrics: on the main port unless metricsPort is set (a listener of
    // their own on metricsHost), and only to loopback clients and those named here.
    std::string metricsHost;
    int metricsPort = -1;           // -1 = on the main port; 0 = ephemeral
    std::vector<std::string> metricsAllow;  // further client addresses, as text
    std::size_t blobCacheFiles = 64;  // of which large items kept as files (one descriptor each)
    bool logRequests = true;        // one line per request on stderr
    ServiceSecrets secrets;
};

}  // namespace corvada::service
