/*
 * Counts new posts in the stored index.txt without unsealing anything. Each complete five-line
 * group after the header line yields a content id, and SeenPosts compares those ids with the
 * forum's seen.txt.
 */
#include "posts/newpostcount.h"

#include <vector>

#include "posts/forumindex.h"
#include "posts/seenposts.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"

namespace corvada {

int storedNewPostCount(const std::string& programFolder, const std::string& forumId) {
    const ForumFolder folder = ProgramFolder(programFolder).forum(forumId);
    if (!fileExists(folder.indexFile())) return 0;
    const std::string text = readFileBytes(folder.indexFile());
    const std::vector<std::string_view> lines = splitIndexLines(text);
    // Only content ids matter here: line 4 of each complete five-line group after the header.
    std::vector<TMyRec> posts;
    posts.reserve(lines.size() / 5);
    for (size_t first = 1; first + 5 <= lines.size(); first += 5)
        posts.emplace_back().cid = std::string(lines[first + 3]);
    SeenPosts seen = SeenPosts::open(folder.path());
    seen.noteLoad(posts);
    return int(seen.newCount(posts));
}

}  // namespace corvada
