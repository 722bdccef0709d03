#include "drafts/searchscope.h"

#include "drafts/draftnames.h"
#include "posts/forumindex.h"
#include "storage/programfolder.h"
#include "platform/translation.h"

namespace corvada {

SearchScope searchScopeFor(const std::string& programFolder, const std::string& currentForumId,
                           NotesMode mode) {
    SearchScope scope;
    scope.forumId = currentForumId;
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
        if (draftFileName(title, scope.forumId) + ".rtf" == fileName) return title;
    }
    return "not found";
}

PostResult postResult(const std::vector<std::string_view>& indexLines, const std::string& passphrase,
                      const std::string& fileName) {
    // Line 0 is the header; a group is author, tags, title, content id and time.
    constexpr size_t kTitle = 2, kCid = 3, kGroup = 5;
    for (size_t first = 1; first + kGroup <= indexLines.size(); first += kGroup) {
        const std::string_view cid = indexLines[first + kCid];
        if (cid.empty() || fileName.size() != cid.size() + 4 || fileName.compare(0, cid.size(), cid) != 0 ||
            fileName.compare(cid.size(), 4, ".rtf") != 0)
            continue;
        return {openIndexField(indexLines[first + kTitle], passphrase), std::string(cid)};
    }
    return {fileName + " not found", ""};
}

}  // namespace corvada
