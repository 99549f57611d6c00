#include "collision/triangle_pairs.h"

#include <cmath>

#include "core/settings.h"

namespace engine {

namespace {

// Feature codes of the low bits of a triangle contact's feature id.
enum : uint32_t { kFaceFeature = 0, kEdgeFeature = 1, kVertexFeature = 4 };

bool edgeActive(const MeshTriangle& t, int edge) { return (t.activeEdges >> edge) & 1u; }
// Vertex k joins edge k - 1 (ending at k) and edge k (starting at k).
bool vertexActive(const MeshTriangle& t, int vertex) {
    return edgeActive(t, vertex) || edgeActive(t, (vertex + 2) % 3);
}

// Closest point of the triangle to p and the feature it lies on (Ericson,
// Real-Time Collision Detection 5.1.5: the Voronoi regions in turn).
Vec3 closestPoint(const MeshTriangle& t, const Vec3& p, uint32_t* feature) {
    const Vec3 &a = t.vertices[0], &b = t.vertices[1], &c = t.vertices[2];
    Vec3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) {
        *feature = kVertexFeature + 0;
        return a;
    }
    Vec3 bp = p - b;
    float d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) {
        *feature = kVertexFeature + 1;
        return b;
    }
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
        *feature = kEdgeFeature + 0;
        return a + ab * (d1 / (d1 - d3));
    }
    Vec3 cp = p - c;
    float d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) {
        *feature = kVertexFeature + 2;
        return c;
    }
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
        *feature = kEdgeFeature + 2;
        return a + ac * (d2 / (d2 - d6));
    }
    float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f) {
        *feature = kEdgeFeature + 1;
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    *feature = kFaceFeature;
    float denominator = 1.0f / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

bool featureActive(const MeshTriangle& t, uint32_t feature) {
    if (feature == kFaceFeature) return false;
    if (feature < kVertexFeature) return edgeActive(t, static_cast<int>(feature - kEdgeFeature));
    return vertexActive(t, static_cast<int>(feature - kVertexFeature));
}

// ---- Box -------------------------------------------------------------------

struct ClipVertex {
    Vec3 p;
    uint32_t tag;  // names the vertex by the features that made it
};

constexpr int kMaxClipVertices = 16;

// Keeps the part of the polygon where dot(normal, p) >= offset.
int clip(const ClipVertex* in, int count, const Vec3& normal, float offset, uint32_t planeTag, ClipVertex* out) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const ClipVertex& a = in[i];
        const ClipVertex& b = in[(i + 1) % count];
        float da = dot(normal, a.p) - offset, db = dot(normal, b.p) - offset;
        if (da >= 0.0f && kept < kMaxClipVertices) out[kept++] = a;
        if ((da >= 0.0f) != (db >= 0.0f) && kept < kMaxClipVertices) {
            float s = da / (da - db);
            out[kept++] = {a.p + (b.p - a.p) * s, (planeTag << 8) | (a.tag & 0xFFu)};
        }
    }
    return kept;
}

struct Axis {
    Vec3 normal;   // from the triangle towards the box
    float depth;   // overlap along normal
    int kind;      // 0 the face normal, 1 box axis `index`, 2 edge pair `index` (triangle edge * 3 + box axis)
    int index;
};

// Overlap of box and triangle along the unit axis l, oriented to the
// smaller of the two overlaps. False when the axis separates them.
bool overlapAlong(const Vec3& l, const MeshTriangle& t, const Vec3& center, const Mat33& r, const Vec3& h,
                  Axis* axis) {
    float boxRadius = h.x * std::fabs(dot(r.c0, l)) + h.y * std::fabs(dot(r.c1, l)) + h.z * std::fabs(dot(r.c2, l));
    float c = dot(center, l);
    float t0 = dot(t.vertices[0], l), t1 = dot(t.vertices[1], l), t2 = dot(t.vertices[2], l);
    float tMin = std::fmin(t0, std::fmin(t1, t2)), tMax = std::fmax(t0, std::fmax(t1, t2));
    float pushPositive = tMax - (c - boxRadius), pushNegative = (c + boxRadius) - tMin;
    if (pushPositive < -kContactMargin || pushNegative < -kContactMargin) return false;
    if (pushPositive <= pushNegative) {
        axis->normal = l;
        axis->depth = pushPositive;
    } else {
        axis->normal = -l;
        axis->depth = pushNegative;
    }
    return true;
}

// The triangle's feature deepest along l (towards the box): whether a
// contact there may push the box sideways.
bool supportActive(const MeshTriangle& t, const Vec3& l) {
    float d[3];
    for (int k = 0; k < 3; ++k) d[k] = dot(t.vertices[k], l);
    float top = std::fmax(d[0], std::fmax(d[1], d[2]));
    float scale = std::fmax(std::fmax(length(t.vertices[1] - t.vertices[0]), length(t.vertices[2] - t.vertices[0])), 1.0f);
    float tolerance = 1.0e-4f * scale;
    int count = 0, first = -1, last = -1;
    for (int k = 0; k < 3; ++k) {
        if (d[k] >= top - tolerance) {
            if (first < 0) first = k;
            last = k;
            ++count;
        }
    }
    if (count == 3) return true;
    if (count == 1) return vertexActive(t, first);
    // Two vertices: edge first -> last, or edge 2 (vertex 2 -> vertex 0).
    return edgeActive(t, last - first == 1 ? first : 2);
}

// The box face most opposed to the triangle normal, clipped to the triangle.
int faceContacts(const MeshTriangle& t, const Vec3& h, const Transform& box, ContactPoint* out) {
    const Mat33& r = box.rotation;
    int i = 0;
    float best = -1.0f;
    for (int k = 0; k < 3; ++k) {
        float a = std::fabs(dot(r.column(k), t.normal));
        if (a > best) {
            best = a;
            i = k;
        }
    }
    int j = (i + 1) % 3, k = (i + 2) % 3;
    float s = dot(r.column(i), t.normal) > 0.0f ? -1.0f : 1.0f;
    Vec3 faceCenter = box.position + r.column(i) * (s * h[i]);
    Vec3 uj = r.column(j) * h[j], uk = r.column(k) * h[k];
    uint32_t corner = static_cast<uint32_t>(1 + 8 * i + (s > 0.0f ? 4 : 0));
    ClipVertex polygon[kMaxClipVertices] = {{faceCenter + uj + uk, corner},
                                            {faceCenter - uj + uk, corner + 1},
                                            {faceCenter - uj - uk, corner + 2},
                                            {faceCenter + uj - uk, corner + 3}};
    ClipVertex scratch[kMaxClipVertices];
    int count = 4;
    for (int e = 0; e < 3 && count > 0; ++e) {
        const Vec3& a = t.vertices[e];
        Vec3 inward = cross(t.normal, t.vertices[(e + 1) % 3] - a);
        count = clip(polygon, count, inward, dot(inward, a), static_cast<uint32_t>(e + 1), scratch);
        for (int v = 0; v < count; ++v) polygon[v] = scratch[v];
    }
    float plane = dot(t.normal, t.vertices[0]);
    int points = 0;
    for (int v = 0; v < count && points < kMaxTriangleContacts; ++v) {
        float depth = plane - dot(t.normal, polygon[v].p);
        if (depth < -kContactMargin) continue;
        out[points++] = {polygon[v].p + t.normal * (0.5f * depth), t.normal, depth, polygon[v].tag};
    }
    return points;
}

// The triangle clipped to the side planes of the box face that faces it.
int boxFaceContacts(const MeshTriangle& t, const Vec3& h, const Transform& box, const Axis& axis, ContactPoint* out) {
    const Mat33& r = box.rotation;
    int i = axis.index;
    Vec3 faceCenter = box.position - axis.normal * h[i];
    ClipVertex polygon[kMaxClipVertices] = {{t.vertices[0], 0x40u}, {t.vertices[1], 0x41u}, {t.vertices[2], 0x42u}};
    ClipVertex scratch[kMaxClipVertices];
    int count = 3;
    for (int side = 0; side < 4 && count > 0; ++side) {
        const Vec3& u = r.column((i + 1 + side / 2) % 3);
        float extent = h[(i + 1 + side / 2) % 3];
        Vec3 inward = side % 2 == 0 ? -u : u;
        count = clip(polygon, count, inward, dot(inward, box.position) - extent, static_cast<uint32_t>(side + 4), scratch);
        for (int v = 0; v < count; ++v) polygon[v] = scratch[v];
    }
    int points = 0;
    for (int v = 0; v < count && points < kMaxTriangleContacts; ++v) {
        float depth = dot(polygon[v].p - faceCenter, axis.normal);
        if (depth < -kContactMargin) continue;
        out[points++] = {polygon[v].p - axis.normal * (0.5f * depth), axis.normal, depth, polygon[v].tag};
    }
    return points;
}

// Closest points of segments p0 + s d0 and p1 + u d1, s, u in [0, 1].
void closestOnSegments(const Vec3& p0, const Vec3& d0, const Vec3& p1, const Vec3& d1, Vec3* c0, Vec3* c1) {
    Vec3 w = p0 - p1;
    float a = dot(d0, d0), b = dot(d0, d1), c = dot(d1, d1), d = dot(d0, w), e = dot(d1, w);
    float denominator = a * c - b * b;
    float s = denominator > 1.0e-12f ? std::fmin(std::fmax((b * e - c * d) / denominator, 0.0f), 1.0f) : 0.0f;
    float u = c > 1.0e-12f ? (b * s + e) / c : 0.0f;
    if (u < 0.0f || u > 1.0f) {
        u = std::fmin(std::fmax(u, 0.0f), 1.0f);
        s = a > 1.0e-12f ? std::fmin(std::fmax((b * u - d) / a, 0.0f), 1.0f) : 0.0f;
    }
    *c0 = p0 + d0 * s;
    *c1 = p1 + d1 * u;
}

int edgeContact(const MeshTriangle& t, const Vec3& h, const Transform& box, const Axis& axis, ContactPoint* out) {
    int e = axis.index / 3, i = axis.index % 3;
    const Mat33& r = box.rotation;
    // The box edge along axis i nearest the triangle: the support of -normal.
    Vec3 edgeCenter = box.position;
    for (int k = 0; k < 3; ++k) {
        if (k == i) continue;
        edgeCenter -= r.column(k) * (dot(r.column(k), axis.normal) > 0.0f ? h[k] : -h[k]);
    }
    Vec3 onTriangle, onBox;
    closestOnSegments(t.vertices[e], t.vertices[(e + 1) % 3] - t.vertices[e], edgeCenter - r.column(i) * h[i],
                      r.column(i) * (2.0f * h[i]), &onTriangle, &onBox);
    out[0] = {(onTriangle + onBox) * 0.5f, axis.normal, axis.depth, static_cast<uint32_t>(0x80 + axis.index)};
    return 1;
}

}  // namespace

int collideSphereTriangle(const MeshTriangle& t, float radius, const Vec3& center, ContactPoint* out) {
    float height = dot(center - t.vertices[0], t.normal);
    if (height < 0.0f || height > radius + kContactMargin) return 0;
    uint32_t feature;
    Vec3 closest = closestPoint(t, center, &feature);
    Vec3 offset = center - closest;
    float distance = length(offset);
    Vec3 normal = t.normal;
    float separation = height;
    if (featureActive(t, feature) && distance > 1.0e-6f) {
        normal = offset * (1.0f / distance);
        separation = distance;
    } else if (feature != kFaceFeature) {
        feature |= kInactiveFeatureBit;
    }
    float depth = radius - separation;
    if (depth < -kContactMargin) return 0;
    out[0] = {center - normal * (radius - 0.5f * depth), normal, depth, feature};
    return 1;
}

int collideBoxTriangle(const MeshTriangle& t, const Vec3& h, const Transform& box, ContactPoint* out) {
    const Mat33& r = box.rotation;
    float height = dot(box.position - t.vertices[0], t.normal);
    if (height < 0.0f) return 0;
    float boxRadius = h.x * std::fabs(dot(r.c0, t.normal)) + h.y * std::fabs(dot(r.c1, t.normal)) +
                      h.z * std::fabs(dot(r.c2, t.normal));
    Axis best{t.normal, boxRadius - height, 0, 0};
    if (best.depth < -kContactMargin) return 0;

    // Another axis wins only when it overlaps clearly less, and only when the
    // triangle feature it pushes from is a real edge of the surface.
    Axis candidate;
    for (int i = 0; i < 3; ++i) {
        if (!overlapAlong(r.column(i), t, box.position, r, h, &candidate)) return 0;
        if (candidate.depth < best.depth - kAxisPreferenceTolerance && supportActive(t, candidate.normal)) {
            best = {candidate.normal, candidate.depth, 1, i};
        }
    }
    for (int e = 0; e < 3; ++e) {
        Vec3 edge = t.vertices[(e + 1) % 3] - t.vertices[e];
        for (int i = 0; i < 3; ++i) {
            Vec3 l = cross(edge, r.column(i));
            float len = length(l);
            if (len < 1.0e-6f * length(edge)) continue;
            if (!overlapAlong(l * (1.0f / len), t, box.position, r, h, &candidate)) return 0;
            if (candidate.depth < best.depth - 2.0f * kAxisPreferenceTolerance && edgeActive(t, e)) {
                best = {candidate.normal, candidate.depth, 2, 3 * e + i};
            }
        }
    }
    if (best.kind == 1) return boxFaceContacts(t, h, box, best, out);
    if (best.kind == 2) return edgeContact(t, h, box, best, out);
    return faceContacts(t, h, box, out);
}

}  // namespace engine
