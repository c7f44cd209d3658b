/*
 * Computes overlaps with one template for both rectangle types, and the float point test.
 */
#include "framework/Rect.h"

#include <algorithm>

namespace {
template <typename R>
R Intersect(const R& a, const R& b)
{
    // Example: (0, 0, 10, 10) and (6, 2, 10, 4) give left 6, top 2, w = 10 - 6 and h = 6 - 2, so
    // (6, 2, 4, 4).
    auto left = std::max(a.x, b.x);
    auto top = std::max(a.y, b.y);
    auto w = std::min(a.x + a.width, b.x + b.width) - left;
    auto h = std::min(a.y + a.height, b.y + b.height) - top;
    if (w >= 0 && h >= 0)
        return R(left, top, std::min({w, a.width, b.width}), std::min({h, a.height, b.height}));
    return R();
}
} // namespace

Rect Rect::Intersection(const Rect& other) const { return Intersect(*this, other); }
FRect FRect::Intersection(const FRect& other) const { return Intersect(*this, other); }

bool FRect::Contains(float px, float py) const
{
    float right = x + width;
    float bottom = y + height;
    return px >= x && px < right && py >= y && py < bottom;
}
