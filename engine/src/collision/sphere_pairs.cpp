#include <cmath>

#include "collision/convex_pairs.h"
#include "core/settings.h"

namespace engine {

int collideSpheres(float radiusA, const Vec3& centerA, float radiusB, const Vec3& centerB, ContactPoint* out) {
    Vec3 d = centerB - centerA;
    float distanceSquared = lengthSquared(d);
    float reach = radiusA + radiusB + kContactMargin;
    if (distanceSquared > reach * reach) return 0;
    float distance = std::sqrt(distanceSquared);
    // Concentric spheres have no preferred direction: push along +y.
    Vec3 normal = distance > 1.0e-6f ? d * (1.0f / distance) : Vec3{0.0f, 1.0f, 0.0f};
    Vec3 surfaceA = centerA + normal * radiusA;
    Vec3 surfaceB = centerB - normal * radiusB;
    out[0] = {(surfaceA + surfaceB) * 0.5f, normal, radiusA + radiusB - distance, 0u};
    return 1;
}

// The box feature nearest the sphere centre is named by the centre's region:
// per axis below, inside or above the slab (27 regions, 13 the inside). An
// inside centre is named by the face it leaves through instead.
int collideSphereBox(float radius, const Vec3& center, const Vec3& halfExtents, const Transform& box, ContactPoint* out) {
    Vec3 p = applyInverse(box, center);
    Vec3 closest;
    uint32_t region = 0;
    for (int i = 0, scale = 1; i < 3; ++i, scale *= 3) {
        float c = p[i];
        int code = 1;
        if (c < -halfExtents[i]) {
            c = -halfExtents[i];
            code = 0;
        } else if (c > halfExtents[i]) {
            c = halfExtents[i];
            code = 2;
        }
        closest[i] = c;
        region += static_cast<uint32_t>(code * scale);
    }

    Vec3 boxToSphere;  // local, unit
    float separation;
    if (region != 13) {
        Vec3 d = p - closest;
        float distanceSquared = lengthSquared(d);
        float reach = radius + kContactMargin;
        if (distanceSquared > reach * reach) return 0;
        float distance = std::sqrt(distanceSquared);
        boxToSphere = d * (1.0f / distance);
        separation = distance - radius;
    } else {
        // Centre inside: leave through the nearest face.
        int axis = 0;
        float best = halfExtents.x - std::fabs(p.x);
        for (int i = 1; i < 3; ++i) {
            float gap = halfExtents[i] - std::fabs(p[i]);
            if (gap < best) {
                best = gap;
                axis = i;
            }
        }
        float sign = p[axis] < 0.0f ? -1.0f : 1.0f;
        boxToSphere = Vec3{};
        boxToSphere[axis] = sign;
        closest[axis] = sign * halfExtents[axis];
        separation = -best - radius;
        region = 27u + static_cast<uint32_t>(2 * axis + (sign > 0.0f ? 1 : 0));
    }

    Vec3 normal = -(box.rotation * boxToSphere);  // sphere (A) to box (B)
    Vec3 surfaceBox = apply(box, closest);
    Vec3 surfaceSphere = center + normal * radius;
    out[0] = {(surfaceBox + surfaceSphere) * 0.5f, normal, -separation, region};
    return 1;
}

}  // namespace engine
