/*
 * Answers Kubo RPC calls through a static table mapping each call name to a handler and whether it
 * writes; kuboCallWrites lets the caller pick the kind of transaction and kuboCall parses the
 * query and dispatches. add validates its query options, collects the multipart file parts, builds
 * each file's DAG and, unless only-hash is set, stores all blocks in one write. Read calls find a
 * file's bytes under either CID spelling and derive a block from them with gatewayBody. The node's
 * identity is an Ed25519 key derived from the store path, so the peer id stays the same across
 * starts.
 */
#include "service/kuboapi.h"

#include <openssl/evp.h>

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "corvada_version.h"
#include "ipfs/multibase.h"
#include "service/cid.h"
#include "service/ipfsgateway.h"
#include "service/multipart.h"

namespace corvada::service {
namespace {

std::string dumped(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Reply kuboError(const std::string& message, int status) {
    // Kubo's error object; Code is always 0 here and the HTTP status carries the kind of failure.
    nlohmann::json body = {{"Message", message}, {"Code", 0}, {"Type", "error"}};
    return Reply::json(dumped(body), status);
}

// Go's strconv.ParseBool, which Kubo's options use; a flag given without a value is true.
std::optional<bool> flag(const Fields& query, const std::string& name, bool absent) {
    // An absent option gets the caller's default; present but empty ("?raw-leaves") counts as
    // true.
    if (!query.has(name)) return absent;
    const std::string& v = query[name];
    for (const char* yes : {"", "1", "t", "T", "true", "TRUE", "True"})
        if (v == yes) return true;
    for (const char* no : {"0", "f", "F", "false", "FALSE", "False"})
        if (v == no) return false;
    // Any other value, such as "yes", is nullopt, which callers turn into a 400.
    return std::nullopt;
}

std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a '%' followed by two hex digits is decoded; "a%20b" gives "a b", while "%zz" or a
        // lone trailing "%4" is kept as it is, and '+' is not turned into a space.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool isFilePartName(const std::string& name) {
    // A suffix such as "?mode=0644" is ignored, so "file-2?mode=0644" counts as "file-2".
    std::string bare = name.substr(0, name.find('?'));
    if (bare == "file") return true;
    // "file-" itself and names like "files" or "file_1" are refused; "file-" must be followed only
    // by digits.
    if (bare.rfind("file-", 0) != 0 || bare.size() == 5) return false;
    return bare.find_first_not_of("0123456789", 5) == std::string::npos;
}

// The stored file bytes under cid or under the other version's spelling of its multihash.
std::optional<std::string> storedContent(ServiceContext& ctx, const std::string& cid) {
    std::optional<std::string> content;
    // Text that is not CID-shaped returns nullopt without opening a read.
    if (!looksLikeCid(cid)) return content;
    ctx.store.read([&](Connection& db) {
        auto st = db.prepare("SELECT data FROM blobs WHERE cid = ? OR cid = ?");
        st.bind(1, cid).bind(2, otherCidVersion(cid));
        if (st.step()) content = st.blob(0);
    });
    return content;
}

Reply notHere(const std::string& cid) {
    // Kubo's wording and 500 status for content it does not hold; this node never fetches from
    // elsewhere.
    return kuboError("block was not found locally (offline): " + cid, 500);
}

Reply add(ServiceContext& ctx, const HttpRequest& req, const Fields& query) {
    auto options = kuboAddOptions(query);
    // Option errors are reported before the body is parsed, so a bad query wins over a bad body.
    if (auto* problem = std::get_if<std::string>(&options)) return kuboError(*problem, 400);
    auto files = kuboAddFiles(req);
    if (auto* problem = std::get_if<std::string>(&files)) return kuboError(*problem, 400);
    const auto& chosen = std::get<KuboAddOptions>(options);
    std::vector<AddedFile> added;
    for (const KuboFile& file : std::get<std::vector<KuboFile>>(files))
        added.push_back(addFile(file.content, chosen.layout));
    if (!chosen.onlyHash) {
        ctx.store.write([&](Connection& db) {
            // All blocks of all files go in one transaction, so a failing insert leaves none of
            // the request's files stored.
            for (const AddedFile& one : added)
                for (const auto& [cid, content] : one.stored) {
                    auto st = db.prepare(
                        "INSERT INTO blobs(cid, data, stored_at) VALUES (?, ?, ?) "
                        "ON CONFLICT DO NOTHING");
                    st.bind(1, cid).bindBlob(2, content).bind(3, unixNow());
                    st.step();
                }
        });
        const auto& list = std::get<std::vector<KuboFile>>(files);
        // added and the file list have the same order and length, so index i pairs each root CID
        // with its file's bytes.
        for (std::size_t i = 0; i < added.size(); ++i) ctx.blobs.put(added[i].cid, list[i].content);
    }
    // One JSON object per line and file, as Kubo streams them.
    std::string body;
    const auto& list = std::get<std::vector<KuboFile>>(files);
    for (std::size_t i = 0; i < added.size(); ++i)
        body += dumped({{"Name", list[i].path.empty() ? added[i].cid : list[i].path},
                        {"Hash", added[i].cid},
                        {"Size", std::to_string(added[i].treeBytes)}}) +
                "\n";
    Reply r = Reply::json(std::move(body));
    // Kubo's marker that the body is a stream of JSON objects.
    r.headers.emplace_back("X-Chunked-Output", "1");
    return r;
}

Reply cat(ServiceContext& ctx, const Fields& query) {
    auto content = storedContent(ctx, query["arg"]);
    if (!content) return notHere(query["arg"]);
    // Both are bounded to 0..2^40; a missing length means up to 2^40 bytes, in practice the rest
    // of the file.
    auto offset = query.has("offset") ? wholeNumber(query["offset"], 0, 1LL << 40)
                                      : std::optional<long long>(0);
    auto length = query.has("length") ? wholeNumber(query["length"], 0, 1LL << 40)
                                      : std::optional<long long>(1LL << 40);
    if (!offset || !length) return kuboError("offset and length are whole numbers", 400);
    // The offset is clamped to the size so an offset past the end gives "" instead of substr
    // throwing; substr itself cuts the length. For a 10-byte file, offset 4 and length 3 give
    // bytes 4 to 6, offset 20 gives "".
    Reply r = Reply::text(content->substr(std::min<std::size_t>(*offset, content->size()),
                                          static_cast<std::size_t>(*length)));
    r.contentType = "text/plain";
    return r;
}

// The block of cid as asked: a stored file's root block or a leaf.
std::optional<std::string> block(ServiceContext& ctx, const std::string& cid) {
    auto content = storedContent(ctx, cid);
    if (!content) return std::nullopt;
    // Raw format gives the single block the CID names, which is the root block of a stored file or
    // a leaf stored as its own row.
    return gatewayBody(cid, *content, GatewayFormat::Raw);
}

Reply blockGet(ServiceContext& ctx, const Fields& query) {
    auto bytes = block(ctx, query["arg"]);
    if (!bytes) return notHere(query["arg"]);
    Reply r = Reply::text(std::move(*bytes));
    r.contentType = "application/octet-stream";
    return r;
}

Reply blockStat(ServiceContext& ctx, const Fields& query) {
    auto bytes = block(ctx, query["arg"]);
    if (!bytes) return notHere(query["arg"]);
    // Size is the length of that raw block, not of the whole file.
    return Reply::json(dumped({{"Key", query["arg"]}, {"Size", bytes->size()}}));
}

Reply pinAdd(ServiceContext& ctx, const Fields& query) {
    // Everything stored here is pinned; content from elsewhere cannot be fetched.
    if (!storedContent(ctx, query["arg"])) return notHere(query["arg"]);
    return Reply::json(dumped({{"Pins", {query["arg"]}}}));
}

Reply pinLs(ServiceContext& ctx, const Fields& query) {
    std::string type = query.has("type") ? query["type"] : "all";
    if (type != "all" && type != "recursive" && type != "direct" && type != "indirect")
        return kuboError("invalid type '" + type + "', must be one of {direct, indirect, "
                         "recursive, all}", 400);
    // stream is parsed like other Kubo flags, so "?stream" alone means true.
    auto stream = flag(query, "stream", false);
    if (!stream) return kuboError("stream is true or false", 400);
    std::vector<std::string> pins;
    if (query.has("arg")) {
        if (!storedContent(ctx, query["arg"]))
            return kuboError("path '" + query["arg"] + "' is not pinned", 500);
        pins.push_back(query["arg"]);
    } else {
        ctx.store.read([&](Connection& db) {
            // Starts from an empty list each time the callback runs.
            pins.clear();
            auto st = db.prepare("SELECT cid FROM blobs ORDER BY cid");
            while (st.step()) pins.push_back(st.text(0));
        });
    }
    // Every file added here is pinned recursively (its leaves are files of their own too).
    if (type == "direct" || type == "indirect") pins.clear();
    if (*stream) {
        std::string body;
        for (const auto& cid : pins)
            body += dumped({{"Cid", cid}, {"Type", "recursive"}, {"Name", ""}}) + "\n";
        return Reply::json(std::move(body));
    }
    nlohmann::json keys = nlohmann::json::object();
    // Object form keyed by CID; every pin is reported as recursive with no name.
    for (const auto& cid : pins) keys[cid] = {{"Type", "recursive"}, {"Name", ""}};
    return Reply::json(dumped({{"Keys", keys}}));
}

Reply version() {
    // Fields Kubo reports but this node has no value for are sent as empty strings.
    return Reply::json(dumped({{"Version", CORVADA_VERSION_TEXT},
                               {"Commit", ""},
                               {"Repo", ""},
                               {"System", "corvada-service ipfs-node"},
                               {"Golang", ""}}));
}

std::string base64(const std::string& bytes) {
    // EVP_EncodeBlock writes 4 characters per 3 input bytes, padded, plus a NUL; 36 bytes need 48
    // characters, so the buffer holds 49.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    // The returned count excludes the NUL, which the resize drops.
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// libp2p's PublicKey message: {Type: Ed25519 (1), Data: the 32-byte key}.
std::string publicKeyMessage(const std::string& storeName) {
    // The seed only names the node: the key signs nothing, so deriving it is no secret.
    unsigned char seed[32];
    unsigned int length = 0;
    const std::string label = "corvada-service ipfs-node identity\n" + storeName;
    // SHA-256 of a fixed label plus the store path gives a 32-byte seed, so each store path always
    // yields the same key.
    EVP_Digest(label.data(), label.size(), seed, &length, EVP_sha256(), nullptr);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed, sizeof seed),
        EVP_PKEY_free);
    unsigned char pub[32];
    std::size_t pubLength = sizeof pub;
    // Any failure to build the key or read a 32-byte public key aborts with an exception rather
    // than a made-up identity.
    if (!key || EVP_PKEY_get_raw_public_key(key.get(), pub, &pubLength) != 1 || pubLength != 32)
        throw std::runtime_error("cannot make the node's identity key");
    // The four header bytes frame the two fields the comment above names; the message is 4 + 32 =
    // 36 bytes, the length kuboPeerId's prefix declares.
    return std::string("\x08\x01\x12\x20", 4) + std::string(reinterpret_cast<char*>(pub), 32);
}

Reply id(ServiceContext& ctx) {
    const std::string message = publicKeyMessage(ctx.store.path());
    // Peer id and PublicKey come from the same derived key, so they always agree; no addresses or
    // protocols are advertised.
    return Reply::json(dumped({{"ID", kuboPeerId(ctx.store.path())},
                               {"PublicKey", base64(message)},
                               {"Addresses", nlohmann::json::array()},
                               {"AgentVersion", "corvada-service/" CORVADA_VERSION_TEXT},
                               {"Protocols", nlohmann::json::array()}}));
}

using Handler = std::function<Reply(ServiceContext&, const HttpRequest&, const Fields&)>;

struct Call {
    // True only for add; kuboCallWrites exposes it so the caller can choose the kind of store
    // transaction.
    bool writes;
    Handler handler;
};

const std::map<std::string, Call>& calls() {
    // Built once on first use, a function-local static; the lambdas adapt handlers that need fewer
    // arguments to the common signature.
    static const std::map<std::string, Call> table = {
        {"add", {true, add}},
        {"cat", {false, [](auto& c, auto&, auto& q) { return cat(c, q); }}},
        {"block/get", {false, [](auto& c, auto&, auto& q) { return blockGet(c, q); }}},
        {"block/stat", {false, [](auto& c, auto&, auto& q) { return blockStat(c, q); }}},
        {"pin/add", {false, [](auto& c, auto&, auto& q) { return pinAdd(c, q); }}},
        {"pin/ls", {false, [](auto& c, auto&, auto& q) { return pinLs(c, q); }}},
        {"version", {false, [](auto&, auto&, auto&) { return version(); }}},
        {"id", {false, [](auto& c, auto&, auto&) { return id(c); }}},
    };
    return table;
}

}  // namespace

std::variant<KuboAddOptions, std::string> kuboAddOptions(const Fields& query) {
    KuboAddOptions o;
    // A missing cid-version means 0; any value other than "0" or "1" is refused.
    const std::string version = query.has("cid-version") ? query["cid-version"] : "0";
    if (version != "0" && version != "1") return "unknown CID version " + version;
    o.layout.cidVersion = version == "1" ? 1 : 0;
    // The raw-leaves default follows the version: cid-version=1 alone gives raw leaves,
    // cid-version=1&raw-leaves=false does not, and version 0 gives dag-pb leaves unless raw-leaves
    // is set.
    auto rawLeaves = flag(query, "raw-leaves", o.layout.cidVersion == 1);
    if (!rawLeaves) return "raw-leaves is true or false";
    o.layout.rawLeaves = *rawLeaves;
    const std::string chunker = query["chunker"];
    // An empty value means the option was absent or empty, which is the one chunker and hash this
    // node builds.
    if (!chunker.empty() && chunker != "size-262144")
        return "chunker " + chunker + " is not supported here: only size-262144";
    const std::string hash = query["hash"];
    if (!hash.empty() && hash != "sha2-256") return "hash " + hash + " is not supported here: only sha2-256";
    // Layouts and forms this node does not build are refused rather than ignored.
    for (const char* unsupported : {"trickle", "wrap-with-directory", "inline", "nocopy"}) {
        // Giving one of these as false is accepted; present with an empty value counts as true and
        // is refused, and the first failing option decides the message.
        auto set = flag(query, unsupported, false);
        if (!set) return std::string(unsupported) + " is true or false";
        if (*set) return std::string(unsupported) + " is not supported here";
    }
    auto onlyHash = flag(query, "only-hash", false);
    if (!onlyHash) return "only-hash is true or false";
    o.onlyHash = *onlyHash;
    return o;
}

std::variant<std::vector<KuboFile>, std::string> kuboAddFiles(const HttpRequest& req) {
    auto body = parseMultipart(req.header("content-type"), req.body);
    // A body that is not valid multipart returns the parser's error text.
    if (!body.error.empty()) return body.error;
    std::vector<KuboFile> files;
    for (auto& part : body.parts) {
        // Any directory part refuses the whole request, even when file parts come with it.
        if (part.contentType == "application/x-directory" || part.name.rfind("dir", 0) == 0)
            return std::string("directories are not supported here: add files one by one");
        // Parts with other names are skipped, not refused.
        if (!isFilePartName(part.name)) continue;
        files.push_back({percentDecoded(part.fileName), std::move(part.content)});
    }
    // Kubo's wording for a request with no file parts.
    if (files.empty()) return std::string("file argument 'path' is required");
    return files;
}

std::optional<bool> kuboCallWrites(const std::string& call) {
    auto found = calls().find(call);
    // nullopt for an unknown call, so the caller can answer 404 before opening any transaction.
    if (found == calls().end()) return std::nullopt;
    return found->second.writes;
}

Reply kuboCall(ServiceContext& ctx, const std::string& call, const HttpRequest& req) {
    auto found = calls().find(call);
    // An unknown command is answered before the query is parsed, so its query is never checked.
    if (found == calls().end()) return kuboError("unknown command " + call, 404);
    // Arguments come from the URL query, parsed as a form body; a malformed query is a 400.
    FieldsOrError query = parseFormBody(req.query);
    if (!query.fields) return kuboError(query.error, 400);
    return found->second.handler(ctx, req, *query.fields);
}

std::string kuboPeerId(const std::string& storeName) {
    // An identity multihash (code 0, length 36) of the public key message, in base58btc.
    return ipfs::base58btcEncode(std::string("\x00\x24", 2) + publicKeyMessage(storeName));
}

}  // namespace corvada::service
