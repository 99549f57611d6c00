#include "collision/submerged.h"

#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kMaxFaceVertices = 5;  // a quad cut by one plane

// Spherical cap of height h (0..2r) below the plane: V = pi h^2 (3r - h) / 3,
// its centroid 3 (2r - h)^2 / (4 (3r - h)) from the centre.
float sphereBelow(float radius, const Vec3& center, const Vec3& n, float d, Vec3* centroid) {
    float height = dot(n, center) + d;
    *centroid = center;
    if (height >= radius) return 0.0f;
    if (height <= -radius) return (4.0f / 3.0f) * kPi * radius * radius * radius;
    float h = radius - height;
    float rest = 3.0f * radius - h;  // >= r > 0
    float offset = 3.0f * (2.0f * radius - h) * (2.0f * radius - h) / (4.0f * rest);
    *centroid = center - n * offset;
    return kPi * h * h * rest / 3.0f;
}

// Keeps the part of a face polygon where dot(n, x) + d <= 0, winding kept.
int clipFace(const Vec3* in, int count, const Vec3& n, float d, Vec3* out) {
    int kept = 0;
    for (int k = 0; k < count; ++k) {
        const Vec3& a = in[k];
        const Vec3& b = in[k + 1 == count ? 0 : k + 1];
        float da = dot(n, a) + d, db = dot(n, b) + d;
        if (da <= 0.0f) out[kept++] = a;
        if ((da <= 0.0f) != (db <= 0.0f)) out[kept++] = a + (b - a) * (da / (da - db));
    }
    return kept;
}

// In the box's frame. The clipped solid is bounded by the clipped faces and a
// cap in the plane; tetrahedra from an apex on the plane cover it, and those
// on the cap are flat, so summing over the clipped faces alone is exact.
float boxBelow(const Vec3& half, const Vec3& n, float d, Vec3* centroid) {
    *centroid = Vec3{};
    float lowest = d - (std::fabs(n.x) * half.x + std::fabs(n.y) * half.y + std::fabs(n.z) * half.z);
    float highest = 2.0f * d - lowest;
    if (lowest >= 0.0f) return 0.0f;
    float fullVolume = 8.0f * half.x * half.y * half.z;
    if (highest <= 0.0f) return fullVolume;

    Vec3 apex = n * -d;  // the point of the plane nearest the box centre
    float volume = 0.0f;
    Vec3 moment, vertexSum;
    int vertexCount = 0;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign = -1.0f; sign <= 1.0f; sign += 2.0f) {
            Vec3 c, u, v;
            c[axis] = sign * half[axis];
            u[(axis + 1) % 3] = half[(axis + 1) % 3];
            v[(axis + 2) % 3] = half[(axis + 2) % 3];
            if (sign < 0.0f) u = -u;  // wind counter-clockwise seen from outside
            Vec3 face[4] = {c - u - v, c + u - v, c + u + v, c - u + v};
            Vec3 clipped[kMaxFaceVertices];
            int count = clipFace(face, 4, n, d, clipped);
            for (int k = 0; k < count; ++k) vertexSum += clipped[k];
            vertexCount += count;
            for (int k = 1; k + 1 < count; ++k) {
                Vec3 e0 = clipped[0] - apex, e1 = clipped[k] - apex, e2 = clipped[k + 1] - apex;
                float tetra = dot(e0, cross(e1, e2)) / 6.0f;
                volume += tetra;
                moment += (apex * 4.0f + e0 + e1 + e2) * (0.25f * tetra);
            }
        }
    }
    // A sliver too thin to divide by sits at its vertices' mean.
    if (volume > fullVolume * 1.0e-9f) {
        *centroid = moment / volume;
    } else if (vertexCount > 0) {
        *centroid = vertexSum / static_cast<float>(vertexCount);
    }
    return std::fmax(volume, 0.0f);
}

}  // namespace

float submergedVolume(const Shape* shape, const Transform& bodyTransform, Vec3 planeNormal, float planeD, Vec3* centroid) {
    Transform placement = bodyTransform * shape->offset;
    *centroid = placement.position;
    float normalLength = length(planeNormal);
    if (!(normalLength > 1.0e-20f) || !std::isfinite(normalLength) || !std::isfinite(planeD)) return 0.0f;
    Vec3 n = planeNormal * (1.0f / normalLength);
    float d = planeD / normalLength;

    switch (shape->type) {
        case ShapeType::Sphere:
            return sphereBelow(shape->radius, placement.position, n, d, centroid);
        case ShapeType::Box: {
            Vec3 localN = mulT(placement.rotation, n);
            float localD = d + dot(n, placement.position);
            Vec3 local;
            float volume = boxBelow(shape->halfExtents, localN, localD, &local);
            *centroid = apply(placement, local);
            return volume;
        }
        case ShapeType::Compound: {
            float volume = 0.0f;
            Vec3 moment;
            for (const Shape* child : shape->children) {
                Vec3 childCentroid;
                float childVolume = submergedVolume(child, placement, n, d, &childCentroid);
                volume += childVolume;
                moment += childCentroid * childVolume;
            }
            if (volume > 1.0e-12f) *centroid = moment / volume;
            return volume;
        }
        case ShapeType::Tree:
            break;
    }
    return 0.0f;
}

}  // namespace engine
