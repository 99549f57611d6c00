#include "collision/raycast.h"

#include <cmath>

namespace engine {

namespace {

// Segment p0 + t * d, t in [0, 1], in the shape's own frame.
bool raySphere(float radius, const Vec3& p0, const Vec3& d, float* t, Vec3* normal) {
    // |p0 + t d|^2 = r^2: a t^2 + 2 b t + c = 0.
    float c = lengthSquared(p0) - radius * radius;
    if (c < 0.0f) return false;  // starts inside
    float a = lengthSquared(d);
    float b = dot(p0, d);
    if (b >= 0.0f || a <= 0.0f) return false;  // moving away, or no segment
    float discriminant = b * b - a * c;
    if (discriminant < 0.0f) return false;
    float hit = (-b - std::sqrt(discriminant)) / a;
    if (hit > 1.0f) return false;
    *t = hit;
    *normal = normalize(p0 + d * hit);
    return true;
}

// Slab method: the segment enters the box at the latest entry over the
// three slabs and must do so before its earliest exit.
bool rayBox(const Vec3& half, const Vec3& p0, const Vec3& d, float* t, Vec3* normal) {
    float enter = -1.0f, exit = 1.0f;
    int enterAxis = -1;
    float enterSign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1.0e-12f) {
            if (p0[i] < -half[i] || p0[i] > half[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float t0 = (-half[i] - p0[i]) * inv;
        float t1 = (half[i] - p0[i]) * inv;
        float sign = -1.0f;  // entering through the negative face
        if (t0 > t1) {
            float swap = t0;
            t0 = t1;
            t1 = swap;
            sign = 1.0f;
        }
        if (t0 > enter) {
            enter = t0;
            enterAxis = i;
            enterSign = sign;
        }
        if (t1 < exit) exit = t1;
        if (enter > exit) return false;
    }
    if (enterAxis < 0 || enter < 0.0f) return false;  // starts inside
    Vec3 n;
    n[enterAxis] = enterSign;
    *t = enter;
    *normal = n;
    return true;
}

}  // namespace

bool rayCast(const Shape* shape, const Transform& bodyTransform, Vec3 p0, Vec3 p1, float* t, Vec3* normal) {
    Transform placement = bodyTransform * shape->offset;
    if (shape->type == ShapeType::Compound) {
        bool hit = false;
        float nearest = 2.0f;
        Vec3 nearestNormal;
        for (const Shape* child : shape->children) {
            float childT;
            Vec3 childNormal;
            if (rayCast(child, placement, p0, p1, &childT, &childNormal) && childT < nearest) {
                hit = true;
                nearest = childT;
                nearestNormal = childNormal;
            }
        }
        if (hit) {
            *t = nearest;
            *normal = nearestNormal;
        }
        return hit;
    }

    Vec3 localStart = applyInverse(placement, p0);
    Vec3 localDelta = mulT(placement.rotation, p1 - p0);
    float hitT;
    Vec3 localNormal;
    bool hit = false;
    if (shape->type == ShapeType::Sphere) {
        hit = raySphere(shape->radius, localStart, localDelta, &hitT, &localNormal);
    } else if (shape->type == ShapeType::Box) {
        hit = rayBox(shape->halfExtents, localStart, localDelta, &hitT, &localNormal);
    } else {
        hit = rayCastMesh(*shape->mesh, localStart, localStart + localDelta, &hitT, &localNormal);
    }
    if (!hit) return false;
    *t = hitT;
    *normal = placement.rotation * localNormal;
    return true;
}

}  // namespace engine
