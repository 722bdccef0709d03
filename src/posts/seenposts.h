#pragma once
// What the member has read in one forum, kept in a small private file beside its index
// (seen.txt). Nothing of it is ever sent anywhere.
//
// A post is new from the first load that lists it until it is opened or everything is marked
// read. The store stays small and fast however long the index grows: a watermark (the number of
// leading index posts that are all read, checked by the content id of the last of them) plus the
// content ids read beyond it. No widgets.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "posts/postrecord.h"
#include "storage/status.h"

namespace corvada {

class SeenPosts {
public:
    SeenPosts() = default;

    // The store of the forum whose folder (ending in "/") is given. A missing, unreadable or
    // damaged file gives a store that knows nothing: its next noteLoad marks everything read.
    static SeenPosts open(const std::string& forumFolder);
    // The same from the file's text (path() stays "", so save() has nowhere to write).
    static SeenPosts fromText(std::string_view text);

    // Every load of the whole index (records in index order) goes through here first. The first
    // load a store sees (after joining, or after its file was lost) marks every listed post as
    // read, so a member never faces a wall of old posts. When the index no longer holds the
    // watermark's post where it was, the watermark follows that post; when the index no longer
    // holds it at all (an index replaced by an unrelated or older one), everything listed is
    // marked read.
    void noteLoad(std::span<const TMyRec> records);

    // Whether the post at this index position is new. Valid for the records of the last
    // noteLoad, and for records appended to them since.
    bool isNew(std::size_t position, const std::string& cid) const;
    std::size_t newCount(std::span<const TMyRec> records) const;

    // Opening a post, or publishing one (a member's own post is never new), marks it read.
    void markOpened(const std::string& cid);
    void markAllRead(std::span<const TMyRec> records);

    // Writes the file when anything changed (atomically, private to the user).
    Status save();
    bool changed() const { return changed_; }

    std::string text() const;
    const std::string& path() const { return path_; }

private:
    // Moves the watermark over the posts read right after it, marks as read the listings beyond
    // it of content ids read below it, and forgets read marks that no longer lie beyond it.
    void compact(std::span<const TMyRec> records);

    std::string path_;
    bool unopened_ = false;  // the file is there but could not be opened: never replaced
    bool known_ = false;   // false: no baseline yet, the next load marks everything read
    std::size_t watermark_ = 0;
    std::string watermarkCid_;  // content id of post watermark_ - 1; "" when watermark_ is 0
    std::unordered_set<std::string> readBeyond_;
    bool changed_ = false;
};

}  // namespace corvada
