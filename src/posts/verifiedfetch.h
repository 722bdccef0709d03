#pragma once
// Fetching a post's sealed file from the IPFS gateways and accepting it only when it is exactly
// the content its CID names. Gateways are tried in order; one that cannot be reached, answers
// with a status other than 200 or answers content that does not match is passed over.
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "ipfs/cid.h"

namespace corvada {

struct GatewayReply {
    long status = 0;
    std::string body;  // only for status 200
};

// GET url with the given Accept header (none when empty), at most maxBytes of body. Throws
// corvada::Error with the transport's text when no answer arrives or the body is too long.
using GatewayFetch =
    std::function<GatewayReply(const std::string& url, const std::string& accept, std::size_t maxBytes)>;

// Makes the fetch for one gateway's attempt at one post, so that a deadline covers all the
// requests of that attempt and the next gateway starts afresh.
using GatewayFetchFactory = std::function<GatewayFetch()>;

class TransferControl;

// The fetch the client uses: boundedGet of the transport, reporting to control when given and
// giving a gateway up when it is slower than the configured pace (MinRate, RateGrace,
// PostDeadline, AnswerDeadline). A cancel raises TransferCancelled, which passes through fetchVerifiedPost
// untouched.
GatewayFetchFactory networkGatewayFetch(TransferControl* control = nullptr);

inline constexpr const char* kContentMismatchText =
    "The content did not match its address: the gateway may be faulty or hostile";

struct VerifiedPost {
    std::string bytes;                 // the sealed file, checked against the CID
    std::string gateway;               // the prefix that served it
    std::vector<std::string> passedOver;  // "<prefix>: <reason>" for each gateway that failed first
};

// How the last gateway tried failed, for the words and the advice the member reads.
enum class GatewayFailure {
    NoGateway,    // none is configured
    Unreachable,  // no connection, or no answer at all
    TooSlow,      // slower than the pace (MinRate) or past the deadline (PostDeadline)
    NotFound,     // answered 404 or 410: it does not have the post
    Refused,      // answered another status than 200
    Mismatch,     // sent content that is not the post
    Other,        // another transport failure (an answer too large, a proxy, TLS ...)
};

struct PostUnavailable {
    std::string lastReason;            // the last gateway's failure, ready to show
    GatewayFailure why = GatewayFailure::NoGateway;
    std::string lastGateway;           // the prefix of the last gateway tried
    long status = 0;                   // its answer's status, for NotFound and Refused
    int gatewaysTried = 0;
};

// One message in words for a post no gateway delivered: what happened, what to try, the last
// gateway's own reason, and whom to ask when it persists.
std::string unavailablePostText(const PostUnavailable& failure, const std::string& supportEmail);

using PostFetchOutcome = std::variant<VerifiedPost, PostUnavailable>;

// gateways are address prefixes that the CID's text is appended to.
PostFetchOutcome fetchVerifiedPost(const ipfs::Cid& cid, const std::vector<std::string>& gateways,
                                   const GatewayFetchFactory& fetchFor);

// The configured gateway followed by the further ones from a comma-separated list (blanks
// trimmed, empty entries and repeats dropped).
std::vector<std::string> gatewayList(const std::string& primary, const std::string& fallbacks);

}  // namespace corvada
