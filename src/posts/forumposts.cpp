/*
 * Holds the posts of one forum index and the rows shown for them. In flat, unfiltered mode each
 * row is simply the post at that position. With a filter or threading, listed_ holds the post
 * position of each row, and when threading, depths_, headRows_ and rowOfPos_ run parallel to it.
 * relist rebuilds these from posts_, the filter tags and the collapsed set. In threaded mode, when
 * no filter is on and nothing is collapsed, append avoids that rebuild by recording replies in
 * inserted_, a row-sorted overlay that mergeInserted folds back in.
 */
#include "posts/forumposts.h"

#include <algorithm>

#include "posts/replytag.h"
#include "posts/tagset.h"

namespace corvada {
namespace {

// How a filter load has always picked posts: trimmed items, letter case ignored.
bool carriesFilterTag(const TMyRec& rec, const std::vector<std::string>& wanted) {
    // Items are trimmed and letter case is ignored, so " News" matches a wanted "news".
    for (std::string_view item : splitTagItems(rec.tags, /*trimItems=*/true))
        for (const std::string& tag : wanted)
            if (tagEqualsIgnoringCase(item, tag)) return true;
    return false;
}

}  // namespace

// Assigning a fresh object also resets the threaded mode, the selections, the filter and the
// collapsed set.
void ForumPosts::clear() { *this = ForumPosts(); }

// The current ignored marks carry over to the new records by cid.
void ForumPosts::load(LoadedIndex index) { load(std::move(index), ignoredCids()); }

void ForumPosts::load(LoadedIndex index, std::set<std::string> ignored) {
    hasIndex_ = index.hasHeader;
    header_ = std::move(index.header);
    posts_ = std::move(index.posts);
    newCount_ = 0;
    // With an empty set, the loaded records keep the ignored value they came with.
    if (!ignored.empty())
        for (TMyRec& rec : posts_) rec.ignored = ignored.count(rec.cid) != 0;
    tags_ = std::move(index.tags);
    if (threaded_) {
        threads_.build(posts_);
        countThreadNew();
    }
    // Selections are dropped for tags the new index lacks; the comparison is exact, with case
    // counted.
    std::erase_if(selectedTags_, [this](const std::string& tag) {
        return std::find(tags_.begin(), tags_.end(), tag) == tags_.end();
    });
    relist();
    if (shownRow() < 0) shownCid_.clear();
}

void ForumPosts::append(const IndexHeader& header, std::vector<TMyRec> posts) {
    hasIndex_ = true;
    header_ = header;
    const size_t from = posts_.size();
    for (TMyRec& rec : posts) {
        // Tags are taken before the record is moved away, each one added only if it is not yet
        // known ignoring case.
        for (std::string_view item : shownTagItems(rec.tags, /*trimItems=*/true)) addTag(std::string(item));
        // Before push_back, posts_.size() is the new post's position, so listed_ grows in
        // ascending order and the binary search in rowOfPosition still works.
        if (!threaded_ && filterOn_ && carriesFilterTag(rec, filterTags_)) listed_.push_back(posts_.size());
        posts_.push_back(std::move(rec));
    }
    if (!threaded_) return;
    threads_.append(posts_);
    // New positions get zero counts.
    threadNew_.resize(posts_.size(), 0);
    // With every post listed, each new one goes in as its own row: a new thread after every
    // row, a reply inserted. Otherwise the rows are listed again.
    if (filterOn_ || !collapsed_.empty()) {
        relist();
        return;
    }
    // New positions start without a listed row; a reply keeps -1 here and is found through
    // inserted_ instead.
    rowOfPos_.resize(posts_.size(), -1);
    for (size_t pos = from; pos < posts_.size(); ++pos) {
        if (threads_.parentOf(pos) != Threads::kNone) {
            insertReply(pos);
            continue;
        }
        // A new thread goes at the end of the lists and is its own head, given as an index into
        // listed_.
        rowOfPos_[pos] = int(listed_.size());
        headRows_.push_back(int(listed_.size()));
        listed_.push_back(pos);
        depths_.push_back(0);
    }
}

// lower_bound puts the new entry before any inserted row already at that row; that row and every
// later inserted one move down by one.
void ForumPosts::insertReply(size_t pos) {
    // After the whole subtree of the post it answers (it is that post's latest reply): at the
    // row of the post listed next.
    const int next = threads_.nextAfterReplies(size_t(threads_.parentOf(pos)), pos);
    const int row = next == Threads::kNone ? rowCount() : rowOfPosition(size_t(next));
    auto at = std::lower_bound(inserted_.begin(), inserted_.end(), row,
                               [](const Inserted& inserted, int r) { return inserted.row < r; });
    for (auto later = at; later != inserted_.end(); ++later) ++later->row;
    const int depth = std::min(threads_.depthOf(pos), Threads::kMaxDisplayDepth);
    // head is the listed index of the thread's root, which append always places in listed_, never
    // in inserted_.
    inserted_.insert(at, {row, rowOfPos_[threads_.rootOf(pos)], depth, pos});
    // Folding the overlay in once it reaches kMaxInserted keeps the shifting here and the linear
    // scan in rowOfPosition short.
    if (inserted_.size() >= kMaxInserted) mergeInserted();
}

ForumPosts::Inserted ForumPosts::insertedOrListed(int row) const {
    const auto at = std::lower_bound(inserted_.begin(), inserted_.end(), row,
                                     [](const Inserted& inserted, int r) { return inserted.row < r; });
    if (at != inserted_.end() && at->row == row) return *at;
    // With rows 2 and 5 inserted, row 4 finds the row-5 entry with one inserted row before it, so
    // it shows listed_[3].
    const size_t listed = size_t(row) - size_t(at - inserted_.begin());
    return {row, headRows_[listed], depths_[listed], listed_[listed]};
}

int ForumPosts::rowOfListed(int listedRow) const {
    // Before the i-th inserted row stand inserted_[i].row - i rows of the lists, a number that
    // never falls as i grows: count the inserted rows with at most listedRow of them before.
    size_t low = 0, high = inserted_.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (inserted_[mid].row - int(mid) <= listedRow)
            low = mid + 1;
        else
            high = mid;
    }
    // With rows 2 and 5 inserted, the values row - i are 2 and 4. For listedRow 3 only the first
    // is at most 3, so the row is 4.
    return listedRow + int(low);
}

void ForumPosts::mergeInserted() {
    const size_t rows = listed_.size() + inserted_.size();
    std::vector<size_t> listed(rows);
    std::vector<int> depths(rows), heads(rows), movedTo(listed_.size());
    // from is the next old listed index and next the next inserted entry; movedTo records each old
    // listed index's new row.
    size_t from = 0, next = 0;
    for (size_t row = 0; row < rows; ++row) {
        if (next < inserted_.size() && inserted_[next].row == int(row)) {
            const Inserted& inserted = inserted_[next++];
            listed[row] = inserted.pos;
            depths[row] = inserted.depth;
            heads[row] = inserted.head;
        } else {
            movedTo[from] = int(row);
            listed[row] = listed_[from];
            depths[row] = depths_[from];
            heads[row] = headRows_[from];
            ++from;
        }
        // Every post listed after the merge, inserted ones too, gets its row in rowOfPos_.
        rowOfPos_[listed[row]] = int(row);
    }
    // Heads were indexes into the old listed_, both for listed and for inserted rows, so each is
    // mapped to its new row.
    for (int& head : heads) head = movedTo[size_t(head)];
    listed_ = std::move(listed);
    depths_ = std::move(depths);
    headRows_ = std::move(heads);
    inserted_.clear();
}

int ForumPosts::rowCount() const {
    // In flat, unfiltered mode listed_ stays empty and every post is a row.
    return int(filterOn_ || threaded_ ? listed_.size() + inserted_.size() : posts_.size());
}

int ForumPosts::rowOfPosition(size_t pos) const {
    if (threaded_) {
        if (pos >= rowOfPos_.size()) return -1;
        // rowOfPos_ gives an index into listed_, which is turned into a display row when inserted
        // rows exist; -1 there means an inserted reply or an unlisted post.
        if (const int row = rowOfPos_[pos]; row >= 0) return inserted_.empty() ? row : rowOfListed(row);
        for (const Inserted& inserted : inserted_)
            if (inserted.pos == pos) return inserted.row;
        return -1;
    }
    if (!filterOn_) return int(pos);
    // The flat filtered list is in ascending position order, so a binary search finds the row; a
    // post left out gives -1.
    auto it = std::lower_bound(listed_.begin(), listed_.end(), pos);
    return it != listed_.end() && *it == pos ? int(it - listed_.begin()) : -1;
}

int ForumPosts::rowOf(std::string_view cid) const {
    // The first post with that cid wins.
    for (size_t pos = 0; pos < posts_.size(); ++pos)
        if (posts_[pos].cid == cid) return rowOfPosition(pos);
    return -1;
}

int ForumPosts::rowOfPost(size_t pos, std::string_view cid) const {
    // pos is only a hint; when it is out of range or holds another cid, the full search runs.
    if (pos < posts_.size() && posts_[pos].cid == cid) return rowOfPosition(pos);
    return rowOf(cid);
}

// Reads the reply tag directly and searches only earlier positions, so a parent found later, or
// not at all, gives -1.
int ForumPosts::parentOfPost(size_t pos) const {
    if (pos >= posts_.size()) return -1;
    const std::string_view parent = replyParentCid(posts_[pos].tags);
    if (parent.empty()) return -1;
    for (size_t p = 0; p < pos; ++p)
        if (posts_[p].cid == parent) return int(p);
    return -1;
}

std::vector<std::string> ForumPosts::titles() const {
    std::vector<std::string> titles;
    titles.reserve(size_t(rowCount()));
    for (int row = 0; row < rowCount(); ++row) titles.push_back(at(row).title);
    return titles;
}

// A tag equal to a known one ignoring case is refused, so the first spelling stays; otherwise it
// goes in at its sorted place.
bool ForumPosts::addTag(const std::string& tag) {
    for (const std::string& known : tags_)
        if (tagEqualsIgnoringCase(known, tag)) return false;
    const int at = sortedTagPosition(tags_, int(tags_.size()), tag,
                                     [](const auto& list, int i) { return std::string_view(list[size_t(i)]); });
    tags_.insert(tags_.begin() + at, tag);
    return true;
}

bool ForumPosts::isTagSelected(std::string_view tag) const {
    return std::find(selectedTags_.begin(), selectedTags_.end(), tag) != selectedTags_.end();
}

// Unlike the filter, items are not trimmed and case counts, so " news" does not match "news" here.
std::vector<int> ForumPosts::rowsCarryingAnyTag(const std::vector<std::string>& wanted) const {
    std::vector<int> rows;
    for (int row = 0; row < rowCount(); ++row) {
        for (std::string_view item : splitTagItems(at(row).tags, /*trimItems=*/false)) {
            if (std::find(wanted.begin(), wanted.end(), item) == wanted.end()) continue;
            rows.push_back(row);
            break;
        }
    }
    return rows;
}

void ForumPosts::setFilter(bool on) {
    filterOn_ = on;
    // The selection is copied, so later selection changes leave the filter alone until it is set
    // again.
    filterTags_ = on ? selectedTags_ : std::vector<std::string>();
    relist();
    if (shownRow() < 0) shownCid_.clear();
}

void ForumPosts::relist() {
    listed_.clear();
    inserted_.clear();
    if (!threaded_) {
        // Flat and unfiltered needs no list: rows are positions.
        if (!filterOn_) return;
        for (size_t pos = 0; pos < posts_.size(); ++pos)
            if (carriesFilterTag(posts_[pos], filterTags_)) listed_.push_back(pos);
        return;
    }
    const size_t n = posts_.size();
    std::vector<char> passes;
    if (filterOn_) {
        passes.resize(n);
        for (size_t pos = 0; pos < n; ++pos) passes[pos] = carriesFilterTag(posts_[pos], filterTags_);
    }
    // Under a collapsed post nothing is listed; a collapsed post the filter leaves out hides
    // nothing, as nothing could open it again.
    std::vector<char> hidden;
    if (!collapsed_.empty()) {
        hidden.assign(n, 0);
        // One forward pass reads hidden[up] as settled, so it needs each parent at a lower
        // position than its replies.
        for (size_t pos = 0; pos < n; ++pos) {
            const int parent = threads_.parentOf(pos);
            if (parent == Threads::kNone) continue;
            const auto up = size_t(parent);
            hidden[pos] = hidden[up] || ((passes.empty() || passes[up]) && collapsed_.count(posts_[up].cid) != 0);
        }
    }
    // threads_.rows sets the order and depth; the predicate keeps posts that pass the filter and
    // are not under a collapsed post.
    const std::vector<Threads::Row> rows = threads_.rows([&](size_t pos) {
        return (passes.empty() || passes[pos]) && (hidden.empty() || !hidden[pos]);
    });
    listed_.resize(rows.size());
    depths_.resize(rows.size());
    headRows_.resize(rows.size());
    // Posts not listed keep -1.
    rowOfPos_.assign(n, -1);
    for (size_t row = 0; row < rows.size(); ++row) {
        listed_[row] = rows[row].pos;
        depths_[row] = rows[row].depth;
        // A depth-0 row heads itself; a deeper row takes the head of the row before it.
        headRows_[row] = rows[row].depth == 0 ? int(row) : headRows_[row - 1];
        rowOfPos_[rows[row].pos] = int(row);
    }
}

void ForumPosts::countThreadNew() {
    threadNew_.assign(posts_.size(), 0);
    for (size_t pos = 0; pos < posts_.size(); ++pos)
        if (posts_[pos].isNew && threads_.parentOf(pos) != Threads::kNone) ++threadNew_[threads_.rootOf(pos)];
}

void ForumPosts::setThreaded(bool on) {
    if (on == threaded_) return;
    threaded_ = on;
    if (on) {
        threads_.build(posts_);
        countThreadNew();
    } else {
        threads_ = Threads();
        // Swapping with empty vectors frees their memory, not just their contents.
        std::vector<int>().swap(depths_);
        std::vector<int>().swap(headRows_);
        std::vector<int>().swap(rowOfPos_);
        std::vector<int>().swap(threadNew_);
    }
    relist();
    if (shownRow() < 0) shownCid_.clear();
}

void ForumPosts::setCollapsed(const std::string& cid, bool on) {
    // Returns early when the post already had the asked state. In flat mode the set is only
    // recorded and used once threading is on.
    if (on ? !collapsed_.insert(cid).second : collapsed_.erase(cid) == 0) return;
    if (threaded_) relist();
}

bool ForumPosts::expandAbove(std::string_view cid) {
    if (!threaded_ || collapsed_.empty()) return false;
    bool opened = false;
    for (size_t pos = 0; pos < posts_.size(); ++pos) {
        if (posts_[pos].cid != cid) continue;
        // The erase stands before the ||, so every collapsed ancestor is opened, not just the
        // first.
        for (int up = threads_.parentOf(pos); up != Threads::kNone; up = threads_.parentOf(size_t(up)))
            opened = collapsed_.erase(posts_[size_t(up)].cid) != 0 || opened;
        break;
    }
    if (opened) relist();
    return opened;
}

// Returns the rows to redraw; changed posts that have no row are not reported.
std::vector<int> ForumPosts::setIgnoredByAuthor(const std::string& author, bool on) {
    std::vector<int> changed;
    for (size_t pos = 0; pos < posts_.size(); ++pos) {
        TMyRec& rec = posts_[pos];
        if (rec.author != author || rec.ignored == on) continue;
        rec.ignored = on;
        if (const int row = rowOfPosition(pos); row >= 0) changed.push_back(row);
    }
    return changed;
}

std::set<std::string> ForumPosts::ignoredCids() const {
    std::set<std::string> cids;
    for (const TMyRec& rec : posts_)
        if (rec.ignored) cids.insert(rec.cid);
    return cids;
}

bool ForumPosts::markRead(int row) {
    // The caller must pass an existing row.
    TMyRec& rec = posts_[postOfRow(row)];
    if (!rec.isNew) return false;
    rec.isNew = false;
    --newCount_;
    if (threaded_) {
        const size_t pos = postOfRow(row);
        // The thread count is guarded so it never falls below zero.
        if (threads_.parentOf(pos) != Threads::kNone && threadNew_[threads_.rootOf(pos)] > 0)
            --threadNew_[threads_.rootOf(pos)];
    }
    return true;
}

void ForumPosts::markAllRead() {
    for (TMyRec& rec : posts_) rec.isNew = false;
    newCount_ = 0;
    std::fill(threadNew_.begin(), threadNew_.end(), 0);
}

int ForumPosts::firstNewRow() const {
    // Rows are searched in display order, so a new post hidden by the filter or by collapsing is
    // not found.
    for (int row = 0; row < rowCount(); ++row)
        if (at(row).isNew) return row;
    return -1;
}

}  // namespace corvada
