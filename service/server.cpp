/*
 * Runs the service host. start() first checks that the certificate and key are given together and
 * reads both files. It then opens the store, using a private temporary folder when no path is
 * given, and builds the worker pools and a metrics sampler. Last it starts the main listener, the
 * IPFS API listener (unless an IPFS node URL is given while this host is not the node) and, when
 * metricsPort is not negative, a separate plain-HTTP metrics listener. A throw anywhere in start
 * is recorded for lastError() and undone by release(), which is also what stop() and the
 * destructor do. listenersMutex guards the three listener slots, because the metrics sampler reads
 * their connection counts while listeners are kept or closed.
 */
#include "service/server.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "service/context.h"
#include "service/http/httpserver.h"
#include "service/ledger.h"
#include "service/opsendpoints.h"
#include "service/requestlog.h"
#include "service/routes.h"
#include "service/storeengines.h"
#include "service/workerpool.h"

namespace corvada::service {

// Holds everything start() creates; store doubles as the "started" mark that start() and the
// operator helpers test.
struct Service::Impl {
    // log is built from options.logRequests, which works only because options is declared before
    // log and so is initialized first.
    explicit Impl(Options o) : options(std::move(o)), log(options.logRequests) {}

    Options options;
    RequestLog log;
    // Stays empty when dbPath was given; release() removes this folder recursively and then clears
    // it.
    std::string privateFolder;  // holds the temporary database when no path was given
    std::unique_ptr<Store> store;
    std::unique_ptr<ServiceContext> ctx;
    // node exists only with an external IPFS node URL on a host that is not itself the node; ops
    // has a single thread.
    std::unique_ptr<WorkerPool> reads, writes, ops, node;
    // Set and taken under listenersMutex: a scrape on one listener counts the others'
    // connections while they start or stop.
    std::mutex listenersMutex;
    // Null until their listener has started, and null for good when that listener is not
    // configured.
    std::unique_ptr<HttpServer> main, ipfsApi, metricsListener;
    // The ports actually bound, read back after each start; metricsPort equals port when there is
    // no separate metrics listener.
    int port = 0, ipfsApiPort = 0, metricsPort = 0;
    std::string error;
    // Set only after every step of start() has succeeded; release() clears it.
    bool running = false;

    // HTTPS is decided by certFile alone, because start() has already rejected a certificate
    // without its key and a key without its certificate.
    bool tls() const { return !options.certFile.empty(); }
    std::optional<HttpServer::Tls> tlsFiles() const;
    HttpLimits limits() const;
    void openStore();
    void startPools();
    HttpServer::Logger loggerFor(const std::string& listener);
    HttpServer::Router withOps(HttpServer::Router inner);
    void startListeners(const std::optional<HttpServer::Tls>& tls);
    void keep(std::unique_ptr<HttpServer>& slot, std::unique_ptr<HttpServer> server);
    void close(std::unique_ptr<HttpServer>& slot);
    void release();
};

namespace {

// Reads the file in binary mode; what names the kind of file in the error, e.g. "cannot read the
// key /path/key.pem".
std::string readWhole(const std::string& path, const char* what) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read the ") + what + " " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Gives nullopt for plain HTTP; otherwise gives the contents of both files, throwing if either
// cannot be read.
std::optional<HttpServer::Tls> Service::Impl::tlsFiles() const {
    if (!tls()) return std::nullopt;
    return HttpServer::Tls{readWhole(options.certFile, "certificate"),
                           readWhole(options.keyFile, "key")};
}

// Every listener gets these same limits, including options.threads network threads each.
HttpLimits Service::Impl::limits() const {
    HttpLimits l;
    l.maxHeadBytes = options.maxHeadBytes;
    l.maxHeaderCount = options.maxHeaderCount;
    l.maxBodyBytes = options.maxBodyBytes;
    l.maxConnections = options.maxConnections;
    l.maxConnectionsPerClient = options.maxConnectionsPerClient;
    l.idleTimeoutSeconds = options.idleTimeoutSeconds;
    l.headTimeoutSeconds = options.headTimeoutSeconds;
    l.listenBacklog = options.listenBacklog;
    l.networkThreads = options.threads;
    return l;
}

void Service::Impl::openStore() {
    std::string path = options.dbPath;
    // With no dbPath, mkdtemp replaces the XXXXXX in place to make a fresh folder under the system
    // temp directory, and the database is service.db inside it.
    if (path.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "corvada-service-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
        // Recorded before the store is opened, so release() removes the folder even when opening
        // the store throws.
        privateFolder = pattern;
        path = privateFolder + "/service.db";
    }
    // The namespace-qualified call reaches the free openStore function, not this member.
    store = corvada::service::openStore(path);
    // ctx refers to *store, so release() must reset ctx before store.
    ctx = std::make_unique<ServiceContext>(options, *store);
    // Alone on a shared store, fetches answer from the cache; becoming alone again, whatever the
    // cache holds from while others wrote is let go.
    store->serveAsInstance([c = ctx.get()] { c->index.forgetAll(); });
}

void Service::Impl::startPools() {
    // observed(name) makes a callback that reports a pool's queue wait in seconds under that name;
    // it holds ctx->metrics by reference, so the pools are reset before ctx.
    auto observed = [this](const char* name) {
        return [&metrics = ctx->metrics, name](double seconds) { metrics.poolWait(name, seconds); };
    };
    reads = std::make_unique<WorkerPool>(options.storeReaders, observed("reads"));
    writes = std::make_unique<WorkerPool>(options.storeWriters, observed("writes"));
    if (!options.ipfsApiUrl.empty() && !options.ipfsNode)
        node = std::make_unique<WorkerPool>(options.ipfsNodeThreads);
    // Readiness probes wait for the store and the IPFS node: on a thread of their own, so a
    // slow node never takes a reader from the members.
    ops = std::make_unique<WorkerPool>(1);
    // Runs at each scrape on a listener thread; release() closes all the listeners before it
    // resets the pools this reads.
    ctx->metrics.addSampler([this](Metrics::Gauges& g) {
        for (auto& [name, pool] : {std::pair{"reads", reads.get()}, std::pair{"writes", writes.get()}}) {
            WorkerPool::Use use = pool->use();
            g.pool(name, static_cast<double>(use.threads), static_cast<double>(use.busy),
                   static_cast<double>(use.queued));
        }
        auto index = ctx->index.stats();
        g.cache("index", static_cast<double>(index.entries), static_cast<double>(index.bytes),
                index.hits, index.misses);
        auto blobs = ctx->blobs.stats();
        g.cache("blobs", static_cast<double>(blobs.entries), static_cast<double>(blobs.bytes),
                blobs.hits, blobs.misses);
        // The lock is needed only here, because keep() and close() change these slots from the
        // threads of start and release.
        std::lock_guard lock(listenersMutex);
        for (auto& [name, server] : {std::pair{"service", main.get()},
                                     std::pair{"ipfs-api", ipfsApi.get()},
                                     std::pair{"metrics", metricsListener.get()}})
            if (server) g.openConnections(name, server->openConnections());
    });
}

// Each listener passes its own label, so the metrics tell service, ipfs-api and metrics traffic
// apart; every request is both logged and counted.
HttpServer::Logger Service::Impl::loggerFor(const std::string& listener) {
    return [this, listener](const std::string& method, const std::string& path, int status,
                            double seconds) {
        log.record(method, path, status);
        ctx->metrics.request(listener, endpointLabel(path), status, seconds);
    };
}

// The operators' paths on a listener that also serves the public endpoints.
HttpServer::Router Service::Impl::withOps(HttpServer::Router inner) {
    return [this, inner = std::move(inner)](const HttpRequest& req) {
        // Operator paths are answered here only while metricsPort is -1; with a metrics listener
        // of their own they fall through to the public router.
        if (options.metricsPort < 0 && isOpsPath(req.path)) return opsRoute(*ctx, *ops, req, true);
        return inner(req);
    };
}

// A concurrent sample sees a slot either empty or holding a server that is already running.
void Service::Impl::keep(std::unique_ptr<HttpServer>& slot, std::unique_ptr<HttpServer> server) {
    std::lock_guard lock(listenersMutex);
    slot = std::move(server);
}

// Stopping joins the listener's threads, which may be waiting for the lock to sample: so the
// listener leaves its slot under the lock and stops outside it.
void Service::Impl::close(std::unique_ptr<HttpServer>& slot) {
    std::unique_ptr<HttpServer> closing;
    {
        std::lock_guard lock(listenersMutex);
        closing = std::move(slot);
    }
    // Destroying the server here, with the lock released, is what stops it and joins its threads.
    closing.reset();
}

void Service::Impl::startListeners(const std::optional<HttpServer::Tls>& tls) {
    // node.get() is null when there is no node pool; the routers keep references to these pools.
    StorePools pools{*reads, *writes, node.get()};
    auto service = std::make_unique<HttpServer>(limits(), withOps(serviceRouter(*ctx, pools)),
                                                loggerFor("service"));
    // Port 0 asks for an ephemeral port; port() then reports the one bound, e.g. 43127.
    service->start(options.host, options.port, tls);
    port = service->port();
    // Kept only once start succeeded; if start throws, the local pointer destroys the server and
    // release() finds the slot empty.
    keep(main, std::move(service));
    // With an IPFS node of its own, the forum service has no IPFS API port.
    if (options.ipfsApiUrl.empty() || options.ipfsNode) {
        auto api = std::make_unique<HttpServer>(limits(), ipfsApiRouter(*ctx, pools),
                                                loggerFor("ipfs-api"));
        api->start(options.host, options.ipfsApiPort, tls);
        ipfsApiPort = api->port();
        keep(ipfsApi, std::move(api));
    }
    // The metrics share the main port unless the block below replaces this value.
    metricsPort = port;
    if (options.metricsPort >= 0) {
        // Plain HTTP: scrapers on the operator's own network rarely hold our certificate.
        auto router = [this](const HttpRequest& req) {
            // Any path that is not an operator path is answered 404 on this listener.
            return isOpsPath(req.path) ? opsRoute(*ctx, *ops, req, false)
                                       : Routed::now(Reply::text("Not found", 404));
        };
        auto own = std::make_unique<HttpServer>(limits(), router, loggerFor("metrics"));
        // An empty metricsHost falls back to the service host.
        own->start(options.metricsHost.empty() ? options.host : options.metricsHost,
                   options.metricsPort, std::nullopt);
        metricsPort = own->port();
        keep(metricsListener, std::move(own));
    }
}

void Service::Impl::release() {
    // Requests still waiting for the store are answered before the connections close.
    for (auto* server : {main.get(), ipfsApi.get(), metricsListener.get()})
        if (server) server->quiesce();
    // The pools are closed only after every listener has quiesced, and before any listener is
    // destroyed.
    for (auto* pool : {node.get(), reads.get(), writes.get(), ops.get()})
        if (pool) pool->close();
    // close() moves each slot out under the lock, so a sample taken on a listener still open skips
    // the ones already gone.
    for (auto* slot : {&metricsListener, &main, &ipfsApi}) close(*slot);
    // The pools are destroyed only after every listener is gone, because the routers hold
    // references to them.
    node.reset();
    reads.reset();
    writes.reset();
    ops.reset();
    if (store) store->stopServing();
    // ctx goes before store because it refers to the store.
    ctx.reset();
    store.reset();
    if (!privateFolder.empty()) {
        std::error_code ignored;
        // A temporary folder that cannot be removed is left behind without failing stop.
        std::filesystem::remove_all(privateFolder, ignored);
        privateFolder.clear();
    }
    // A repeated release finds every member null or empty and changes nothing, so stop() after a
    // failed start, or twice, does no more.
    running = false;
}

Service::Service(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Service::~Service() { stop(); }

bool Service::start() {
    Impl& d = *impl_;
    // Either flag blocks a second start; release() clears both.
    if (d.running || d.store) {
        d.error = "the service is already started";
        return false;
    }
    try {
        // A certificate without its key, or a key without its certificate, is an error; when both
        // are empty the service runs plain HTTP.
        if (d.options.certFile.empty() != d.options.keyFile.empty())
            throw std::runtime_error("a certificate needs its key and a key its certificate");
        // Both files are read before the store opens, so a bad key path fails before any folder or
        // database is created.
        auto tls = d.tlsFiles();
        d.openStore();
        d.startPools();
        d.startListeners(tls);
    } catch (const std::exception& e) {
        d.error = e.what();
        // Undoes whatever part succeeded, e.g. it removes the temporary folder and closes the main
        // listener when the IPFS API port fails to bind.
        d.release();
        return false;
    }
    d.running = true;
    return true;
}

void Service::stop() { impl_->release(); }

std::string Service::lastError() const { return impl_->error; }

int Service::port() const { return impl_->port; }

int Service::ipfsApiPort() const { return impl_->ipfsApiPort; }

static std::string hostForUrl(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

std::string Service::baseUrl() const {
    return std::string(impl_->tls() ? "https" : "http") + "://" + hostForUrl(impl_->options.host) +
           ":" + std::to_string(impl_->port);
}

std::string Service::ipfsApiUrl() const {
    // Uses the same scheme as the main port, because the API listener starts with the same TLS
    // files; ipfsApiPort stays 0 when no API listener was started.
    return std::string(impl_->tls() ? "https" : "http") + "://" + hostForUrl(impl_->options.host) +
           ":" + std::to_string(impl_->ipfsApiPort);
}

std::string Service::gatewayPrefix() const { return baseUrl() + "/ipfs/"; }

int Service::metricsPort() const { return impl_->metricsPort; }

std::string Service::mintQuibs(long quibs) {
    if (!impl_->store) throw std::logic_error("the service is not started");
    // E.g. mintQuibs(0) throws, while mintQuibs(500) creates a code in one write transaction and
    // returns it.
    if (quibs <= 0) throw std::invalid_argument("a Quib code holds a positive number of Quibs");
    std::string code;
    impl_->store->write([&](Connection& db) { code = mintCode(db, quibs); });
    return code;
}

std::optional<long> Service::balance(const std::string& forumId) const {
    if (!impl_->store) return std::nullopt;
    std::optional<long> result;
    impl_->store->read([&](Connection& db) {
        // An unknown forum leaves result empty.
        if (auto forum = findForum(db, forumId)) result = static_cast<long>(forum->balance);
    });
    return result;
}

// False before start().
bool Service::alone() const { return impl_->store && impl_->store->sole(); }

int Service::memberCount(const std::string& forumId) const {
    if (!impl_->store) return 0;
    long long count = 0;
    impl_->store->read([&](Connection& db) { count = corvada::service::memberCount(db, forumId); });
    // The 64-bit count is narrowed to int.
    return static_cast<int>(count);
}

std::string Service::requestLog() const { return impl_->log.text(); }

}  // namespace corvada::service
