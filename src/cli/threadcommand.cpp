/*
 * Prints one forum conversation as tab-separated lines for scripts. It reads the forum's stored
 * index bytes and its sealed passphrase, then decodes the index into a vector of posts. It finds
 * the asked CID by a linear scan and builds Threads over that same vector, so every row's pos
 * indexes straight back into it. The whole output is built in one string, written once and
 * flushed.
 */
#include "cli/threadcommand.h"

#include <QDateTime>

#include <cstdio>
#include <vector>

#include "posts/export/exportedposts.h"
#include "posts/export/exportpages.h"
#include "posts/forumindex.h"
#include "posts/threads.h"
#include "storage/forumsecrets.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"

namespace corvada::cli {
namespace {

// Prints the reason on stderr with the "corvadactl: " prefix and returns exit status 1, so each
// failure is a single return.
int failed(const std::string& why) {
    std::fprintf(stderr, "corvadactl: %s\n", why.c_str());
    return 1;
}

// Scripts read dates in one form whatever the locale: "yyyy-MM-dd HH:mm:ss", "-" when the
// index's time is not a date.
std::string dateOf(const TMyRec& rec, int32_t timeOffset) {
    // postMoment combines the record's timestamp with the header's time offset; an empty result
    // means the index time is no date.
    const std::optional<int64_t> moment = postMoment(rec.timestamp, timeOffset);
    if (!moment) return "-";
    const QDateTime at = QDateTime::fromSecsSinceEpoch(*moment, Qt::UTC);
    // Read in UTC so the printed time never depends on the local zone: moment 0 prints "1970-01-01
    // 00:00:00".
    return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString() : "-";
}

// One field of a tab-separated line: tabs and line ends inside become blanks.
std::string field(const QString& text) {
    std::string out = text.toStdString();
    // Bytes of multi-byte UTF-8 characters are never 0x09, 0x0A or 0x0D, so only real tabs and
    // line ends are replaced.
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

}  // namespace

int threadCommand(const std::string& programFolder, const std::string& forumId, const std::string& cid) {
    const ForumFolder folder = ProgramFolder(programFolder).forum(forumId);
    bool read = false;
    const std::string index = readFileBytes(folder.indexFile(), &read);
    if (!read) return failed("The index of " + forumId + " has not been fetched yet");
    const auto passphrase = readSealedText(folder.passphraseFile());
    if (!passphrase.ok()) return failed(passphrase.error());
    // The header's timeOffset decoded here is what dateOf later needs for every row.
    const LoadedIndex loaded = readIndex(index, passphrase.value(), nullptr);
    const std::vector<TMyRec>& posts = loaded.posts;
    std::size_t pos = 0;
    while (pos < posts.size() && posts[pos].cid != cid) ++pos;
    // pos equals the size only when no record had the CID; with duplicates the first record wins.
    if (pos == posts.size()) return failed("the index of " + forumId + " lists no post " + cid);

    Threads threads;
    threads.build(posts);
    std::string out;
    // Each row's depth gives the indentation: depth 2 prints four blanks before the title.
    for (const Threads::Row& row : threads.threadRows(pos)) {
        const TMyRec& rec = posts[row.pos];
        out += std::string(2 * std::size_t(row.depth), ' ') + field(shownTitle(rec)) + '\t' +
               field(shownAuthor(rec)) + '\t' + dateOf(rec, loaded.header.timeOffset) + '\t' + rec.cid + '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return 0;
}

}  // namespace corvada::cli
