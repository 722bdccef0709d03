#include "service/routes.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <vector>

#include "protocol/endpoints.h"
#include "protocol/fields.h"
#include "protocol/refusals.h"
#include "service/controlpage.h"
#include "service/html.h"
#include "service/gatewayredirect.h"
#include "service/ipfsgateway.h"
#include "service/ipfsstandins.h"
#include "service/kuboapi.h"
#include "service/membership.h"
#include "service/multipart.h"
#include "service/opsendpoints.h"
#include "service/pagesecurity.h"
#include "service/posting.h"
#include "service/screenshots.h"
#include "service/sitepages.h"
#include "service/stylesheet.h"

namespace corvada::service {
namespace {

using Endpoint = std::function<Reply(ServiceContext&, const Fields&)>;

// How an endpoint answers a request it cannot serve: with a text, with an empty body (where
// the client reads any text as data), or with the permit's refusal codes.
enum class RefusalForm { Text, Empty, PermitCode, Html };

// Where an endpoint's work runs. WritesAfterNode: on the writers, or, when the service has an
// IPFS node of its own, on the pool that waits for the node (the store is then written from
// there once the node has answered).
enum class Runs { Inline, Reads, Writes, WritesAfterNode };

// One row of the table: a request matches when its path and its effective method equal these
// exactly; form and runs then govern refusals and scheduling.
struct Route {
    const char* method;
    const char* path;
    Endpoint endpoint;
    RefusalForm form;
    Runs runs;
};

// Shapes a refusal for the route's client. PermitCode puts a code line before the reason, picked
// by status: a 500 gives kSystemError then "\n" then the reason, while a 400 or 403 gives
// kNotGiven. Html escapes the reason before placing it in a page.
Reply failureReply(RefusalForm form, const std::string& why, int status) {
    switch (form) {
    case RefusalForm::Empty: return Reply::empty(why, status);
    case RefusalForm::PermitCode:
        return Reply::text(std::string(status >= 500 ? protocol::refusal::kSystemError
                                                       : protocol::refusal::kNotGiven) +
                               "\n" + why,
                           status);
    case RefusalForm::Html:
        return Reply::html(htmlPage("Corvada", card("", "<p>" + htmlEscape(why) + "</p>")),
                           status);
    // Text, and any value outside the enum, ends in the plain text answer below.
    case RefusalForm::Text: break;
    }
    return Reply::text(why, status);
}

// Registrations queued for the IPFS node, per thread of its pool, before more are refused.
constexpr std::size_t kNodeQueuePerThread = 16;

// Runs work; a store failure becomes the endpoint's own "try again later" answer.
Reply guarded(const Route& route, const std::function<Reply()>& work) {
    // Only std::exception is turned into an answer; anything else thrown leaves this function.
    try {
        return work();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "request failed: %s\n", e.what());
        return failureReply(route.form,
                            "The service could not complete this request. Please try again "
                            "later.",
                            500);
    }
}

Reply run(ServiceContext& ctx, const Route& route, const Fields& fields) {
    // Capturing by reference is enough here because guarded calls the lambda before run returns.
    return guarded(route, [&] { return route.endpoint(ctx, fields); });
}

const std::vector<Route>& serviceRoutes() {
    using F = RefusalForm;
    namespace E = protocol::endpoint;
    // Built once and kept for the program's life, so the lambdas that capture &route after
    // scheduling still point at a live row. The router takes the first match; kForumControl
    // appears twice and the two rows differ only by method.
    static const std::vector<Route> routes = {
        {"GET", E::kCheckNewForum, checkNewForum, F::Text, Runs::Reads},
        {"POST", E::kCreateNewForum, createNewForum, F::Text, Runs::Writes},
        {"POST", E::kJoinForum, joinForum, F::Text, Runs::Writes},
        {"GET", E::kGetDescription, getDescription, F::Empty, Runs::Reads},
        {"GET", E::kReadDescription, readDescription, F::Empty, Runs::Reads},
        {"POST", E::kAddQuibs, addQuibsToForum, F::Empty, Runs::Writes},
        {"GET", E::kForumControl, forumControlPage, F::Html, Runs::Reads},
        {"POST", E::kForumControl, forumControlAction, F::Html, Runs::Writes},
        {"POST", E::kCompiledIndex, getCompiledIndex, F::Empty, Runs::Reads},
        {"POST", E::kVerifyMember, verifyUserForum, F::Text, Runs::Reads},
        {"POST", E::kPostingPermit, getPostingPermit, F::PermitCode, Runs::Writes},
        {"POST", E::kRegisterPost, setOnePostIndex, F::Empty, Runs::WritesAfterNode},
        {"GET", E::kCheckUpdate,
         [](ServiceContext& c, const Fields& f) { return checkUpdatePage(c, f); }, F::Html,
         Runs::Inline},
        {"GET", E::kMinimumFee, [](ServiceContext& c, const Fields&) { return minFeeText(c); },
         F::Text, Runs::Inline},
        {"GET", E::kCredits, [](ServiceContext&, const Fields&) { return creditsPage(); },
         F::Html, Runs::Inline},
        {"GET", E::kCreditsUnslashed, [](ServiceContext&, const Fields&) { return creditsPage(); },
         F::Html, Runs::Inline},
        {"GET", E::kQuibPage, [](ServiceContext&, const Fields&) { return quibsPage(); },
         F::Html, Runs::Inline},
        {"GET", kStylesheetPath, [](ServiceContext&, const Fields&) { return stylesheet(); },
         F::Text, Runs::Inline},
        {"GET", kFaqPath, [](ServiceContext&, const Fields&) { return faqPage(); }, F::Html,
         Runs::Inline},
    };
    return routes;
}

bool isFormBody(const HttpRequest& req) {
    // A prefix test, so a type with parameters such as "; charset=UTF-8" still counts as a form.
    return req.header("content-type").rfind("application/x-www-form-urlencoded", 0) == 0;
}

// A page's form posts to the page's own address: the fields of the address and those of the
// body together, each named once.
FieldsOrError pageFormFields(const HttpRequest& req) {
    // Address fields are taken first; each body field is then added, and a name that is already
    // there fails the whole parse. Example: query "fid=a" with body "fid=b" gives the error for
    // "fid".
    FieldsOrError address = parseFormBody(req.query);
    if (!address.fields) return address;
    FieldsOrError form = parseFormBody(req.body);
    if (!form.fields) return form;
    for (auto& [name, value] : form.fields->values)
        if (!address.fields->values.emplace(name, std::move(value)).second)
            return {std::nullopt, "Field \"" + name + "\" is given more than once"};
    return address;
}

// WritesAfterNode reaches this point only when no node pool exists, so it runs on the writers like
// Writes. Inline runs on the calling thread before this returns.
Routed schedule(StorePools pools, Runs runs, std::function<Reply()> work) {
    switch (runs) {
    case Runs::Reads: return Routed::later(pools.reads, std::move(work));
    case Runs::Writes:
    case Runs::WritesAfterNode: return Routed::later(pools.writes, std::move(work));
    case Runs::Inline: break;
    }
    return Routed::now(work());
}

// The fetch waits for a version read without holding a thread; a changed version or a failed
// read leaves the answer to the store.
Routed confirmAndAnswer(ServiceContext& ctx, StorePools pools, const Route& route,
                        IndexCache::Entry entry, Fields fields) {
    // pools is a by-value copy that ends with this call; the pointer names the pool itself, which
    // the later lambdas can still use.
    WorkerPool* reads = &pools.reads;
    return Routed::pending(pools.reads, [&ctx, &route, reads, entry = std::move(entry),
                                         fields = std::move(fields)](Routed::Resume resume) {
        const std::string id = fields[protocol::field::kForumId];
        auto decide = [&ctx, &route, reads, entry, fields, resume = std::move(resume)](
                          std::optional<long long> version, std::exception_ptr error) {
            // A failed read is logged and falls to the store path below, as do a version that
            // differs from the entry's (entry 7, read 8) and an empty version.
            if (error) {
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "shared version read failed: %s\n", e.what());
                }
            } else if (version == entry->version) {
                // Only a version equal to the cached entry's lets the cached index answer without
                // the store.
                return resume(Routed::now(confirmedIndexReply(entry, fields)));
            }
            // The fallback runs the index endpoint itself on the read pool, so it answers from the
            // store.
            resume(Routed::later(*reads,
                                 [&ctx, &route, fields] { return run(ctx, route, fields); }));
        };
        ctx.versions->whenCurrent(id, std::move(decide));
    });
}

Routed routeEndpoint(ServiceContext& ctx, StorePools pools, const Route& route,
                     const HttpRequest& req) {
    // POST routes take their fields from a form body; GET routes take them from the query.
    bool form = std::string(route.method) == "POST";
    if (form && !isFormBody(req))
        return Routed::now(failureReply(
            route.form, "Expected a form body (application/x-www-form-urlencoded)", 415));
    bool pageForm = form && route.form == RefusalForm::Html;
    // Only page forms (POST routes answering in HTML) are checked for a cross-site origin; client
    // endpoints are not.
    if (pageForm && isCrossSitePost(req))
        return Routed::now(failureReply(
            route.form, "This form is only accepted from the service's own pages.", 403));
    // Page forms merge query and body fields; other POSTs read the body alone and GETs read the
    // query alone.
    FieldsOrError parsed = pageForm ? pageFormFields(req) : parseFormBody(form ? req.body : req.query);
    if (!parsed.fields) return Routed::now(failureReply(route.form, parsed.error, 400));
    // The index is the one route that may be answered without scheduling; all other routes skip
    // this block.
    if (std::string(route.path) == protocol::endpoint::kCompiledIndex) {
        // An index the service holds in memory needs no store: answered right here.
        if (auto reply = cachedIndexReply(ctx, *parsed.fields))
            return Routed::now(std::move(*reply));
        // On a shared store, once a shared version read confirms it.
        if (auto entry = entryToConfirm(ctx, *parsed.fields))
            return confirmAndAnswer(ctx, pools, route, std::move(entry), std::move(*parsed.fields));
    }
    // Without a node pool, registrations fall through to schedule and run on the writers.
    if (route.runs == Runs::WritesAfterNode && pools.node) {
        // Timed from arrival, so time spent queued behind a slow node counts too.
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::seconds(ctx.options.ipfsNodeDeadlineSeconds);
        // Example: 4 node threads give room for 64. fetch_add returns the count before adding, so
        // the 65th waiting request sees 64, undoes its increment and is refused with 503. With 0
        // threads, every registration is refused.
        const std::size_t room = kNodeQueuePerThread * static_cast<std::size_t>(ctx.options.ipfsNodeThreads);
        if (ctx.nodeRegistrations.fetch_add(1) >= room) {
            --ctx.nodeRegistrations;
            return Routed::now(failureReply(route.form, protocol::registration::kNodeBusy, 503));
        }
        // The deadline is fixed above, before the request waits in the queue; the fields move into
        // the task.
        return Routed::later(*pools.node, [&ctx, &route, deadline, fields = std::move(*parsed.fields)] {
            Reply reply = guarded(route, [&] { return registerAfterNodeCheck(ctx, fields, deadline); });
            // The count drops after guarded returns, so a failure turned into an answer still
            // frees its place in the queue.
            --ctx.nodeRegistrations;
            return reply;
        });
    }
    // &route stays valid because it points into the static table.
    return schedule(pools, route.runs,
                    [&ctx, &route, fields = std::move(*parsed.fields)] {
                        return run(ctx, route, fields);
                    });
}

// Takes the first multipart part named "file"; no such part gives nullopt. Each call parses the
// whole body again, as partText does.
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
    // A malformed query gives "" rather than an error, so a bad format parameter reads the same as
    // a missing one.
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

// The call name is logged with the error; the answer keeps Kubo's JSON error shape.
Reply kuboReply(ServiceContext& ctx, const std::string& call, const HttpRequest& req) {
    try {
        return kuboCall(ctx, call, req);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s failed: %s\n", call.c_str(), e.what());
        return Reply::json(R"({"Message":"internal error","Code":0,"Type":"error"})", 500);
    }
}

Reply notFound() { return Reply::text("Not found", 404); }

// HEAD is answered as GET without the body (the HTTP layer leaves the body out).
std::string effectiveMethod(const HttpRequest& req) {
    // Every other method passes unchanged, so routes list only GET for anything that can also be
    // read with HEAD.
    return req.method == "HEAD" ? "GET" : req.method;
}


}  // namespace

// Checked in order: gateway and screenshot prefixes collapse to one label each, table paths and
// known Kubo calls keep their own path, and everything else becomes "other", so the number of
// labels stays bounded.
std::string endpointLabel(const std::string& path) {
    if (path.rfind("/ipfs/", 0) == 0) return "/ipfs/";
    if (path.rfind(kScreenshotsPath, 0) == 0) return kScreenshotsPath;
    for (const Route& route : serviceRoutes())
        if (path == route.path) return path;
    if (path.rfind(kKuboApiPrefix, 0) == 0 &&
        kuboCallWrites(path.substr(std::string(kKuboApiPrefix).size())))
        return path;
    if (isOpsPath(path) || path == "/pinning/pinFileToIPFS") return path;
    return "other";
}

HttpServer::Router serviceRouter(ServiceContext& ctx, StorePools pools) {
    // ctx is captured by reference and must outlive the router; pools is copied and holds
    // references to the pools.
    return [&ctx, pools](const HttpRequest& req) -> Routed {
        std::string method = effectiveMethod(req);
        // An IPFS node serves only the stand-ins; a forum service with a node of its own
        // serves only the forum.
        const bool forum = !ctx.options.ipfsNode;
        // Three setups follow. A node serves IPFS only. No node and no API URL serves both forum
        // and IPFS. No node with an API URL serves the forum and, when gatewayUrl is set,
        // redirects gateway fetches.
        const bool ipfs = ctx.options.ipfsNode || ctx.options.ipfsApiUrl.empty();
        for (const Route& route : serviceRoutes())
            if (forum && req.path == route.path && method == route.method)
                return routeEndpoint(ctx, pools, route, req);
        if (forum && method == "GET" && req.path.rfind(kScreenshotsPath, 0) == 0)
            if (auto picture = screenshot(req.path.substr(std::string(kScreenshotsPath).size())))
                return Routed::now(std::move(*picture));
        const std::string gateway = "/ipfs/";
        // Matches "/ipfs/<cid>" only: "/ipfs/abc" passes, while "/ipfs/" and "/ipfs/abc/x" fall
        // through.
        if (method == "GET" && req.path.rfind(gateway, 0) == 0 &&
            req.path.find('/', gateway.size()) == std::string::npos &&
            req.path.size() > gateway.size() && !ipfs && !ctx.options.gatewayUrl.empty()) {
            auto location = gatewayLocation(ctx.options.gatewayUrl, req.path.substr(gateway.size()),
                                            req.query);
            // gatewayLocation gives no location for a path it does not take as a content id.
            if (!location) return Routed::now(Reply::text("Not a content id", 400));
            // The redirect sends the client to the external gateway; this service sends no
            // content.
            Reply moved = Reply::text("The content is served by the IPFS gateway", 302);
            moved.headers.emplace_back("Location", std::move(*location));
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
                    return Routed::now(cached.reply("application/octet-stream"));
            // cid, format and accept are copied because the request is gone by the time the pool
            // runs the task.
            return Routed::later(pools.reads, [&ctx, cid, format, accept] {
                return gatewayReply(ctx, cid, format, accept);
            });
        }
        // Pinning stores content, so it runs on the writers.
        if (method == "POST" && req.path == "/pinning/pinFileToIPFS" && ipfs)
            return Routed::later(pools.writes, [&ctx, req] { return pinataReply(ctx, req); });
        return Routed::now(notFound());
    };
}

HttpServer::Router ipfsApiRouter(ServiceContext& ctx, StorePools pools) {
    return [&ctx, pools](const HttpRequest& req) -> Routed {
        const std::string prefix = kKuboApiPrefix;
        // Anything outside the Kubo prefix is unknown on this port.
        if (req.path.rfind(prefix, 0) != 0) return Routed::now(notFound());
        std::string call = req.path.substr(prefix.size());
        // An empty result means an unknown call and gives 404; a value tells whether the call
        // writes.
        auto writes = kuboCallWrites(call);
        if (!writes) return Routed::now(notFound());
        // Kubo takes every call as a POST (a browser cannot send one across sites unasked).
        if (req.method != "POST")
            return Routed::now(Reply::json(
                R"({"Message":"405 - Method Not Allowed","Code":0,"Type":"error"})", 405));
        // Writing calls go to the writers and others to the readers; the whole request is copied
        // into the task.
        return Routed::later(*writes ? pools.writes : pools.reads,
                             [&ctx, call, req] { return kuboReply(ctx, call, req); });
    };
}

}  // namespace corvada::service
