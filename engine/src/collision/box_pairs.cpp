// Box against box by separating axes: the three face normals of each box and
// the nine edge-edge cross products. The axis of least penetration decides
// the contact. A face axis gives a face contact: the incident face of the
// other box, the one most anti-parallel to the reference normal, is clipped
// (Sutherland-Hodgman) against the four side planes of the reference face and
// the points below it are kept, at most four. An edge axis gives one point
// midway between the closest points of the two edges.
#include <cmath>

#include "collision/convex_pairs.h"
#include "core/settings.h"

namespace engine {

namespace {

// A polygon vertex with what it came from. `code` names the vertex: 0..3 an
// incident face corner, 16 + 4 * edge + plane a cut of `edge` by side plane
// `plane`. `edge` names the edge to the next vertex: 0..3 an incident face
// edge, 4 + plane a stretch along a side plane.
struct ClipVertex {
    Vec3 position;
    uint32_t code;
    uint32_t edge;
};

constexpr int kMaxClipVertices = 8;  // four corners plus one per side plane

struct Box {
    const Vec3& half;
    const Transform& placement;
    Vec3 axis(int i) const { return placement.rotation.column(i); }
};

// Faces are numbered 2 * axis + (1 for the positive side).
uint32_t faceIndex(int axis, float sign) { return static_cast<uint32_t>(2 * axis + (sign > 0.0f ? 1 : 0)); }

float supportRadius(const Box& box, const Vec3& direction) {
    return box.half.x * std::fabs(dot(box.axis(0), direction)) + box.half.y * std::fabs(dot(box.axis(1), direction)) +
           box.half.z * std::fabs(dot(box.axis(2), direction));
}

// Keeps the part of the polygon where dot(normal, x) <= offset, in at most
// kMaxClipVertices vertices: rounding can make a face lying almost on the
// plane zigzag across it and yield more than a convex polygon could; the
// extra ones are dropped.
int clipByPlane(const ClipVertex* in, int count, const Vec3& normal, float offset, uint32_t plane, ClipVertex* out) {
    int kept = 0;
    for (int k = 0; k < count && kept < kMaxClipVertices; ++k) {
        const ClipVertex& a = in[k];
        const ClipVertex& b = in[k + 1 == count ? 0 : k + 1];
        float da = dot(normal, a.position) - offset;
        float db = dot(normal, b.position) - offset;
        if (da <= 0.0f) out[kept++] = a;
        if ((da <= 0.0f) != (db <= 0.0f) && kept < kMaxClipVertices) {
            Vec3 cut = a.position + (b.position - a.position) * (da / (da - db));
            uint32_t code = 16u + 4u * a.edge + plane;
            // Leaving: the new edge runs along the plane. Entering: it runs
            // along the rest of the cut edge.
            out[kept++] = {cut, code, da <= 0.0f ? 4u + plane : a.edge};
        }
    }
    return kept;
}

// Keeps four of the points: the deepest, the one farthest from it, then the
// two that span the largest triangles with those on either side.
int reduceToFour(ContactPoint* points, int count, const Vec3& normal) {
    if (count <= 4) return count;
    int first = 0;
    for (int i = 1; i < count; ++i) {
        if (points[i].depth > points[first].depth) first = i;
    }
    int second = first == 0 ? 1 : 0;
    float farthest = -1.0f;
    for (int i = 0; i < count; ++i) {
        float d = lengthSquared(points[i].position - points[first].position);
        if (i != first && d > farthest) {
            farthest = d;
            second = i;
        }
    }
    int third = -1, fourth = -1;
    float maxArea = 0.0f, minArea = 0.0f;
    for (int i = 0; i < count; ++i) {
        if (i == first || i == second) continue;
        Vec3 p = points[i].position;
        float area = dot(cross(points[first].position - p, points[second].position - p), normal);
        if (third < 0 || area > maxArea) {
            maxArea = area;
            third = i;
        }
        if (fourth < 0 || area < minArea) {
            minArea = area;
            fourth = i;
        }
    }
    int chosen[4] = {first, second, third, fourth};
    int kept = fourth == third ? 3 : 4;
    ContactPoint result[4];
    for (int i = 0; i < kept; ++i) result[i] = points[chosen[i]];
    for (int i = 0; i < kept; ++i) points[i] = result[i];
    return kept;
}

int faceContact(const Box& reference, int axis, float sign, const Box& incident, bool referenceIsB,
                ContactPoint* out) {
    Vec3 n = reference.axis(axis) * sign;  // from the reference box towards the incident box

    int incidentAxis = 0;
    float best = -1.0f;
    for (int k = 0; k < 3; ++k) {
        float alignment = std::fabs(dot(n, incident.axis(k)));
        if (alignment > best) {
            best = alignment;
            incidentAxis = k;
        }
    }
    float incidentSign = dot(n, incident.axis(incidentAxis)) > 0.0f ? -1.0f : 1.0f;
    int iu = (incidentAxis + 1) % 3, iv = (incidentAxis + 2) % 3;
    Vec3 faceCenter = incident.placement.position + incident.axis(incidentAxis) * (incidentSign * incident.half[incidentAxis]);
    Vec3 du = incident.axis(iu) * incident.half[iu];
    Vec3 dv = incident.axis(iv) * incident.half[iv];

    ClipVertex polygon[kMaxClipVertices] = {{faceCenter + du + dv, 0u, 0u},
                                            {faceCenter - du + dv, 1u, 1u},
                                            {faceCenter - du - dv, 2u, 2u},
                                            {faceCenter + du - dv, 3u, 3u}};
    ClipVertex scratch[kMaxClipVertices];
    int count = 4;

    int ru = (axis + 1) % 3, rv = (axis + 2) % 3;
    Vec3 u = reference.axis(ru), v = reference.axis(rv);
    float cu = dot(u, reference.placement.position), cv = dot(v, reference.placement.position);
    count = clipByPlane(polygon, count, u, cu + reference.half[ru], 0u, scratch);
    count = clipByPlane(scratch, count, -u, -cu + reference.half[ru], 1u, polygon);
    count = clipByPlane(polygon, count, v, cv + reference.half[rv], 2u, scratch);
    count = clipByPlane(scratch, count, -v, -cv + reference.half[rv], 3u, polygon);

    float faceOffset = dot(n, reference.placement.position) + reference.half[axis];
    uint32_t faces = (faceIndex(axis, sign) << 9) | (faceIndex(incidentAxis, incidentSign) << 6) |
                     (referenceIsB ? 1u << 12 : 0u);
    Vec3 normal = referenceIsB ? -n : n;
    ContactPoint points[kMaxClipVertices];
    int kept = 0;
    for (int k = 0; k < count; ++k) {
        float separation = dot(n, polygon[k].position) - faceOffset;
        if (separation > kContactMargin) continue;
        points[kept++] = {polygon[k].position - n * (0.5f * separation), normal, -separation, faces | polygon[k].code};
    }
    kept = reduceToFour(points, kept, n);
    for (int k = 0; k < kept; ++k) out[k] = points[k];
    return kept;
}

int edgeContact(const Box& a, int i, const Box& b, int j, const Vec3& normal, float separation, ContactPoint* out) {
    // The edge of A farthest along the normal and the edge of B farthest
    // against it; the sign bits of the other axes name each edge.
    Vec3 pointA = a.placement.position, pointB = b.placement.position;
    uint32_t edgeA = 0, edgeB = 0;
    for (int k = 0, bit = 0; k < 3; ++k) {
        if (k == i) continue;
        bool positive = dot(normal, a.axis(k)) > 0.0f;
        pointA += a.axis(k) * (positive ? a.half[k] : -a.half[k]);
        edgeA |= positive ? 1u << bit : 0u;
        ++bit;
    }
    for (int k = 0, bit = 0; k < 3; ++k) {
        if (k == j) continue;
        bool positive = dot(normal, b.axis(k)) < 0.0f;
        pointB += b.axis(k) * (positive ? b.half[k] : -b.half[k]);
        edgeB |= positive ? 1u << bit : 0u;
        ++bit;
    }
    // Closest points of the lines pointA + s * da and pointB + t * db.
    Vec3 da = a.axis(i), db = b.axis(j);
    Vec3 r = pointA - pointB;
    float ab = dot(da, db);
    float denominator = 1.0f - ab * ab;  // > 0: parallel edges give no edge axis
    float s = (ab * dot(db, r) - dot(da, r)) / denominator;
    s = std::fmin(std::fmax(s, -a.half[i]), a.half[i]);
    float t = dot(db, r) + s * ab;
    t = std::fmin(std::fmax(t, -b.half[j]), b.half[j]);
    Vec3 onA = pointA + da * s, onB = pointB + db * t;
    uint32_t id = (1u << 13) | (static_cast<uint32_t>(3 * i + j) << 4) | (edgeA << 2) | edgeB;
    out[0] = {(onA + onB) * 0.5f, normal, -separation, id};
    return 1;
}

}  // namespace

int collideBoxes(const Vec3& halfA, const Transform& boxA, const Vec3& halfB, const Transform& boxB, ContactPoint* out) {
    Vec3 d = boxB.position - boxA.position;
    float reach = length(halfA) + length(halfB) + kContactMargin;
    if (lengthSquared(d) > reach * reach) return 0;

    Box a{halfA, boxA}, b{halfB, boxB};
    // Every separation below is the gap along a unit axis; above the margin
    // the boxes are apart and the test stops at once.
    float bestA = -3.4e38f, bestB = -3.4e38f, bestEdge = -3.4e38f;
    int axisA = 0, axisB = 0, edgeI = -1, edgeJ = -1;
    float signA = 1.0f, signB = 1.0f;
    Vec3 edgeNormal;

    for (int i = 0; i < 3; ++i) {
        Vec3 n = a.axis(i);
        float projection = dot(d, n);
        float separation = std::fabs(projection) - halfA[i] - supportRadius(b, n);
        if (separation > kContactMargin) return 0;
        if (separation > bestA) {
            bestA = separation;
            axisA = i;
            signA = projection >= 0.0f ? 1.0f : -1.0f;
        }
    }
    for (int j = 0; j < 3; ++j) {
        Vec3 n = b.axis(j);
        float projection = dot(d, n);
        float separation = std::fabs(projection) - halfB[j] - supportRadius(a, n);
        if (separation > kContactMargin) return 0;
        if (separation > bestB) {
            bestB = separation;
            axisB = j;
            // B's face that looks at A.
            signB = projection >= 0.0f ? -1.0f : 1.0f;
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            Vec3 axis = cross(a.axis(i), b.axis(j));
            float lengthSq = lengthSquared(axis);
            if (lengthSq < 1.0e-6f) continue;  // parallel edges: the face axes cover them
            Vec3 n = axis * (1.0f / std::sqrt(lengthSq));
            float projection = dot(d, n);
            float separation = std::fabs(projection) - supportRadius(a, n) - supportRadius(b, n);
            if (separation > kContactMargin) return 0;
            if (separation > bestEdge) {
                bestEdge = separation;
                edgeI = i;
                edgeJ = j;
                edgeNormal = projection >= 0.0f ? n : -n;
            }
        }
    }

    bool referenceIsB = bestB > bestA + kAxisPreferenceTolerance;
    float bestFace = referenceIsB ? bestB : bestA;
    if (edgeI >= 0 && bestEdge > bestFace + kAxisPreferenceTolerance) {
        return edgeContact(a, edgeI, b, edgeJ, edgeNormal, bestEdge, out);
    }
    if (referenceIsB) return faceContact(b, axisB, signB, a, true, out);
    return faceContact(a, axisA, signA, b, false, out);
}

}  // namespace engine
