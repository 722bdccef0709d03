#pragma once
#include <string>

namespace corvada {

// The RTF document shown in the Notes tab while no forum is open: a bold "TIP: ", a line
// break and the hint in italics.
std::string scratchPadTipRtf();

}  // namespace corvada
