#include "cli/searchcommand.h"

#include <QGuiApplication>

#include <cstdio>
#include <map>
#include <memory>

#include "drafts/draftslist.h"
#include "drafts/searchscope.h"
#include "posts/forumindex.h"
#include "search/searchservice.h"
#include "search/snippettext.h"
#include "storage/forumsecrets.h"
#include "storage/privatefile.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"
#include "storage/workspace.h"

namespace corvada::cli {

namespace {

// Which forum and kind of document an indexed folder holds; forum "" for a folder of no forum.
struct FolderRole {
    std::string forumId;
    NotesMode mode = NotesMode::ScratchPad;
};

FolderRole roleOf(const std::string& folder) {
    const std::string forums = "data/forums/";
    if (folder.compare(0, forums.size(), forums) != 0) return {"defaults", NotesMode::ScratchPad};
    const size_t slash = folder.find('/', forums.size());
    const std::string id = folder.substr(forums.size(), slash - forums.size());
    const bool posts = folder.compare(slash + 1, std::string::npos, std::string(ForumFolder::kDownloadedName) + "/") == 0;
    return {id, posts ? NotesMode::Posts : NotesMode::Drafts};
}

bool wanted(const FolderRole& role, const SearchRequest& request) {
    if (!request.forumId.empty() && role.forumId != request.forumId) return false;
    if (request.postsOnly) return role.mode == NotesMode::Posts;
    if (request.draftsOnly) return role.mode != NotesMode::Posts;
    return true;
}

// Titles as the window lists them: the drafts list's entry, or the post's title in the index.
class Titles {
public:
    explicit Titles(std::string programFolder) : programFolder_(std::move(programFolder)) {}

    std::string of(const FolderRole& role, const std::string& fileName) {
        const SearchScope scope = searchScopeFor(programFolder_, role.forumId, role.mode);
        Source& source = sources_[scope.titleListFile];
        if (!source.loaded) load(scope, source);
        if (scope.kind != SearchScope::Kind::Posts) return resultTitle(scope, source.drafts, fileName);
        return source.posts->of(fileName).title;
    }

private:
    struct Source {
        bool loaded = false;
        std::string text, passphrase;
        std::vector<std::string> drafts;
        std::vector<std::string_view> indexLines;
        std::unique_ptr<PostResults> posts;
    };
    static void load(const SearchScope& scope, Source& source) {
        source.loaded = true;
        source.text = readPrivateFile(scope.titleListFile);
        if (scope.kind != SearchScope::Kind::Posts) {
            source.drafts = splitLines(source.text);
            return;
        }
        source.indexLines = splitIndexLines(source.text);
        const auto passphrase = readSealedText(scope.passphraseFile);
        if (passphrase.ok()) source.passphrase = passphrase.value();
        source.posts = std::make_unique<PostResults>(source.indexLines, source.passphrase);
    }
    std::string programFolder_;
    std::map<std::string, Source> sources_;
};

}  // namespace

int searchCommand(const SearchRequest& request) {
    // The reader of the documents may lay text out with fonts, which wants a GUI application;
    // starting one costs more than the search itself, so it is made only when the index must be
    // built from the files. No window is shown, so no display is needed unless the caller chose
    // a platform.
    int argc = 1;
    char name[] = "corvadactl";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QGuiApplication> app;
    const auto startReader = [&] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    };

    const std::string folder = programFolder();
    const auto found = searchIndexAsKept(folder, QString::fromStdString(request.query), startReader);
    if (!found.ok()) {
        std::fprintf(stderr, "corvadactl: %s\n", found.error().c_str());
        return 1;
    }
    Titles titles(folder);
    // A forum left since the program last ran is still in the index until its next start.
    std::map<std::string, bool> present;
    int printed = 0;
    for (const IndexHit& hit : found.value()) {
        const FolderRole role = roleOf(hit.folder);
        if (!wanted(role, request)) continue;
        const auto known = present.try_emplace(hit.folder, false);
        if (known.second) known.first->second = folderExists(folder + hit.folder);
        if (!known.first->second) continue;
        const std::string line = role.forumId + '\t' + snippetLine(titles.of(role, hit.name)) + '\t' +
                                 snippetLine(hit.snippet) + '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
        ++printed;
    }
    return printed > 0 ? 0 : 1;
}

}  // namespace corvada::cli
