/*
 * Gives tests a raw loopback TCP connection, optionally wrapped in an OpenSSL client session. The
 * constructor connects and, over TLS, also handshakes; any failure leaves fd_ at -1, and every
 * later call then does nothing. send writes directly. receiveAll and closedByPeer read through
 * receiveSome and pending(), which hide the difference between SSL_read and recv and record a
 * connection reset in reset_. Free helpers build a throw-away self-signed certificate as PEM, read
 * an HTTP status code and measure resident memory.
 */
#include "rawclient.h"

#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace corvada::service::test {

// On a failed handshake, context_ and tls_ can still be allocated; the destructor frees them.
RawConnection::RawConnection(int port, bool tls, ssl_session_st* resume) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd_);
        fd_ = -1;
        return;
    }
    if (!tls) return;
    context_ = SSL_CTX_new(TLS_client_method());
    tls_ = context_ ? SSL_new(context_) : nullptr;
    // The session must be set before SSL_connect so that the handshake offers it; resumed() later
    // tells whether the server took it.
    if (tls_ && resume) SSL_set_session(tls_, resume);
    if (!tls_ || SSL_set_fd(tls_, fd_) != 1 || SSL_connect(tls_) != 1) {
        close(fd_);
        fd_ = -1;
    }
}

RawConnection::~RawConnection() {
    if (tls_) SSL_free(tls_);
    if (context_) SSL_CTX_free(context_);
    if (fd_ >= 0) close(fd_);
}

// Loops because SSL_write and send can each accept fewer bytes than asked. MSG_NOSIGNAL turns a
// write to a closed peer into an error return instead of a SIGPIPE.
bool RawConnection::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        long n = tls_ ? SSL_write(tls_, bytes.data() + sent, static_cast<int>(bytes.size() - sent))
                      : ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
}

// Sends a TCP FIN on the socket below any TLS layer, so no close_notify goes out.
void RawConnection::closeSending() { shutdown(fd_, SHUT_WR); }

// A copy: closing without a close_notify marks the connection's own session as not to be resumed.
ssl_session_st* RawConnection::session() const {
    return tls_ && SSL_get0_session(tls_) ? SSL_SESSION_dup(SSL_get0_session(tls_)) : nullptr;
}

bool RawConnection::resumed() const { return tls_ && SSL_session_reused(tls_) == 1; }

bool RawConnection::pending() const { return tls_ && SSL_pending(tls_) > 0; }

long RawConnection::receiveSome(char* buffer, std::size_t size) {
    // Cleared so that errno 0 after SSL_ERROR_SYSCALL means the socket ended without close_notify,
    // not a value left over from an earlier call.
    errno = 0;
    long n = tls_ ? SSL_read(tls_, buffer, static_cast<int>(size)) : recv(fd_, buffer, size, 0);
    if (n < 0 && errno == ECONNRESET) reset_ = true;
    if (tls_ && n <= 0) {
        int error = SSL_get_error(tls_, static_cast<int>(n));
        if (error == SSL_ERROR_ZERO_RETURN) return 0;
        if (error == SSL_ERROR_SYSCALL && errno == ECONNRESET) reset_ = true;
        if (error == SSL_ERROR_SYSCALL && errno == 0) return 0;  // the end without close_notify
        return -1;
    }
    return n;
}

std::string RawConnection::receiveAll(std::chrono::milliseconds wait) {
    std::string out;
    char buffer[65536];
    pollfd p{fd_, POLLIN, 0};
    // pending() is asked first because bytes TLS has already decrypted sit in OpenSSL's buffer,
    // and poll on the socket would not report them. wait bounds each silent gap, not the whole
    // call.
    while (fd_ >= 0 && (pending() || poll(&p, 1, static_cast<int>(wait.count())) > 0)) {
        long n = receiveSome(buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

bool RawConnection::closedByPeer(std::chrono::milliseconds wait) {
    auto deadline = std::chrono::steady_clock::now() + wait;
    char buffer[4096];
    // Arriving bytes are read and discarded; only a receive returning 0 or an error counts as a
    // close. A poll timeout just loops back to the deadline check.
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd_, POLLIN, 0};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!pending() && poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        if (receiveSome(buffer, sizeof buffer) <= 0) return true;
    }
    return false;
}

TestCertificate selfSignedCertificate() {
    // A 2048-bit RSA key, and a certificate valid for an hour from now whose issuer is its own
    // subject, signed with SHA-256 by that key.
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    auto pem = [](auto write) {
        BIO* bio = BIO_new(BIO_s_mem());
        write(bio);
        char* data = nullptr;
        long size = BIO_get_mem_data(bio, &data);
        // Copied out before BIO_free, since data points into the memory BIO's own buffer.
        std::string text(data, static_cast<std::size_t>(size));
        BIO_free(bio);
        return text;
    };
    TestCertificate out;
    out.certPem = pem([&](BIO* bio) { PEM_write_bio_X509(bio, cert); });
    out.keyPem = pem([&](BIO* bio) {
        PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    });
    X509_free(cert);
    EVP_PKEY_free(key);
    return out;
}

int statusOf(const std::string& answer) {
    if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12) return 0;
    // The three digits after "HTTP/1.x ": in "HTTP/1.1 404 Not Found", positions 9 to 11 hold
    // "404".
    return std::stoi(answer.substr(9, 3));
}

long long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    // The second statm field is resident pages: 1000 pages with a 4096-byte page give 4096000
    // bytes.
    return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace corvada::service::test
