#include "drafts/searchscope.h"

#include "drafts/draftnames.h"
#include "forums/forumfolder.h"

namespace corvada {

SearchScope searchScopeFor(const std::string& programFolder, const std::string& currentForumId,
                           const std::string& postsOrDraftsCaption) {
    SearchScope scope;
    scope.forumId = currentForumId;
    if (currentForumId == kScratchPadForumId) {
        scope.kind = SearchScope::Kind::Notes;
        scope.folder = programFolder + "data/edits/";
        scope.titleListFile = programFolder + "data/forums/drafts.txt";
        scope.resultsAreDrafts = true;
        return scope;
    }
    const std::string forum = forumFolder(programFolder, currentForumId);
    if (postsOrDraftsCaption == "Posts") {
        scope.kind = SearchScope::Kind::Posts;
        scope.folder = forum + "downloaded/";
        scope.titleListFile = forum + "index.txt";
        scope.resultsAreDrafts = false;
    } else {
        scope.kind = SearchScope::Kind::Drafts;
        scope.folder = forum + "edits/";
        scope.titleListFile = forum + "drafts.txt";
        scope.resultsAreDrafts = true;
    }
    return scope;
}

std::string searchWindowCaption(const std::string& currentForumId,
                                const std::string& postsOrDraftsCaption) {
    if (currentForumId == kScratchPadForumId) return "Search notes";
    if (postsOrDraftsCaption == "Drafts") return "Search drafts of [" + currentForumId + "]";
    return "Search posts of [" + currentForumId + "]";
}

std::string resultTitle(const SearchScope& scope, const std::vector<std::string>& titleLines,
                        const std::string& fileName) {
    if (scope.kind == SearchScope::Kind::Posts) {
        for (size_t i = 0; i < titleLines.size(); ++i) {
            if (titleLines[i] + ".rtf" != fileName) continue;
            return i > 0 ? titleLines[i - 1] : fileName + " not found";
        }
        return fileName + " not found";
    }
    for (const std::string& entry : titleLines) {
        const std::string title = removeMarks(entry);
        if (draftFileName(title, scope.forumId) + ".rtf" == fileName) return title;
    }
    return "not found";
}

}  // namespace corvada
