// The one reading of request heads: what it accepts and how it frames the body, what it
// refuses and with which status, and chunked bodies read as they arrive.
#include <gtest/gtest.h>

#include "service/http/requesthead.h"

namespace corvada::service {
namespace {

using Verdict = RequestHead::Verdict;
using Body = RequestHead::Body;

// This is the one Host field an HTTP/1.1 head needs to be accepted.
const std::string kHost = "Host: h\r\n";

std::string header(const RequestHead& head, const std::string& name) {
    for (const auto& [n, v] : head.headers)
        if (n == name) return v;
    return "<none>";
}

TEST(RequestHead, AcceptedHeadsAreFramedOnce) {
    const struct {
        const char* why;
        std::string bytes;
        std::string method, target;
        Body body;
        unsigned long long length;
        bool close;
    } cases[] = {
        {"GET", "GET /ipfs/Qm?format=raw HTTP/1.1\r\n" + kHost + "\r\n", "GET",
         "/ipfs/Qm?format=raw", Body::None, 0, false},
        {"POST with a length", "POST /a HTTP/1.1\r\n" + kHost + "Content-Length: 11\r\n\r\n",
         "POST", "/a", Body::Length, 11, false},
        {"the same length twice", "POST /a HTTP/1.1\r\n" + kHost +
         "Content-Length: 2\r\nContent-Length: 2\r\n\r\n", "POST", "/a", Body::Length, 2, false},
        {"chunked", "POST /a HTTP/1.1\r\n" + kHost + "Transfer-Encoding: Chunked\r\n\r\n", "POST",
         "/a", Body::Chunked, 0, false},
        // A trailing blank is optional whitespace around the value: chunked on every path.
        {"chunked and a blank", "POST /a HTTP/1.1\r\n" + kHost +
         "Transfer-Encoding: chunked \r\n\r\n", "POST", "/a", Body::Chunked, 0, false},
        {"absolute form", "GET http://a/minfee.txt HTTP/1.1\r\n" + kHost + "\r\n", "GET",
         "/minfee.txt", Body::None, 0, false},
        {"absolute form without a path", "GET HTTPS://a:8470?x=1 HTTP/1.1\r\n" + kHost + "\r\n",
         "GET", "/?x=1", Body::None, 0, false},
        {"HTTP/1.0 closes", "GET / HTTP/1.0\r\n\r\n", "GET", "/", Body::None, 0, true},
        {"Connection: close", "GET / HTTP/1.1\r\n" + kHost + "Connection: keep-alive, Close\r\n\r\n",
         "GET", "/", Body::None, 0, true},
        {"HEAD", "HEAD / HTTP/1.1\r\n" + kHost + "\r\n", "HEAD", "/", Body::None, 0, false},
        {"empty lines before it", "\r\n\r\nGET / HTTP/1.1\r\n" + kHost + "\r\n", "GET", "/",
         Body::None, 0, false},
        {"a byte above ASCII in a value", "GET / HTTP/1.1\r\n" + kHost + "X: \xc3\xa9\r\n\r\n",
         "GET", "/", Body::None, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // "NEXT" stands for the bytes that follow on the connection. head.length must stop at the
        // blank line that ends the head.
        auto head = parseRequestHead(c.bytes + "NEXT", HeadLimits{});
        ASSERT_EQ(head.verdict, Verdict::Accepted) << head.reason;
        EXPECT_EQ(head.length, c.bytes.size());  // what follows is left where it is
        EXPECT_EQ(head.method, c.method);
        EXPECT_EQ(head.target, c.target);
        EXPECT_EQ(head.body, c.body);
        EXPECT_EQ(head.contentLength, c.length);
        EXPECT_EQ(head.close, c.close);
    }
    // The second argument is default limits. The names are matched in lower case.
    auto head = parseRequestHead("GET / HTTP/1.1\r\nHOST:  h \t\r\nX-Empty:\r\n\r\n", {});
    // The blanks and tab around "h" are trimmed, and an empty value is kept as "".
    EXPECT_EQ(header(head, "host"), "h");  // names lower case, values trimmed
    EXPECT_EQ(header(head, "x-empty"), "");
}

TEST(RequestHead, AHeadNotAllThereIsWaitedFor) {
    const std::string get = "GET / HTTP/1.1\r\n" + kHost + "\r\n";
    // Every prefix of an acceptable head, including the empty one, is Incomplete rather than
    // Refused.
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, get.size() / 2, get.size() - 3,
                            get.size() - 1})
        EXPECT_EQ(parseRequestHead(get.substr(0, cut), {}).verdict, Verdict::Incomplete) << cut;
}

// Every head that a proxy in front could read differently, or that the protocol says to
// refuse, is refused, with its status; none is waited for.
TEST(RequestHead, MalformedHeadsAreRefused) {
    // Each case ends its head with a blank line, or is cut short where the reader can already tell
    // it is wrong.
    const std::string get = "GET / HTTP/1.1\r\n";
    const std::string post = "POST / HTTP/1.1\r\n" + kHost;
    const struct {
        const char* why;
        std::string bytes;
        int status;
    } cases[] = {
        // A request hidden in a body: framing fields another reader would not see.
        {"blank before a colon", post + "Content-Length : 37\r\n\r\n", 400},
        {"folded length", post + "Content-Length:\r\n 37\r\n\r\n", 400},
        {"NUL in a length", post + "Content-Length: 0" + '\0' + "37\r\n\r\n", 400},
        {"blank before the colon of Transfer-Encoding", post + "Transfer-Encoding : chunked\r\n\r\n",
         400},
        {"folded Transfer-Encoding", post + "Transfer-Encoding:\r\n chunked\r\n\r\n", 400},
        {"chunked in HTTP/1.0", "POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        // Line ends.
        {"bare LF", "GET / HTTP/1.1\nHost: a\n\n", 400},
        {"bare LF ending the head", get + kHost + "\n", 400},
        {"bare LF after CR LF", get + "Host: a\r\n\n", 400},
        {"bare CR in a value", get + kHost + "X: a\rb\r\n\r\n", 400},
        {"bare CR ending a line", get + "Host: a\r\r\n\r\n", 400},
        // Field syntax.
        {"blank before the colon", get + kHost + "X-A : b\r\n\r\n", 400},
        {"empty field name", get + kHost + ": b\r\n\r\n", 400},
        {"no colon", get + kHost + "Extra\r\n\r\n", 400},
        {"folded line", get + kHost + "X: a\r\n b\r\n\r\n", 400},
        {"NUL in a value", get + kHost + "X: a" + '\0' + "b\r\n\r\n", 400},
        {"DEL in a value", get + kHost + "X: a\x7f\r\n\r\n", 400},
        {"two Hosts", get + kHost + "Host: b\r\n\r\n", 400},
        {"no Host", get + "\r\n", 400},
        // Request line.
        {"HTTP/0.9, refused before the head ends", "GET /\r\n", 400},
        {"space in the target", "GET /a b HTTP/1.1\r\n" + kHost + "\r\n", 400},
        {"tab in the target", "GET /a\tb HTTP/1.1\r\n" + kHost + "\r\n", 400},
        {"two spaces", "GET  / HTTP/1.1\r\n" + kHost + "\r\n", 400},
        {"byte above ASCII in the target", "GET /\xc3\xa9 HTTP/1.1\r\n" + kHost + "\r\n", 400},
        {"relative target", "GET a/b HTTP/1.1\r\n" + kHost + "\r\n", 400},
        {"absolute form without a host", "GET http:///a HTTP/1.1\r\n" + kHost + "\r\n", 400},
        {"asterisk for GET", "GET * HTTP/1.1\r\n" + kHost + "\r\n", 400},
        {"lower-case version", "GET / http/1.1\r\n" + kHost + "\r\n", 400},
        {"HTTP/2.0", "GET / HTTP/2.0\r\n" + kHost + "\r\n", 505},
        {"method not a token", "G(T / HTTP/1.1\r\n" + kHost + "\r\n", 400},
        // Framing the library refused with its head sent twice.
        {"signed length", post + "Content-Length: +5\r\n\r\n", 400},
        {"25-digit length", post + "Content-Length: 1000000000000000000000000\r\n\r\n", 400},
        {"conflicting lengths", post + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        {"one length written twice differently",
         post + "Content-Length: 1\r\nContent-Length: 01\r\n\r\n", 400},
        {"a list of lengths", post + "Content-Length: 1, 1\r\n\r\n", 400},
        {"length and chunked", post + "Content-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n",
         400},
        {"another coding", post + "Transfer-Encoding: gzip, chunked\r\n\r\n", 400},
        {"chunked twice", post + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n",
         400},
        {"body too large", post + "Content-Length: 33554433\r\n\r\n", 413},
        {"unknown expectation", post + "Content-Length: 1\r\nExpect: 200-ok\r\n\r\n", 417},
    };
    // Each head is refused outright, never answered Incomplete, and carries a reason. Most
    // refusals are 400. The exceptions are 505 for an unsupported version, 413 for a body over the
    // limit and 417 for an unknown Expect.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto head = parseRequestHead(c.bytes, HeadLimits{});
        EXPECT_EQ(head.verdict, Verdict::Refused);
        EXPECT_EQ(head.status, c.status);
        EXPECT_FALSE(head.reason.empty());
    }
}

TEST(RequestHead, LimitsOnSizeAndCount) {
    // The head is capped at 40 bytes and 2 header fields.
    HeadLimits small;
    small.maxHeadBytes = 40;
    small.maxHeaderCount = 2;
    const std::string longLine = "GET /" + std::string(60, 'a');  // no line end yet
    // A 65-byte request line with no line end already exceeds 40 bytes, giving 414.
    EXPECT_EQ(parseRequestHead(longLine, small).status, 414);
    // 16 + 9 + 3 + 30 = 58 bytes of head, still inside the fields, gives 431.
    EXPECT_EQ(parseRequestHead("GET / HTTP/1.1\r\nHost: h\r\nX: " + std::string(30, 'b'), small)
                  .status,
              431);
    // This head is 33 bytes with two fields (Host and A), within both caps.
    EXPECT_EQ(parseRequestHead("GET / HTTP/1.1\r\nHost: h\r\nA: 1\r\n\r\n", small).verdict,
              Verdict::Accepted);
    // At 39 bytes this head fits the byte cap, so its 431 comes from the third field.
    EXPECT_EQ(parseRequestHead("GET / HTTP/1.1\r\nHost: h\r\nA: 1\r\nB: 2\r\n\r\n", small).status,
              431);
}

TEST(ChunkedBody, ReadAsItArrivesAndRefusedWhenMalformed) {
    // The ";name=v" chunk extension is skipped. Hex sizes 4 and 5 give "Wikipedia", and the X-T
    // trailer is read before the final blank line.
    const std::string encoded = "4;name=v\r\nWiki\r\n5\r\npedia\r\n0\r\nX-T: 1\r\n\r\nNEXT";
    ChunkedBody whole(1000);
    ASSERT_EQ(whole.feed(encoded), ChunkedBody::State::Complete);
    EXPECT_EQ(whole.body(), "Wikipedia");
    // length() counts the bytes consumed, which is the encoding without the trailing "NEXT".
    EXPECT_EQ(whole.length(), encoded.size() - 4);

    ChunkedBody pieces(1000);  // the same bytes again each time, with more
    // Every strict prefix of the encoding stays Incomplete, and no prefix is taken as a short
    // body.
    for (std::size_t cut = 1; cut < encoded.size() - 4; ++cut)
        ASSERT_EQ(pieces.feed(std::string_view(encoded).substr(0, cut)),
                  ChunkedBody::State::Incomplete)
            << cut;
    ASSERT_EQ(pieces.feed(encoded), ChunkedBody::State::Complete);
    EXPECT_EQ(pieces.body(), "Wikipedia");

    // With a limit of 1000, the size 0x3e9 = 1001 is 413. The size 10000000000000000 in hex is
    // 16^16 = 2^64, which does not fit 64 bits, so it is 400.
    const struct {
        const char* why;
        std::string bytes;
        int status;
    } bad[] = {
        {"not hex", "x\r\n", 400},
        {"no size", "\r\n", 400},
        {"data longer than its size", "1\r\nab\r\n0\r\n\r\n", 400},
        {"bare LF", "1\nx\r\n0\r\n\r\n", 400},
        {"too large", "3e9\r\n", 413},
        {"size overflowing", "10000000000000000\r\n", 400},
        {"folded trailer", "0\r\n a\r\n\r\n", 400},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.why);
        ChunkedBody body(1000);
        // Each malformed stream is Refused, with its status readable afterwards.
        EXPECT_EQ(body.feed(c.bytes), ChunkedBody::State::Refused);
        EXPECT_EQ(body.status(), c.status);
    }
}

}  // namespace
}  // namespace corvada::service
