// The meshes of the make-object commands, as plain triangle lists wound so
// that (v1 - v0) x (v2 - v0) points out of the solid.
#include <cmath>

#include "store.h"

namespace host {

namespace {

// DBPro's own box, read back from the released DBPro through a memblock:
// its 36 corners in the order and winding make object box gives them, as
// signs of the half extents. The order matters to what is built from the
// mesh: a tree collision made from the object has its faces in this order,
// and a different order is a different contact sequence.
constexpr signed char kBoxCorners[36][3] = {
    {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1},  // z-
    {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1}, {1, -1, 1},  {1, 1, 1},    {-1, 1, 1},   // z+
    {-1, 1, 1},  {1, 1, 1},  {1, 1, -1},  {1, 1, -1},  {-1, 1, -1},  {-1, 1, 1},   // y+
    {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1},  // y-
    {1, 1, -1},  {1, 1, 1},  {1, -1, 1},  {1, -1, 1},  {1, -1, -1},  {1, 1, -1},   // x+
    {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1},  // x-
};

// Sphere tessellation: bands from pole to pole, segments around y.
constexpr int kSphereBands = 12;
constexpr int kSphereSegments = 12;

void spherePoint(float radius, int band, int segment, float* p) {
    const float pi = 3.14159265f;
    float theta = pi * static_cast<float>(band) / kSphereBands;
    float phi = 2.0f * pi * static_cast<float>(segment) / kSphereSegments;
    p[0] = radius * std::sin(theta) * std::cos(phi);
    p[1] = radius * std::cos(theta);
    p[2] = radius * std::sin(theta) * std::sin(phi);
}

// Adds the triangle, turned so its normal points away from the centre.
void pushOutward(std::vector<float>& out, const float* a, const float* b, const float* c) {
    float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    float outward = n[0] * (a[0] + b[0] + c[0]) + n[1] * (a[1] + b[1] + c[1]) + n[2] * (a[2] + b[2] + c[2]);
    const float* order[3] = {a, outward >= 0.0f ? b : c, outward >= 0.0f ? c : b};
    for (const float* p : order) out.insert(out.end(), p, p + 3);
}

}  // namespace

std::vector<float> boxTriangles(float width, float height, float depth) {
    const float half[3] = {0.5f * width, 0.5f * height, 0.5f * depth};
    std::vector<float> out;
    out.reserve(36 * 3);
    for (const auto& corner : kBoxCorners) {
        for (int axis = 0; axis < 3; ++axis) out.push_back(half[axis] * corner[axis]);
    }
    return out;
}

std::vector<float> sphereTriangles(float diameter) {
    std::vector<float> out;
    float radius = 0.5f * diameter;
    for (int band = 0; band < kSphereBands; ++band) {
        for (int segment = 0; segment < kSphereSegments; ++segment) {
            float a[3], b[3], c[3], d[3];
            spherePoint(radius, band, segment, a);
            spherePoint(radius, band, segment + 1, b);
            spherePoint(radius, band + 1, segment, c);
            spherePoint(radius, band + 1, segment + 1, d);
            if (band != 0) pushOutward(out, a, b, d);
            if (band != kSphereBands - 1) pushOutward(out, a, d, c);
        }
    }
    return out;
}

}  // namespace host
