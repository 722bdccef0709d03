#pragma once
// A small program folder of notes, drafts and downloaded posts for the index tests.
#include <filesystem>
#include <string>

#include "support/tempdir.h"

namespace corvada::test {

inline void writeDocument(const std::string& path, const std::string& rtf) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    spit(path, rtf);
}

inline std::string rtf(const std::string& body) { return "{\\rtf1\\ansi\\deff0 " + body + "}"; }

// Posts QmCafe, QmPho, QmTokyo and QmPartner in forum F1; a draft "plan" in F1; a note "list".
inline void writeFixture(const std::string& root) {
    const std::string posts = root + "data/forums/F1/downloaded/";
    writeDocument(posts + "QmCafe.rtf", rtf("We met at the caf\\'e9 near the river. The caf\\'e9 was warm."));
    writeDocument(posts + "QmPho.rtf", rtf("Ph\\u7903? \\u7903? Vi\\u7879?t Nam is a soup; we ate it by the river bank."));
    writeDocument(posts + "QmTokyo.rtf", rtf("Tower: \\u26481?\\u20140?\\u12479?\\u12527?\\u12540? is tall."));
    writeDocument(posts + "QmPartner.rtf", rtf("Our new Pa{\\b rtn}er joined; riverside walks for everyone."));
    writeDocument(root + "data/forums/F1/edits/plan.rtf", rtf("Plan: a cafe crawl along the river."));
    writeDocument(root + "data/edits/list.rtf", rtf("Shopping list: pears, apples."));
}

inline const std::string kPosts = "data/forums/F1/downloaded/";
inline const std::string kDrafts = "data/forums/F1/edits/";

}  // namespace corvada::test
