#pragma once
// Cuts a straight segment to a box (Liang-Barsky), in doubles: the charts
// keep pixels of values far off their axes from the devices this way.

#include <algorithm>

struct ClipBox {
    double left;
    double top;
    double right;
    double bottom;
};

// The part of a-b inside `box`, its edges included, in place of a and b;
// false when nothing of it is left.
inline bool ClipSegment(double& ax, double& ay, double& bx, double& by, const ClipBox& box)
{
    const double dx = bx - ax;
    const double dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - box.left, box.right - ax, ay - box.top, box.bottom - ay};
    double t0 = 0.0;
    double t1 = 1.0;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const double x = ax;
    const double y = ay;
    ax = x + dx * t0;
    ay = y + dy * t0;
    bx = x + dx * t1;
    by = y + dy * t1;
    return true;
}
