#include "service/routes.h"

#include <cstdio>
#include <functional>

#include "service/controlpage.h"
#include "service/html.h"
#include "service/ipfsstandins.h"
#include "service/membership.h"
#include "service/posting.h"
#include "service/sitepages.h"

namespace corvada::service {
namespace {

using Endpoint = std::function<Reply(ServiceContext&, const Fields&)>;

// How an endpoint answers a request it cannot serve: with a text, with an empty body (where
// the client reads any text as data), or with the permit's refusal codes.
enum class RefusalForm { Text, Empty, PermitCode, Html };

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

void send(httplib::Response& res, const Reply& reply) {
    res.status = reply.status;
    res.set_content(reply.body, reply.contentType.c_str());
    if (!reply.refusal.empty()) {
        // The reason may quote a field name from the request: keep the header one safe line.
        std::string reason = reply.refusal.substr(0, 200);
        for (char& c : reason)
            if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
        res.set_header("X-Corvada-Refusal", reason);
    }
}

// Runs an endpoint; a store failure becomes the endpoint's own "try again later" answer.
void serve(ServiceContext& ctx, const Endpoint& endpoint, RefusalForm form,
           const FieldsOrError& parsed, httplib::Response& res) {
    if (!parsed.fields) {
        send(res, failureReply(form, parsed.error, 400));
        return;
    }
    try {
        send(res, endpoint(ctx, *parsed.fields));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "request failed: %s\n", e.what());
        send(res, failureReply(form, "The service could not complete this request. Please try "
                                     "again later.", 500));
    }
}

FieldsOrError queryFields(const httplib::Request& req) {
    return fieldsFromPairs({req.params.begin(), req.params.end()});
}

void getRoute(httplib::Server& server, ServiceContext& ctx, const char* path, Endpoint endpoint,
              RefusalForm form) {
    server.Get(path, [&ctx, endpoint, form](const httplib::Request& req, httplib::Response& res) {
        serve(ctx, endpoint, form, queryFields(req), res);
    });
}

// Form posts read their own body: the HTTP library's built-in form parser refuses bodies
// above 8 KiB, and a forum description alone may be 50000 characters.
void formRoute(httplib::Server& server, ServiceContext& ctx, const char* path, Endpoint endpoint,
               RefusalForm form) {
    server.Post(path, [&ctx, endpoint, form](const httplib::Request& req, httplib::Response& res,
                                             const httplib::ContentReader& reader) {
        if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) !=
            0) {
            send(res, failureReply(form, "Expected a form body (application/x-www-form-urlencoded)",
                                   415));
            return;
        }
        std::string body;
        bool tooLarge = false;
        const std::size_t limit = ctx.options.maxBodyBytes;
        bool complete = reader([&](const char* data, size_t length) {
            tooLarge = body.size() + length > limit;
            if (!tooLarge) body.append(data, length);
            return !tooLarge;
        });
        if (!complete || tooLarge) {
            // The HTTP layer refuses a declared length above the limit before we read.
            bool large = tooLarge || req.get_header_value<uint64_t>("Content-Length") > limit;
            send(res, failureReply(form, large ? "The request body is too large"
                                               : "The request body was cut short",
                                   large ? 413 : 400));
            return;
        }
        serve(ctx, endpoint, form, parseFormBody(body), res);
    });
}

std::optional<UploadedFile> uploadedFile(const httplib::Request& req) {
    if (!req.has_file("file")) return std::nullopt;
    auto part = req.get_file_value("file");
    return UploadedFile{part.filename, part.content};
}

void commonSettings(httplib::Server& server, ServiceContext& ctx, RequestLog& log) {
    server.set_payload_max_length(ctx.options.maxBodyBytes);
    int threads = ctx.options.threads > 0 ? ctx.options.threads : 1;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_logger([&log](const httplib::Request& req, const httplib::Response& res) {
        log.record(req.method, req.path, res.status);
    });
    // Answers the HTTP layer makes itself (unknown path, body too large) get a readable text;
    // deliberate empty refusals keep their empty body.
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty() || res.has_header("X-Corvada-Refusal"))
            return httplib::Server::HandlerResponse::Unhandled;
        std::string text = res.status == 404   ? "Not found"
                           : res.status == 413 ? "The request body is too large"
                                               : "The request could not be served (status " +
                                                     std::to_string(res.status) + ")";
        res.set_content(text, "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    }));
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res,
                                    std::exception_ptr) {
        res.status = 500;
        res.set_content("The service could not complete this request", "text/plain; charset=utf-8");
    });
}

}  // namespace

void installServiceRoutes(httplib::Server& server, ServiceContext& ctx, RequestLog& log) {
    commonSettings(server, ctx, log);
    getRoute(server, ctx, "/checkNewForum.php", checkNewForum, RefusalForm::Text);
    formRoute(server, ctx, "/createNewForum.php", createNewForum, RefusalForm::Text);
    formRoute(server, ctx, "/joinForum.php", joinForum, RefusalForm::Text);
    getRoute(server, ctx, "/getdescrip.php", getDescription, RefusalForm::Empty);
    getRoute(server, ctx, "/readDesc.php", readDescription, RefusalForm::Empty);
    formRoute(server, ctx, "/addQuibs2Forum.php", addQuibsToForum, RefusalForm::Empty);
    getRoute(server, ctx, "/forumControl.php", forumControlPage, RefusalForm::Html);
    formRoute(server, ctx, "/forumControl.php", forumControlAction, RefusalForm::Html);
    formRoute(server, ctx, "/getcompiledIndex.php", getCompiledIndex, RefusalForm::Empty);
    formRoute(server, ctx, "/verifyuserforum.php", verifyUserForum, RefusalForm::Text);
    formRoute(server, ctx, "/getPiPermit.php", getPostingPermit, RefusalForm::PermitCode);
    formRoute(server, ctx, "/setOnePostIndex.php", setOnePostIndex, RefusalForm::Empty);
    getRoute(server, ctx, "/checkupdate.php",
             [](ServiceContext& c, const Fields& f) { return checkUpdatePage(c, f); },
             RefusalForm::Html);
    getRoute(server, ctx, "/minfee.txt",
             [](ServiceContext& c, const Fields&) { return minFeeText(c); }, RefusalForm::Text);
    for (const char* path : {"/credits/", "/credits"})
        getRoute(server, ctx, path, [](ServiceContext&, const Fields&) { return creditsPage(); },
                 RefusalForm::Html);
    getRoute(server, ctx, "/quibs", [](ServiceContext&, const Fields&) { return quibsPage(); },
             RefusalForm::Html);

    server.Post("/pinning/pinFileToIPFS", [&ctx](const httplib::Request& req,
                                                  httplib::Response& res) {
        try {
            send(res, pinataPin(ctx, req.get_header_value("Authorization"), uploadedFile(req)));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "pinning failed: %s\n", e.what());
            send(res, Reply::json(R"({"error":{"reason":"INTERNAL","details":"try again"}})", 500));
        }
    });
    server.Get(R"(/ipfs/([^/]+))", [&ctx](const httplib::Request& req, httplib::Response& res) {
        try {
            send(res, gatewayGet(ctx, req.matches[1]));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "gateway failed: %s\n", e.what());
            send(res, Reply::text("The gateway could not read its store", 500));
        }
    });
}

void installIpfsApiRoutes(httplib::Server& server, ServiceContext& ctx, RequestLog& log) {
    commonSettings(server, ctx, log);
    server.Post("/api/v0/add", [&ctx](const httplib::Request& req, httplib::Response& res) {
        try {
            send(res, kuboAdd(ctx, uploadedFile(req)));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "add failed: %s\n", e.what());
            send(res, Reply::json(R"({"Message":"internal error","Code":0,"Type":"error"})", 500));
        }
    });
}

}  // namespace corvada::service
