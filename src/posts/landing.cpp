#include "posts/landing.h"

#include "posts/postfiles.h"
#include "storage/privatefile.h"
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
    // A content id is short (with a private file's seal around it): anything larger is not
    // this file's.
    const long long size = fileSize(path);
    if (size <= 0 || size > 512) return {};
    std::string cid = trim(readPrivateFile(path));
    return isSafeCid(cid) ? cid : std::string();
}

void rememberLastRead(const std::string& forumFolder, const std::string& cid) {
    if (!isSafeCid(cid) || lastReadPost(forumFolder) == cid) return;
    // A mark that is there but cannot be opened now (another key) is left for when it can.
    const std::string path = ForumFolder(forumFolder).lastRead();
    bool read = false;
    if (fileExists(path) && (readPrivateFile(path, &read), !read)) return;
    (void)writePrivateFile(path, cid + "\n");
}

}  // namespace corvada
