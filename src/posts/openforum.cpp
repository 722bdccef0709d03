/*
 * Holds the open forum's state and ties ForumPosts' new marks to SeenPosts. seen.txt is read
 * lazily by the first marking call after open(). Read marks change in both objects together, and
 * saveSeen writes only when SeenPosts reports a change. New tags are compared, ignoring case, with
 * the index's tags and with each other.
 */
#include "posts/openforum.h"

#include <algorithm>
#include <utility>

#include "posts/tagset.h"

namespace corvada {

void OpenForum::open(std::string forumId) {
    id_ = std::move(forumId);
    // A fresh SeenPosts with seenOpen_ false makes the next marking call read this forum's
    // seen.txt.
    seen_ = SeenPosts();
    seenOpen_ = false;
    newTags_.clear();
    refreshError_.clear();
    refreshing_ = false;
}

void OpenForum::openSeen(const std::string& forumFolder) {
    if (seenOpen_) return;
    seen_ = SeenPosts::open(forumFolder);
    seenOpen_ = true;
}

void OpenForum::markPublished(const std::string& forumFolder, const std::string& cid) {
    openSeen(forumFolder);
    seen_.markOpened(cid);
    // Unlike markRead, this saves at once.
    saveSeen();
}

void OpenForum::takeNewMarks(const std::string& forumFolder, std::size_t from) {
    openSeen(forumFolder);
    // The first load after joining marks everything read: SeenPosts knows the rule.
    if (from == 0) seen_.noteLoad(posts_.posts());
    // With from above 0 only the tail from that position is marked, and noteLoad is not called.
    posts_.markNew([this](std::size_t pos, const TMyRec& rec) { return seen_.isNew(pos, rec.cid); }, from);
}

bool OpenForum::markRead(int row) {
    // ForumPosts::markRead returns false for a post that was not new, so seen_ is then left
    // untouched.
    if (row < 0 || row >= posts_.rowCount() || !posts_.markRead(row)) return false;
    seen_.markOpened(posts_.at(row).cid);
    return true;
}

bool OpenForum::markAllRead() {
    // Without an index or any new post nothing is changed, in either object.
    if (!posts_.hasIndex() || posts_.newCount() == 0) return false;
    seen_.markAllRead(posts_.posts());
    posts_.markAllRead();
    return true;
}

void OpenForum::saveSeen() {
    if (seen_.changed()) (void)seen_.save();
}

bool OpenForum::isNewTag(std::string_view tag) const {
    return std::any_of(newTags_.begin(), newTags_.end(),
                       [&](const std::string& t) { return tagEqualsIgnoringCase(t, tag); });
}

bool OpenForum::addNewTag(const std::string& tag) {
    const auto& tags = posts_.tags();
    if (isNewTag(tag) || std::any_of(tags.begin(), tags.end(),
                                     [&](const std::string& t) { return tagEqualsIgnoringCase(t, tag); }))
        return false;
    newTags_.push_back(tag);
    return true;
}

void OpenForum::removeNewTag(std::string_view tag) {
    std::erase_if(newTags_, [&](const std::string& t) { return tagEqualsIgnoringCase(t, tag); });
}

}  // namespace corvada
