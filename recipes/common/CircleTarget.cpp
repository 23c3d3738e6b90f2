#include "recipes/common/CircleTarget.h"

#include <cmath>

namespace recipe {

bool CircleTarget::boxMeetsCircle(const eng::Rect& box, eng::Vec2 centre, float radius) {
    if (!(radius >= 0.f)) return false;
    // In double, so a box whose corner lies exactly on the circle stays a hit.
    const double w = double(box.size.width) * 0.5;
    const double h = double(box.size.height) * 0.5;
    const double r = radius;
    const double dx = std::fabs(double(centre.x) - (double(box.origin.x) + w));
    const double dy = std::fabs(double(centre.y) - (double(box.origin.y) + h));
    if (dx > r + w || dy > r + h) return false;
    if (dx <= w || dy <= h) return true;
    const double cx = dx - w;
    const double cy = dy - h;
    return cx * cx + cy * cy <= r * r;
}

}  // namespace recipe
