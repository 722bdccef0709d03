#include <gtest/gtest.h>

#include "net/transport.h"
#include "rawlistener.h"
#include "storage/error.h"
#include "app/waitcursor.h"
#include "support/tempdir.h"

using namespace corvada;
using corvada::test::RawListener;

namespace {

std::string okReply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string hostOf(const RawListener& server) { return "127.0.0.1:" + std::to_string(server.port()); }

// The boundary the request announced in its Content-Type header.
std::string boundaryOf(const std::string& request) {
    const std::string marker = "boundary=";
    const size_t at = request.find(marker);
    if (at == std::string::npos) return "";
    return request.substr(at + marker.size(), request.find("\r\n", at) - at - marker.size());
}

std::string bodyOf(const std::string& request) { return request.substr(request.find("\r\n\r\n") + 4); }

}  // namespace

TEST(WireFormat, FormPostIsExactlyTheseBytes) {
    RawListener server({okReply("fine")});
    EXPECT_EQ(postForm(server.url("/p.php"), {"u=a b", "fid=x_y"}), "fine");
    ASSERT_EQ(server.requests().size(), 1u);
    // No User-Agent, no Accept, no Expect; Host carries the port the address names.
    EXPECT_EQ(server.requests()[0],
              "POST /p.php HTTP/1.1\r\n"
              "Host: " + hostOf(server) + "\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\n"
              "Connection: close\r\n"
              "Content-Length: 17\r\n"
              "\r\n"
              "u=a%20b&fid=x%5Fy");
}

TEST(WireFormat, DirectGetSendsNoBodyHeadersAndRootPath) {
    RawListener server({okReply("x")});
    EXPECT_EQ(directGet("http://127.0.0.1:" + std::to_string(server.port()) + "?q=1", false), "x");
    EXPECT_EQ(server.requests().at(0),
              "GET /?q=1 HTTP/1.1\r\nHost: " + hostOf(server) + "\r\nConnection: close\r\n\r\n");
}

TEST(WireFormat, UploadWithBearerHeaderAndFieldsIsExactlyTheseBytes) {
    test::TempDir dir;
    std::string fileBytes("\x00\x01\r\n--not-a-boundary\xff", 22);
    test::spit(dir.file("doc.bin"), fileBytes);
    RawListener server({okReply("{\"IpfsHash\":\"x\"}")});

    const std::string answer = uploadFile(server.url("/pinning/pinFileToIPFS"),
                                          {"Authorization:Bearer tok.en", "x-extra: 1", "X-Extra:2"},
                                          {"name=My post", "k=v=w"}, "file", dir.file("doc.bin"));
    EXPECT_EQ(answer, "{\"IpfsHash\":\"x\"}");

    const std::string request = server.requests().at(0);
    const std::string b = boundaryOf(request);
    ASSERT_FALSE(b.empty());
    const std::string body = "--" + b + "\r\n"
        "Content-Disposition: form-data; name=\"name\"\r\n\r\nMy post\r\n"
        "--" + b + "\r\n"
        "Content-Disposition: form-data; name=\"k\"\r\n\r\nv=w\r\n"
        "--" + b + "\r\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"doc.bin\"\r\n"
        "Content-Type: application/octet-string\r\n\r\n" + fileBytes + "\r\n"
        "--" + b + "--\r\n";
    EXPECT_EQ(request,
              "POST /pinning/pinFileToIPFS HTTP/1.1\r\n"
              "Host: " + hostOf(server) + "\r\n"
              "Authorization: Bearer tok.en\r\n"
              "x-extra: 2\r\n"
              "Content-Type: multipart/form-data; boundary=" + b + "\r\n"
              "Connection: close\r\n"
              "Content-Length: " + std::to_string(body.size()) + "\r\n"
              "\r\n" + body);
}

TEST(WireFormat, UploadWithoutFieldsHasOnlyTheFilePart) {
    test::TempDir dir;
    test::spit(dir.file("post.rtf"), "{\\rtf1 x}");
    RawListener server({okReply("ok")});
    uploadFile(server.url("/api/v0/add?quiet"), {}, {}, "file", dir.file("post.rtf"));
    const std::string request = server.requests().at(0);
    const std::string b = boundaryOf(request);
    EXPECT_EQ(bodyOf(request), "--" + b + "\r\n"
              "Content-Disposition: form-data; name=\"file\"; filename=\"post.rtf\"\r\n"
              "Content-Type: application/octet-string\r\n\r\n{\\rtf1 x}\r\n--" + b + "--\r\n");
    EXPECT_NE(request.find("POST /api/v0/add?quiet HTTP/1.1\r\n"), std::string::npos);
}

TEST(WireFormat, LargeUploadIsStreamedWhole) {
    test::TempDir dir;
    std::string fileBytes(3 * 1024 * 1024 + 7, '\0');
    for (size_t i = 0; i < fileBytes.size(); ++i) fileBytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    test::spit(dir.file("big.bin"), fileBytes);
    RawListener server({okReply("ok")});
    EXPECT_EQ(uploadFile(server.url("/up"), {}, {"a=b"}, "file", dir.file("big.bin")), "ok");
    const std::string request = server.requests().at(0);
    const std::string b = boundaryOf(request);
    EXPECT_EQ(bodyOf(request), "--" + b + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nb\r\n"
              "--" + b + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"big.bin\"\r\n"
              "Content-Type: application/octet-string\r\n\r\n" + fileBytes + "\r\n--" + b + "--\r\n");
}

TEST(WireFormat, CredentialsInTheAddressBecomeBasicAuthorizationInsteadOfTheOperations) {
    test::TempDir dir;
    test::spit(dir.file("f"), "z");
    RawListener server({okReply("ok")});
    const std::string address = "http://us%20er:p%40ss@127.0.0.1:" + std::to_string(server.port()) + "/up";
    uploadFile(address, {"Authorization:Bearer dropped"}, {}, "file", dir.file("f"));
    const std::string request = server.requests().at(0);
    // base64("us er:p@ss")
    EXPECT_EQ(request.rfind("POST /up HTTP/1.1\r\nHost: " + hostOf(server) +
                            "\r\nAuthorization: Basic dXMgZXI6cEBzcw==\r\nContent-Type: ", 0), 0u)
        << request;
    EXPECT_EQ(request.find("Bearer"), std::string::npos);
}

TEST(WireFormat, HeaderValuesCannotCarryLineBreaks) {
    test::TempDir dir;
    test::spit(dir.file("f"), "z");
    RawListener server({});
    EXPECT_THROW(uploadFile(server.url("/"), {"X-A:1\r\nX-Injected: 2"}, {}, "file", dir.file("f")), Error);
}

TEST(WireFormat, MissingUploadFileFailsWithTheSystemTextBeforeAnyRequest) {
    RawListener server({});
    try {
        uploadFile(server.url("/"), {}, {}, "file", "/nonexistent/folder/file.bin");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "No such file or directory");
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(WireFormat, ReplyWithoutStatusLineIsAnInvalidProtocolVersion) {
    RawListener server({std::string("FOO/1.0 200 OK\r\n\r\nbody")});
    try {
        postForm(server.url("/"), {});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Invalid protocol version in response: \"FOO/1.0 200 OK\"");
    }
}

TEST(WireFormat, AnswerBodiesStayBytes) {
    const std::string bytes("\xff\xfe\x00\r\n\xc3\xa9", 7);
    RawListener server({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\n" + bytes.substr(0, 3) +
                        "\r\n4\r\n" + bytes.substr(3) + "\r\n0\r\n\r\n"});
    EXPECT_EQ(directPost(server.url("/"), {"a=1"}, false), bytes);
}

// The window shows the busy cursor around a request; the transport never touches it.
TEST(BusyCursor, RequestsLeaveItToTheWindow) {
    std::vector<int> shown;
    waitCursor().installHooks({[] { return TWaitCursor::crDefault; }, [&](int c) { shown.push_back(c); }});
    const std::string refused = "http://127.0.0.1:" + std::to_string(test::refusedPort()) + "/";
    EXPECT_THROW(postForm(refused, {"a=1"}), Error);
    EXPECT_THROW(uploadFile(refused, {}, {}, "file", "/nonexistent/file"), Error);
    EXPECT_THROW(directGet(refused, true), Error);
    waitCursor().installHooks({});
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(waitCursor().count(), 0);
}
