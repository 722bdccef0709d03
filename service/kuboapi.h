#pragma once
// The Kubo RPC API of the IPFS stand-in, for what the node role claims to be: adding files
// (several per request, with Kubo's choices of CID version and leaf type; other chunkers and
// layouts are refused, never ignored), reading them back (cat, block/get, block/stat), pins
// (pin/add, pin/ls with or without a CID), and version and id. Every call is a POST with its
// arguments in the query, as Kubo takes them; errors are Kubo's JSON error objects.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ipfs/dagbuilder.h"
#include "service/context.h"
#include "service/formfields.h"
#include "service/http/httprequest.h"
#include "service/reply.h"

namespace corvada::service {

inline constexpr const char* kKuboApiPrefix = "/api/v0/";

struct KuboAddOptions {
    ipfs::DagLayout layout;
    bool onlyHash = false;  // compute the CIDs, store nothing
};

// The add options of a query, or why they cannot be honoured. cid-version=1 makes leaves raw
// unless raw-leaves says otherwise, as in Kubo.
std::variant<KuboAddOptions, std::string> kuboAddOptions(const Fields& query);

struct KuboFile {
    std::string path;  // as the client named it, percent-decoded; may be ""
    std::string content;
};

// The files of an add request: parts named "file", "file-1", … (a suffix "?mode=…" allowed).
// A directory part or a body that is not multipart is refused with a text.
std::variant<std::vector<KuboFile>, std::string> kuboAddFiles(const HttpRequest& req);

// Whether call ("add", "cat", "pin/ls", …) writes the store; nullopt when it is no call here.
std::optional<bool> kuboCallWrites(const std::string& call);

// Answers call for req (whose path is "/api/v0/" + call).
Reply kuboCall(ServiceContext& ctx, const std::string& call, const HttpRequest& req);

// The node's identity: a peer id ("12D3KooW…") derived from its store, stable across starts.
std::string kuboPeerId(const std::string& storeName);

}  // namespace corvada::service
