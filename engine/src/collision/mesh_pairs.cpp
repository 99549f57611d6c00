/*
 * Collides a sphere or box with a triangle mesh in the mesh's own frame. The hierarchy yields the
 * triangles near the convex's box, and each one's contacts are merged into a bounded scratch list.
 * What is left after the final reduction is carried out of the mesh frame by meshPlacement.
 */
#include "collision/mesh_pairs.h"

#include "collision/contact_reduction.h"
#include "collision/triangle_pairs.h"
#include "core/settings.h"

namespace engine {

namespace {

// Two triangles meeting under a shape can report the same point (a corner
// over their shared edge): the deeper copy stays.
constexpr float kSamePointDistance = 1.0e-4f;
constexpr float kSameNormalCosine = 0.9999f;

struct Gathered {
    ContactPoint points[kCompoundScratchPoints];
    int count = 0;
    int capacity = 0;

    void add(ContactPoint p) {
        for (int i = 0; i < count; ++i) {
            ContactPoint& q = points[i];
            if (lengthSquared(q.position - p.position) <= kSamePointDistance * kSamePointDistance &&
                dot(q.normal, p.normal) >= kSameNormalCosine) {
                if (p.depth > q.depth) q = p;
                return;
            }
        }
        // Reducing a full list makes room for the write below, which relies on capacity being less
        // than the scratch size.
        if (count == kCompoundScratchPoints) count = reducePoints(points, count, capacity);
        points[count++] = p;
    }
};

// See kInactiveFeatureBit.
void dropInactiveSupport(Gathered& gathered) {
    bool direct = false;
    for (int i = 0; i < gathered.count; ++i) direct = direct || !(gathered.points[i].featureId & kInactiveFeatureBit);
    // When every point is on an inactive feature they all stay, so the shape does not lose its
    // only contacts.
    if (!direct) return;
    int kept = 0;
    for (int i = 0; i < gathered.count; ++i) {
        if (!(gathered.points[i].featureId & kInactiveFeatureBit)) gathered.points[kept++] = gathered.points[i];
    }
    gathered.count = kept;
}

Aabb localBox(const Shape* convex, const Transform& local) {
    Vec3 reach;
    if (convex->type == ShapeType::Sphere) {
        reach = {convex->radius, convex->radius, convex->radius};
    } else {
        const Mat33& r = local.rotation;
        const Vec3& h = convex->halfExtents;
        // Half-extents of the rotated box along the mesh axes. Halves (2, 1, 1) turned 90 degrees
        // about z give (1, 2, 1).
        reach = absVec(r.c0) * h.x + absVec(r.c1) * h.y + absVec(r.c2) * h.z;
    }
    return expand({local.position - reach, local.position + reach}, kContactMargin);
}

}  // namespace

int collideMeshConvex(const TriangleMesh& mesh, const Transform& meshPlacement, const Shape* convex,
                      const Transform& convexPlacement, ContactPoint* out, int capacity) {
    if (capacity <= 0 || (convex->type != ShapeType::Sphere && convex->type != ShapeType::Box)) return 0;
    // At most half the scratch, so each reduction in add frees at least half the slots and does
    // not run again for every new point.
    if (capacity > kCompoundScratchPoints / 2) capacity = kCompoundScratchPoints / 2;
    Transform local = inverse(meshPlacement) * convexPlacement;
    Gathered gathered;
    gathered.capacity = capacity;
    bool sphere = convex->type == ShapeType::Sphere;
    forEachOverlap(mesh, localBox(convex, local), [&](int index) {
        ContactPoint points[kMaxTriangleContacts];
        const MeshTriangle& triangle = mesh.triangles[index];
        int count = sphere ? collideSphereTriangle(triangle, convex->radius, local.position, points)
                           : collideBoxTriangle(triangle, convex->halfExtents, local, points);
        // The triangle's number goes above the feature bits, so equal features of different
        // triangles get different ids. The + 1 gives triangle 0 a mark too.
        auto mark = static_cast<decltype(ContactPoint::featureId)>(index + 1) << kMeshFeatureShift;
        for (int k = 0; k < count; ++k) {
            points[k].featureId += mark;
            gathered.add(points[k]);
        }
    });
    // Done before the final reduction, so that inactive points do not take slots from direct ones.
    if (sphere) dropInactiveSupport(gathered);
    int count = reducePoints(gathered.points, gathered.count, capacity);
    for (int k = 0; k < count; ++k) {
        const ContactPoint& p = gathered.points[k];
        out[k] = {apply(meshPlacement, p.position), meshPlacement.rotation * p.normal, p.depth, p.featureId};
    }
    return count;
}

}  // namespace engine
