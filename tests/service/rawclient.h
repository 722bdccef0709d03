#pragma once
// A plain TCP connection to a loopback service for requests no HTTP client library would send:
// trickled heads, oversized heads, ambiguous framing, half-closed connections.
#include <chrono>
#include <string>

namespace corvada::service::test {

class RawConnection {
public:
    explicit RawConnection(int port);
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

private:
    int fd_ = -1;
    bool reset_ = false;
};

// The status code of a raw HTTP answer, or 0 when there is none.
int statusOf(const std::string& answer);
// Resident memory of this process in bytes.
long long residentBytes();

}  // namespace corvada::service::test
