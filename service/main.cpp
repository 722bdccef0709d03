// corvada-service: the reference service host, or the operator's Quib code minting.
#include <csignal>
#include <cstdio>
#include <iostream>

#include "corvada_version.h"
#include "service/descriptorbudget.h"
#include "service/ledger.h"
#include "service/migratestore.h"
#include "service/options.h"
#include "service/pgstore.h"
#include "service/server.h"
#include "service/storeengines.h"

using namespace corvada::service;

namespace {

int mint(const CommandLine& command) {
    try {
        // Uses the store at the configured path and prints the new code alone on stdout, so it can
        // be captured by a script.
        auto store = openStore(command.options.dbPath);
        std::string code;
        store->write([&](Connection& db) { code = mintCode(db, command.quibs); });
        std::cout << code << "\n";
        return 0;
    } catch (const std::exception& e) {
        // Any failure, from opening the store to minting, exits with status 1.
        std::cerr << "corvada-service: " << e.what() << "\n";
        return 1;
    }
}

int migrate(const CommandLine& command) {
    try {
        // Copies the store from one location to another and reports the row counts per table.
        MigrationCounts n = migrateStore(command.from, command.to);
        std::cout << "copied " << n.codes << " Quib codes, " << n.forums << " forums, "
                  << n.members << " members, " << n.posts << " posts, " << n.tokens
                  << " pin tokens and " << n.blobs << " IPFS blocks\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "corvada-service: " << e.what() << "\n";
        return 1;
    }
}

int serve(const CommandLine& command) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before any thread starts, so only the sigwait below sees them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Checked before the service starts; a non-empty text explains why the descriptor limit does
    // not fit the options.
    if (auto problem = fitDescriptorLimit(command.options); !problem.empty()) {
        std::cerr << "corvada-service: " << problem << "\n";
        return 1;
    }
    Service service(command.options);
    if (!service.start()) {
        std::cerr << "corvada-service: " << service.lastError() << "\n";
        return 1;
    }
    const Options& o = command.options;
    // Three banner forms: this process as IPFS node, the built-in gateway only, or an outside IPFS
    // node's API URL.
    std::string ipfs = o.ipfsNode              ? "IPFS node: gateway " + service.gatewayPrefix()
                       : o.ipfsApiUrl.empty() ? "gateway " + service.gatewayPrefix()
                                              : "IPFS node " + o.ipfsApiUrl;
    std::cerr << "corvada-service: serving " << service.baseUrl() << " (" << ipfs << ")"
              << (service.ipfsApiPort() ? ", IPFS API " + service.ipfsApiUrl() : "")
              << ", store " << displayedLocation(o.dbPath) << "\n";
    int signal = 0;
    // The main thread waits here until SIGINT or SIGTERM arrives, then stops the service and exits
    // 0.
    sigwait(&stopSignals, &signal);
    std::cerr << "corvada-service: stopping\n";
    service.stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // --version is answered only when it is the sole argument; otherwise it goes to the
    // command-line parser.
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::cout << "corvada-service " CORVADA_VERSION_TEXT "\n";
        return 0;
    }
    CommandLine command = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (command.kind) {
    case CommandLine::Kind::Help: std::cout << usageText(); return 0;
    case CommandLine::Kind::Error:
        std::cerr << "corvada-service: " << command.message << "\n\n" << usageText();
        // Usage errors exit with 2, runtime failures with 1.
        return 2;
    case CommandLine::Kind::MintQuibs: return mint(command);
    case CommandLine::Kind::Serve:
    // Both kinds run the same server; the options parsed for each decide whether it acts as IPFS
    // node.
    case CommandLine::Kind::IpfsNode: return serve(command);
    case CommandLine::Kind::MigrateStore: return migrate(command);
    }
    // Reached only for a kind not handled in the switch.
    return 2;
}
