/*
 * Keeps the ordered list of joined forums and reports each change to one optional observer and to
 * the changed callback. Row insertions and removals are bracketed by an aboutTo call and a done
 * call around the vector change. Count or error changes go through tellChanged, which works out
 * the row from the entry's place in the vector.
 */
#include "forums/joinedforums.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace corvada {

// Lets the view stop reading rows before the vector is destroyed.
JoinedForums::~JoinedForums() {
    if (observer_) observer_->watchedGone();
}

void JoinedForums::setForums(const std::vector<std::string>& ids,
                             const std::function<int(const std::string&)>& countNew) {
    // Row by row, so that the rows that stay are never dropped and shown again, nor moved (a
    // folder listing's order may change): forums left go, forums joined come after the others.
    for (std::size_t row = forums_.size(); row-- > 0;)
        if (std::find(ids.begin(), ids.end(), forums_[row].id) == ids.end()) removeAt(row);
    for (const std::string& id : ids)
        if (!entry(id)) insertAt(forums_.size(), {id, countNew ? countNew(id) : 0, {}});
}

void JoinedForums::insertAt(std::size_t row, JoinedForum forum) {
    if (observer_) observer_->aboutToInsert(static_cast<int>(row));
    forums_.insert(forums_.begin() + static_cast<std::ptrdiff_t>(row), std::move(forum));
    if (observer_) observer_->inserted();
}

void JoinedForums::removeAt(std::size_t row) {
    if (observer_) observer_->aboutToRemove(static_cast<int>(row));
    forums_.erase(forums_.begin() + static_cast<std::ptrdiff_t>(row));
    if (observer_) observer_->removed();
}

void JoinedForums::tellChanged(const JoinedForum& forum) {
    // The row is the entry's offset in forums_, so forum must be an element of forums_, not a
    // copy.
    if (observer_) observer_->rowChanged(static_cast<int>(&forum - forums_.data()));
    if (changed) changed(forum);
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
    // Unknown ids and unchanged values tell nobody.
    if (!f || f->newPosts == newPosts) return;
    f->newPosts = newPosts;
    tellChanged(*f);
}

void JoinedForums::setRefreshError(const std::string& id, const std::string& error) {
    JoinedForum* f = entry(id);
    if (!f || f->refreshError == error) return;
    f->refreshError = error;
    tellChanged(*f);
}

int JoinedForums::totalNewPosts() const {
    int total = 0;
    for (const JoinedForum& f : forums_) total += f.newPosts;
    return total;
}

}  // namespace corvada
