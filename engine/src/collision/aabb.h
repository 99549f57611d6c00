// Axis-aligned bounding boxes in world space.
#pragma once

#include "core/math.h"

namespace engine {

struct Aabb {
    Vec3 min;
    Vec3 max;
};

inline bool overlaps(const Aabb& a, const Aabb& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}
inline bool contains(const Aabb& outer, const Aabb& inner) {
    return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y && outer.min.z <= inner.min.z &&
           inner.max.x <= outer.max.x && inner.max.y <= outer.max.y && inner.max.z <= outer.max.z;
}
inline Aabb merge(const Aabb& a, const Aabb& b) { return {minVec(a.min, b.min), maxVec(a.max, b.max)}; }
inline Aabb expand(const Aabb& a, float margin) {
    Vec3 m{margin, margin, margin};
    return {a.min - m, a.max + m};
}
// Half the surface area: the cost measure of the broadphase tree.
inline float halfArea(const Aabb& a) {
    Vec3 d = a.max - a.min;
    return d.x * d.y + d.y * d.z + d.z * d.x;
}

}  // namespace engine
