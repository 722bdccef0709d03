#include "posts/seenposts.h"

#include <charconv>

#include "posts/postfiles.h"
#include "storage/atomicfile.h"
#include "storage/textfile.h"

namespace corvada {
namespace {

constexpr std::string_view kFirstLine = "corvada-seen 1";
constexpr std::string_view kNoCid = "-";
// A store holds a watermark and the ids read beyond it: far below this even for huge forums.
constexpr long long kMaxFileBytes = 8 * 1024 * 1024;

std::string_view nextLine(std::string_view& rest) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line;
}

bool parseCount(std::string_view text, std::size_t* value) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

SeenPosts SeenPosts::open(const std::string& forumFolder) {
    const std::string path = forumFolder + "seen.txt";
    SeenPosts seen;
    const long long size = fileSize(path);
    if (size >= 0 && size <= kMaxFileBytes) {
        bool ok = false;
        const std::string bytes = readFileBytes(path, &ok);
        if (ok) seen = fromText(bytes);
    }
    seen.path_ = path;
    return seen;
}

SeenPosts SeenPosts::fromText(std::string_view text) {
    SeenPosts seen;
    std::string_view rest = text;
    if (nextLine(rest) != kFirstLine) return {};
    const std::string_view mark = nextLine(rest);
    const size_t space = mark.find(' ');
    if (space == std::string_view::npos || !parseCount(mark.substr(0, space), &seen.watermark_))
        return {};
    // The watermark's id is kept as the index lists it, whatever it holds.
    const std::string cid(mark.substr(space + 1));
    if (seen.watermark_ == 0 && cid != kNoCid) return {};
    if (seen.watermark_ > 0) seen.watermarkCid_ = cid;
    while (!rest.empty()) {
        const std::string line(nextLine(rest));
        if (!isSafeCid(line)) return {};
        seen.readBeyond_.insert(line);
    }
    seen.known_ = true;
    return seen;
}

std::string SeenPosts::text() const {
    std::string out(kFirstLine);
    out += "\n" + std::to_string(watermark_) + " " +
           (watermark_ == 0 ? std::string(kNoCid) : watermarkCid_) + "\n";
    for (const auto& cid : readBeyond_) out += cid + "\n";
    return out;
}

void SeenPosts::noteLoad(std::span<const TMyRec> records) {
    if (!known_) {
        markAllRead(records);
        return;
    }
    const bool inPlace = watermark_ == 0 || (watermark_ <= records.size() &&
                                             records[watermark_ - 1].cid == watermarkCid_);
    if (!inPlace) {
        size_t found = records.size();
        for (size_t i = records.size(); i-- > 0;)
            if (records[i].cid == watermarkCid_) {
                found = i;
                break;
            }
        if (found == records.size()) {
            markAllRead(records);
            return;
        }
        watermark_ = found + 1;
        changed_ = true;
    }
    compact(records);
}

void SeenPosts::compact(std::span<const TMyRec> records) {
    size_t moved = watermark_;
    while (moved < records.size() && readBeyond_.erase(records[moved].cid) > 0) ++moved;
    if (moved != watermark_) {
        watermark_ = moved;
        watermarkCid_ = records[moved - 1].cid;
        changed_ = true;
    }
    if (readBeyond_.empty()) return;
    std::unordered_set<std::string> stillBeyond;
    for (size_t i = watermark_; i < records.size() && stillBeyond.size() < readBeyond_.size(); ++i)
        if (readBeyond_.count(records[i].cid)) stillBeyond.insert(records[i].cid);
    if (stillBeyond.size() != readBeyond_.size()) {
        readBeyond_ = std::move(stillBeyond);
        changed_ = true;
    }
}

bool SeenPosts::isNew(std::size_t position, const std::string& cid) const {
    return known_ && position >= watermark_ && !readBeyond_.count(cid);
}

std::size_t SeenPosts::newCount(std::span<const TMyRec> records) const {
    if (!known_) return 0;
    size_t count = 0;
    for (size_t i = watermark_; i < records.size(); ++i)
        if (!readBeyond_.count(records[i].cid)) ++count;
    return count;
}

void SeenPosts::markOpened(const std::string& cid) {
    if (cid.empty() || !isSafeCid(cid)) return;
    if (readBeyond_.insert(cid).second) changed_ = true;
}

void SeenPosts::markAllRead(std::span<const TMyRec> records) {
    known_ = true;
    watermark_ = records.size();
    watermarkCid_ = records.empty() ? std::string() : records.back().cid;
    readBeyond_.clear();
    changed_ = true;
}

Status SeenPosts::save() {
    if (!changed_) return Status::success();
    if (path_.empty()) return Status::failure("The list of read posts has no file.");
    Status written = replaceFileAtomically(path_, text(), 0600);
    if (written.ok()) changed_ = false;
    return written;
}

}  // namespace corvada
