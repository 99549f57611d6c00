// The engine's own checks for tests and tools: counts over every live world,
// and what a tree's build dropped.
#include "collision/shape.h"
#include "core/handle.h"
#include "newton_debug.h"
#include "ragdoll/ragdoll.h"
#include "world/world.h"

using namespace engine;

namespace {

// Checks position, velocity, omega and the three vectors of the rotation; a single NaN or infinity
// in one of them makes the body non-finite.
bool isFiniteBody(const Body& body) {
    const Mat33& r = body.rotation;
    return isFinite(body.position) && isFinite(r.c0) && isFinite(r.c1) && isFinite(r.c2) && isFinite(body.velocity) &&
           isFinite(body.omega);
}

// Empty slots are skipped, so with no live world the sum is 0. count takes a World and returns a
// number to add.
template <class Count>
int countOverWorlds(Count count) {
    int total = 0;
    for (int slot = 0; slot < kMaxWorlds; ++slot) {
        if (World* world = worldOfSlot(slot)) total += count(*world);
    }
    return total;
}

// A body marked destroyed can still be in the list, so it is skipped. With five live bodies, one
// of them with a NaN velocity, the result is 5, or 1 when onlyNonFinite is set.
int liveBodies(const World& world, bool onlyNonFinite) {
    int n = 0;
    for (const Body* body : world.bodies) {
        if (!body->destroyed && (!onlyNonFinite || !isFiniteBody(*body))) ++n;
    }
    return n;
}

}  // namespace

extern "C" {

int NewtonDebugWorldCount(void) {
    return countOverWorlds([](const World&) { return 1; });
}

int NewtonDebugBodyCount(void) {
    return countOverWorlds([](const World& world) { return liveBodies(world, false); });
}

int NewtonDebugNonFiniteBodyCount(void) {
    return countOverWorlds([](const World& world) { return liveBodies(world, true); });
}

int NewtonDebugJointCount(void) {
    return countOverWorlds([](const World& world) {
        int n = 0;
        for (const Joint* joint : world.joints) n += joint->destroyed ? 0 : 1;
        return n;
    });
}

int NewtonDebugRagDollCount(void) {
    return countOverWorlds([](const World& world) { return static_cast<int>(world.ragDolls.size()); });
}

int NewtonDebugRagDollBoneCount(void) {
    return countOverWorlds([](const World& world) {
        int n = 0;
        for (const RagDoll* ragDoll : world.ragDolls) n += ragDoll->boneCount;
        return n;
    });
}

// Reports no violation: a null, foreign or dead handle and a shape that is not a tree give -1,
// which leaves 0 to mean that nothing was dropped.
int NewtonDebugTreeCollisionDroppedFaces(const NewtonCollision* tree) {
    uint32_t h = fromApi(tree);
    World* owner = h && handleKind(h) == HandleKind::Collision ? worldOfSlot(handleWorldSlot(h)) : nullptr;
    CollisionEntry* entry = owner ? owner->collisionHandles.resolve(h) : nullptr;
    if (!entry || entry->shape->type != ShapeType::Tree) return -1;
    return entry->shape->mesh->droppedFaces;
}

// Returns the number of triangles found even when out is null or too small, so a first call with
// null gives the size to allocate. capacity counts triangles, at nine floats each.
int NewtonDebugTreeFaces(float* out, int capacity) {
    int total = 0;
    for (int slot = 0; slot < kMaxWorlds; ++slot) {
        World* world = worldOfSlot(slot);
        if (!world) continue;
        for (const Body* body : world->bodies) {
            if (body->destroyed || body->shape->type != ShapeType::Tree) continue;
            // Takes the mesh vertices through the shape's offset and the body's transform into
            // world space.
            Transform placement = body->transform() * body->shape->offset;
            for (const MeshTriangle& t : body->shape->mesh->triangles) {
                if (out && total < capacity) {
                    for (int k = 0; k < 3; ++k) {
                        Vec3 p = apply(placement, t.vertices[k]);
                        // Vertex 1 of triangle 2 starts at 9 * 2 + 3 * 1 = 21 and fills out[21] to
                        // out[23].
                        out[9 * total + 3 * k + 0] = p.x;
                        out[9 * total + 3 * k + 1] = p.y;
                        out[9 * total + 3 * k + 2] = p.z;
                    }
                }
                ++total;
            }
        }
    }
    return total;
}

}  // extern "C"
