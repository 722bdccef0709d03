#include "app/windowplacement.h"

#include <algorithm>
#include <optional>

namespace corvada {

namespace {

// The first side of r (right, left, below, above) with room inside available for size, with
// its width or height cut down to the room as long as at least least remains.
std::optional<QRect> besideOf(const QRect& r, QSize size, QSize least, const QRect& available) {
    const int rooms[4] = {available.right() - r.right(), r.left() - available.left(),
                          available.bottom() - r.bottom(), r.top() - available.top()};
    for (bool cut : {false, true}) {
        for (int side = 0; side < 4; ++side) {
            const bool across = side < 2;
            const int need = across ? size.width() : size.height();
            if (rooms[side] < (cut ? (across ? least.width() : least.height()) : need)) continue;
            QSize s = size;
            if (across) s.setWidth(std::min(need, rooms[side]));
            else s.setHeight(std::min(need, rooms[side]));
            const QPoint at[4] = {{r.right() + 1, r.top()}, {r.left() - s.width(), r.top()},
                                  {r.left(), r.bottom() + 1}, {r.left(), r.top() - s.height()}};
            // Slid along that side as far as the screen's edge asks.
            const int x = std::clamp(at[side].x(), available.left(), available.right() + 1 - s.width());
            const int y = std::clamp(at[side].y(), available.top(), available.bottom() + 1 - s.height());
            return QRect(QPoint(x, y), s);
        }
    }
    return std::nullopt;
}

}  // namespace

QRect placeBeside(QSize wanted, QSize minimum, const QRect& window, const QRect& keepClear, const QRect& available) {
    const QSize size = wanted.boundedTo(available.size());
    if (const auto outside = besideOf(window, size, size, available)) return *outside;
    if (const auto beside = besideOf(keepClear, size, minimum.boundedTo(size), available)) return *beside;
    const QPoint centre = keepClear.center();
    const int x = centre.x() < available.center().x() ? available.right() + 1 - size.width() : available.left();
    const int y = centre.y() < available.center().y() ? available.bottom() + 1 - size.height() : available.top();
    return QRect(QPoint(x, y), size);
}

}  // namespace corvada
