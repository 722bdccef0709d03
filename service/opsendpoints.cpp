/*
 * Decides who may read the operators' paths and answers them. opsRoute checks the method, then the
 * client through opsClientAllowed, then answers health and metrics at once and hands readiness to
 * the worker pool, since readinessProblem waits on the store and possibly on the IPFS node over
 * HTTP. Every answer goes out through opsText, marked not to be stored by caches.
 */
#include "service/opsendpoints.h"

#include <arpa/inet.h>
#include <httplib.h>

#include <algorithm>

#include "service/context.h"
#include "service/ipaddress.h"

namespace corvada::service {
namespace {

bool isLoopback(const std::string& address) {
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;  // 127.0.0.0/8
    in6_addr v6{};
    return inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

bool relayedByProxy(const HttpRequest& req) {
    // Header names are compared exactly against these lower-case spellings.
    for (const char* name : {"forwarded", "x-forwarded-for", "x-real-ip"})
        for (const auto& [key, value] : req.headers)
            if (key == name) return true;
    return false;
}

Reply opsText(std::string body, int status = 200) {
    Reply r = Reply::text(std::move(body), status);
    r.headers.emplace_back("Cache-Control", "no-store");
    return r;
}

}  // namespace

bool isOpsPath(const std::string& path) {
    return path == kHealthPath || path == kReadyPath || path == kMetricsPath;
}

bool opsClientAllowed(const HttpRequest& req, const std::vector<std::string>& allowed,
                      bool sharedListener) {
    if (sharedListener && relayedByProxy(req)) return false;
    if (req.client.empty()) return false;
    // allowed holds canonical forms, so the client is canonicalised before the search; loopback
    // needs no listing.
    return isLoopback(req.client) ||
           std::find(allowed.begin(), allowed.end(), canonicalAddress(req.client)) !=
               allowed.end();
}

std::string readinessProblem(ServiceContext& ctx) {
    try {
        ctx.store.read([](Connection& db) {
            Statement one = db.prepare("SELECT 1");
            one.step();
        });
    } catch (const std::exception& e) {
        return std::string("the store does not answer: ") + e.what();
    }
    const std::string& node = ctx.options.ipfsApiUrl;
    if (node.empty()) return "";
    httplib::Client client(node);
    client.set_connection_timeout(2, 0);
    client.set_read_timeout(3, 0);
    // A failed connection, a timeout or any status but 200 counts as not answering and is recorded
    // as a failed call.
    auto res = client.Post("/api/v0/version");
    bool answered = res && res->status == 200;
    ctx.metrics.ipfsNodeCall("version", !answered);
    if (!answered) return "the IPFS node at " + node + " does not answer";
    return "";
}

Routed opsRoute(ServiceContext& ctx, WorkerPool& pool, const HttpRequest& req,
                bool sharedListener) {
    // The method is checked before the client, so any client learns only that the method is wrong.
    if (req.method != "GET" && req.method != "HEAD")
        return Routed::now(opsText("Only GET is answered here", 405));
    if (!opsClientAllowed(req, ctx.options.metricsAllow, sharedListener))
        return Routed::now(opsText("Only the operator's own addresses may read this", 403));
    if (req.path == kHealthPath) return Routed::now(opsText("ok\n"));
    if (req.path == kMetricsPath) {
        Reply r = opsText(ctx.metrics.render());
        r.contentType = kMetricsContentType;
        return Routed::now(std::move(r));
    }
    return Routed::later(pool, [&ctx] {
        std::string problem = readinessProblem(ctx);
        return problem.empty() ? opsText("ready\n") : opsText("not ready: " + problem + "\n", 503);
    });
}

}  // namespace corvada::service
