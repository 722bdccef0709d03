/*
 * Decides whether an IPFS node both pins a CID and holds its content, by asking two questions in
 * turn under one shared deadline. checkPinnedAtNode posts pin/ls and hands the answer to
 * readPinList. Only a Pinned verdict there leads to block/get, whose body must hash to the asked
 * CID. notAnswered turns replies that never arrived whole into verdicts, and nodeFault does the
 * same for 5xx answers.
 */
#include "service/pincheck.h"

#include <nlohmann/json.hpp>

#include "ipfs/cid.h"
#include "service/nodeclient.h"

namespace corvada::service {
namespace {

using Verdict = PinCheck::Verdict;

// A Malformed outcome becomes Untrusted; every other outcome that is not an answer becomes
// Unavailable.
PinCheck notAnswered(const NodeReply& reply, const char* question) {
    const Verdict verdict = reply.outcome == NodeReply::Outcome::Malformed ? Verdict::Untrusted
                                                                           : Verdict::Unavailable;
    return {verdict, std::string("the IPFS node's ") + question + ": " + reply.error};
}

// A string member of an error object, "" when absent or not a string.
std::string textOf(const nlohmann::json& json, const char* key) {
    if (!json.is_object()) return "";
    auto it = json.find(key);
    return it != json.end() && it->is_string() ? it->get<std::string>() : "";
}

// The node's Message is added only when the body is an object with a string Message.
PinCheck nodeFault(int status, const char* question, const nlohmann::json& json) {
    const std::string message = textOf(json, "Message");
    return {Verdict::Faulty, std::string("the IPFS node answered ") + std::to_string(status) + " to " +
                                 question + (message.empty() ? "" : ": " + message)};
}

}  // namespace

PinCheck readPinList(const std::string& cid, int status, const std::string& body) {
    const auto asked = ipfs::parseCid(cid);
    if (!asked) return {Verdict::Untrusted, "the asked CID does not read"};
    // Parsing without exceptions gives a discarded value on bad JSON; textOf and is_object both
    // treat it as no object.
    auto json = nlohmann::json::parse(body, nullptr, false);
    // Kubo says "path '<cid>' is not pinned"; its store failing or its own time-out is also a 500.
    if (status >= 500) {
        // Only a 5xx error object whose Message contains "not pinned" means NotPinned; anything
        // else at 5xx is Faulty.
        if (textOf(json, "Type") == "error" && textOf(json, "Message").find("not pinned") != std::string::npos)
            return {Verdict::NotPinned, "not pinned"};
        return nodeFault(status, "pin/ls", json);
    }
    // This comes after the 5xx branch, so a 500 that is not JSON counts as Faulty rather than
    // Untrusted.
    if (!json.is_object()) return {Verdict::Untrusted, "the IPFS node's pin list is not JSON"};
    if (status != 200)
        return {Verdict::Untrusted, "the IPFS node answered " + std::to_string(status) + " to pin/ls"};
    auto keys = json.find("Keys");
    if (keys == json.end() || !keys->is_object())
        return {Verdict::Untrusted, "the IPFS node's pin list has no keys"};
    // A node may spell the CID in another base; what counts is that it is the asked CID.
    for (const auto& [key, value] : keys->items()) {
        // Keys that do not parse as CIDs are skipped, not refused.
        const auto named = ipfs::parseCid(key);
        if (named && *named == *asked) return {Verdict::Pinned, ""};
    }
    return {Verdict::Untrusted, "the IPFS node's pin list does not name the asked CID"};
}

PinCheck checkPinnedAtNode(const std::string& apiUrl, const std::string& cid,
                           std::chrono::steady_clock::time_point deadline) {
    const NodeReply list =
        postToNode(apiUrl, "/api/v0/pin/ls?arg=" + cid + "&type=recursive", deadline, kMaxPinListBytes);
    if (list.outcome != NodeReply::Outcome::Answered) return notAnswered(list, "pin/ls");
    // Any verdict other than Pinned ends the check, so block/get is asked only about listed CIDs.
    if (PinCheck listed = readPinList(cid, list.status, list.body); listed.verdict != Verdict::Pinned)
        return listed;
    const NodeReply block = postToNode(apiUrl, "/api/v0/block/get?arg=" + cid, deadline, kMaxRootBlockBytes);
    if (block.outcome != NodeReply::Outcome::Answered) return notAnswered(block, "block/get");
    if (block.status >= 500)
        return nodeFault(block.status, "block/get",
                         nlohmann::json::parse(block.body, nullptr, false));
    if (block.status != 200)
        return {Verdict::Untrusted, "the IPFS node lists the CID as pinned but answered " +
                                        std::to_string(block.status) + " to block/get"};
    // The CID is parsed again here because readPinList's parsed value is not returned.
    if (const auto asked = ipfs::parseCid(cid); !asked || !ipfs::blockMatches(*asked, block.body))
        return {Verdict::Untrusted, "the IPFS node's block does not hash to the asked CID"};
    return {Verdict::Pinned, ""};
}

}  // namespace corvada::service
