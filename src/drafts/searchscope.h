#pragma once
#include <string>
#include <vector>

namespace corvada {

// What a search covers, decided from the main window when "Search" is pressed.
struct SearchScope {
    enum class Kind { Notes, Posts, Drafts };
    Kind kind = Kind::Notes;
    std::string forumId;        // "defaults" for notes
    std::string folder;         // holds the *.rtf documents, ends in "/"
    std::string titleListFile;  // drafts list, or the forum index for posts
    bool resultsAreDrafts = true;
};

// Notes without an open forum; in a forum, posts while the label reads "Posts", else drafts.
SearchScope searchScopeFor(const std::string& programFolder, const std::string& currentForumId,
                           const std::string& postsOrDraftsCaption);

// "Search notes", "Search drafts of [id]" or "Search posts of [id]".
std::string searchWindowCaption(const std::string& currentForumId,
                                const std::string& postsOrDraftsCaption);

// The title a found document is listed under.
// Notes and drafts: the first drafts-list entry whose document (posted mark removed) has that
// file name, shown without its mark; "not found" when none has.
// Posts: the index line just before the first line t where t + ".rtf" is the file name (the
// title in its stored form); the file name + " not found" when none is, or when the match is the
// first line, which has nothing before it.
std::string resultTitle(const SearchScope& scope, const std::vector<std::string>& titleLines,
                        const std::string& fileName);

}  // namespace corvada
