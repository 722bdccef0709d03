#pragma once
#include <string>

#include "posts/openforum.h"

// What the main window shows of the open forum, kept as data: the window reads and writes it
// through one member instead of loose fields. The open forum itself (its id, posts, read marks,
// tags and refresh state) lives only in forum; opening one goes through openForumId().
struct ForumViewState {
    corvada::OpenForum forum;
    int selectedPostCount = 0;

    // The open forum's id: "defaults" in scratch-pad mode.
    const std::string& currentForumId() const { return forum.id(); }
    void openForumId(std::string forumId) { forum.open(std::move(forumId)); }
};
