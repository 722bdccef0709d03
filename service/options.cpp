/*
 * Builds the service's Options from the command line and from INI files named by --config. Each
 * setting is a Setter that parses a text value into one field and returns false on a bad value;
 * the [SERVICE] and [SECRETS] keys and the command-line flags are tables of such setters, and many
 * flags reuse the INI setters so both accept the same ranges. parseCommandLine first picks the
 * subcommand, then applies the config files, then the flags, so flags override files, and last
 * checks combinations no single setter can see.
 */
#include "service/options.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "service/formfields.h"
#include "service/nodeclient.h"
#include "service/ipaddress.h"
#include "service/opsendpoints.h"

namespace corvada::service {
namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Strips spaces, tabs and line endings at both ends; an all-blank line becomes "". Example: "
// port = 80\r" gives "port = 80".
std::string trimmed(const std::string& text) {
    auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return "";
    auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

using Setter = std::function<bool(Options&, const std::string&)>;

// "HOST:PORT" ("[::1]:9470" for IPv6): a listener of their own for health and metrics.
bool setMetricsListen(Options& o, const std::string& v) {
    // The last colon separates the port, so unbracketed "::1:9470" also parses; a value without a
    // colon, or with nothing before it as in ":9470", is refused.
    auto colon = v.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string host = v.substr(0, colon);
    // Example: "[::1]:9470" gives host "::1" and port 9470.
    if (host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    auto port = wholeNumber(v.substr(colon + 1), 0, 65535);
    // An empty canonical form is taken as no IP address; nothing is written unless host and port
    // both pass.
    if (!port || canonicalAddress(host).empty()) return false;
    o.metricsHost = host;
    o.metricsPort = static_cast<int>(*port);
    return true;
}

// Addresses separated by commas or blanks, each an IP address.
bool setMetricsAllow(Options& o, const std::string& v) {
    std::vector<std::string> addresses;
    std::string item;
    std::istringstream words(v);
    while (std::getline(words, item, ',')) {
        std::istringstream blanks(item);
        std::string address;
        while (blanks >> address) {
            std::string canonical = canonicalAddress(address);
            if (canonical.empty()) return false;
            // Stored canonical so opsClientAllowed can compare it with the canonicalised client
            // address.
            addresses.push_back(canonical);
        }
    }
    o.metricsAllow = std::move(addresses);
    return true;
}

// text, secret and number build Setters from pointers to members, so each table entry names its
// field only once.
Setter text(std::string Options::*member) {
    return [member](Options& o, const std::string& v) {
        o.*member = v;
        return true;
    };
}

Setter secret(std::string ServiceSecrets::*member) {
    return [member](Options& o, const std::string& v) {
        o.secrets.*member = v;
        return true;
    };
}

template <class T>
Setter number(T Options::*member, long long low, long long high) {
    // wholeNumber yields nothing outside [low, high]; then the field keeps its previous value and
    // the setter fails. Example: port "70000" is refused.
    return [member, low, high](Options& o, const std::string& v) {
        auto n = wholeNumber(v, low, high);
        if (n) o.*member = static_cast<T>(*n);
        return n.has_value();
    };
}

const std::map<std::string, Setter>& serviceKeys() {
    // Built once on first use; keys are lower case because applyConfigText lowercases each key
    // before lookup.
    static const std::map<std::string, Setter> keys = {
        {"host", text(&Options::host)},
        {"port", number(&Options::port, 0, 65535)},
        {"ipfsapiport", number(&Options::ipfsApiPort, 0, 65535)},
        {"database", text(&Options::dbPath)},
        {"ipfsapi", text(&Options::ipfsApiUrl)},
        {"gateway", text(&Options::gatewayUrl)},
        {"certfile", text(&Options::certFile)},
        {"keyfile", text(&Options::keyFile)},
        {"postingcostquibs", number(&Options::postingCostQuibs, 0, 1000000000000)},
        {"setupfeequibs", number(&Options::setupFeeQuibs, 0, 1000000000000)},
        {"minfeerupees", text(&Options::minFeeRupees)},
        {"pinning",
         [](Options& o, const std::string& v) {
             // Only the three listed spellings are accepted, case-sensitively, unlike the key
             // itself.
             if (v != "alternate" && v != "pinata" && v != "infura") return false;
             o.pinningChoice = v;
             return true;
         }},
        {"indexoffset", number(&Options::indexOffset, 0, 1000000000)},
        {"pintokenlifetime", number(&Options::pinTokenLifetimeSeconds, 0, 1000000000)},
        {"newestbuild", text(&Options::newestBuild)},
        {"threads", number(&Options::threads, 1, 256)},
        {"storereaders", number(&Options::storeReaders, 1, 256)},
        {"storewriters", number(&Options::storeWriters, 1, 256)},
        {"ipfsnodethreads", number(&Options::ipfsNodeThreads, 1, 256)},
        {"blobcachefiles", number(&Options::blobCacheFiles, 0, 65536)},
        {"ipfsnodedeadline", number(&Options::ipfsNodeDeadlineSeconds, 1, 300)},
        {"maxbodybytes", number(&Options::maxBodyBytes, 1024, 1LL << 32)},
        {"maxheadbytes", number(&Options::maxHeadBytes, 1024, 1LL << 24)},
        {"maxheadercount", number(&Options::maxHeaderCount, 8, 10000)},
        {"maxconnections", number(&Options::maxConnections, 1, 1000000)},
        {"maxconnectionsperclient", number(&Options::maxConnectionsPerClient, 0, 1000000)},
        {"idletimeout", number(&Options::idleTimeoutSeconds, 1, 86400)},
        {"headtimeout", number(&Options::headTimeoutSeconds, 1, 86400)},
        {"listenbacklog", number(&Options::listenBacklog, 16, 65535)},
        {"blobcachebytes", number(&Options::blobCacheBytes, 0, 1LL << 40)},
        {"metricslisten", setMetricsListen},
        {"metricsallow", setMetricsAllow},
    };
    return keys;
}

const std::map<std::string, Setter>& secretKeys() {
    // These setters write only options.secrets; keys missing from this table are ignored by
    // applyConfigText.
    static const std::map<std::string, Setter> keys = {
        {"editorrolesalt", secret(&ServiceSecrets::editorRoleSalt)},
        {"viewerrolesalt", secret(&ServiceSecrets::viewerRoleSalt)},
        {"availabilitysalt", secret(&ServiceSecrets::availabilitySalt)},
        {"creationsalt", secret(&ServiceSecrets::creationSalt)},
        {"joinsalt", secret(&ServiceSecrets::joinSalt)},
        {"readdescsalt", secret(&ServiceSecrets::readDescSalt)},
        {"controlsalt", secret(&ServiceSecrets::controlSalt)},
        {"verifysalt", secret(&ServiceSecrets::verifySalt)},
        {"permitsalt", secret(&ServiceSecrets::permitSalt)},
        {"registersalt", secret(&ServiceSecrets::registerSalt)},
    };
    return keys;
}

// Binary mode keeps the bytes as written; trailing carriage returns are removed later by trimmed.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

// Defaults that config files and flags may override; ipfs-node replaces the port default
// afterwards.
Options defaultServeOptions() {
    Options o;
    o.port = kDefaultPort;
    o.ipfsApiPort = kDefaultIpfsApiPort;
    o.dbPath = kDefaultDatabase;
    return o;
}

CommandLine error(const std::string& message) {
    CommandLine c;
    c.kind = CommandLine::Kind::Error;
    c.message = message;
    return c;
}

// migrate-store --from FILE --to URI
CommandLine parseMigrateStore(const std::vector<std::string>& args) {
    // Takes only its two flags, in any order, each with a value; options stay empty and --config
    // is not read. A repeated flag keeps its last value.
    CommandLine c;
    c.kind = CommandLine::Kind::MigrateStore;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if ((args[i] == "--from" || args[i] == "--to") && i + 1 < args.size())
            (args[i] == "--from" ? c.from : c.to) = args[i + 1], ++i;
        else
            return error("migrate-store takes --from FILE --to URI, not " + args[i]);
    }
    if (c.from.empty() || c.to.empty()) return error("migrate-store needs --from FILE and --to URI");
    return c;
}

// The flags that take a value, and where it goes.
const std::map<std::string, Setter>& valueFlags() {
    // --api-port and --ipfs-api-port both set ipfsApiPort, and --gateway-port sets port, giving
    // ipfs-node its own spellings.
    static const std::map<std::string, Setter> flags = {
        {"--host", text(&Options::host)},
        {"--port", number(&Options::port, 0, 65535)},
        {"--ipfs-api-port", number(&Options::ipfsApiPort, 0, 65535)},
        {"--db", text(&Options::dbPath)},
        {"--ipfs-api", text(&Options::ipfsApiUrl)},
        {"--gateway", text(&Options::gatewayUrl)},
        {"--api-port", number(&Options::ipfsApiPort, 0, 65535)},
        {"--gateway-port", number(&Options::port, 0, 65535)},
        {"--cert", text(&Options::certFile)},
        {"--key", text(&Options::keyFile)},
        {"--max-body-bytes", serviceKeys().at("maxbodybytes")},
        {"--max-head-bytes", serviceKeys().at("maxheadbytes")},
        {"--max-header-count", serviceKeys().at("maxheadercount")},
        {"--max-connections", serviceKeys().at("maxconnections")},
        {"--max-connections-per-client", serviceKeys().at("maxconnectionsperclient")},
        {"--idle-timeout", serviceKeys().at("idletimeout")},
        {"--head-timeout", serviceKeys().at("headtimeout")},
        {"--listen-backlog", serviceKeys().at("listenbacklog")},
        {"--threads", serviceKeys().at("threads")},
        {"--store-readers", serviceKeys().at("storereaders")},
        {"--store-writers", serviceKeys().at("storewriters")},
        {"--metrics-listen", serviceKeys().at("metricslisten")},
        {"--metrics-allow", serviceKeys().at("metricsallow")},
        {"--ipfs-node-threads", serviceKeys().at("ipfsnodethreads")},
        {"--ipfs-node-deadline", serviceKeys().at("ipfsnodedeadline")},
    };
    return flags;
}

}  // namespace

std::string applyConfigText(const std::string& iniText, Options& options) {
    std::istringstream lines(iniText);
    std::string line, section;
    while (std::getline(lines, line)) {
        line = trimmed(line);
        // A comment after a value is not stripped: "port = 80 ; note" makes the value "80 ; note".
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            // Section names are case-insensitive, so "[ Service ]" selects the service keys.
            section = lower(trimmed(line.substr(1, line.size() - 2)));
            continue;
        }
        auto eq = line.find('=');
        // A line without '=' is skipped silently. Only the first '=' splits, so "a=b=c" gives key
        // "a" the value "b=c".
        if (eq == std::string::npos) continue;
        std::string key = lower(trimmed(line.substr(0, eq)));
        std::string value = trimmed(line.substr(eq + 1));
        const auto* keys = section == "service" ? &serviceKeys()
                           : section == "secrets" ? &secretKeys()
                                                  : nullptr;
        // Keys in other sections, or before any section header, are ignored.
        if (!keys) continue;
        auto it = keys->find(key);
        // Unknown [SERVICE] keys are typos; [SECRETS] also holds client-only keys.
        if (it == keys->end() && section == "service") return "unknown key " + key + " in [SERVICE]";
        // The first bad value stops reading and is returned; settings from earlier lines stay
        // applied to options.
        if (it != keys->end() && !it->second(options, value))
            return "bad value for " + key + " in [" + section + "]: " + value;
    }
    return "";
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine result;
    result.options = defaultServeOptions();
    std::size_t first = 0;
    // A subcommand is recognised only as the first argument; flags are read from the one after it.
    if (!args.empty() && args[0] == "mint-quibs") {
        result.kind = CommandLine::Kind::MintQuibs;
        first = 1;
    } else if (!args.empty() && args[0] == "ipfs-node") {
        result.kind = CommandLine::Kind::IpfsNode;
        // ipfs-node's port default is set before any config or flag, so either can still change
        // it.
        result.options.port = kDefaultGatewayPort;
        result.options.ipfsNode = true;
        first = 1;
    } else if (!args.empty() && args[0] == "migrate-store") {
        return parseMigrateStore(args);
    }
    // The configuration file first, so command-line flags override it.
    for (std::size_t i = first; i + 1 < args.size(); ++i) {
        if (args[i] != "--config") continue;
        std::string ini;
        if (!readFile(args[i + 1], ini)) return error("cannot read " + args[i + 1]);
        if (auto problem = applyConfigText(ini, result.options); !problem.empty())
            return error(args[i + 1] + ": " + problem);
    }
    bool haveAmount = false;
    for (std::size_t i = first; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // --help wins only when reached first: a bad flag before it ends parsing with an error.
        if (arg == "--help" || arg == "-h") {
            result.kind = CommandLine::Kind::Help;
            return result;
        }
        // --config files were applied already, so here the flag and its value are only stepped
        // over.
        if (arg == "--config" || valueFlags().count(arg)) {
            if (i + 1 >= args.size()) return error(arg + " needs a value");
            if (arg != "--config" && !valueFlags().at(arg)(result.options, args[i + 1]))
                return error("bad value for " + arg + ": " + args[i + 1]);
            ++i;
        } else if (result.kind == CommandLine::Kind::MintQuibs && !haveAmount) {
            auto quibs = wholeNumber(arg, 1, 1000000000000);
            if (!quibs) return error("the amount has to be a whole number of Quibs above 0");
            result.quibs = static_cast<long>(*quibs);
            haveAmount = true;
        } else {
            return error("unknown argument: " + arg);
        }
    }
    if (result.kind == CommandLine::Kind::MintQuibs && !haveAmount)
        return error("mint-quibs needs the amount of Quibs");
    // These checks run on the final values, after files and flags have both been applied.
    if (result.kind == CommandLine::Kind::IpfsNode && !result.options.ipfsApiUrl.empty())
        return error("ipfs-node is the IPFS node: --ipfs-api names another one");
    if (!result.options.ipfsApiUrl.empty() && !isNodeApiUrl(result.options.ipfsApiUrl))
        return error("--ipfs-api needs the node's RPC address as http://host:port");
    return result;
}

std::string usageText() {
    return "Usage:\n"
           "  corvada-service [--host 127.0.0.1] [--port 8470] [--ipfs-api-port 5001]\n"
           "                  [--db FILE] [--cert FILE --key FILE] [--config FILE]\n"
           "                  [--max-head-bytes N] [--max-header-count N] [--max-body-bytes N]\n"
           "                  [--max-connections N] [--max-connections-per-client N]\n"
           "                  [--idle-timeout S] [--head-timeout S] [--listen-backlog N]\n"
           "                  [--threads N] [--store-readers N] [--store-writers N]\n"
           "                  [--ipfs-api URL [--gateway URL] [--ipfs-node-threads N]\n"
           "                   [--ipfs-node-deadline S]]\n"
           "                  [--metrics-listen HOST:PORT] [--metrics-allow ADDRESSES]\n"
           "  corvada-service ipfs-node [--host H] [--api-port 5001] [--gateway-port 8080]\n"
           "                  [--db FILE|URI] [--config FILE] [limits as above]\n"
           "  corvada-service mint-quibs [--db FILE|URI] [--config FILE] AMOUNT\n"
           "  corvada-service migrate-store --from FILE --to URI\n"
           "  corvada-service --help\n"
           "  corvada-service --version\n"
           "\n"
           "Serves the forum service, the product web site pages, a Pinata-compatible pinning\n"
           "endpoint and an IPFS gateway on --port, and a Kubo-compatible add endpoint on\n"
           "--ipfs-api-port. The store is the SQLite file --db (default ./corvada-service.db)\n"
           "or a PostgreSQL database named by a URI (postgresql://...), which several\n"
           "instances may share. With --ipfs-api the IPFS stand-ins run elsewhere (ipfs-node):\n"
           "registrations are checked against that node's pins. migrate-store copies a SQLite\n"
           "store into an empty PostgreSQL one.\n"
           "mint-quibs creates a single-use Quib code worth AMOUNT Quibs (100 Quibs = 1 rupee)\n"
           "in that store and prints it. --config reads [SERVICE] and [SECRETS] from an INI\n"
           "file; see service/README.md for its keys.\n";
}

}  // namespace corvada::service
