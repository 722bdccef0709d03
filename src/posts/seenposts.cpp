#include "posts/seenposts.h"

#include <algorithm>
#include <charconv>

#include "posts/postfiles.h"
#include "storage/privatefile.h"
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
        const std::string bytes = readPrivateFile(path, &ok);
        if (ok) seen = fromText(bytes);
        seen.unopened_ = !ok;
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
        // Posts only leave an index, so the post moved down; of several listings of its content
        // id the nearest one below its old place is the one it became.
        size_t found = records.size();
        for (size_t i = std::min(watermark_, records.size()); i-- > 0;)
            if (records[i].cid == watermarkCid_) {
                found = i;
                break;
            }
        for (size_t i = watermark_; found == records.size() && i < records.size(); ++i)
            if (records[i].cid == watermarkCid_) found = i;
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
    // Being read belongs to a content id, and an index may list one more than once: a listing
    // beyond the watermark of an id read below it is read too, and a read mark stays while any
    // listing of its id lies beyond the watermark.
    std::unordered_set<std::string_view> below;
    for (size_t i = 0; i < watermark_ && i < records.size(); ++i) below.insert(records[i].cid);
    auto isRead = [&](const std::string& cid) { return readBeyond_.count(cid) > 0 || below.count(cid) > 0; };
    size_t moved = watermark_;
    while (moved < records.size() && isRead(records[moved].cid)) below.insert(records[moved++].cid);
    if (moved != watermark_) {
        watermark_ = moved;
        watermarkCid_ = records[moved - 1].cid;
        changed_ = true;
    }
    std::unordered_set<std::string> stillBeyond;
    for (size_t i = watermark_; i < records.size(); ++i)
        if (isRead(records[i].cid)) stillBeyond.insert(records[i].cid);
    if (stillBeyond != readBeyond_) {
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
    // Marks that could not be opened (the folder locked) are the member's still: this
    // session's marks alone must not replace them.
    if (unopened_) return Status::failure(privateReadError(path_));
    Status written = writePrivateFile(path_, text());
    if (written.ok()) changed_ = false;
    return written;
}

}  // namespace corvada
