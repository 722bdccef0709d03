#include "service/server.h"

#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "service/context.h"
#include "service/ledger.h"
#include "service/requestlog.h"
#include "service/routes.h"
#include "service/store.h"

namespace corvada::service {

struct Service::Impl {
    explicit Impl(Options o) : options(std::move(o)), log(options.logRequests) {}

    Options options;
    RequestLog log;
    std::string privateFolder;  // holds the temporary database when no path was given
    std::unique_ptr<Store> store;
    std::unique_ptr<ServiceContext> ctx;
    std::unique_ptr<httplib::Server> main, ipfsApi;
    std::thread mainThread, ipfsApiThread;
    std::atomic<int> listenersEnded{0};
    int port = 0, ipfsApiPort = 0;
    std::string error;
    bool running = false;

    bool tls() const { return !options.certFile.empty(); }
    std::unique_ptr<httplib::Server> makeServer();
    int bind(httplib::Server& server, int wanted);
    void openStore();
    void release();
};

std::unique_ptr<httplib::Server> Service::Impl::makeServer() {
    if (!tls()) return std::make_unique<httplib::Server>();
    auto server = std::make_unique<httplib::SSLServer>(options.certFile.c_str(),
                                                       options.keyFile.c_str());
    if (!server->is_valid())
        throw std::runtime_error("cannot use the certificate " + options.certFile +
                                 " with the key " + options.keyFile);
    return server;
}

int Service::Impl::bind(httplib::Server& server, int wanted) {
    if (wanted == 0) {
        int port = server.bind_to_any_port(options.host);
        if (port > 0) return port;
    } else if (server.bind_to_port(options.host, wanted)) {
        return wanted;
    }
    throw std::runtime_error("cannot listen on " + options.host + ":" + std::to_string(wanted));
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
    store = std::make_unique<Store>(path);
    ctx = std::make_unique<ServiceContext>(options, *store);
}

void Service::Impl::release() {
    if (main) main->stop();
    if (ipfsApi) ipfsApi->stop();
    if (mainThread.joinable()) mainThread.join();
    if (ipfsApiThread.joinable()) ipfsApiThread.join();
    main.reset();
    ipfsApi.reset();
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
    if (impl_->running || impl_->store) {
        impl_->error = "the service is already started";
        return false;
    }
    try {
        if (impl_->options.certFile.empty() != impl_->options.keyFile.empty())
            throw std::runtime_error("a certificate needs its key and a key its certificate");
        impl_->openStore();
        impl_->main = impl_->makeServer();
        impl_->ipfsApi = impl_->makeServer();
        installServiceRoutes(*impl_->main, *impl_->ctx, impl_->log);
        installIpfsApiRoutes(*impl_->ipfsApi, *impl_->ctx, impl_->log);
        impl_->port = impl_->bind(*impl_->main, impl_->options.port);
        impl_->ipfsApiPort = impl_->bind(*impl_->ipfsApi, impl_->options.ipfsApiPort);
    } catch (const std::exception& e) {
        impl_->error = e.what();
        impl_->release();
        return false;
    }
    auto listen = [this](httplib::Server& server) {
        server.listen_after_bind();
        ++impl_->listenersEnded;
    };
    impl_->mainThread = std::thread(listen, std::ref(*impl_->main));
    impl_->ipfsApiThread = std::thread(listen, std::ref(*impl_->ipfsApi));
    // Both sockets already listen (connections queue in the backlog); waiting for the accept
    // loops to run makes stop() reliable right after start().
    while ((!impl_->main->is_running() || !impl_->ipfsApi->is_running()) &&
           impl_->listenersEnded == 0)
        std::this_thread::yield();
    if (impl_->listenersEnded != 0) {
        impl_->error = "a listener ended at once";
        impl_->release();
        return false;
    }
    impl_->running = true;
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
