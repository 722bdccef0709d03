/*
 * Turns a typed title into the name and place of its RTF document, and a configured editor path
 * into the short name that messages use. cleanDraftTitle cleans the title. draftFileName hashes it
 * with the forum id and the salt. draftPath puts the result in the scratch pad's or the forum's
 * edits folder.
 */
#include "drafts/draftnames.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/programfolder.h"
#include "storage/textfile.h"

namespace corvada {

std::string removeMarks(const std::string& text) {
    std::string result = text;
    // Erase-remove: std::remove moves the kept characters forward and erase drops the tail, so
    // "*a*b" gives "ab".
    result.erase(std::remove(result.begin(), result.end(), '*'), result.end());
    return result;
}

std::string cleanDraftTitle(const std::string& typed) { return removeMarks(trim(typed)); }

std::string draftFileName(const std::string& title, const std::string& forumId) {
    // The salt is read from config() on every call, so a changed salt gives every title a
    // different file name.
    return md5Hex(title + forumId + config().secrets.draftNameSalt);
}

std::string draftPath(const std::string& programFolder, const std::string& currentForumId,
                      const std::string& title) {
    const std::string name = draftFileName(title, currentForumId) + ".rtf";
    const ProgramFolder program(programFolder);
    if (currentForumId == kScratchPadForumId) return program.scratchEdits() + name;
    return program.forum(currentForumId).edits() + name;
}

std::string editorName(const std::string& editorPath) {
    // Either separator: the setting may hold a Windows path.
    const auto slash = editorPath.find_last_of("/\\");
    std::string name = slash == std::string::npos ? editorPath : editorPath.substr(slash + 1);
    const std::string exe = ".exe";
    // Only the name's side is lowered before comparing with ".exe", so "WORDPAD.EXE" also loses
    // its ending. The strict size test keeps a bare ".exe" whole.
    if (name.size() > exe.size() &&
        std::equal(exe.begin(), exe.end(), name.end() - static_cast<std::ptrdiff_t>(exe.size()),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
        name.resize(name.size() - exe.size());
    // A path that ends in a separator, such as "C:\tools\", leaves name empty, so the whole path
    // is returned.
    return name.empty() ? editorPath : name;
}

}  // namespace corvada
