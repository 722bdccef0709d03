#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "posts/forumposts.h"
#include "posts/seenposts.h"

namespace corvada {

// The forum open in the window, without any widget: its id, its posts (tag selection, filter and
// index header included), what the member has read of them, the tags made for the next post and
// how its last refresh ended. Everything the window shows of the open forum is read from here,
// and open() is the only place the open forum changes.
class OpenForum {
public:
    // A forum opened (the same one again too): its read marks, new tags and refresh state start afresh. The posts are let
    // go by whoever shows them (a list model must be told), before the new forum's load.
    void open(std::string forumId);
    const std::string& id() const { return id_; }

    ForumPosts& posts() { return posts_; }
    const ForumPosts& posts() const { return posts_; }
    int timeOffset() const { return posts_.header().timeOffset; }
    bool filterOn() const { return posts_.filterOn(); }

    // New marks for the posts from position from on (0: a whole load, else a tail), from the
    // forum's seen.txt in forumFolder (read on the first call after open()).
    void takeNewMarks(const std::string& forumFolder, std::size_t from);
    // One's own published post (not listed yet) is never new to oneself.
    void markPublished(const std::string& forumFolder, const std::string& cid);
    // Opening a post: it is read. False when it was not new.
    bool markRead(int row);
    // False when nothing was new.
    bool markAllRead();
    int newCount() const { return posts_.newCount(); }
    // Writes seen.txt when anything changed; a failure costs only new marks that come back.
    void saveSeen();
    bool seenKnown() const { return seenOpen_; }

    // Tags made for the next post since the last load; case is ignored.
    bool isNewTag(std::string_view tag) const;
    // False when the index or the new tags already hold it.
    bool addNewTag(const std::string& tag);
    void removeNewTag(std::string_view tag);
    const std::vector<std::string>& newTags() const { return newTags_; }
    void clearNewTags() { newTags_.clear(); }

    // Why the last refresh failed, "" when it did not (or none ran yet).
    const std::string& refreshError() const { return refreshError_; }
    void setRefreshError(std::string error) { refreshError_ = std::move(error); }
    bool refreshing() const { return refreshing_; }
    void setRefreshing(bool on) { refreshing_ = on; }

private:
    void openSeen(const std::string& forumFolder);

    std::string id_;
    ForumPosts posts_;
    SeenPosts seen_;
    bool seenOpen_ = false;
    std::vector<std::string> newTags_;
    std::string refreshError_;
    bool refreshing_ = false;
};

}  // namespace corvada
