#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "posts/postrecord.h"

namespace corvada {

// A title or tag line that starts with this marker holds a sealed string after it.
inline constexpr std::string_view kSealedFieldMarker = "!~!~!";

// Line 1 of an index: "balance,offset[,ignored...]".
struct IndexHeader {
    std::string balance;     // field 1, shown as it is
    int32_t timeOffset = 0;  // field 2; 0 when missing or not a 32-bit decimal integer
};
IndexHeader parseIndexHeader(std::string_view line);

// Splits at CR LF, LF or CR; a final line break adds no empty line, an empty text has no line.
std::vector<std::string_view> splitIndexLines(std::string_view text);

// Opens a title or tag field: the text after a leading marker is unsealed with the passphrase,
// anything else (also a marker further in) is returned as it is.
std::string openIndexField(std::string_view field, const std::string& passphrase);

struct LoadedIndex {
    bool hasHeader = false;        // false only for a text without any line
    IndexHeader header;
    std::vector<TMyRec> posts;     // in index order, all marks cleared
    std::vector<std::string> tags; // full load: every tag once, first spelling, sorted ignoring case
};

// Reads the index text. A full load (selectedTags null) lists every post and gathers the tags;
// a filter load lists only the posts with a tag equal (case ignored) to one of selectedTags and
// gathers no tags. Only complete five-line groups after the header count.
LoadedIndex readIndex(std::string_view text, const std::string& passphrase,
                      const std::vector<std::string>* selectedTags);

// readIndex of the index stored in a file, read a piece at a time so that the whole text is
// never held; a file that cannot be opened reads as an empty text.
LoadedIndex readIndexFile(const std::string& path, const std::string& passphrase,
                          const std::vector<std::string>* selectedTags);

// The posts of an index's lines after its header, or of the posts a refresh added to a stored
// index (refresh::Refreshed::newPostLines): only these are read and unsealed. Only complete
// five-line groups count; no tags are gathered (each record carries its tag line).
std::vector<TMyRec> parseIndexTail(std::string_view postLines, const std::string& passphrase);

}  // namespace corvada
