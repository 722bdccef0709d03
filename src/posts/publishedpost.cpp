/*
 * Reads content ids out of index text, finds which listed row a new publication became, and keeps
 * the member's own post ids in the forum's private record file.
 */
#include "posts/publishedpost.h"

#include <algorithm>

#include "posts/forumindex.h"
#include "storage/privatefile.h"
#include "storage/textfile.h"

namespace corvada {

std::vector<std::string> indexContentIds(std::string_view indexText) {
    const std::vector<std::string_view> lines = splitIndexLines(indexText);
    std::vector<std::string> cids;
    // After the header: author, tags, title, content id and time of each post.
    for (size_t first = 1; first + 5 <= lines.size(); first += 5)
        cids.emplace_back(lines[first + 3]);
    return cids;
}

int publishedPostRow(const std::vector<std::string>& cidsBefore,
                     const std::vector<const TMyRec*>& listed, const std::string& title) {
    const auto isNew = [&](const TMyRec& rec) {
        return std::find(cidsBefore.begin(), cidsBefore.end(), rec.cid) == cidsBefore.end();
    };
    int newRow = -1, titledRow = -1;
    // Scans from the last row so the latest match wins; a row both titled and new returns at once,
    // else the first new and first titled rows met are remembered.
    for (int row = int(listed.size()) - 1; row >= 0; --row) {
        const TMyRec& rec = *listed[size_t(row)];
        const bool titled = rec.title == title;
        if (titled && isNew(rec)) return row;
        if (newRow < 0 && isNew(rec)) newRow = row;
        if (titledRow < 0 && titled) titledRow = row;
    }
    return newRow >= 0 ? newRow : titledRow;
}

std::set<std::string> ownPostCids(const ForumFolder& folder) {
    std::set<std::string> cids;
    const std::string text = readPrivateFile(folder.ownPosts());
    for (std::string_view line : splitIndexLines(text))
        if (!line.empty()) cids.emplace(line);
    return cids;
}

Status recordOwnPost(const ForumFolder& folder, const std::string& cid) {
    bool read = false;
    std::string text = readPrivateFile(folder.ownPosts(), &read);
    // A record that exists but cannot be opened now (the folder locked) is kept, not replaced
    // by this one post.
    if (!read && fileExists(folder.ownPosts())) return Status::failure(privateReadError(folder.ownPosts()));
    // An id already recorded leaves the file unwritten; otherwise the whole text is written back
    // with the id appended on its own line.
    if (ownPostCids(folder).count(cid)) return Status::success();
    if (!text.empty() && text.back() != '\n') text += '\n';
    return writePrivateFile(folder.ownPosts(), text + cid + "\n");
}

}  // namespace corvada
