#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "net/transport.h"
#include "rawlistener.h"
#include "storage/error.h"
#include "support/loopbackserver.h"
#include "support/recordingdialogs.h"
#include "support/tempdir.h"

using namespace corvada;
using corvada::test::LoopbackServer;

namespace {

struct Seen {
    std::string path, method, body, contentType;
};

// A service whose paths answer with redirects, errors and files, recording what reached it.
class RedirectingService {
public:
    RedirectingService()
        : server_([this](httplib::Server& s) { routes(s); }) {}

    std::string url(const std::string& path) const { return server_.url(path); }
    std::vector<Seen> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    void record(const httplib::Request& req) {
        std::lock_guard lock(mutex_);
        seen_.push_back({req.path, req.method, req.body, req.get_header_value("Content-Type")});
    }

    void routes(httplib::Server& s) {
        // Handlers record before answering, so a client never has an answer before its record.
        auto redirect = [this](int status, std::string to) {
            return [this, status, to](const httplib::Request& req, httplib::Response& res) {
                record(req);
                res.status = status;
                res.set_header("Location", to);
                res.set_content("redirect body", "text/plain");
            };
        };
        auto target = [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content("arrived by " + req.method + " with " + req.body, "text/plain");
        };
        s.Post("/r302", redirect(302, "/target"));
        s.Post("/r303", redirect(303, "/target"));
        s.Post("/r307", redirect(307, "/target"));
        s.Get("/r301", redirect(301, "/file"));
        s.Post("/target", target);
        s.Get("/target", target);
        s.Get("/file", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content(std::string("\x00\x01sealed\xff", 9), "application/octet-stream");
        });
        s.Get(R"(/hops/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const int left = std::stoi(req.matches[1]);
            if (left == 0) return res.set_content("done", "text/plain");
            res.status = 302;
            res.set_header("Location", "/hops/" + std::to_string(left - 1));
        });
        s.Post("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("service broke", "text/plain");
        });
    }

    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
    LoopbackServer server_;
};

}  // namespace

TEST(Redirects, PostFormRepeatsThePostExceptAfterA303) {
    RedirectingService service;
    EXPECT_EQ(postForm(service.url("/r302"), {"a=1 2"}), "arrived by POST with a=1%202");
    EXPECT_EQ(postForm(service.url("/r307"), {"b=3"}), "arrived by POST with b=3");
    EXPECT_EQ(postForm(service.url("/r303"), {"c=4"}), "arrived by GET with ");
    const auto seen = service.seen();
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[1].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[5].method, "GET");
    EXPECT_EQ(seen[5].contentType, "");
}

TEST(Redirects, NotFollowedUnlessTheOperationSaysSo) {
    RedirectingService service;
    EXPECT_EQ(directPost(service.url("/r302"), {"a=1"}, false), "redirect body");
    EXPECT_EQ(service.seen().size(), 1u);
}

TEST(Redirects, SixteenAreFollowedAndTheSeventeenthFails) {
    RedirectingService service;
    EXPECT_EQ(directGet(service.url("/hops/16"), true), "done");
    try {
        directGet(service.url("/hops/17"), true);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Maximum allowed redirects reached : 17");
    }
}

TEST(Answers, AFormPostReturnsAnErrorStatusBodyWithoutRaising) {
    RedirectingService service;
    EXPECT_EQ(postForm(service.url("/fail"), {"x=1"}), "service broke");
}

TEST(Answers, DirectGetAcceptsOnly200) {
    RedirectingService service;
    try {
        directGet(service.url("/missing"), true);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Unexpected response status code: 404");
    }
    // A redirect that is not followed is a final status too.
    EXPECT_THROW(directGet(service.url("/r301"), false), Error);
}

TEST(FetchToFile, WritesOnlyTheFinalAnswerAfterRedirects) {
    RedirectingService service;
    test::RecordingDialogs dialogs;
    test::TempDir dir;
    test::spit(dir.file("out"), "stale content to be truncated");
    EXPECT_FALSE(fetchToFile(service.url("/"), dir.file("out"), "r301").failed());
    EXPECT_EQ(test::slurp(dir.file("out")), std::string("\x00\x01sealed\xff", 9));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(FetchToFile, A404FailsWithItsTextAndLeavesAnEmptyFile) {
    RedirectingService service;
    test::RecordingDialogs dialogs;
    test::TempDir dir;
    test::spit(dir.file("out"), "old");
    const FetchResult result = fetchToFile(service.url("/ipfs/"), dir.file("out"), "bafkreimissing");
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.error, "Unexpected response status code: 404");
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(std::filesystem::exists(dir.file("out")));
    EXPECT_EQ(test::slurp(dir.file("out")), "");
}

TEST(FetchToFile, AnOutputFileThatCannotBeCreatedRaisesBeforeAnyRequest) {
    RedirectingService service;
    test::RecordingDialogs dialogs;
    test::TempDir dir;
    try {
        (void)fetchToFile(service.url("/"), dir.file("no/such/folder/out"), "file");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "No such file or directory");
    }
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(service.seen().empty());
}

TEST(FetchToFile, ConnectionFailuresAreResultsNotRaised) {
    test::RecordingDialogs dialogs;
    test::TempDir dir;
    const int port = test::refusedPort();
    const FetchResult result =
        fetchToFile("http://127.0.0.1:" + std::to_string(port), dir.file("out"), "/x");
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.error, "Connect to 127.0.0.1:" + std::to_string(port) + " failed.");
    EXPECT_TRUE(dialogs.shown.empty());
}
