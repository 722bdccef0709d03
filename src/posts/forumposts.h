#pragma once
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "posts/forumindex.h"
#include "posts/postrecord.h"
#include "posts/threads.h"

namespace corvada {

// The open forum as the member sees it, without any widget: its posts in index order, their
// ignore marks and new marks, the tags and which of them are selected, the tag filter and the
// post in view. Rows are the posts listed: all of them, or with the filter on those carrying
// one of the filter's tags. Marks, the selected tags and the post in view belong to posts by
// content id, so they survive every reload of the same forum.
// Threaded, the rows list conversations: each thread's first post followed by its replies,
// depth first, every reply under the post it answers (or its nearest listed ancestor when the
// filter leaves that one out); the replies of a collapsed post are not listed.
class ForumPosts {
public:
    // Forgets the forum: no posts, tags, marks, selection or filter.
    void clear();

    // Replaces the posts with a full index's (its tags gathered). Marks stay on the posts listed
    // again; selected tags the index no longer has are let go; so is the post in view when it is
    // gone or filtered out.
    void load(LoadedIndex index);
    // load() of the index read() returns, called only once the posts held are let go: a large
    // forum is never held twice. The marks carry over as with load().
    template <class Read>
    void reload(Read read) {
        std::set<std::string> ignored = ignoredCids();
        std::vector<TMyRec>().swap(posts_);
        listed_.clear();
        inserted_.clear();
        load(read(), std::move(ignored));
    }
    // Adds posts that follow those held (an index's tail) with the header they came with.
    void append(const IndexHeader& header, std::vector<TMyRec> posts);

    bool hasIndex() const { return hasIndex_; }
    const IndexHeader& header() const { return header_; }
    // Every post, in index order; rows index the listed ones.
    const std::vector<TMyRec>& posts() const { return posts_; }
    int rowCount() const;
    const TMyRec& at(int row) const { return posts_[postOfRow(row)]; }
    // The row listing the post with that content id, or -1.
    int rowOf(std::string_view cid) const;
    // Where a row's post stands in posts(), and back: the row of the post at pos when it still
    // has that content id (found by its id elsewhere otherwise), or -1 when it is not listed.
    size_t postOfRow(int row) const {
        if (!filterOn_ && !threaded_) return size_t(row);
        return inserted_.empty() ? listed_[size_t(row)] : insertedOrListed(row).pos;
    }
    int rowOfPost(size_t pos, std::string_view cid) const;
    // Where the post a post at pos answers stands in posts(), or -1: a reply's parent is listed
    // earlier in the index, so a forged or damaged reference names no parent.
    int parentOfPost(size_t pos) const;
    std::vector<std::string> titles() const;

    // Conversations (on) or the flat list in index order. The threads are built when first
    // asked for, so a flat list costs nothing more.
    void setThreaded(bool on);
    bool threaded() const { return threaded_; }
    // Threaded: how deep a row is listed (0 for a thread's first row, at most
    // Threads::kMaxDisplayDepth), and the row its thread starts at. Flat: 0 and the row.
    int depthOfRow(int row) const {
        if (!threaded_) return 0;
        return inserted_.empty() ? depths_[size_t(row)] : insertedOrListed(row).depth;
    }
    int headRowOf(int row) const {
        if (!threaded_) return row;
        return inserted_.empty() ? headRows_[size_t(row)] : rowOfListed(insertedOrListed(row).head);
    }
    // Threaded only: the conversations, and the new replies in the thread of the post at pos
    // (its first post not counted).
    const Threads& threads() const { return threads_; }
    int newRepliesInThread(size_t pos) const { return threadNew_[threads_.rootOf(pos)]; }
    // A collapsed post's replies are not listed (threaded); by content id, kept through reloads.
    void setCollapsed(const std::string& cid, bool on);
    bool isCollapsed(std::string_view cid) const { return collapsed_.count(std::string(cid)) != 0; }
    // Lists the post with that content id again if a collapsed post above it hid it; false when
    // none did.
    bool expandAbove(std::string_view cid);

    // The forum's tags, each once, sorted ignoring letter case.
    const std::vector<std::string>& tags() const { return tags_; }
    // Adds a tag made for the next post (not in the index); false when one equal ignoring case
    // is already there. Its place is the one it sorts to.
    bool addTag(const std::string& tag);
    void setSelectedTags(std::vector<std::string> tags) { selectedTags_ = std::move(tags); }
    const std::vector<std::string>& selectedTags() const { return selectedTags_; }
    bool isTagSelected(std::string_view tag) const;
    // Rows whose tag line, items compared as spelled (blanks kept), carries one of wanted.
    std::vector<int> rowsCarryingAnyTag(const std::vector<std::string>& wanted) const;

    // On: only the posts carrying one of the tags selected now are listed (letter case ignored),
    // until it is turned off. False when it is off.
    void setFilter(bool on);
    bool filterOn() const { return filterOn_; }

    void setIgnored(int row, bool on) { posts_[postOfRow(row)].ignored = on; }
    // Marks or unmarks every post by author; returns the rows listed that changed.
    std::vector<int> setIgnoredByAuthor(const std::string& author, bool on);
    std::set<std::string> ignoredCids() const;

    // New marks: isNew(position, record) decides for each post from position from on (a tail's
    // posts). Opening a post or marking all read lifts them.
    template <class IsNew>
    void markNew(IsNew isNew, size_t from = 0) {
        if (from == 0) newCount_ = 0;
        if (from == 0 && threaded_) threadNew_.assign(posts_.size(), 0);
        for (size_t pos = from; pos < posts_.size(); ++pos) {
            const bool on = posts_[pos].isNew = isNew(pos, posts_[pos]);
            if (!on) continue;
            ++newCount_;
            if (threaded_ && threads_.parentOf(pos) != Threads::kNone) ++threadNew_[threads_.rootOf(pos)];
        }
    }
    int newCount() const { return newCount_; }
    // False when the row's post was not new.
    bool markRead(int row);
    void markAllRead();
    // The first listed row with a new post, or -1.
    int firstNewRow() const;

    // The post in view, by content id ("" for none); its row or -1 when it is not listed.
    void setShownCid(std::string cid) { shownCid_ = std::move(cid); }
    const std::string& shownCid() const { return shownCid_; }
    int shownRow() const { return shownCid_.empty() ? -1 : rowOf(shownCid_); }

private:
    // Threaded with every post listed, a tail's replies are not spliced into the lists below
    // (that would move every later row in them): each is kept aside with the row it is listed
    // at, and a row of the lists is listed that many rows further down as there are inserted
    // rows before it. Once there are many they are merged into the lists.
    struct Inserted {
        int row;     // the row it is listed at
        int head;    // its thread's first row, as a row of the lists (a first post is never inserted)
        int depth;
        size_t pos;
    };
    static constexpr size_t kMaxInserted = 256;
    // A row as an inserted one, or as what the lists hold for it.
    Inserted insertedOrListed(int row) const;
    // Where a row of the lists is listed.
    int rowOfListed(int listedRow) const;
    void insertReply(size_t pos);
    void mergeInserted();

    void load(LoadedIndex index, std::set<std::string> ignored);
    int rowOfPosition(size_t pos) const;
    void relist();
    void countThreadNew();

    bool hasIndex_ = false;
    IndexHeader header_;
    std::vector<TMyRec> posts_;
    std::vector<size_t> listed_;  // filtered or threaded: the posts listed, in row order (threaded:
                                  // but those inserted_)
    bool threaded_ = false;
    Threads threads_;              // built for posts_ while threaded_
    std::vector<int> depths_;      // threaded: by row of listed_
    std::vector<int> headRows_;    // threaded: by row of listed_, rows of listed_
    std::vector<int> rowOfPos_;    // threaded: by position, its row of listed_ or -1
    std::vector<Inserted> inserted_;  // threaded, every post listed: by row
    std::vector<int> threadNew_;   // threaded: by the position of each thread's first post
    std::set<std::string> collapsed_;
    std::vector<std::string> tags_;
    std::vector<std::string> selectedTags_;
    std::vector<std::string> filterTags_;
    bool filterOn_ = false;
    int newCount_ = 0;
    std::string shownCid_;
};

}  // namespace corvada
