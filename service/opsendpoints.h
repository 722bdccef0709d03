#pragma once
// What operators and their tools ask of the service: "/healthz" (the process answers),
// "/readyz" (it can serve: the store answers, and the IPFS node of its own when it has one)
// and "/metrics" (Prometheus text). Only loopback clients and the addresses the operator
// named may read them.
#include <functional>
#include <string>
#include <vector>

#include "service/http/httpserver.h"
#include "service/workerpool.h"

namespace corvada::service {

struct ServiceContext;

inline constexpr const char* kHealthPath = "/healthz";
inline constexpr const char* kReadyPath = "/readyz";
inline constexpr const char* kMetricsPath = "/metrics";

bool isOpsPath(const std::string& path);

// Whether the request's client may read the operators' answers: a loopback address or one of
// allowed. On a listener shared with the public endpoints a request relayed by a proxy (it
// carries Forwarded, X-Forwarded-For or X-Real-IP) is refused too, since a proxy on the same
// machine connects from loopback.
bool opsClientAllowed(const HttpRequest& req, const std::vector<std::string>& allowed,
                      bool sharedListener);


// Why the service cannot serve now ("" when it can): asks the store and, when configured,
// the IPFS node (Kubo's "version" call, within a few seconds).
std::string readinessProblem(ServiceContext& ctx);

// Answers an operators' path: health inline, metrics inline (rendered from memory), readiness
// on pool (it waits for the store).
Routed opsRoute(ServiceContext& ctx, WorkerPool& pool, const HttpRequest& req,
                bool sharedListener);

}  // namespace corvada::service
