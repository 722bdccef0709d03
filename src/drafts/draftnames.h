#pragma once
#include <string>

namespace corvada {

// The forum id used while no forum is open (scratch-pad mode).
inline constexpr const char* kScratchPadForumId = "defaults";

// Removes every "*" (the posted mark of a drafts-list entry, never part of a title).
std::string removeMarks(const std::string& text);

// The title a draft is saved under: the typed text trimmed, then every "*" removed. Trimming
// comes first, so "* Hello" keeps its blank.
std::string cleanDraftTitle(const std::string& typed);

// 32 lowercase hex digits: MD5 of title + forum id + the draft-name salt setting. The title is
// hashed as given, so titles differing in letter case name different documents.
std::string draftFileName(const std::string& title, const std::string& forumId);

// The document of a title: <program>/data/forums/<id>/edits/<name>.rtf in a forum,
// <program>/data/edits/<name>.rtf in the scratch pad (forum id "defaults").
std::string draftPath(const std::string& programFolder, const std::string& currentForumId,
                      const std::string& title);

// The editor program as messages name it: the configured path's file name, without a ".exe"
// ending ("abiword" for "/usr/bin/abiword", "wordpad" for "C:\...\wordpad.exe"); the path
// itself when it names no file.
std::string editorName(const std::string& editorPath);

}  // namespace corvada
