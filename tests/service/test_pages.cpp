// The service's HTML answers: the header fields that protect the control page's address, the
// one stylesheet, and which form posts the control page accepts.
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "servicefixture.h"
#include "storage/sharedsecrets.h"
#include "support/tempdir.h"

namespace corvada::service::test {
namespace {

class Pages : public ServiceTest {
protected:
    // The ss parameter is md5 of signer, forum id and the control salt. Passing machine(2) instead
    // of the creator gives an address the service answers with 403.
    std::string address(const TestForum& forum, const std::string& signer) {
        return "/forumControl.php?fid=" + forum.id + "&ph=" + forum.phash +
               "&ss=" + md5(signer + forum.id + defaults::kControlSalt);
    }
    // Any method other than GET is sent as a POST, form-encoded unless another type is given.
    httplib::Result send(const std::string& method, const std::string& target,
                         const std::string& body = "", httplib::Headers headers = {},
                         const std::string& type = "application/x-www-form-urlencoded") {
        httplib::Client client(service->baseUrl());
        client.set_read_timeout(60, 0);
        if (method == "GET") return client.Get(target, headers);
        return client.Post(target, headers, body, type);
    }
    // rfind with position 0 is a prefix test: the forum counts as paused when the permit answer
    // for machine(2) starts with "PAUSED".
    bool paused(const TestForum& forum) {
        return permit(forum, machine(2)).rfind("PAUSED", 0) == 0;
    }
};

// Every HTML answer must carry the same headers, including errors (400, 403) and redirects (303).
TEST_F(Pages, EveryHtmlAnswerCarriesTheProtectiveHeaders) {
    TestForum forum = postingForum("HeaderedForum1");
    const std::string mine = address(forum, forum.creator);
    struct Case {
        std::string method, target, body;
        httplib::Headers headers;
        int status;
    } cases[] = {
        {"GET", mine, "", {}, 200},
        {"GET", mine + "&done=pause", "", {}, 200},
        {"GET", address(forum, machine(2)), "", {}, 403},
        {"GET", "/forumControl.php?fid=" + forum.id, "", {}, 400},
        {"POST", mine, "action=stop-membership", {}, 303},
        {"POST", address(forum, machine(2)), "action=pause", {}, 403},
        {"POST", mine, "action=explode", {}, 400},
        {"POST", mine, "action=pause&ph=" + forum.phash, {}, 400},
        {"POST", mine, "action=pause", {{"Sec-Fetch-Site", "cross-site"}}, 403},
        {"GET", "/credits/", "", {}, 200},
        {"GET", "/credits", "", {}, 200},
        {"GET", "/quibs", "", {}, 200},
        {"GET", "/checkupdate.php?b=1.0.0.1", "", {}, 200},
        {"GET", "/checkupdate.php", "", {}, 200},
    };
    // Captures the value of each href, src and action attribute; each must start with "/", so
    // every reference points into this site.
    const std::regex reference(R"re(\b(?:href|src|action)="([^"]*)")re");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.target + " " + c.body);
        auto res = send(c.method, c.target, c.body, c.headers);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
        EXPECT_EQ(res->get_header_value("Referrer-Policy"), "no-referrer");
        EXPECT_EQ(res->get_header_value("Cache-Control"), "no-store");
        EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(res->get_header_value("Content-Security-Policy"),
                  "default-src 'none'; style-src 'self'; form-action 'self'; base-uri 'none'; "
                  "frame-ancestors 'none'");
        // Nothing on a page comes from elsewhere, and nothing needs script or inline style.
        EXPECT_EQ(res->body.find("<script"), std::string::npos);
        // The leading space matches a style attribute rather than other text containing "style".
        EXPECT_EQ(res->body.find(" style="), std::string::npos);
        for (std::sregex_iterator it(res->body.begin(), res->body.end(), reference), end;
             it != end; ++it) {
            EXPECT_EQ((*it)[1].str().rfind("/", 0), 0u) << (*it)[0];
        }
        // Bodiless answers, such as the 303 redirects, are not checked for the stylesheet link.
        if (!res->body.empty()) {
            EXPECT_NE(res->body.find("href=\"/style.css\""), std::string::npos);
        }
    }
}

TEST_F(Pages, TheStylesheetIsServedAsCss) {
    auto css = send("GET", "/style.css");
    EXPECT_EQ(css->status, 200);
    EXPECT_EQ(css->get_header_value("Content-Type"), "text/css; charset=utf-8");
    EXPECT_EQ(css->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_NE(css->body.find(".masthead"), std::string::npos);
}

TEST_F(Pages, ControlFormsCarryOnlyTheActionAndOnlyTheServicesOwnPagesMaySendThem) {
    TestForum forum = postingForum("GuardedForum12");
    const std::string mine = address(forum, forum.creator);
    auto page = send("GET", mine);
    // Every named form control must be called "action", so a form sends nothing but the chosen
    // action. The forum's identifiers stay in the address.
    const std::regex field(R"re(<(?:input|button|select|textarea)\b[^>]*\bname="([^"]*)")re");
    int fields = 0;
    for (std::sregex_iterator it(page->body.begin(), page->body.end(), field), end; it != end;
         ++it, ++fields)
        EXPECT_EQ((*it)[1].str(), "action");
    EXPECT_EQ(fields, 2);  // one form for membership, one for posting

    const std::string origin = service->baseUrl();
    const std::string host = origin.substr(origin.find("://") + 3);
    struct Case {
        httplib::Headers headers;
        bool accepted;
    } cases[] = {
        {{{"Sec-Fetch-Site", "cross-site"}}, false},
        {{{"Sec-Fetch-Site", "same-site"}}, false},
        {{{"Origin", "http://evil.example"}}, false},
        {{{"Origin", "http://" + host + ".evil.example"}}, false},
        {{{"Origin", "not an origin"}}, false},
        // Our own pages post with "Origin: null", their referrer policy hides even the origin.
        {{{"Sec-Fetch-Site", "same-origin"}, {"Origin", "null"}}, true},
        {{{"Origin", origin}}, true},
        {{{"Sec-Fetch-Site", "none"}}, true},
    };
    // Each case posts a pause and then a resume, so the next case starts unpaused. Accepted means
    // a 303 and a paused forum; refused means a 403 and the forum left as it was.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headers.begin()->first + ": " + c.headers.begin()->second);
        auto res = send("POST", mine, "action=pause", c.headers);
        EXPECT_EQ(res->status, c.accepted ? 303 : 403);
        EXPECT_EQ(paused(forum), c.accepted);
        send("POST", mine, "action=resume");
    }
}

// The metainfo's screenshots and FAQ are addresses of the web site: served by these pages,
// the pictures byte for byte the ones in docs/.
TEST_F(Pages, TheMetainfoAddressesAreServed) {
    // CORVADA_TEST_DATA is tests/service/data of the source tree (set by CTest).
    const char* data = std::getenv("CORVADA_TEST_DATA");
    ASSERT_NE(data, nullptr) << "run through ctest, or set CORVADA_TEST_DATA";
    // (Resolved by name: the data folder itself need not exist.)
    const std::string source =
        (std::filesystem::path(data) / "../../..").lexically_normal().string();
    const std::string metainfo =
        corvada::test::slurp(source + "/packaging/example.corvada.Corvada.metainfo.xml");
    // Captures the site path of the FAQ url and of each source-type image in the metainfo.
    const std::regex named(R"(<(url type="faq"|image type="source"[^>]*)>https://www\.corvada\.example(/[^<]*)<)");
    int served = 0;
    for (std::sregex_iterator it(metainfo.begin(), metainfo.end(), named), end; it != end; ++it) {
        const std::string path = (*it)[2];
        SCOPED_TRACE(path);
        auto answer = send("GET", path);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        // The 13 characters of "/screenshots/" are dropped, so "/screenshots/a.png" is compared
        // with docs/a.png.
        if (path.rfind("/screenshots/", 0) == 0) {
            EXPECT_EQ(answer->get_header_value("Content-Type"), "image/png");
            EXPECT_EQ(answer->body, corvada::test::slurp(source + "/docs/" + path.substr(13)));
        } else {
            EXPECT_NE(answer->body.find("<h1>Corvada FAQ</h1>"), std::string::npos) << answer->body;
        }
        ++served;
    }
    EXPECT_EQ(served, 5) << source;  // four screenshots and the FAQ
    // A picture that is not in docs/ answers 404.
    auto missing = send("GET", "/screenshots/no-such-picture.png");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

}  // namespace
}  // namespace corvada::service::test
