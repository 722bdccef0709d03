#include "service/http/httpserver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "service/http/networkloop.h"
#include "service/http/socketaddress.h"

namespace corvada::service {
namespace {

// With reusePort several sockets may listen on the same address; the kernel then spreads new
// connections over them, so each network thread accepts only its own.
int listenOn(const std::string& host, int port, int backlog, bool reusePort,
                    int& boundPort) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string where = host + ":" + std::to_string(port);
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        throw std::runtime_error("cannot listen on " + where + ": unknown address");
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> guard(found, freeaddrinfo);
    int fd = socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                    found->ai_protocol);
    if (fd < 0) throw std::runtime_error("cannot listen on " + where);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (reusePort && setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0) {
        close(fd);
        throw std::runtime_error("cannot listen on " + where + " from several threads");
    }
    if (bind(fd, found->ai_addr, found->ai_addrlen) != 0 || listen(fd, backlog) != 0) {
        close(fd);
        throw std::runtime_error("cannot listen on " + where);
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    boundPort = ntohs(bound.ss_family == AF_INET6
                          ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                          : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return fd;
}

// A server context from PEM text: the certificate (followed by its chain, if any) and its key.
// nullptr when they do not load or do not belong together.
SSL_CTX* tlsContext(const HttpServer::Tls& tls) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context) return nullptr;
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    // Writes may be partial and retried from a buffer that has moved (the answer's record);
    // idle connections give their buffers back.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER |
                                  SSL_MODE_RELEASE_BUFFERS);
    SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION);
    // Each read takes what the socket holds, not a record's 5-byte header and then its rest:
    // a new connection's handshake and request took 9 reads, now about half as many.
    SSL_CTX_set_read_ahead(context, 1);
    // Sessions resume from the tickets clients keep (stateless), so none is kept here: OpenSSL's
    // own cache would hold up to 20,480 of them and be written and pruned on every handshake.
    SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_SERVER | SSL_SESS_CACHE_NO_INTERNAL_STORE);
    bool loaded = false;
    if (BIO* certs = BIO_new_mem_buf(tls.certPem.data(), static_cast<int>(tls.certPem.size()))) {
        if (X509* cert = PEM_read_bio_X509(certs, nullptr, nullptr, nullptr)) {
            loaded = SSL_CTX_use_certificate(context, cert) == 1;
            X509_free(cert);
            while (X509* chain = PEM_read_bio_X509(certs, nullptr, nullptr, nullptr))
                if (SSL_CTX_add_extra_chain_cert(context, chain) != 1) X509_free(chain);
        }
        BIO_free(certs);
    }
    if (BIO* keys = BIO_new_mem_buf(tls.keyPem.data(), static_cast<int>(tls.keyPem.size()))) {
        EVP_PKEY* key = PEM_read_bio_PrivateKey(keys, nullptr, nullptr, nullptr);
        loaded = loaded && key && SSL_CTX_use_PrivateKey(context, key) == 1 &&
                 SSL_CTX_check_private_key(context) == 1;
        if (key) EVP_PKEY_free(key);
        BIO_free(keys);
    } else {
        loaded = false;
    }
    ERR_clear_error();  // the end of the chain reads as an error
    if (!loaded) {
        SSL_CTX_free(context);
        return nullptr;
    }
    return context;
}

}  // namespace

struct HttpServer::Impl {
    Impl(HttpLimits l, Router r, Logger g)
        : limits(l), router(std::move(r)), logger(std::move(g)) {}

    HttpLimits limits;
    Router router;
    Logger logger;
    SSL_CTX* tls = nullptr;
    std::vector<std::unique_ptr<NetworkLoop>> loops;  // one per network thread
    int port = 0;
    std::atomic<bool> quiesced{false};

    // Open connections, in all and per client address, over every network thread. Two threads
    // admitting at the same moment can pass the limits by one connection each.
    mutable std::mutex countMutex;
    unsigned openConnections = 0;
    std::unordered_map<std::string, unsigned> openPerClient;

    bool enter(const sockaddr* address);
    void leave(const std::string& client);
};

bool HttpServer::Impl::enter(const sockaddr* address) {
    std::string client = clientKey(address);
    std::lock_guard lock(countMutex);
    if (openConnections >= limits.maxConnections) return false;
    if (limits.maxConnectionsPerClient != 0) {
        auto found = openPerClient.find(client);
        if (found != openPerClient.end() && found->second >= limits.maxConnectionsPerClient)
            return false;
    }
    ++openConnections;
    ++openPerClient[client];
    return true;
}

void HttpServer::Impl::leave(const std::string& client) {
    std::lock_guard lock(countMutex);
    --openConnections;
    auto found = openPerClient.find(client);
    if (found != openPerClient.end() && --found->second == 0) openPerClient.erase(found);
}

HttpServer::HttpServer(HttpLimits limits, Router router, Logger logger)
    : impl_(std::make_unique<Impl>(limits, std::move(router), std::move(logger))) {}

HttpServer::~HttpServer() { stop(); }

void HttpServer::start(const std::string& host, int port, const std::optional<Tls>& tls) {
    Impl& d = *impl_;
    if (tls) {
        d.tls = tlsContext(*tls);
        if (!d.tls)
            throw std::runtime_error("cannot serve HTTPS on " + host + ":" + std::to_string(port) +
                                     " with the given certificate and key");
    }
    int threads = d.limits.networkThreads > 1 ? d.limits.networkThreads : 1;
    // One loop per network thread, each accepting on its own socket: with one shared listening
    // socket every thread wakes for every new connection and all but one find nothing to accept.
    for (int i = 0; i < threads; ++i) {
        int listener;
        try {
            listener = listenOn(host, i == 0 ? port : d.port, d.limits.listenBacklog,
                                threads > 1, d.port);
        } catch (...) {
            stop();
            throw;
        }
        NetworkLoop::Hooks hooks;
        hooks.enter = [&d](const sockaddr* address) { return d.enter(address); };
        hooks.leave = [&d](const sockaddr* address) { d.leave(clientKey(address)); };
        hooks.route = [&d](const HttpRequest& request) { return d.router(request); };
        hooks.log = d.logger;
        hooks.quiesced = [&d] { return d.quiesced.load(); };
        hooks.tls = d.tls;
        d.loops.push_back(std::make_unique<NetworkLoop>(listener, d.limits, std::move(hooks)));
    }
    std::vector<NetworkLoop*> all;
    for (auto& loop : d.loops) all.push_back(loop.get());
    try {
        for (auto& loop : d.loops) {
            loop->balanceWith(all);
            loop->start();
        }
    } catch (...) {
        stop();
        throw;
    }
}

void HttpServer::quiesce() { impl_->quiesced = true; }

void HttpServer::stop() {
    Impl& d = *impl_;
    d.quiesced = true;
    for (auto& loop : d.loops) loop->stop();
    d.loops.clear();
    if (d.tls) SSL_CTX_free(d.tls);
    d.tls = nullptr;
}

int HttpServer::port() const { return impl_->port; }

std::vector<unsigned> HttpServer::openConnectionsPerThread() const {
    std::vector<unsigned> counts;
    for (const auto& loop : impl_->loops) counts.push_back(loop->openConnections());
    return counts;
}

unsigned HttpServer::openConnections() const {
    std::lock_guard lock(impl_->countMutex);
    return impl_->openConnections;
}

}  // namespace corvada::service
