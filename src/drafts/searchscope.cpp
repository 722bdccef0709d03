/*
 * Decides what a Notes-tab search covers and names its results. searchScopeFor maps the mode to a
 * folder, a title list and, for posts, a passphrase file. searchWindowCaption labels the window.
 * resultTitle finds a draft's title by hashing each list title again. For posts, PostResults maps
 * the index's five-line groups by content id once, and of then finds each result with a single
 * lookup.
 */
#include "drafts/searchscope.h"

#include <utility>

#include "drafts/draftnames.h"
#include "posts/forumindex.h"
#include "storage/programfolder.h"
#include "platform/translation.h"

namespace corvada {

SearchScope searchScopeFor(const std::string& programFolder, const std::string& currentForumId,
                           NotesMode mode) {
    SearchScope scope;
    scope.forumId = currentForumId;
    // Scratch-pad paths ignore the forum id, but scope.forumId still carries it, so resultTitle
    // hashes titles with it.
    if (mode == NotesMode::ScratchPad) {
        scope.kind = SearchScope::Kind::Notes;
        scope.folder = ProgramFolder(programFolder).scratchEdits();
        scope.titleListFile = ProgramFolder(programFolder).scratchDraftList();
        scope.resultsAreDrafts = true;
        return scope;
    }
    const ForumFolder forum = ProgramFolder(programFolder).forum(currentForumId);
    if (mode == NotesMode::Posts) {
        scope.kind = SearchScope::Kind::Posts;
        scope.folder = forum.downloaded();
        scope.titleListFile = forum.indexFile();
        // Only posts get a passphrase file; drafts and notes leave it empty.
        scope.passphraseFile = forum.passphraseFile();
        scope.resultsAreDrafts = false;
    } else {
        scope.kind = SearchScope::Kind::Drafts;
        scope.folder = forum.edits();
        scope.titleListFile = forum.draftList();
        scope.resultsAreDrafts = true;
    }
    return scope;
}

std::string searchWindowCaption(const std::string& currentForumId, NotesMode mode) {
    if (mode == NotesMode::ScratchPad) return translated("SearchScope", "Search notes");
    if (mode == NotesMode::Drafts) return withValues(translated("SearchScope", "Search drafts of [%1]"), {currentForumId});
    return withValues(translated("SearchScope", "Search posts of [%1]"), {currentForumId});
}

std::string resultTitle(const SearchScope& scope, const std::vector<std::string>& titleLines,
                        const std::string& fileName) {
    for (const std::string& entry : titleLines) {
        const std::string title = removeMarks(entry);
        // Each entry is hashed again with the scope's forum id, one MD5 per entry. The mark is
        // stripped first because file names come from unmarked titles.
        if (draftFileName(title, scope.forumId) + ".rtf" == fileName) return title;
    }
    return "not found";
}

namespace {

// Line 0 is the header; a group is author, tags, title, content id and time.
constexpr size_t kTitle = 2, kCid = 3, kGroup = 5;

}  // namespace

PostResult postResult(const std::vector<std::string_view>& indexLines, const std::string& passphrase,
                      const std::string& fileName) {
    // Builds the whole map for a single lookup; many lookups can share one PostResults instead.
    return PostResults(indexLines, passphrase).of(fileName);
}

PostResults::PostResults(const std::vector<std::string_view>& indexLines, std::string passphrase)
    : lines_(indexLines), passphrase_(std::move(passphrase)) {
    for (size_t first = 1; first + kGroup <= lines_.size(); first += kGroup)
        if (!lines_[first + kCid].empty()) groups_.try_emplace(lines_[first + kCid], first);
}

PostResult PostResults::of(const std::string& fileName) const {
    const std::string_view name = fileName;
    // Only names longer than ".rtf" that end in it are looked up; a bare ".rtf" falls through to
    // not found.
    if (name.size() > 4 && name.substr(name.size() - 4) == ".rtf") {
        // The keys are views into lines_, so the lookup takes a view of fileName without copying
        // it.
        const auto group = groups_.find(name.substr(0, name.size() - 4));
        // The title is opened from the group's title line with the passphrase, and the cid
        // returned is the map key.
        if (group != groups_.end())
            return {openIndexField(lines_[group->second + kTitle], passphrase_), std::string(group->first)};
    }
    // The cid stays empty, which tells the caller that no post was found.
    return {fileName + " not found", ""};
}

}  // namespace corvada
