#include "posts/landing.h"

#include "posts/postfiles.h"
#include "storage/atomicfile.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"

namespace corvada {

int landingRow(const ForumPosts& posts, const std::string& lastReadCid) {
    if (const int firstNew = posts.firstNewRow(); firstNew >= 0) return firstNew;
    if (const int lastRead = lastReadCid.empty() ? -1 : posts.rowOf(lastReadCid); lastRead >= 0)
        return lastRead;
    return posts.rowCount() - 1;
}

std::string lastReadPost(const std::string& forumFolder) {
    const std::string path = ForumFolder(forumFolder).lastRead();
    // A content id is short: anything larger is not this file's.
    const long long size = fileSize(path);
    if (size <= 0 || size > 256) return {};
    std::string cid = trim(readFileBytes(path));
    return isSafeCid(cid) ? cid : std::string();
}

void rememberLastRead(const std::string& forumFolder, const std::string& cid) {
    if (!isSafeCid(cid) || lastReadPost(forumFolder) == cid) return;
    (void)replaceFileAtomically(ForumFolder(forumFolder).lastRead(), cid + "\n", 0600);
}

}  // namespace corvada
