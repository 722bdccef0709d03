#include <gtest/gtest.h>

#include "errorof.h"
#include "net/transport.h"
#include "scopedconfig.h"
#include "storage/error.h"
#include "support/loopbackserver.h"
#include "support/recordingproxy.h"
#include "support/tempdir.h"
#include "testpki.h"

using namespace corvada;
using corvada::test::errorOf;

namespace {

class TlsService {
public:
    explicit TlsService(const std::string& subjectAltName)
        : pki_(test::makeTestPki(dir_.path(), subjectAltName)),
          server_([](httplib::Server& s) {
                      s.Post("/hello.php", [](const httplib::Request& req, httplib::Response& res) {
                          res.set_content("hello " + req.get_param_value("who"), "text/plain");
                      });
                  },
                  std::make_unique<httplib::SSLServer>(pki_.serverCertFile.c_str(),
                                                       pki_.serverKeyFile.c_str()),
                  "https") {}

    const test::TestPki& pki() const { return pki_; }
    std::string url(const std::string& path) const { return server_.url(path); }
    std::string peer() const { return "127.0.0.1:" + std::to_string(server_.port()); }

private:
    test::TempDir dir_;
    test::TestPki pki_;
    test::LoopbackServer server_;
};

}  // namespace

TEST(Tls, ServerOfAnUnknownAuthorityIsRefused) {
    TlsService service("IP:127.0.0.1,DNS:localhost");
    const std::string text = errorOf([&] { postForm(service.url("/hello.php"), {"who=x"}); });
    EXPECT_EQ(text.rfind("TLS certificate of " + service.peer() + " could not be verified: ", 0), 0u) << text;
}

TEST(Tls, ConfiguredAuthorityIsTrusted) {
    TlsService service("IP:127.0.0.1,DNS:localhost");
    test::ScopedConfig trusted([&](Config& c) { c.caFile = service.pki().caCertFile; });
    EXPECT_EQ(postForm(service.url("/hello.php"), {"who=you"}), "hello you");
}

TEST(Tls, CertificateForAnotherHostIsRefusedEvenFromATrustedAuthority) {
    TlsService service("DNS:elsewhere.example");
    test::ScopedConfig trusted([&](Config& c) { c.caFile = service.pki().caCertFile; });
    const std::string text = errorOf([&] { postForm(service.url("/hello.php"), {"who=x"}); });
    EXPECT_EQ(text.rfind("TLS certificate of " + service.peer() + " could not be verified: ", 0), 0u) << text;
}

TEST(Tls, UnreadableAuthorityFileIsNamed) {
    TlsService service("IP:127.0.0.1");
    test::ScopedConfig trusted([](Config& c) { c.caFile = "/nonexistent/ca.pem"; });
    EXPECT_EQ(errorOf([&] { postForm(service.url("/hello.php"), {}); }),
              "Could not load the certificate authorities in \"/nonexistent/ca.pem\"");
}

// An https address goes through an HTTP proxy as a CONNECT tunnel to the name, and the
// certificate is still checked end to end against that name.
TEST(Tls, HttpsThroughAnHttpProxyTunnelsToTheNameAndVerifiesIt) {
    TlsService service("DNS:service.test");
    test::RecordingProxy proxy(test::RecordingProxy::Kind::Http, {{"service.test", "127.0.0.1"}});
    const std::string port = service.peer().substr(service.peer().rfind(':'));
    const std::string named = "https://service.test" + port + "/hello.php";
    test::ScopedConfig through([&](Config& c) { c.proxy = proxy.url(); });
    EXPECT_NE(errorOf([&] { postForm(named, {"who=x"}); }).find("could not be verified"), std::string::npos);
    test::ScopedConfig trusted([&](Config& c) { c.caFile = service.pki().caCertFile; });
    EXPECT_EQ(postForm(named, {"who=you"}), "hello you");
    const auto passages = proxy.passages();
    ASSERT_EQ(passages.size(), 2u);
    for (const auto& p : passages) {
        EXPECT_EQ(p.how, "CONNECT");
        EXPECT_EQ(p.target, "service.test" + port);
    }
}
