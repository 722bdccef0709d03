// corvada-service's configuration file and command line. Properties: a configuration text
// that is accepted leaves every value within its documented range; a command line is an
// error with a message, help, or a run whose values are within range. The input is the INI
// text; its lines, split at NUL, also serve as the arguments (never --config, which reads a
// file).
#include <set>

#include "fuzzsupport.h"
#include "service/options.h"

using namespace corvada;
using namespace corvada::fuzz;
using namespace corvada::service;

namespace {

std::string rangeProblem(const Options& o) {
    if (o.port < 0 || o.port > 65535) return "port";
    if (o.ipfsApiPort < 0 || o.ipfsApiPort > 65535) return "ipfs api port";
    if (o.threads < 1 || o.threads > 256) return "threads";
    if (o.maxBodyBytes < 1024) return "max body bytes";
    if (o.postingCostQuibs < 0 || o.setupFeeQuibs < 0 || o.indexOffset < 0 ||
        o.pinTokenLifetimeSeconds < 0)
        return "negative amount";
    static const std::set<std::string> choices{"alternate", "pinata", "infura"};
    if (!choices.count(o.pinningChoice)) return "pinning " + printable(o.pinningChoice);
    return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = bytesOf(data, size);

    Options options;
    const std::string problem = applyConfigText(text, options);
    if (problem.empty()) {
        const std::string range = rangeProblem(options);
        FUZZ_CHECK(range.empty(), "accepted configuration out of range: " + range);
    }

    std::vector<std::string> args;
    std::size_t start = 0;
    while (start <= text.size() && args.size() < 16) {
        std::size_t end = text.find('\0', start);
        if (end == std::string::npos) end = text.size();
        args.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    for (const std::string& a : args)
        if (a == "--config") return 0;
    const CommandLine line = parseCommandLine(args);
    switch (line.kind) {
    case CommandLine::Kind::Error:
        FUZZ_CHECK(!line.message.empty(), "an error without a message");
        break;
    case CommandLine::Kind::MintQuibs:
        FUZZ_CHECK(line.quibs >= 1, "minting " + std::to_string(line.quibs) + " Quibs");
        [[fallthrough]];
    case CommandLine::Kind::Serve: {
        const std::string range = rangeProblem(line.options);
        FUZZ_CHECK(range.empty(), "accepted command line out of range: " + range);
        break;
    }
    case CommandLine::Kind::Help: break;
    }
    return 0;
}
