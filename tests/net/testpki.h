#pragma once
#include <string>

namespace corvada::test {

// A certificate authority and a server certificate it signed, written as PEM files.
struct TestPki {
    std::string caCertFile;
    std::string serverCertFile;
    std::string serverKeyFile;
};

// subjectAltName is in OpenSSL's configuration syntax, e.g. "IP:127.0.0.1,DNS:localhost".
TestPki makeTestPki(const std::string& folder, const std::string& subjectAltName);

}  // namespace corvada::test
