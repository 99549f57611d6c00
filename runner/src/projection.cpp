#include "projection.h"

#include <algorithm>
#include <cmath>

namespace kwzrun {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Points this close to a plane count as on it: touching solids (a box
// resting on a floor) still separate.
constexpr double kPlaneSlack = 1e-3;

// The object's axes in world space for DBPro angles (degrees): rotation
// about x, then y, then z, for row vectors.
void objectAxes(const float angles[3], Vec axes[3]) {
    double ax = angles[0] * kPi / 180.0, ay = angles[1] * kPi / 180.0, az = angles[2] * kPi / 180.0;
    double cx = std::cos(ax), sx = std::sin(ax), cy = std::cos(ay), sy = std::sin(ay), cz = std::cos(az),
           sz = std::sin(az);
    axes[0] = {cy * cz, cy * sz, -sy};
    axes[1] = {sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy};
    axes[2] = {cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy};
}

// Whether every point of other lies on the outer side of face's plane.
bool outside(const Face& face, const Solid& other) {
    double offset = dot(face.normal, face.corners[0]);
    if (other.sphere) return dot(face.normal, other.centre) - offset >= other.radius - kPlaneSlack;
    for (const Face& f : other.faces) {
        for (const Vec& p : f.corners) {
            if (dot(face.normal, p) - offset < -kPlaneSlack) return false;
        }
    }
    return true;
}

// +1 when b must be painted after a, -1 when before, 0 when no face of a
// separates them.
int orderByFacesOf(const Solid& a, const Solid& b, const View& view) {
    for (const Face& face : a.faces) {
        if (outside(face, b)) return dot(face.normal, view.forward) < 0.0 ? 1 : -1;
    }
    return 0;
}

bool screensOverlap(const Solid& a, const Solid& b) {
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

}  // namespace

View::View() {
    double yaw = 45.0 * kPi / 180.0, pitch = 30.0 * kPi / 180.0;
    forward = {std::cos(pitch) * std::sin(yaw), -std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
    right = {std::cos(yaw), 0.0, -std::sin(yaw)};
    up = {std::sin(pitch) * std::sin(yaw), std::cos(pitch), std::sin(pitch) * std::cos(yaw)};
}

Solid makeSolid(const ObjectState& object, const View& view) {
    Solid s;
    s.object = &object;
    s.centre = {object.position[0], object.position[1], object.position[2]};
    auto bound = [&](double x, double y, bool first) {
        s.minX = first ? x : std::min(s.minX, x);
        s.maxX = first ? x : std::max(s.maxX, x);
        s.minY = first ? y : std::min(s.minY, y);
        s.maxY = first ? y : std::max(s.maxY, y);
    };
    if (object.kind == ShapeKind::Sphere) {
        s.sphere = true;
        s.radius = object.size[0] / 2.0;
        bound(view.screenX(s.centre) - s.radius, view.screenY(s.centre) - s.radius, true);
        bound(view.screenX(s.centre) + s.radius, view.screenY(s.centre) + s.radius, false);
        return s;
    }
    Vec axes[3];
    objectAxes(object.angles, axes);
    Vec half[3] = {axes[0] * (object.size[0] / 2.0), axes[1] * (object.size[1] / 2.0), axes[2] * (object.size[2] / 2.0)};
    for (int axis = 0; axis < 3; ++axis) {
        const Vec& a = half[(axis + 1) % 3];
        const Vec& b = half[(axis + 2) % 3];
        for (double side : {-1.0, 1.0}) {
            Vec c = s.centre + half[axis] * side;
            Face f;
            f.normal = axes[axis] * side;
            f.corners[0] = c - a - b;
            f.corners[1] = c + a - b;
            f.corners[2] = c + a + b;
            f.corners[3] = c - a + b;
            s.faces.push_back(f);
        }
    }
    bool first = true;
    for (const Face& f : s.faces) {
        for (const Vec& p : f.corners) {
            bound(view.screenX(p), view.screenY(p), first);
            first = false;
        }
    }
    return s;
}

std::vector<size_t> drawOrder(const std::vector<Solid>& solids, const View& view) {
    const size_t n = solids.size();
    // after[i] lists the solids that must be painted after solid i.
    std::vector<std::vector<size_t>> after(n);
    std::vector<int> waiting(n, 0);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            if (!screensOverlap(solids[i], solids[j])) continue;
            int order = orderByFacesOf(solids[i], solids[j], view);
            if (order == 0) order = -orderByFacesOf(solids[j], solids[i], view);
            if (order == 0) order = view.depth(solids[i].centre) >= view.depth(solids[j].centre) ? 1 : -1;
            size_t first = order > 0 ? i : j, second = order > 0 ? j : i;
            after[first].push_back(second);
            ++waiting[second];
        }
    }
    // Paint the farthest solid that waits for nothing; when every solid left
    // waits (a cycle among three or more), the farthest of them breaks it.
    std::vector<bool> painted(n, false);
    std::vector<size_t> order;
    while (order.size() < n) {
        size_t pick = n;
        for (int pass = 0; pass < 2 && pick == n; ++pass) {
            for (size_t i = 0; i < n; ++i) {
                if (painted[i] || (pass == 0 && waiting[i] > 0)) continue;
                if (pick == n || view.depth(solids[i].centre) > view.depth(solids[pick].centre)) pick = i;
            }
        }
        painted[pick] = true;
        order.push_back(pick);
        for (size_t k : after[pick]) --waiting[k];
    }
    return order;
}

}  // namespace kwzrun
