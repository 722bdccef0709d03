#include "service/routes.h"

#include <cstdio>
#include <functional>
#include <vector>

#include "service/controlpage.h"
#include "service/html.h"
#include "service/ipfsgateway.h"
#include "service/ipfsstandins.h"
#include "service/membership.h"
#include "service/multipart.h"
#include "service/posting.h"
#include "service/sitepages.h"

namespace corvada::service {
namespace {

using Endpoint = std::function<Reply(ServiceContext&, const Fields&)>;

// How an endpoint answers a request it cannot serve: with a text, with an empty body (where
// the client reads any text as data), or with the permit's refusal codes.
enum class RefusalForm { Text, Empty, PermitCode, Html };

// Where an endpoint's work runs.
enum class Runs { Inline, Reads, Writes };

struct Route {
    const char* method;
    const char* path;
    Endpoint endpoint;
    RefusalForm form;
    Runs runs;
};

Reply failureReply(RefusalForm form, const std::string& why, int status) {
    switch (form) {
    case RefusalForm::Empty: return Reply::empty(why, status);
    case RefusalForm::PermitCode:
        return Reply::text((status >= 500 ? "!5!\n" : "!!\n") + why, status);
    case RefusalForm::Html:
        return Reply::html(htmlPage("Corvada", "<p>" + htmlEscape(why) + "</p>"), status);
    case RefusalForm::Text: break;
    }
    return Reply::text(why, status);
}

// Runs an endpoint; a store failure becomes the endpoint's own "try again later" answer.
Reply run(ServiceContext& ctx, const Route& route, const Fields& fields) {
    try {
        return route.endpoint(ctx, fields);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "request failed: %s\n", e.what());
        return failureReply(route.form,
                            "The service could not complete this request. Please try again "
                            "later.",
                            500);
    }
}

const std::vector<Route>& serviceRoutes() {
    using F = RefusalForm;
    static const std::vector<Route> routes = {
        {"GET", "/checkNewForum.php", checkNewForum, F::Text, Runs::Reads},
        {"POST", "/createNewForum.php", createNewForum, F::Text, Runs::Writes},
        {"POST", "/joinForum.php", joinForum, F::Text, Runs::Writes},
        {"GET", "/getdescrip.php", getDescription, F::Empty, Runs::Reads},
        {"GET", "/readDesc.php", readDescription, F::Empty, Runs::Reads},
        {"POST", "/addQuibs2Forum.php", addQuibsToForum, F::Empty, Runs::Writes},
        {"GET", "/forumControl.php", forumControlPage, F::Html, Runs::Reads},
        {"POST", "/forumControl.php", forumControlAction, F::Html, Runs::Writes},
        {"POST", "/getcompiledIndex.php", getCompiledIndex, F::Empty, Runs::Reads},
        {"POST", "/verifyuserforum.php", verifyUserForum, F::Text, Runs::Reads},
        {"POST", "/getPiPermit.php", getPostingPermit, F::PermitCode, Runs::Writes},
        {"POST", "/setOnePostIndex.php", setOnePostIndex, F::Empty, Runs::Writes},
        {"GET", "/checkupdate.php",
         [](ServiceContext& c, const Fields& f) { return checkUpdatePage(c, f); }, F::Html,
         Runs::Inline},
        {"GET", "/minfee.txt", [](ServiceContext& c, const Fields&) { return minFeeText(c); },
         F::Text, Runs::Inline},
        {"GET", "/credits/", [](ServiceContext&, const Fields&) { return creditsPage(); },
         F::Html, Runs::Inline},
        {"GET", "/credits", [](ServiceContext&, const Fields&) { return creditsPage(); },
         F::Html, Runs::Inline},
        {"GET", "/quibs", [](ServiceContext&, const Fields&) { return quibsPage(); },
         F::Html, Runs::Inline},
    };
    return routes;
}

bool isFormBody(const HttpRequest& req) {
    return req.header("content-type").rfind("application/x-www-form-urlencoded", 0) == 0;
}

Routed schedule(StorePools pools, Runs runs, std::function<Reply()> work) {
    switch (runs) {
    case Runs::Reads: return Routed::later(pools.reads, std::move(work));
    case Runs::Writes: return Routed::later(pools.writes, std::move(work));
    case Runs::Inline: break;
    }
    return Routed::now(work());
}

Routed routeEndpoint(ServiceContext& ctx, StorePools pools, const Route& route,
                     const HttpRequest& req) {
    bool form = std::string(route.method) == "POST";
    if (form && !isFormBody(req))
        return Routed::now(failureReply(
            route.form, "Expected a form body (application/x-www-form-urlencoded)", 415));
    FieldsOrError parsed = parseFormBody(form ? req.body : req.query);
    if (!parsed.fields) return Routed::now(failureReply(route.form, parsed.error, 400));
    // An index the service holds in memory needs no store: answered right here.
    if (std::string(route.path) == "/getcompiledIndex.php")
        if (auto reply = cachedIndexReply(ctx, *parsed.fields)) return Routed::now(*reply);
    return schedule(pools, route.runs,
                    [&ctx, &route, fields = std::move(*parsed.fields)] {
                        return run(ctx, route, fields);
                    });
}

std::optional<UploadedFile> uploadedFile(const HttpRequest& req) {
    auto body = parseMultipart(req.header("content-type"), req.body);
    for (auto& part : body.parts)
        if (part.name == "file") return UploadedFile{part.fileName, std::move(part.content)};
    return std::nullopt;
}

// The content of a multipart part other than the file ("" when absent).
std::string partText(const HttpRequest& req, const std::string& name) {
    auto body = parseMultipart(req.header("content-type"), req.body);
    for (auto& part : body.parts)
        if (part.name == name) return std::move(part.content);
    return "";
}

// A query parameter ("" when absent or when the query is malformed).
std::string queryValue(const HttpRequest& req, const std::string& name) {
    FieldsOrError parsed = parseFormBody(req.query);
    return parsed.fields ? (*parsed.fields)[name] : std::string();
}

Reply pinataReply(ServiceContext& ctx, const HttpRequest& req) {
    try {
        return pinataPin(ctx, req.header("authorization"), uploadedFile(req),
                         partText(req, "pinataOptions"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pinning failed: %s\n", e.what());
        return Reply::json(R"({"error":{"reason":"INTERNAL","details":"try again"}})", 500);
    }
}

Reply gatewayReply(ServiceContext& ctx, const std::string& cid, const std::string& format,
                   const std::string& accept) {
    try {
        return gatewayGet(ctx, cid, format, accept);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gateway failed: %s\n", e.what());
        return Reply::text("The gateway could not read its store", 500);
    }
}

Reply kuboReply(ServiceContext& ctx, const HttpRequest& req) {
    try {
        return kuboAdd(ctx, uploadedFile(req), queryValue(req, "cid-version"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "add failed: %s\n", e.what());
        return Reply::json(R"({"Message":"internal error","Code":0,"Type":"error"})", 500);
    }
}

Reply notFound() { return Reply::text("Not found", 404); }

// HEAD is answered as GET without the body (the HTTP layer leaves the body out).
std::string effectiveMethod(const HttpRequest& req) {
    return req.method == "HEAD" ? "GET" : req.method;
}

}  // namespace

HttpServer::Router serviceRouter(ServiceContext& ctx, StorePools pools) {
    return [&ctx, pools](const HttpRequest& req) -> Routed {
        std::string method = effectiveMethod(req);
        // An IPFS node serves only the stand-ins; a forum service with a node of its own
        // serves only the forum.
        const bool forum = !ctx.options.ipfsNode;
        const bool ipfs = ctx.options.ipfsNode || ctx.options.ipfsApiUrl.empty();
        for (const Route& route : serviceRoutes())
            if (forum && req.path == route.path && method == route.method)
                return routeEndpoint(ctx, pools, route, req);
        const std::string gateway = "/ipfs/";
        if (method == "GET" && req.path.rfind(gateway, 0) == 0 &&
            req.path.find('/', gateway.size()) == std::string::npos &&
            req.path.size() > gateway.size() && !ipfs && !ctx.options.gatewayUrl.empty()) {
            Reply moved = Reply::text("The content is served by the IPFS gateway", 302);
            moved.location = ctx.options.gatewayUrl + req.path;
            if (!req.query.empty()) moved.location += "?" + req.query;
            return Routed::now(moved);
        }
        if (method == "GET" && req.path.rfind(gateway, 0) == 0 &&
            req.path.find('/', gateway.size()) == std::string::npos &&
            req.path.size() > gateway.size() && ipfs) {
            std::string cid = req.path.substr(gateway.size());
            std::string format = queryValue(req, "format");
            std::string accept = req.header("accept");
            // The cache holds files; blocks and archives are made from the file each time.
            if (gatewayFormat(format, accept) == GatewayFormat::File)
                if (auto cached = ctx.blobs.find(cid))
                    return Routed::now(Reply::fromFile(std::move(cached), "application/octet-stream"));
            return Routed::later(pools.reads, [&ctx, cid, format, accept] {
                return gatewayReply(ctx, cid, format, accept);
            });
        }
        if (method == "POST" && req.path == "/pinning/pinFileToIPFS" && ipfs)
            return Routed::later(pools.writes, [&ctx, req] { return pinataReply(ctx, req); });
        return Routed::now(notFound());
    };
}

HttpServer::Router ipfsApiRouter(ServiceContext& ctx, StorePools pools) {
    return [&ctx, pools](const HttpRequest& req) -> Routed {
        if (effectiveMethod(req) == "POST" && req.path == "/api/v0/add")
            return Routed::later(pools.writes, [&ctx, req] { return kuboReply(ctx, req); });
        if (effectiveMethod(req) == "POST" &&
            (req.path == "/api/v0/pin/ls" || req.path == "/api/v0/block/stat")) {
            std::string cid = queryValue(req, "arg");
            bool pins = req.path == "/api/v0/pin/ls";
            return Routed::later(pools.reads, [&ctx, cid, pins] {
                try {
                    return pins ? kuboPinLs(ctx, cid) : kuboBlockStat(ctx, cid);
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "pin check failed: %s\n", e.what());
                    return Reply::json(R"({"Message":"internal error","Code":0,"Type":"error"})", 500);
                }
            });
        }
        return Routed::now(notFound());
    };
}

}  // namespace corvada::service
