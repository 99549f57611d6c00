// Contact points between two placed shapes.
#pragma once

#include <cstdint>

#include "collision/shape.h"
#include "core/math.h"

namespace engine {

struct ContactPoint {
    Vec3 position;       // world, midway between the two surfaces
    Vec3 normal;         // world, unit, from shape A towards shape B
    float depth;         // penetration; > 0 overlapping, down to -kContactMargin when apart
    uint64_t featureId;  // the same while the same features touch: keys warm starting
};

// Writes at most `capacity` points for shape a placed by body transform ta
// against b placed by tb and returns their count (0 when farther apart than
// kContactMargin). Convex pairs give at most kMaxConvexContacts points; a
// compound gives its children's points, their feature ids tagged with the
// child indices, reduced to the capacity by keeping the deepest and the most
// spread out; a tree gives the points of the triangles near the other shape,
// tagged with the triangle indices, reduced alike. Two trees never touch.
// Feature ids: the convex pair's own feature in bits 0..15, side A's child
// or triangle index + 1 in bits 16..39, side B's in bits 40..63. Results
// depend only on the inputs, never on addresses.
int collide(const Shape* a, const Transform& ta, const Shape* b, const Transform& tb, ContactPoint* out, int capacity);

}  // namespace engine
