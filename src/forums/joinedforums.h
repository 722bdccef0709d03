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

// Told of each change to the rows of JoinedForums as it happens, so that a view over them keeps
// its selection and scroll position: a row comes or goes, or what it says changes.
class JoinedForumsObserver {
public:
    virtual ~JoinedForumsObserver() = default;
    virtual void aboutToInsert(int row) = 0;
    virtual void inserted() = 0;
    virtual void aboutToRemove(int row) = 0;
    virtual void removed() = 0;
    virtual void rowChanged(int row) = 0;
    // The JoinedForums watched is going away: nothing more is to be read of it.
    virtual void watchedGone() = 0;
};

// The joined forums with their counts of new posts and refresh states: the one place the forum
// list, the tab caption and the tray read them from. Refreshes, reads and "Mark all as read"
// update it as they happen; nothing here reads a file. No widgets.
class JoinedForums {
public:
    JoinedForums() = default;
    JoinedForums(const JoinedForums&) = delete;
    JoinedForums& operator=(const JoinedForums&) = delete;
    ~JoinedForums();

    // The forums joined now. A forum held already keeps its row, count and state; one not held
    // yet comes after the others, counted once by countNew (from what is stored of it).
    void setForums(const std::vector<std::string>& ids, const std::function<int(const std::string&)>& countNew);
    const std::vector<JoinedForum>& forums() const { return forums_; }
    const JoinedForum* find(const std::string& id) const;

    void setNewPosts(const std::string& id, int newPosts);
    void setRefreshError(const std::string& id, const std::string& error);
    int totalNewPosts() const;

    // Told after a forum's count or state changed (not for a forum not joined).
    std::function<void(const JoinedForum&)> changed;
    // The one view over the rows (nullptr for none); it must outlive its watching.
    void setObserver(JoinedForumsObserver* observer) { observer_ = observer; }

private:
    JoinedForum* entry(const std::string& id);
    void insertAt(std::size_t row, JoinedForum forum);
    void removeAt(std::size_t row);
    void tellChanged(const JoinedForum& forum);

    std::vector<JoinedForum> forums_;
    JoinedForumsObserver* observer_ = nullptr;
};

}  // namespace corvada
