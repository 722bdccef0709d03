/*
 * Holds two fixed texts the forum views show: the Drafts-mode tip as a ready-made RTF document,
 * and the sample forum's note.
 */
#include "forums/draftstip.h"
#include "platform/translation.h"

namespace corvada {

const std::string& draftsTipRtf() {
    // Built once on the first call and kept for the program's life, so callers may hold the
    // returned reference.
    static const std::string rtf =
        R"({\rtf1\ansi\ansicpg1252\deff0\nouicompat\deflang1033{\fonttbl{\f0\fnil\fcharset0 Calibri;}})"
        "\n"
        R"({\*\generator Riched20 10.0.19041}\viewkind4\uc1)"
        "\n"
        R"(\pard\sa200\sl276\slmult1\b\f0\fs22\lang9 TIP: \line\b0\i This section has two modes. You are now viewing the "Drafts". Click on the label above the list box (It says "\b Drafts\b0 " to begin with) to shift from "Drafts" mode  to "Posts" mode. The label is then renamed to "\b Posts\b0 ". It is a toggle switch!\line\b\i0\line\b0\i You can post to the forum ONLY in the "Posts" mode. And create/edit your drafts ONLY in the "Drafts" mode\par)"
        "\n"
        "};";
    return rtf;
}

std::string sampleForumMessage() {
    // Unlike the tip, a new string is built on each call, from translated with the SampleForum key
    // and this English text.
    return translated("SampleForum",
                      "TheZanyJournal is a simple example of a forum. Most of the content in this is just "
                      "nonsensical parody but you can get a rough idea on how a forum works.\n\nYou can delete "
                      "this forum's folder later");
}

}  // namespace corvada
