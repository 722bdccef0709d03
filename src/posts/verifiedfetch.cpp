/*
 * Downloads a post's content from gateway prefixes in turn and accepts only bytes verified against
 * its CID. fetchVerifiedPost takes a new fetch from the factory for each gateway and passes it to
 * fetchFrom. fetchFrom asks for a CAR archive, or goes to blockByBlock, where RawBlockSource
 * requests each block with ?format=raw. Each attempt ends as an Attempt holding either the served
 * bytes or a reason, a GatewayFailure and a status. The first served attempt wins; otherwise the
 * last failure becomes a PostUnavailable, which unavailablePostText turns into the member's
 * message.
 */
#include "posts/verifiedfetch.h"

#include <algorithm>

#include "ipfs/car.h"
#include "ipfs/verify.h"
#include "net/transferpace.h"
#include "net/transport.h"
#include "storage/error.h"
#include "storage/textfile.h"
#include "platform/translation.h"

namespace corvada {
namespace {

// The archive is checked in depth-first order from the root, so that is the order asked for.
constexpr const char* kCarType = "application/vnd.ipld.car; version=1; order=dfs; dups=n";
constexpr const char* kRawType = "application/vnd.ipld.raw";

// One gateway's result: with served set, bytes hold the verified file; otherwise reason, why and
// status describe the failure, and status is nonzero only for an answer other than 200.
struct Attempt {
    bool served = false;
    std::string bytes;
    std::string reason;
    GatewayFailure why = GatewayFailure::Other;
    long status = 0;
};

// A request that got no usable answer: the transport's failure, or a status other than 200.
struct TransportFailure {
    std::string reason;
    GatewayFailure why = GatewayFailure::Other;
    long status = 0;
};

std::string statusText(long status) { return "Unexpected response status code: " + std::to_string(status); }

// 404 and 410 mean the gateway lacks the content; any other status, e.g. 503, is Refused with the
// reason "Unexpected response status code: 503".
TransportFailure statusFailure(long status) {
    return {statusText(status), status == 404 || status == 410 ? GatewayFailure::NotFound : GatewayFailure::Refused,
            status};
}

// No answer arrived, so the status stays 0; a pace breach is TooSlow, and otherwise the error text
// decides between Unreachable and Other.
TransportFailure thrownFailure(const Error& e) {
    if (dynamic_cast<const PaceBreach*>(&e)) return {e.what(), GatewayFailure::TooSlow, 0};
    return {e.what(), meansUnreachable(e.what()) ? GatewayFailure::Unreachable : GatewayFailure::Other, 0};
}

Attempt failedWith(TransportFailure failure) {
    return Attempt{false, "", std::move(failure.reason), failure.why, failure.status};
}

// The fixed mismatch text comes first, then the verifier's detail in parentheses on a line of its
// own.
Attempt mismatch(const std::string& detail) {
    return Attempt{false, "", std::string(kContentMismatchText) + "\n(" + detail + ")", GatewayFailure::Mismatch, 0};
}

Attempt served(std::string bytes) { return Attempt{true, std::move(bytes), "", GatewayFailure::Other, 0}; }

// One block per request, for gateways that do not answer with CAR archives. A transport
// failure is kept apart so that it is not reported as a content mismatch.
class RawBlockSource : public ipfs::BlockSource {
public:
    RawBlockSource(const std::string& prefix, const GatewayFetch& fetch) : prefix_(prefix), fetch_(fetch) {}

    // The failure is recorded before the error is returned, so blockByBlock can tell a failed
    // request from blocks that fail verification; each failing request overwrites the record.
    ipfs::Result<std::string> fetch(const ipfs::Cid& cid, std::size_t maxBytes) override {
        try {
            GatewayReply reply = fetch_(prefix_ + cid.text() + "?format=raw", kRawType, maxBytes);
            if (reply.status != 200) {
                transportFailure_ = statusFailure(reply.status);
                return ipfs::fail(transportFailure_.reason);
            }
            return std::move(reply.body);
        } catch (const Error& e) {
            transportFailure_ = thrownFailure(e);
            return ipfs::fail(transportFailure_.reason);
        }
    }

    const TransportFailure& transportFailure() const { return transportFailure_; }

private:
    // These are references, so the prefix and fetch passed in must outlive the source, which lives
    // only during blockByBlock.
    const std::string& prefix_;
    const GatewayFetch& fetch_;
    TransportFailure transportFailure_;
};

Attempt blockByBlock(const ipfs::Cid& cid, const std::string& prefix, const GatewayFetch& fetch) {
    RawBlockSource source(prefix, fetch);
    auto file = ipfs::assembleFile(cid, source);
    if (file) return served(std::move(file).value());
    // A recorded reason means a request failed, and that failure is reported; only without one is
    // the assembly error a mismatch.
    if (!source.transportFailure().reason.empty()) return failedWith(source.transportFailure());
    return mismatch(file.error());
}

// A raw CID's block is the file; a dag-pb file is asked for as a CAR archive, and a gateway
// that answers otherwise is asked block by block.
Attempt fetchFrom(const ipfs::Cid& cid, const std::string& prefix, const GatewayFetch& fetch) {
    // A raw CID is one block, so no archive is asked for.
    if (cid.codec == ipfs::kRawCodec) return blockByBlock(cid, prefix, fetch);
    GatewayReply reply;
    try {
        // The body is bounded by the CAR limit of the post limits; a thrown Error ends this
        // gateway's attempt without trying block by block.
        reply = fetch(prefix + cid.text() + "?format=car", kCarType, ipfs::kPostLimits.maxCarBytes);
    } catch (const Error& e) {
        return failedWith(thrownFailure(e));
    }
    // A CAR that fails verification is reported as a mismatch and is not asked for again block by
    // block.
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
    // Also reached for any status other than 200: a 404 to the CAR request is asked again per
    // block, and the block's own answer then decides the failure.
    return blockByBlock(cid, prefix, fetch);
}

}  // namespace

GatewayFetchFactory networkGatewayFetch(TransferControl* control) {
    return [control]() -> GatewayFetch {
        // Each call of the factory makes a new fetch with its own pace from postPace(), so all
        // requests to one gateway share a pace and the next gateway starts with a new one.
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
    PostUnavailable failure;
    // With no gateways the loop never runs, so this reason is returned with why still NoGateway
    // and gatewaysTried at 0.
    failure.lastReason = "No IPFS gateway is configured";
    for (const std::string& prefix : gateways) {
        Attempt attempt = fetchFrom(cid, prefix, fetchFor());
        if (attempt.served) return VerifiedPost{std::move(attempt.bytes), prefix, std::move(passedOver)};
        // This uses the reason before it is moved on the next line; later failures overwrite the
        // last* fields, so they describe the final gateway tried.
        passedOver.push_back(prefix + ": " + attempt.reason);
        failure.lastReason = std::move(attempt.reason);
        failure.why = attempt.why;
        failure.lastGateway = prefix;
        failure.status = attempt.status;
        ++failure.gatewaysTried;
    }
    return failure;
}

std::string unavailablePostText(const PostUnavailable& f, const std::string& supportEmail) {
    // The window's own words for it since its first version, kept last.
    const std::string glitch = withValues(translated("PostsController",
                                                     "There has been a glitch in the IPFS fabric!\nIf the error "
                                                     "persists, please contact %1"),
                                          {supportEmail});
    // With no gateway nothing was tried: only the reason and where to set a gateway are shown, and
    // the glitch line is left out.
    if (f.why == GatewayFailure::NoGateway)
        return f.lastReason + "\n\n" +
               translated("VerifiedFetch", "Set IPFS_gateway in the [URLS] section of corvada.ini.");
    std::string what;
    switch (f.why) {
        case GatewayFailure::Unreachable:
            what = translated("VerifiedFetch", "The post could not be downloaded: the IPFS gateway %1 could not be reached.");
            break;
        case GatewayFailure::TooSlow:
            what = translated("VerifiedFetch",
                              "The post could not be downloaded: the IPFS gateway %1 sent it too slowly, so it was "
                              "given up.");
            break;
        case GatewayFailure::NotFound:
            what = translated("VerifiedFetch", "The post could not be downloaded: the IPFS gateway %1 does not have it.");
            break;
        case GatewayFailure::Refused:
            what = translated("VerifiedFetch",
                              "The post could not be downloaded: the IPFS gateway %1 refused it (status %2).");
            break;
        case GatewayFailure::Mismatch:
            what = translated("VerifiedFetch",
                              "The post could not be downloaded: what the IPFS gateway %1 sent is not this post, so "
                              "it was refused.");
            break;
        default:
            what = translated("VerifiedFetch", "The post could not be downloaded from the IPFS gateway %1.");
            break;
    }
    // %1 is the last gateway and %2 its status, which only the Refused text uses; with
    // gatewaysTried at 3, the next line mentions 2 others.
    what = withValues(what, {f.lastGateway, std::to_string(f.status)});
    // (lupdate reads a count only when it is a plain name.)
    if (const int others = f.gatewaysTried - 1; others > 0)
        what += " " + translated("VerifiedFetch", "%n other gateway(s) failed before it.", nullptr, others);

    std::string advice;
    switch (f.why) {
        case GatewayFailure::Unreachable:
            advice = translated("VerifiedFetch",
                                "Check that this computer is online (and any proxy it needs), then try again in a "
                                "while. More gateways can be listed in IPFS_fallback_gateways in the [URLS] section "
                                "of corvada.ini.");
            break;
        case GatewayFailure::TooSlow:
            advice = translated("VerifiedFetch",
                                "Try again in a while. If this gateway is often slow, list a faster one in "
                                "IPFS_fallback_gateways in the [URLS] section of corvada.ini, or lower MinRate in "
                                "its [NETWORK] section.");
            break;
        case GatewayFailure::NotFound:
            advice = translated("VerifiedFetch",
                                "A post that was published a short while ago can take some time to reach a gateway: "
                                "try again in a while, or list more gateways in IPFS_fallback_gateways in the [URLS] "
                                "section of corvada.ini.");
            break;
        // Refused, Mismatch and Other share this advice.
        default:
            advice = translated("VerifiedFetch",
                                "Try again in a while, or list another gateway in IPFS_fallback_gateways in the [URLS] "
                                "section of corvada.ini.");
            break;
    }
    // Four parts separated by blank lines: the gateway's own reason comes third and the glitch
    // text always comes last.
    return what + "\n\n" + advice + "\n\n" + f.lastReason + "\n\n" + glitch;
}

// The primary is put first as given, and a fallback equal to it or to an earlier entry is dropped:
// primary "A" with fallbacks " B, ,A,B" gives A, then B.
std::vector<std::string> gatewayList(const std::string& primary, const std::string& fallbacks) {
    std::vector<std::string> list{primary};
    std::size_t start = 0;
    // Runs once past the last comma so the final entry is read.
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
