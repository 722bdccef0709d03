#include "service/ipfsstandins.h"

#include <nlohmann/json.hpp>

#include <ctime>

#include "service/cid.h"
#include "service/formfields.h"

namespace corvada::service {
namespace {

// Outside text (a file name) may be any bytes: invalid UTF-8 is replaced, never thrown on.
std::string dumped(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Reply pinataError(const std::string& reason, const std::string& details, int status) {
    nlohmann::json body = {{"error", {{"reason", reason}, {"details", details}}}};
    return Reply::json(dumped(body), status);
}

Reply kuboError(const std::string& message, int status) {
    nlohmann::json body = {{"Message", message}, {"Code", 0}, {"Type", "error"}};
    return Reply::json(dumped(body), status);
}

std::string isoTimestamp(long long seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &utc);
    return text;
}

void storeBlob(Connection& db, const std::string& cid, const std::string& content) {
    auto st = db.prepare("INSERT OR IGNORE INTO blobs(cid, data, stored_at) VALUES (?, ?, ?)");
    st.bind(1, cid).bindBlob(2, content).bind(3, unixNow());
    st.step();
}

std::string bearerToken(const std::string& authorization) {
    const std::string scheme = "Bearer ";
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
    return db.changes() == 1;
}

}  // namespace

Reply pinataPin(ServiceContext& ctx, const std::string& authorization,
                const std::optional<UploadedFile>& file) {
    std::string token = bearerToken(authorization);
    if (token.empty() || token.size() > 128 || !hasNoControlCharacters(token))
        return pinataError("NO_CREDENTIALS", "A bearer token is required", 401);
    if (!file) return pinataError("NO_FILE", "The request holds no part named \"file\"", 400);
    std::string cid = rawCid(file->content);
    bool accepted = false;
    ctx.store.write([&](Connection& db) {
        accepted = consumeToken(ctx, db, token);
        if (accepted) storeBlob(db, cid, file->content);
    });
    if (!accepted)
        return pinataError("INVALID_CREDENTIALS", "The token is unknown, used or expired", 401);
    ctx.blobs.put(cid, file->content);
    nlohmann::json body = {{"IpfsHash", cid},
                           {"PinSize", file->content.size()},
                           {"Timestamp", isoTimestamp(unixNow())}};
    return Reply::json(dumped(body));
}

Reply kuboAdd(ServiceContext& ctx, const std::optional<UploadedFile>& file) {
    if (!file) return kuboError("file argument 'path' is required", 400);
    std::string cid = rawCid(file->content);
    ctx.store.write([&](Connection& db) { storeBlob(db, cid, file->content); });
    ctx.blobs.put(cid, file->content);
    nlohmann::json body = {{"Name", file->fileName.empty() ? cid : file->fileName},
                           {"Hash", cid},
                           {"Size", std::to_string(file->content.size())}};
    return Reply::json(dumped(body));
}

Reply gatewayGet(ServiceContext& ctx, const std::string& cid) {
    std::optional<std::string> content;
    if (looksLikeRawCid(cid)) {
        ctx.store.read([&](Connection& db) {
            auto st = db.prepare("SELECT data FROM blobs WHERE cid = ?");
            st.bind(1, cid);
            if (st.step()) content = st.blob(0);
        });
    }
    if (!content) return Reply::text("No content with this CID is stored here", 404);
    ctx.blobs.put(cid, *content);
    Reply r = Reply::text(std::move(*content));
    r.contentType = "application/octet-stream";
    return r;
}

}  // namespace corvada::service
