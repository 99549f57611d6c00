// Segment casts against a triangle mesh through its hierarchy.
#include <cmath>

#include "collision/triangle_mesh.h"

namespace engine {

namespace {

// Whether the segment p0 + t d, t in [0, tMax], meets the box (slabs).
bool segmentMeetsBox(const Aabb& box, const Vec3& p0, const Vec3& inverse, float tMax) {
    float enter = 0.0f, exit = tMax;
    for (int i = 0; i < 3; ++i) {
        float t0 = (box.min[i] - p0[i]) * inverse[i];
        float t1 = (box.max[i] - p0[i]) * inverse[i];
        // A zero direction gives inf or NaN; fmin/fmax keep the slab test
        // right for the finite case and drop NaN.
        float near = std::fmin(t0, t1), far = std::fmax(t0, t1);
        if (std::isnan(t0) || std::isnan(t1)) {
            if (p0[i] < box.min[i] || p0[i] > box.max[i]) return false;
            continue;
        }
        enter = std::fmax(enter, near);
        exit = std::fmin(exit, far);
        if (enter > exit) return false;
    }
    return true;
}

// Front-side hit of the segment with the triangle (Moller-Trumbore).
bool segmentHitsTriangle(const MeshTriangle& tri, const Vec3& p0, const Vec3& d, float tMax, float* t) {
    if (dot(d, tri.normal) >= 0.0f) return false;  // parallel, or reaching the back side
    Vec3 e1 = tri.vertices[1] - tri.vertices[0], e2 = tri.vertices[2] - tri.vertices[0];
    Vec3 p = cross(d, e2);
    float det = dot(e1, p);
    if (det == 0.0f) return false;
    float inv = 1.0f / det;
    Vec3 s = p0 - tri.vertices[0];
    float u = dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    Vec3 q = cross(s, e1);
    float v = dot(d, q) * inv;
    if (v < 0.0f || u + v > 1.0f) return false;
    float hit = dot(e2, q) * inv;
    if (hit < 0.0f || hit > tMax) return false;
    *t = hit;
    return true;
}

}  // namespace

bool rayCastMesh(const TriangleMesh& mesh, const Vec3& p0, const Vec3& p1, float* t, Vec3* normal) {
    if (mesh.nodes.empty()) return false;
    Vec3 d = p1 - p0;
    Vec3 inverse{1.0f / d.x, 1.0f / d.y, 1.0f / d.z};
    float best = 1.0f;
    int bestTriangle = -1;
    int stack[kMaxBvhDepth];
    int top = 0;
    int node = 0;
    for (;;) {
        const BvhNode& n = mesh.nodes[node];
        if (segmentMeetsBox(n.box, p0, inverse, best)) {
            if (n.count == 0) {
                stack[top++] = n.first;
                ++node;
                continue;
            }
            for (int i = n.first; i < n.first + n.count; ++i) {
                float hit;
                // Ties go to the lower index, so the answer does not depend
                // on the walk.
                if (segmentHitsTriangle(mesh.triangles[i], p0, d, best, &hit) &&
                    (bestTriangle < 0 || hit < best || (hit == best && i < bestTriangle))) {
                    best = hit;
                    bestTriangle = i;
                }
            }
        }
        if (top == 0) break;
        node = stack[--top];
    }
    if (bestTriangle < 0) return false;
    *t = best;
    *normal = mesh.triangles[bestTriangle].normal;
    return true;
}

}  // namespace engine
