#pragma once
// A plain TCP connection to a loopback service for requests no HTTP client library would send:
// trickled heads, oversized heads, ambiguous framing, half-closed connections. The same over
// TLS (any certificate accepted) for the TLS listener.
#include <chrono>
#include <string>

struct ssl_st;
struct ssl_ctx_st;
struct ssl_session_st;

namespace corvada::service::test {

class RawConnection {
public:
    // Over TLS, `resume` offers an earlier connection's session (see session()).
    explicit RawConnection(int port, bool tls = false, ssl_session_st* resume = nullptr);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool send(const std::string& bytes);  // false once the peer no longer takes data
    void closeSending();                  // half-close: the request is complete
    // Everything received until the peer closes or `wait` passes without a byte.
    std::string receiveAll(std::chrono::milliseconds wait = std::chrono::seconds(10));
    // Whether a receive ended in a reset instead of the peer's orderly close.
    bool wasReset() const { return reset_; }
    // True when the peer closed the connection within `wait`.
    bool closedByPeer(std::chrono::milliseconds wait);
    // TLS: this connection's session, to resume later (the caller frees it with
    // SSL_SESSION_free), and whether this connection resumed one.
    ssl_session_st* session() const;
    bool resumed() const;

private:
    // One receive of up to size bytes: > 0 bytes, 0 the end, < 0 an error.
    long receiveSome(char* buffer, std::size_t size);
    bool pending() const;  // TLS holds bytes already read from the socket

    int fd_ = -1;
    bool reset_ = false;
    ssl_ctx_st* context_ = nullptr;
    ssl_st* tls_ = nullptr;
};

// A throw-away self-signed certificate for 127.0.0.1 and its key, as PEM.
struct TestCertificate {
    std::string certPem, keyPem;
};
TestCertificate selfSignedCertificate();

// The status code of a raw HTTP answer, or 0 when there is none.
int statusOf(const std::string& answer);
// Resident memory of this process in bytes.
long long residentBytes();

}  // namespace corvada::service::test
