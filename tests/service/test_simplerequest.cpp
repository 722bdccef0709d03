// Which requests the network threads answer themselves: only the plain form, whole; every
// other byte sequence goes to the library untouched.
#include <gtest/gtest.h>

#include "service/http/simplerequest.h"

using corvada::service::parseSimpleRequest;
using corvada::service::SimpleLimits;
using Kind = corvada::service::SimpleRequest::Kind;

namespace {

// The GET has a query and an Accept header. The POST body "u=ab&fid=cd" is exactly 11 bytes,
// matching its Content-Length.
const std::string kGet = "GET /ipfs/Qm?format=raw HTTP/1.1\r\nHost: h\r\nAccept: */*\r\n\r\n";
const std::string kPost =
    "POST /get_compiled_index HTTP/1.1\r\nHost: h\r\n"
    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 11\r\n\r\nu=ab&fid=cd";

TEST(SimpleRequest, PlainRequestsAreTakenWholeWithTheirFields) {
    // Extra bytes after the first request must not be taken into it. The reported length lets the
    // caller keep the rest for the next parse.
    auto get = parseSimpleRequest(kGet + "GET /next", SimpleLimits{});
    ASSERT_EQ(get.kind, Kind::Complete);
    EXPECT_EQ(get.length, kGet.size());  // a pipelined next request is left where it is
    EXPECT_EQ(get.request.method, "GET");
    // The target is split at '?' into path and query.
    EXPECT_EQ(get.request.path, "/ipfs/Qm");
    EXPECT_EQ(get.request.query, "format=raw");
    EXPECT_EQ(get.request.header("accept"), "*/*");
    EXPECT_FALSE(get.close);

    auto post = parseSimpleRequest(kPost, SimpleLimits{});
    ASSERT_EQ(post.kind, Kind::Complete);
    EXPECT_EQ(post.length, kPost.size());
    EXPECT_EQ(post.request.body, "u=ab&fid=cd");
    EXPECT_EQ(post.request.header("content-type"), "application/x-www-form-urlencoded");

    // The header name is written in upper case, the value is padded with spaces and a tab, and
    // "Close" sits second in a comma list. {} means the default limits.
    auto closing = parseSimpleRequest(
        "GET /%7Ea HTTP/1.1\r\nHOST:  h \t\r\nConnection: keep-alive, Close\r\n\r\n", {});
    ASSERT_EQ(closing.kind, Kind::Complete);
    EXPECT_TRUE(closing.close);
    // %7E in the target is percent-decoded to '~'.
    EXPECT_EQ(closing.request.path, "/~a");
    EXPECT_EQ(closing.request.header("host"), "h");  // names lower case, values trimmed
}

TEST(SimpleRequest, AHeadOrBodyNotAllThereIsWaitedFor) {
    // The head is cut after one byte, at half, and one byte short of its blank line. None of these
    // is complete yet.
    for (std::size_t cut : {std::size_t{1}, kGet.size() / 2, kGet.size() - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(parseSimpleRequest(kGet.substr(0, cut), {}).kind, Kind::Incomplete);
    }
    // A POST missing the last byte of its body is also waited for.
    EXPECT_EQ(parseSimpleRequest(kPost.substr(0, kPost.size() - 1), {}).kind, Kind::Incomplete);
    // ...but not beyond what a head may be.
    SimpleLimits small;
    // Thirty bytes without an end of head exceed a 20-byte limit, so the parser gives up and hands
    // the bytes over instead of waiting.
    small.maxHeadBytes = 20;
    EXPECT_EQ(parseSimpleRequest(kGet.substr(0, 30), small).kind, Kind::Other);
}

// SCOPED_TRACE puts the case's reason on any failure, so a case that slips through is named.
TEST(SimpleRequest, EverythingElseIsLeftToTheLibrary) {
    const std::string host = "Host: h\r\n";
    // Each entry pairs a reason with bytes that must be reported as Other under default limits.
    const struct {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"HEAD", "HEAD / HTTP/1.1\r\n" + host + "\r\n"},
        {"PUT", "PUT / HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n"},
        {"HTTP/1.0", "GET / HTTP/1.0\r\n" + host + "\r\n"},
        {"absolute form", "GET http://h/ HTTP/1.1\r\n" + host + "\r\n"},
        {"two spaces", "GET  / HTTP/1.1\r\n" + host + "\r\n"},
        {"no Host", "GET / HTTP/1.1\r\n\r\n"},
        {"empty Host", "GET / HTTP/1.1\r\nHost:\r\n\r\n"},
        {"two Hosts", "GET / HTTP/1.1\r\n" + host + host + "\r\n"},
        {"bare LF", "GET / HTTP/1.1\n" + host + "\r\n\r\n"},
        {"CR in a value", "GET / HTTP/1.1\r\n" + host + "X: a\rb\r\n\r\n"},
        {"folded line", "GET / HTTP/1.1\r\n" + host + "X: a\r\n b\r\n\r\n"},
        {"space before colon", "GET / HTTP/1.1\r\n" + host + "X : a\r\n\r\n"},
        {"byte above ASCII", "GET / HTTP/1.1\r\n" + host + "X: \xc3\xa9\r\n\r\n"},
        {"byte above ASCII in target", "GET /\xc3\xa9 HTTP/1.1\r\n" + host + "\r\n"},
        {"chunked", "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n"},
        {"Expect",
         "POST / HTTP/1.1\r\n" + host + "Expect: 100-continue\r\nContent-Length: 1\r\n\r\nx"},
        {"Upgrade", "GET / HTTP/1.1\r\n" + host + "Connection: Upgrade\r\n\r\n"},
        {"POST without length", "POST / HTTP/1.1\r\n" + host + "\r\n"},
        {"GET with a body", "GET / HTTP/1.1\r\n" + host + "Content-Length: 1\r\n\r\nx"},
        {"conflicting lengths",
         "POST / HTTP/1.1\r\n" + host + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nxy"},
        {"signed length", "POST / HTTP/1.1\r\n" + host + "Content-Length: +1\r\n\r\nx"},
        {"one length written twice differently",
         "POST / HTTP/1.1\r\n" + host + "Content-Length: 1\r\nContent-Length: 01\r\n\r\nx"},
        {"body too large for the loop",
         "POST / HTTP/1.1\r\n" + host + "Content-Length: 70000\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(parseSimpleRequest(c.bytes, {}).kind, Kind::Other);
    }
    // With at most two header lines allowed, Host plus A plus B makes three, which is too many.
    SimpleLimits few;
    few.maxHeaderCount = 2;
    EXPECT_EQ(parseSimpleRequest("GET / HTTP/1.1\r\n" + host + "A: 1\r\nB: 2\r\n\r\n", few).kind,
              Kind::Other);
}

}  // namespace
