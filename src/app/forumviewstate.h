#pragma once
#include <QStringList>

#include <string>

// What the main window shows of the open forum, kept as data: the window reads and writes it
// through one member instead of loose fields.
struct ForumViewState {
    std::string currentForumId;  // "defaults" in scratch-pad mode
    QStringList newTags;         // tags created since the last index load
    int selectedPostCount = 0;
    int timeOffset = 0;          // the index's offset added to post times
    bool tagFilterOn = false;
};
