#pragma once
#include <string>
#include <vector>

// What the drafts side and the Notes tab's modes ask of the posts side, instead of reaching
// into its lists.
class PostsSide {
public:
    virtual ~PostsSide() = default;

    // Opens the current forum afresh (no marks from an earlier visit) from the service, or from
    // its stored index; false when the forum cannot be shown.
    virtual bool openForum() = 0;
    // Closes the forum for the scratch pad: nothing listed.
    virtual void closeForum() = 0;
    // The titles of the posts listed.
    virtual std::vector<std::string> postTitles() const = 0;
    virtual void setPostsListVisible(bool on) = 0;
    // No post or tag chosen and nothing of a post shown.
    virtual void clearChoice() = 0;
    // The right click on "Posts": with no tag selected the whole forum is listed; otherwise the
    // tag filter is turned on or off.
    virtual void toggleTagFilter() = 0;
    // Selects exactly these tags in the tags list (those it lists).
    virtual void selectTags(const std::vector<std::string>& tags) = 0;
};
