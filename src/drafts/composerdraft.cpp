#include "drafts/composerdraft.h"

#include <algorithm>
#include <cctype>

#include "drafts/draftslist.h"
#include "storage/privatefile.h"
#include "storage/textfile.h"

namespace corvada {
namespace {

constexpr const char* kTagsKey = "tags=";
constexpr const char* kParentKey = "parent=";

std::string trimmed(const std::string& s) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto begin = std::find_if_not(s.begin(), s.end(), blank);
    const auto end = std::find_if_not(s.rbegin(), s.rend(), blank).base();
    return begin < end ? std::string(begin, end) : std::string();
}

// One line per value: line breaks typed into a field never split it.
std::string oneLine(std::string s) {
    std::replace(s.begin(), s.end(), '\r', ' ');
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

}  // namespace

std::string readDraftFile(const std::string& path, bool* ok) {
    return readPrivateFile(path, ok);
}

Status writeDraftFile(const std::string& path, const std::string& bytes) {
    return writePrivateFile(path, bytes);
}

std::string composerNotesPath(const std::string& draftPath) {
    const std::string ending = ".rtf";
    const bool rtf = draftPath.size() >= ending.size() &&
                     draftPath.compare(draftPath.size() - ending.size(), ending.size(), ending) == 0;
    return (rtf ? draftPath.substr(0, draftPath.size() - ending.size()) : draftPath) + ".composer";
}

Status saveComposerDraft(const std::string& draftPath, const ComposerDraft& draft, bool notesToo) {
    Status written = writeDraftFile(draftPath, draft.rtf);
    if (!written.ok() || !notesToo) return written;
    const std::string notes = std::string(kTagsKey) + oneLine(draft.tags) + "\r\n" + kParentKey +
                              oneLine(draft.parentCid) + "\r\n";
    return writeDraftFile(composerNotesPath(draftPath), notes);
}

bool loadComposerDraft(const std::string& draftPath, ComposerDraft& draft) {
    bool ok = false;
    std::string rtf = readDraftFile(draftPath, &ok);
    if (!ok) return false;
    draft = ComposerDraft{};
    draft.rtf = std::move(rtf);
    bool notesRead = false;
    const std::string notes = readDraftFile(composerNotesPath(draftPath), &notesRead);
    if (!notesRead) return true;
    for (const std::string& line : splitLines(notes)) {
        if (line.rfind(kTagsKey, 0) == 0) draft.tags = line.substr(std::char_traits<char>::length(kTagsKey));
        else if (line.rfind(kParentKey, 0) == 0) draft.parentCid = line.substr(std::char_traits<char>::length(kParentKey));
    }
    return true;
}

void removeComposerDraft(const std::string& draftPath) {
    deleteFile(draftPath);
    deleteFile(composerNotesPath(draftPath));
}

std::vector<std::string> typedTags(const std::string& typed) {
    std::vector<std::string> tags;
    std::size_t start = 0;
    while (start <= typed.size()) {
        const std::size_t comma = std::min(typed.find(',', start), typed.size());
        const std::string tag = trimmed(typed.substr(start, comma - start));
        const bool repeated = std::any_of(tags.begin(), tags.end(), [&](const std::string& t) { return equalIgnoringCase(t, tag); });
        if (!tag.empty() && !repeated) tags.push_back(tag);
        start = comma + 1;
    }
    return tags;
}

}  // namespace corvada
