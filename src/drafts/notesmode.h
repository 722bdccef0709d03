#pragma once

namespace corvada {

// The mode of the "Notes" tab: the scratch pad's personal notes when no forum is open, else the
// open forum's posts or its drafts. Captions, labels and visibility are derived from it; nothing
// reads it back from a widget.
enum class NotesMode { ScratchPad, Posts, Drafts };

}  // namespace corvada
