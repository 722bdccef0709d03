#pragma once
#include <string>

#include "platform/rtf/richmemo.h"

namespace corvada {

// Loads the RTF file at path into view (nothing when view is null), telling the user when the
// file cannot be read.
void loadRtfFile(RichMemo* view, const std::string& path);

}  // namespace corvada
