/*
 * Turns a forum's index text into the list of downloaded posts the export writes. downloadedPosts
 * reads the index with the passphrase and builds the threads to find each reply's parent. It keeps
 * the first listing of each usable content id whose document is on disk, and counts the other
 * listings as not downloaded. Each kept post gets its moment and its date texts, then whether its
 * parent is exported too, and the list is sorted stably by moment.
 */
#include "posts/export/exportedposts.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <set>

#include "posts/datetext.h"
#include "posts/forumindex.h"
#include "posts/postfiles.h"
#include "posts/threads.h"
#include "storage/textfile.h"

namespace corvada {

// Accepts an optional leading '+' (from_chars itself only takes '-'), and the digits must fill the
// whole string. For example, "1700000000" with offset 3600 gives 1700003600, while "", "+" or
// "12a" give nothing. A sum past the int64 range also gives nothing.
std::optional<int64_t> postMoment(const std::string& timestamp, int32_t timeOffset) {
    int64_t seconds = 0;
    const char* begin = timestamp.data();
    const char* end = begin + timestamp.size();
    if (begin != end && *begin == '+') ++begin;
    const auto [stop, ec] = std::from_chars(begin, end, seconds);
    if (begin == end || ec != std::errc() || stop != end) return std::nullopt;
    if (__builtin_add_overflow(seconds, int64_t{timeOffset}, &seconds)) return std::nullopt;
    return seconds;
}

ForumPosts downloadedPosts(const std::string& programFolder, const std::string& forumId,
                           const std::string& indexText, const std::string& passphrase) {
    LoadedIndex index = readIndex(indexText, passphrase, nullptr);
    const int32_t offset = index.header.timeOffset;
    Threads threads;
    threads.build(index.posts);
    // Parents are copied before any record moves on (a parent comes before its replies).
    std::vector<TMyRec> parents(index.posts.size());
    for (std::size_t pos = 0; pos < index.posts.size(); ++pos)
        if (const int parent = threads.parentOf(pos); parent != Threads::kNone)
            parents[pos] = index.posts[std::size_t(parent)];
    ForumPosts result;
    std::set<std::string> seen;
    for (std::size_t pos = 0; pos < index.posts.size(); ++pos) {
        TMyRec& rec = index.posts[pos];
        // The cid enters seen before the file check, so a repeated listing of a post that is not
        // downloaded is neither counted again nor exported.
        if (!isSafeCid(rec.cid) || !seen.insert(rec.cid).second) continue;
        ExportedPost post;
        post.parentCid = parents[pos].cid;
        post.parent = std::move(parents[pos]);
        post.documentPath = downloadedDocumentPath(programFolder, forumId, rec.cid);
        if (!fileExists(post.documentPath)) {
            ++result.notDownloaded;
            continue;
        }
        // The ISO date is read in UTC, so no zone shift is added, as with postDateText's
        // wall-clock reading. Chopping a trailing 'Z' leaves "yyyy-MM-ddTHH:mm:ss".
        if (const auto date = postDateText(rec.timestamp, offset)) {
            post.moment = postMoment(rec.timestamp, offset);
            post.dateText = *date;
            post.isoDate = QDateTime::fromSecsSinceEpoch(*post.moment, Qt::UTC).toString(Qt::ISODate);
            post.isoDate.chop(post.isoDate.endsWith(u'Z') ? 1 : 0);
        }
        post.rec = std::move(rec);
        result.posts.push_back(std::move(post));
    }
    // Worked out only after every post is kept, because a parent listed earlier may have been
    // skipped as not downloaded.
    std::set<std::string> exported;
    for (const ExportedPost& post : result.posts) exported.insert(post.rec.cid);
    for (ExportedPost& post : result.posts) post.parentExported = exported.count(post.parentCid) != 0;
    // Dated posts come first by ascending moment, and undated posts come after all of them. Ties
    // and undated posts keep their index order: moments 5, none, 3 become 3, 5, none.
    std::stable_sort(result.posts.begin(), result.posts.end(),
                     [](const ExportedPost& a, const ExportedPost& b) {
                         if (a.moment && b.moment) return *a.moment < *b.moment;
                         return a.moment.has_value() && !b.moment.has_value();
                     });
    return result;
}

}  // namespace corvada
