/*
 * Computes a file DAG's root CID while the bytes arrive, without keeping blocks. add slices the
 * input into fixed chunks and hashes each as a leaf. push stacks the resulting DagChild nodes by
 * level, and close turns a full level into a parent block hashed one level up. finish hashes any
 * remainder, closes the levels from the bottom and keeps the root, so every add must come before
 * it.
 */
#include "ipfs/dagstream.h"

#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>

#include "ipfs/dagpb.h"
#include "ipfs/unixfs.h"
#include "ipfs/varint.h"

namespace corvada::ipfs {
namespace {

// One SHA-256 context reused for every leaf, fed the leaf's framing around the chunk so the
// chunk is never copied into a block.
class Sha256 {
public:
    Sha256() : ctx_(EVP_MD_CTX_new()) {
        if (!ctx_) throw std::bad_alloc();
    }
    ~Sha256() { EVP_MD_CTX_free(ctx_); }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    std::string digest(std::string_view head, std::string_view body, std::string_view tail) {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        // Init runs on every call, so one context serves each leaf in turn; any OpenSSL failure or
        // a wrong digest length throws.
        if (EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) != 1 || !update(head) || !update(body) ||
            !update(tail) || EVP_DigestFinal_ex(ctx_, out, &len) != 1 || len != kSha256Bytes)
            throw std::runtime_error("SHA-256 failed");
        return std::string(reinterpret_cast<const char*>(out), len);
    }

private:
    static constexpr unsigned kSha256Bytes = 32;
    bool update(std::string_view bytes) {
        return bytes.empty() || EVP_DigestUpdate(ctx_, bytes.data(), bytes.size()) == 1;
    }
    EVP_MD_CTX* ctx_;
};

std::size_t varintSize(std::uint64_t value) {
    std::size_t n = 1;
    while (value >= 0x80) value >>= 7, ++n;
    return n;
}

}  // namespace

std::string encodeFileParent(const DagChild* children, std::size_t count) {
    UnixFsData data;
    PbNode node;
    std::uint64_t fileBytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Each link gets a set but empty Name and the child's treeBytes as Tsize, while blockSizes
        // records the file bytes under each child.
        node.links.push_back(PbLink{children[i].cid, std::string(), children[i].treeBytes});
        data.blockSizes.push_back(children[i].fileBytes);
        fileBytes += children[i].fileBytes;
    }
    data.fileSize = fileBytes;
    const std::string meta = encodeUnixFs(data);
    node.data = meta;
    return encodePbNode(node);
}

DagLayout defaultLayout(int cidVersion) {
    return DagLayout{cidVersion == 0 ? 0 : 1, cidVersion != 0};
}

struct FileDagStream::State {
    explicit State(DagLayout l) : layout(l) {
        if (layout.cidVersion != 0) layout.cidVersion = 1;
        // With one link per node, closing a level would only make one parent that fills the next
        // level, so closing would never end; a zero chunk size would never let add advance.
        if (layout.chunkBytes == 0 || layout.maxLinks < 2)
            throw std::invalid_argument("a DAG layout needs chunks and at least two links per node");
        pending.reserve(layout.chunkBytes);
    }

    DagLayout layout;
    Sha256 sha;
    std::string pending;                       // the chunk being filled
    std::vector<std::vector<DagChild>> levels;  // open nodes, leaves first
    bool finished = false;
    DagChild root;

    void leaf(std::string_view chunk) {
        DagChild node{{}, chunk.size(), 0};
        if (layout.rawLeaves) {
            // A raw leaf's block is the chunk itself, so its hash and size need no framing.
            node.cid = Cid{1, kRawCodec, sha.digest({}, chunk, {})};
            node.treeBytes = chunk.size();
        } else {
            // PBNode{Data = UnixFS{Type = file, Data = chunk (omitted when empty), filesize}}
            std::string meta = "\x08\x02", tail;
            if (!chunk.empty()) {
                meta += '\x12';
                appendVarint(meta, chunk.size());
            }
            tail += '\x18';
            appendVarint(tail, chunk.size());
            const std::uint64_t metaSize = meta.size() + chunk.size() + tail.size();
            // head is the PBNode Data key and length followed by the UnixFS bytes before the
            // chunk, and tail holds the filesize field after it. The three pieces are hashed as
            // one block without copying the chunk.
            std::string head = "\x0a";
            appendVarint(head, metaSize);
            head += meta;
            node.cid = Cid{layout.cidVersion, kDagPbCodec, sha.digest(head, chunk, tail)};
            // For a full 262144-byte chunk, meta is 6 bytes and tail is 4, so metaSize is 262154.
            // Its varint takes 3 bytes, giving 1 + 3 + 262154 = 262158.
            node.treeBytes = 1 + varintSize(metaSize) + metaSize;
        }
        push(0, std::move(node));
    }

    // A level holding maxLinks nodes becomes one parent as soon as another node arrives: the
    // same tree as grouping each whole level by maxLinks.
    void push(std::size_t level, DagChild node) {
        if (levels.size() == level) levels.emplace_back().reserve(layout.maxLinks);
        // Example with 174 links: the 175th leaf first closes the 174 into one parent at level 1,
        // then starts level 0 again.
        if (levels[level].size() == layout.maxLinks) close(level);
        levels[level].push_back(std::move(node));
    }

    void close(std::size_t level) {
        std::vector<DagChild>& open = levels[level];
        const std::string block = encodeFileParent(open.data(), open.size());
        // The parent's own block size is counted first, and every child's treeBytes is added
        // below.
        DagChild parent{cidOfBlock(layout.cidVersion, kDagPbCodec, block), 0, block.size()};
        for (const DagChild& child : open) {
            parent.fileBytes += child.fileBytes;
            parent.treeBytes += child.treeBytes;
        }
        open.clear();
        push(level + 1, std::move(parent));
    }

    DagChild finish() {
        // An empty file, with nothing pending and no leaf yet, still gets one empty leaf.
        if (!pending.empty() || levels.empty()) leaf(pending);
        pending.clear();
        for (std::size_t level = 0;; ++level) {
            const bool top = level + 1 == levels.size();
            // A lone node on the top level is the root, so a one-chunk file's root is its leaf.
            // Each lower level is closed even when it holds one node, so that its parent joins the
            // level above.
            if (top && levels[level].size() == 1) return levels[level].front();
            close(level);
        }
    }
};

FileDagStream::FileDagStream(DagLayout layout) : state_(std::make_unique<State>(layout)) {}
FileDagStream::~FileDagStream() = default;

void FileDagStream::add(std::string_view bytes) {
    State& s = *state_;
    if (s.finished) throw std::logic_error("bytes added to a finished DAG");
    const std::size_t chunk = s.layout.chunkBytes;
    if (!s.pending.empty()) {
        // Tops up the partial chunk first. If the input runs out before the chunk fills, the rest
        // waits for the next add.
        const std::size_t take = std::min(bytes.size(), chunk - s.pending.size());
        s.pending.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (s.pending.size() < chunk) return;
        s.leaf(s.pending);
        s.pending.clear();
    }
    // Whole chunks straight from the caller's bytes; only a remainder is kept.
    while (bytes.size() >= chunk) {
        s.leaf(bytes.substr(0, chunk));
        bytes.remove_prefix(chunk);
    }
    // The remainder is shorter than a chunk and is copied to wait for the next add or finish.
    s.pending.append(bytes);
}

Cid FileDagStream::finish() {
    State& s = *state_;
    // A second call returns the same root. The levels are released, because nothing more can be
    // added.
    if (!s.finished) {
        s.root = s.finish();
        s.finished = true;
        s.levels.clear();
        s.levels.shrink_to_fit();
    }
    return s.root.cid;
}

// Before finish this returns 0, the size of the default root.
std::uint64_t FileDagStream::treeBytes() const { return state_->root.treeBytes; }

Cid streamedFileCid(std::string_view bytes, DagLayout layout) {
    FileDagStream stream(layout);
    stream.add(bytes);
    return stream.finish();
}

}  // namespace corvada::ipfs
