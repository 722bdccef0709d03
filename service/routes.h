#pragma once
// Which endpoint answers a request, and where it runs: on the network thread when it needs no
// store (site pages, an index held in memory), else on the read or the write pool, so a write
// that waits for the database lock never delays a read.
#include "service/context.h"
#include "service/http/httpserver.h"
#include "service/workerpool.h"

namespace corvada::service {

struct StorePools {
    WorkerPool& reads;
    WorkerPool& writes;
    WorkerPool* node = nullptr;  // registrations waiting for the service's own IPFS node
};

// The service host: forum endpoints, site pages, Pinata stand-in, gateway.
HttpServer::Router serviceRouter(ServiceContext& ctx, StorePools pools);
// The IPFS API port: Kubo stand-in.
HttpServer::Router ipfsApiRouter(ServiceContext& ctx, StorePools pools);

// The label of a request path in the metrics: the path of the endpoint that serves it,
// "/ipfs/" for the gateway, "other" for anything else (so clients cannot mint time series).
std::string endpointLabel(const std::string& path);

}  // namespace corvada::service
