/*
 * Serves two IPFS endpoints from the store's blobs table: a Pinata-style upload that spends a
 * single-use bearer token and a gateway read by CID. An upload builds its DAG with addFile before
 * any store access, then spends the token and inserts every block in one write transaction, so a
 * file is stored only if its token was consumed. A read first settles the output format, then
 * finds the file under either CID version's spelling, and gatewayBody turns the stored file into a
 * file, block or CAR body.
 */
#include "service/ipfsstandins.h"

#include <nlohmann/json.hpp>

#include <ctime>

#include "service/cid.h"
#include "service/formfields.h"
#include "service/ipfsgateway.h"

namespace corvada::service {
namespace {

// Outside text (a file name) may be any bytes: invalid UTF-8 is replaced, never thrown on.
std::string dumped(const nlohmann::json& value) {
    // Compact output with ensure_ascii off, so non-ASCII text goes out as UTF-8 and invalid bytes
    // become U+FFFD.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Error body in Pinata's shape, {"error": {"reason", "details"}}, with the given HTTP status.
Reply pinataError(const std::string& reason, const std::string& details, int status) {
    nlohmann::json body = {{"error", {{"reason", reason}, {"details", details}}}};
    return Reply::json(dumped(body), status);
}

// Formats a Unix time as UTC ISO 8601; the milliseconds are always ".000" because only whole
// seconds are known.
std::string isoTimestamp(long long seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &utc);
    return text;
}

void storeBlob(Connection& db, const std::string& cid, const std::string& content) {
    // ON CONFLICT DO NOTHING makes storing a block that is already there (same CID from an earlier
    // upload or a shared leaf) a no-op rather than an error.
    auto st = db.prepare("INSERT INTO blobs(cid, data, stored_at) VALUES (?, ?, ?) ON CONFLICT DO NOTHING");
    st.bind(1, cid).bindBlob(2, content).bind(3, unixNow());
    st.step();
}

void storeFile(Connection& db, const AddedFile& added) {
    // Inserts each block that addFile produced for the file, the root and its leaves alike.
    for (const auto& [cid, content] : added.stored) storeBlob(db, cid, content);
}

// Pinata's pinataOptions part: {"cidVersion": 1} asks for CIDv1; the default is CIDv0.
int pinataCidVersion(const std::string& options) {
    // Parsing without exceptions yields a discarded value on bad or empty text, which is not an
    // object, so such options give CIDv0.
    const auto json = nlohmann::json::parse(options, nullptr, false);
    if (!json.is_object()) return 0;
    const auto version = json.find("cidVersion");
    if (version == json.end()) return 0;
    // Only integer 1 or the string "1" select CIDv1; 1.0, true or 2 all fall back to 0.
    if (version->is_number_integer() && version->get<long long>() == 1) return 1;
    if (version->is_string() && version->get<std::string>() == "1") return 1;
    return 0;
}

std::string bearerToken(const std::string& authorization) {
    const std::string scheme = "Bearer ";
    // The scheme match is case-sensitive and needs at least one character after it: "Bearer "
    // alone gives "".
    if (authorization.size() <= scheme.size() || authorization.compare(0, scheme.size(), scheme) != 0)
        return "";
    std::string token = authorization.substr(scheme.size());
    while (!token.empty() && token.back() == ' ') token.pop_back();
    return token;
}

// Marks an issued, unused, unexpired token used; false when it is none of those.
bool consumeToken(ServiceContext& ctx, Connection& db, const std::string& token) {
    auto st = db.prepare(
        "UPDATE pin_tokens SET used_at = ?1 WHERE token = ?2 AND used_at IS NULL "
        "AND ?1 - issued_at < ?3");
    st.bind(1, unixNow()).bind(2, token);
    st.bind(3, static_cast<long long>(ctx.options.pinTokenLifetimeSeconds));
    st.step();
    // One changed row means the token matched all conditions; an unknown, used or expired token
    // changes none.
    return db.changes() == 1;
}

}  // namespace

Reply pinataPin(ServiceContext& ctx, const std::string& authorization,
                const std::optional<UploadedFile>& file, const std::string& pinataOptions) {
    std::string token = bearerToken(authorization);
    // Malformed credentials are refused before the file is looked at, so a missing token wins over
    // a missing file.
    if (token.empty() || token.size() > 128 || !hasNoControlCharacters(token))
        return pinataError("NO_CREDENTIALS", "A bearer token is required", 401);
    if (!file) return pinataError("NO_FILE", "The request holds no part named \"file\"", 400);
    // The DAG is built before the transaction, keeping the hashing out of the write lock; its CIDs
    // do not depend on the store.
    const AddedFile added = addFile(file->content, pinataCidVersion(pinataOptions));
    const std::string& cid = added.cid;
    bool accepted = false;
    // Consuming the token and storing the blocks share one transaction: a stored file always spent
    // a token, and a refused token stores nothing.
    ctx.store.write([&](Connection& db) {
        accepted = consumeToken(ctx, db, token);
        if (accepted) storeFile(db, added);
    });
    if (!accepted)
        return pinataError("INVALID_CREDENTIALS", "The token is unknown, used or expired", 401);
    // Handed to ctx.blobs only after the write succeeded, keyed by the root CID with the whole
    // file.
    ctx.blobs.put(cid, file->content);
    nlohmann::json body = {{"IpfsHash", cid},
                           {"PinSize", added.treeBytes},
                           {"Timestamp", isoTimestamp(unixNow())}};
    return Reply::json(dumped(body));
}

Reply gatewayGet(ServiceContext& ctx, const std::string& cid, const std::string& formatParam,
                 const std::string& accept) {
    // The format is checked first, so an unknown format gets 400 even for a CID that is not
    // stored.
    const std::optional<GatewayFormat> format = gatewayFormat(formatParam, accept);
    if (!format) return Reply::text("Unknown format; known: raw, car", 400);
    std::optional<std::string> content;
    // Text that is not CID-shaped never reaches the store and ends in the 404 below.
    if (looksLikeCid(cid)) {
        ctx.store.read([&](Connection& db) {
            auto st = db.prepare("SELECT data FROM blobs WHERE cid = ? OR cid = ?");
            // Matching the other version's spelling lets a CIDv0 root find a file stored under its
            // CIDv1 and the reverse.
            st.bind(1, cid).bind(2, otherCidVersion(cid));
            if (st.step()) content = st.blob(0);
        });
    }
    if (!content) return Reply::text("No content with this CID is stored here", 404);
    ctx.blobs.put(cid, *content);
    std::optional<std::string> body = gatewayBody(cid, *content, *format);
    // The file is stored but gatewayBody has no such block in it, which gets its own 404 text.
    if (!body) return Reply::text("No block with this CID is stored here", 404);
    Reply r = Reply::text(std::move(*body));
    // Overrides the text type Reply::text set with the type of the chosen format.
    r.contentType = contentTypeOf(*format);
    return r;
}

}  // namespace corvada::service
