/*
 * Reads, writes and refreshes a drafts list, a text file of titles in which a leading "*" marks a
 * posted draft. loadDraftsList splits the file with splitLines. markPosted recomputes the marks
 * from post titles. saveDraftsListFile joins the entries back with formatDraftsList. Titles are
 * compared through Qt case folding.
 */
#include "drafts/draftslist.h"

#include <QSet>
#include <QString>

#include "drafts/draftnames.h"
#include "storage/privatefile.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"

namespace corvada {

namespace {

QString folded(const std::string& text) { return QString::fromStdString(text).toCaseFolded(); }

}  // namespace

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    // open records whether characters followed the last break: "a\nb" gives two lines, "a\n" gives
    // one and "" gives none.
    bool open = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            // CR LF is one break. Skipping the LF keeps it from adding an empty line, so "a\r\nb"
            // gives {"a", "b"}.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            continue;
        }
        line += c;
        open = true;
    }
    if (open) lines.push_back(line);
    return lines;
}

std::string formatDraftsList(const std::vector<std::string>& entries) {
    std::string text;
    // Every entry ends in CR LF, the last one too. splitLines drops that final break, so the
    // entries read back unchanged.
    for (const std::string& entry : entries) text += entry + "\r\n";
    return text;
}

std::string draftsListPath(const std::string& programFolder, const std::string& currentForumId) {
    const ProgramFolder program(programFolder);
    if (currentForumId == kScratchPadForumId) return program.scratchDraftList();
    return program.forum(currentForumId).draftList();
}

bool loadDraftsList(const std::string& path, std::vector<std::string>& entries) {
    if (!fileExists(path)) return false;
    bool ok = false;
    const std::string bytes = readPrivateFile(path, &ok);
    if (!ok) return false;
    entries = splitLines(bytes);
    return true;
}

Status saveDraftsListFile(const std::string& path, const std::vector<std::string>& entries) {
    // Titles that are there but cannot be opened now (the folder locked, another key) are not
    // replaced by the ones in the window.
    if (fileExists(path)) {
        bool ok = false;
        (void)readPrivateFile(path, &ok);
        if (!ok) return Status::failure(privateReadError(path));
    }
    return writePrivateFile(path, formatDraftsList(entries));
}

std::vector<std::string> markPosted(const std::vector<std::string>& entries,
                                    const std::vector<std::string>& postTitles) {
    QSet<QString> posted;
    for (const std::string& title : postTitles) posted.insert(folded(title));
    std::vector<std::string> result;
    result.reserve(entries.size());
    for (const std::string& entry : entries) {
        const std::string title = removeMarks(entry);
        // Marks are stripped before the lookup, so an entry "*hi" keeps its mark only while a post
        // is titled "HI", "hi" or any other case of it.
        result.push_back(posted.contains(folded(title)) ? "*" + title : title);
    }
    return result;
}

int indexOfIgnoringCase(const std::vector<std::string>& entries, const std::string& text) {
    const QString wanted = folded(text);
    for (size_t i = 0; i < entries.size(); ++i)
        if (folded(entries[i]) == wanted) return static_cast<int>(i);
    return -1;
}

}  // namespace corvada
