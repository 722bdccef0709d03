#include "forums/joinedforums.h"

#include <algorithm>
#include <utility>

namespace corvada {

void JoinedForums::setForums(const std::vector<std::string>& ids,
                             const std::function<int(const std::string&)>& countNew) {
    std::vector<JoinedForum> next;
    next.reserve(ids.size());
    for (const std::string& id : ids) {
        if (JoinedForum* held = entry(id))
            next.push_back(std::move(*held));
        else
            next.push_back({id, countNew ? countNew(id) : 0, {}});
    }
    forums_ = std::move(next);
}

JoinedForum* JoinedForums::entry(const std::string& id) {
    auto it = std::find_if(forums_.begin(), forums_.end(), [&](const JoinedForum& f) { return f.id == id; });
    return it == forums_.end() ? nullptr : &*it;
}

const JoinedForum* JoinedForums::find(const std::string& id) const {
    auto it = std::find_if(forums_.begin(), forums_.end(), [&](const JoinedForum& f) { return f.id == id; });
    return it == forums_.end() ? nullptr : &*it;
}

void JoinedForums::setNewPosts(const std::string& id, int newPosts) {
    JoinedForum* f = entry(id);
    if (!f || f->newPosts == newPosts) return;
    f->newPosts = newPosts;
    if (changed) changed(*f);
}

void JoinedForums::setRefreshError(const std::string& id, const std::string& error) {
    JoinedForum* f = entry(id);
    if (!f || f->refreshError == error) return;
    f->refreshError = error;
    if (changed) changed(*f);
}

int JoinedForums::totalNewPosts() const {
    int total = 0;
    for (const JoinedForum& f : forums_) total += f.newPosts;
    return total;
}

}  // namespace corvada
