// The picture's geometry: world vectors, the fixed three-quarter view, and
// the solids (boxes as six faces, spheres as centre and radius) it draws.
#pragma once

#include <cstddef>
#include <vector>

#include "scene.h"

namespace kwzrun {

struct Vec {
    double x, y, z;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Orthographic, looking 45 degrees to the right of +z and 30 degrees down:
// x runs to the lower right, z to the upper right and y up (DBPro's
// left-handed axes). Depth grows away from the viewer.
struct View {
    Vec forward, right, up;
    View();
    double screenX(Vec p) const { return dot(p, right); }
    double screenY(Vec p) const { return -dot(p, up); }
    double depth(Vec p) const { return dot(p, forward); }
};

struct Face {
    Vec corners[4];
    Vec normal;  // outward
};

struct Solid {
    const ObjectState* object = nullptr;
    bool sphere = false;
    Vec centre{0, 0, 0};
    double radius = 0;         // spheres
    std::vector<Face> faces;   // boxes and other shapes, drawn as boxes
    double minX = 0, maxX = 0, minY = 0, maxY = 0;  // screen bounds
};

Solid makeSolid(const ObjectState& object, const View& view);

// Indices of solids, farthest first, so that painting in this order lets
// near solids cover far ones. Solids whose screen bounds overlap are ordered
// by a face plane that separates them; the rest by the depth of their centre.
std::vector<std::size_t> drawOrder(const std::vector<Solid>& solids, const View& view);

}  // namespace kwzrun
