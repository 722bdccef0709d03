#include "service/server.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "service/context.h"
#include "service/httpserver.h"
#include "service/ledger.h"
#include "service/requestlog.h"
#include "service/routes.h"
#include "service/store.h"
#include "service/workerpool.h"

namespace corvada::service {

struct Service::Impl {
    explicit Impl(Options o) : options(std::move(o)), log(options.logRequests) {}

    Options options;
    RequestLog log;
    std::string privateFolder;  // holds the temporary database when no path was given
    std::unique_ptr<Store> store;
    std::unique_ptr<ServiceContext> ctx;
    std::unique_ptr<WorkerPool> reads, writes, node;
    std::unique_ptr<HttpServer> main, ipfsApi;
    int port = 0, ipfsApiPort = 0;
    std::string error;
    bool running = false;

    bool tls() const { return !options.certFile.empty(); }
    std::optional<HttpServer::Tls> tlsFiles() const;
    HttpLimits limits() const;
    void openStore();
    void release();
};

namespace {

std::string readWhole(const std::string& path, const char* what) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read the ") + what + " " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::optional<HttpServer::Tls> Service::Impl::tlsFiles() const {
    if (!tls()) return std::nullopt;
    return HttpServer::Tls{readWhole(options.certFile, "certificate"),
                           readWhole(options.keyFile, "key")};
}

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
    if (path.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "corvada-service-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
        privateFolder = pattern;
        path = privateFolder + "/service.db";
    }
    store = corvada::service::openStore(path);
    ctx = std::make_unique<ServiceContext>(options, *store);
}

void Service::Impl::release() {
    // Requests still waiting for the store are answered before the connections close.
    for (auto* server : {main.get(), ipfsApi.get()})
        if (server) server->quiesce();
    if (node) node->close();
    if (reads) reads->close();
    if (writes) writes->close();
    main.reset();
    ipfsApi.reset();
    node.reset();
    reads.reset();
    writes.reset();
    ctx.reset();
    store.reset();
    if (!privateFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(privateFolder, ignored);
        privateFolder.clear();
    }
    running = false;
}

Service::Service(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Service::~Service() { stop(); }

bool Service::start() {
    Impl& d = *impl_;
    if (d.running || d.store) {
        d.error = "the service is already started";
        return false;
    }
    try {
        if (d.options.certFile.empty() != d.options.keyFile.empty())
            throw std::runtime_error("a certificate needs its key and a key its certificate");
        auto tls = d.tlsFiles();
        d.openStore();
        d.reads = std::make_unique<WorkerPool>(d.options.storeReaders);
        d.writes = std::make_unique<WorkerPool>(d.options.storeWriters);
        if (!d.options.ipfsApiUrl.empty() && !d.options.ipfsNode)
            d.node = std::make_unique<WorkerPool>(d.options.ipfsNodeThreads);
        StorePools pools{*d.reads, *d.writes, d.node.get()};
        auto logger = [&log = d.log](const std::string& method, const std::string& path,
                                     int status) { log.record(method, path, status); };
        d.main = std::make_unique<HttpServer>(d.limits(), serviceRouter(*d.ctx, pools), logger);
        d.main->start(d.options.host, d.options.port, tls);
        d.port = d.main->port();
        // With an IPFS node of its own, the forum service has no IPFS API port.
        if (d.options.ipfsApiUrl.empty() || d.options.ipfsNode) {
            d.ipfsApi =
                std::make_unique<HttpServer>(d.limits(), ipfsApiRouter(*d.ctx, pools), logger);
            d.ipfsApi->start(d.options.host, d.options.ipfsApiPort, tls);
            d.ipfsApiPort = d.ipfsApi->port();
        }
    } catch (const std::exception& e) {
        d.error = e.what();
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
    return std::string(impl_->tls() ? "https" : "http") + "://" + hostForUrl(impl_->options.host) +
           ":" + std::to_string(impl_->ipfsApiPort);
}

std::string Service::gatewayPrefix() const { return baseUrl() + "/ipfs/"; }

std::string Service::mintQuibs(long quibs) {
    if (!impl_->store) throw std::logic_error("the service is not started");
    if (quibs <= 0) throw std::invalid_argument("a Quib code holds a positive number of Quibs");
    std::string code;
    impl_->store->write([&](Connection& db) { code = mintCode(db, quibs); });
    return code;
}

std::optional<long> Service::balance(const std::string& forumId) const {
    if (!impl_->store) return std::nullopt;
    std::optional<long> result;
    impl_->store->read([&](Connection& db) {
        if (auto forum = findForum(db, forumId)) result = static_cast<long>(forum->balance);
    });
    return result;
}

int Service::memberCount(const std::string& forumId) const {
    if (!impl_->store) return 0;
    long long count = 0;
    impl_->store->read([&](Connection& db) { count = corvada::service::memberCount(db, forumId); });
    return static_cast<int>(count);
}

std::string Service::requestLog() const { return impl_->log.text(); }

}  // namespace corvada::service
