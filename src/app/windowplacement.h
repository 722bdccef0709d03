#pragma once
// Where a tool window opens so that it leaves in view what the window below it shows.
#include <QRect>
#include <QSize>

namespace corvada {

// A place for a window of size wanted inside available (the screen's free area): beside window
// where one of its sides has room for the whole size; else beside keepClear (the part of window
// that must stay in view, such as the post shown), made narrower or shorter down to minimum where
// the room is smaller; else, when no side has even that, in the corner of available farthest
// from keepClear.
QRect placeBeside(QSize wanted, QSize minimum, const QRect& window, const QRect& keepClear, const QRect& available);

}  // namespace corvada
