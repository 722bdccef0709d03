#pragma once
#include <functional>
#include <string>
#include <vector>

namespace corvada {

// A joined forum as the window shows it beside its name.
struct JoinedForum {
    std::string id;
    int newPosts = 0;
    std::string refreshError;  // why its last refresh failed; "" when it did not
};

// The joined forums with their counts of new posts and refresh states: the one place the forum
// list, the tab caption and the tray read them from. Refreshes, reads and "Mark all as read"
// update it as they happen; nothing here reads a file. No widgets.
class JoinedForums {
public:
    // The forums joined now, in order. A forum held already keeps its count and state; one not
    // held yet is counted once by countNew (from what is stored of it).
    void setForums(const std::vector<std::string>& ids, const std::function<int(const std::string&)>& countNew);
    const std::vector<JoinedForum>& forums() const { return forums_; }
    const JoinedForum* find(const std::string& id) const;

    void setNewPosts(const std::string& id, int newPosts);
    void setRefreshError(const std::string& id, const std::string& error);
    int totalNewPosts() const;

    // Told after a forum's count or state changed (not for a forum not joined).
    std::function<void(const JoinedForum&)> changed;

private:
    JoinedForum* entry(const std::string& id);

    std::vector<JoinedForum> forums_;
};

}  // namespace corvada
