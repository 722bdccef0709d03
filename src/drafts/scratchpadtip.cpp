#include "drafts/scratchpadtip.h"

namespace corvada {

std::string scratchPadTipRtf() {
    // Kept byte for byte as the editor that first wrote it laid it out, joined by LF only.
    return std::string(
               R"({\rtf1\ansi\ansicpg1252\deff0\nouicompat\deflang1033{\fonttbl{\f0\fnil\fcharset0 Calibri;}})")
           + "\n" + R"({\*\generator Riched20 10.0.19041}\viewkind4\uc1)" + "\n" +
           R"(\pard\sa200\sl276\slmult1\b\f0\fs22\lang9 TIP: \line\b0\i )" +
           "This tab is currently focused only on yourself. i.e. It is not showcasing any forum. "
           "So the only activity you can do now is to create/edit notes for yourself. If you want "
           "to work on a forum, you would need to go to the \"Forums\" tab and double-click on a "
           "forum name. No forums? Then go to the \"Create/Join\" tab and either create or join a "
           "forum!" +
           "\n" + "};";
}

}  // namespace corvada
