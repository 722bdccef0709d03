#pragma once
// What a draft carries beside its document: the post it answers and the tags it goes out with,
// kept in one small file of the same name (<name>.info beside <name>.rtf). Reply and Quote, the
// composer, "Post!" and the drafts list all read and write it here, through the private-file
// reader and writer (sealed like the document once the folder is). Drafts kept by earlier
// versions have a ".reply" file (Reply and Quote) and a ".composer" file (the composer) instead:
// they are read while the draft has no ".info" file and go when one is written. No widgets.
#include <string>
#include <vector>

#include "storage/status.h"

namespace corvada {

struct DraftInfo {
    std::string parentCid;          // "" when the draft answers no post
    std::vector<std::string> tags;  // the tags it is offered or published with, in order

    bool operator==(const DraftInfo&) const = default;
};

// The file beside a draft document: its path with ".rtf" replaced by ".info".
std::string draftInfoPath(const std::string& draftPath);

// What the draft at draftPath carries. Nothing when no file says; no parent when the file names
// none a reply can carry (a damaged file never makes a reference a reader would refuse), and
// never a reserved item as a tag. A draft without an ".info" file is read from the files an
// earlier version kept: the parent from its ".reply" file, else from its ".composer" file; the
// tags from its ".composer" file (what was typed last) when there is one, else from ".reply".
DraftInfo readDraftInfo(const std::string& draftPath);

// Replaces the file atomically: "parent=<CID>" and "tags=<tag>, <tag>…", each line ending in
// CR LF. The files of earlier versions are removed once it is written.
Status writeDraftInfo(const std::string& draftPath, const DraftInfo& info);

// The draft was deleted or renamed: what it carried goes, in every form it was kept.
void forgetDraftInfo(const std::string& draftPath);

// Tags as typed in one field: split at commas, blanks around each dropped, empty ones and
// repeats (letter case ignored) left out.
std::vector<std::string> typedTags(const std::string& typed);

}  // namespace corvada
