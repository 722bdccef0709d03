#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "drafts/notesmode.h"

namespace corvada {

// What a search covers: handed to the search window by the window that opens it, which decides
// it from its forum and Notes mode at that moment.
struct SearchScope {
    enum class Kind { Notes, Posts, Drafts };
    Kind kind = Kind::Notes;
    std::string forumId;         // "defaults" for notes
    std::string folder;          // holds the *.rtf documents, ends in "/"
    std::string titleListFile;   // drafts list, or the forum index for posts
    std::string passphraseFile;  // posts only: opens the sealed titles of the index
    bool resultsAreDrafts = true;
};

// A result the user picked in the search window: a note or draft by the title it is listed
// under, or a post by its content id (empty when the index lists no post with that document).
struct SearchChoice {
    bool isDraft = true;
    std::string draftTitle;
    std::string postCid;
};

// Notes in the scratch pad; in a forum, its posts or its drafts as the mode says.
SearchScope searchScopeFor(const std::string& programFolder, const std::string& currentForumId,
                           NotesMode mode);

// "Search notes", "Search drafts of [id]" or "Search posts of [id]".
std::string searchWindowCaption(const std::string& currentForumId, NotesMode mode);

// The title a found note or draft is listed under: the first drafts-list entry whose document
// (posted mark removed) has that file name, shown without its mark; "not found" when none has.
std::string resultTitle(const SearchScope& scope, const std::vector<std::string>& titleLines,
                        const std::string& fileName);

// A found post: the title the posts list shows for it and its content id, which is what a click
// on the result selects by. cid is empty when the index lists no post with that document.
struct PostResult {
    std::string title;
    std::string cid;
};

// The post of the first complete five-line group of the index whose content id + ".rtf" is the
// file name, titled as the posts list shows it (a sealed title opened with passphrase); the file
// name + " not found" when no group names it.
PostResult postResult(const std::vector<std::string_view>& indexLines, const std::string& passphrase,
                      const std::string& fileName);

// postResult for many results of one index: the groups are looked up by content id, so naming
// thousands of results does not read the index once for each.
class PostResults {
public:
    // indexLines (and the text they point into) must outlive this.
    PostResults(const std::vector<std::string_view>& indexLines, std::string passphrase);
    PostResult of(const std::string& fileName) const;

private:
    const std::vector<std::string_view>& lines_;
    std::string passphrase_;
    std::unordered_map<std::string_view, size_t> groups_;  // content id: first line of its first group
};

}  // namespace corvada
