#include "posts/verifiedfetch.h"

#include <algorithm>

#include "ipfs/car.h"
#include "ipfs/verify.h"
#include "net/transferpace.h"
#include "net/transport.h"
#include "storage/error.h"
#include "storage/textfile.h"

namespace corvada {
namespace {

// The archive is checked in depth-first order from the root, so that is the order asked for.
constexpr const char* kCarType = "application/vnd.ipld.car; version=1; order=dfs; dups=n";
constexpr const char* kRawType = "application/vnd.ipld.raw";

struct Attempt {
    bool served = false;
    std::string bytes;
    std::string reason;
};

Attempt unreachable(std::string reason) { return Attempt{false, "", std::move(reason)}; }

Attempt mismatch(const std::string& detail) {
    return Attempt{false, "", std::string(kContentMismatchText) + "\n(" + detail + ")"};
}

Attempt served(std::string bytes) { return Attempt{true, std::move(bytes), ""}; }

std::string statusText(long status) { return "Unexpected response status code: " + std::to_string(status); }

// One block per request, for gateways that do not answer with CAR archives. A transport
// failure is kept apart so that it is not reported as a content mismatch.
class RawBlockSource : public ipfs::BlockSource {
public:
    RawBlockSource(const std::string& prefix, const GatewayFetch& fetch) : prefix_(prefix), fetch_(fetch) {}

    ipfs::Result<std::string> fetch(const ipfs::Cid& cid, std::size_t maxBytes) override {
        try {
            GatewayReply reply = fetch_(prefix_ + cid.text() + "?format=raw", kRawType, maxBytes);
            if (reply.status != 200) {
                transportFailure_ = statusText(reply.status);
                return ipfs::fail(transportFailure_);
            }
            return std::move(reply.body);
        } catch (const Error& e) {
            transportFailure_ = e.what();
            return ipfs::fail(transportFailure_);
        }
    }

    const std::string& transportFailure() const { return transportFailure_; }

private:
    const std::string& prefix_;
    const GatewayFetch& fetch_;
    std::string transportFailure_;
};

Attempt blockByBlock(const ipfs::Cid& cid, const std::string& prefix, const GatewayFetch& fetch) {
    RawBlockSource source(prefix, fetch);
    auto file = ipfs::assembleFile(cid, source);
    if (file) return served(std::move(file).value());
    if (!source.transportFailure().empty()) return unreachable(source.transportFailure());
    return mismatch(file.error());
}

// A raw CID's block is the file; a dag-pb file is asked for as a CAR archive, and a gateway
// that answers otherwise is asked block by block.
Attempt fetchFrom(const ipfs::Cid& cid, const std::string& prefix, const GatewayFetch& fetch) {
    if (cid.codec == ipfs::kRawCodec) return blockByBlock(cid, prefix, fetch);
    GatewayReply reply;
    try {
        reply = fetch(prefix + cid.text() + "?format=car", kCarType, ipfs::kPostLimits.maxCarBytes);
    } catch (const Error& e) {
        return unreachable(e.what());
    }
    if (reply.status == 200 && ipfs::looksLikeCar(reply.body)) {
        auto file = ipfs::verifyCar(cid, reply.body);
        if (file) return served(std::move(file).value());
        return mismatch(file.error());
    }
    // A gateway that ignores the format may have sent the file itself; it counts when it is the
    // file Kubo's default settings give this CID.
    if (reply.status == 200) {
        auto file = ipfs::verifyFileBytes(cid, reply.body);
        if (file) return served(std::move(file).value());
    }
    return blockByBlock(cid, prefix, fetch);
}

}  // namespace

GatewayFetchFactory networkGatewayFetch(TransferControl* control) {
    return [control]() -> GatewayFetch {
        return [control, pace = postPace()](const std::string& url, const std::string& accept,
                                            std::size_t maxBytes) {
            HttpResult result = boundedGet(url, accept, maxBytes, control, &pace);
            return GatewayReply{result.status, std::move(result.body)};
        };
    };
}

PostFetchOutcome fetchVerifiedPost(const ipfs::Cid& cid, const std::vector<std::string>& gateways,
                                   const GatewayFetchFactory& fetchFor) {
    std::vector<std::string> passedOver;
    std::string lastReason = "No IPFS gateway is configured";
    for (const std::string& prefix : gateways) {
        Attempt attempt = fetchFrom(cid, prefix, fetchFor());
        if (attempt.served) return VerifiedPost{std::move(attempt.bytes), prefix, std::move(passedOver)};
        passedOver.push_back(prefix + ": " + attempt.reason);
        lastReason = std::move(attempt.reason);
    }
    return PostUnavailable{std::move(lastReason)};
}

std::vector<std::string> gatewayList(const std::string& primary, const std::string& fallbacks) {
    std::vector<std::string> list{primary};
    std::size_t start = 0;
    while (start <= fallbacks.size()) {
        std::size_t comma = fallbacks.find(',', start);
        if (comma == std::string::npos) comma = fallbacks.size();
        std::string entry = trim(fallbacks.substr(start, comma - start));
        if (!entry.empty() && std::find(list.begin(), list.end(), entry) == list.end())
            list.push_back(std::move(entry));
        start = comma + 1;
    }
    return list;
}

}  // namespace corvada
