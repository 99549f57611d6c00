// The rag-doll pile on our engine, built through its core as the flat API
// would build it.
#include <chrono>
#include <cmath>
#include <vector>

#include "collision/shape.h"
#include "core/euler.h"
#include "ragdoll/ragdoll.h"
#include "ragdoll_pile.h"
#include "world/step.h"
#include "world/world.h"

namespace bench {

namespace {

using namespace engine;

// Builds a pile of figures on our engine from the layout table, steps it, and fills a result with
// step times, joint separation and bone speeds. Bones are added in table order, so one index
// reaches both a bone and its layout entry, in building as in measuring. Gravity comes from a
// callback set on each finished figure. Everything is read from the bones before destroyWorld ends
// the run.
constexpr float kRadians = 3.14159265f / 180.0f;

// Angles are in degrees. The position is written after the rotation is built, so it is not turned
// by it.
Transform placement(float ax, float ay, float az, float x, float y, float z) {
    Transform t = eulerToTransform(Vec3{ax * kRadians, ay * kRadians, az * kRadians});
    t.position = Vec3{x, y, z};
    return t;
}

// The handle itself carries the slot of its world, so no global is needed to find the body.
void boneGravity(const NewtonBody* handle) {
    uint32_t h = fromApi(handle);
    Body* body = worldOfSlot(handleWorldSlot(h))->bodyHandles.resolve(h);
    body->force = Vec3{0.0f, kGravity * body->mass, 0.0f};
}

}  // namespace

RagDollPileResult runKwzRagDollPile() {
    RagDollPileResult r;
    World* world = createWorld(nullptr, nullptr);
    MaterialPair* pair = world->materials.find(0, 0);
    MaterialTable::setFriction(*pair, kFriction, kFriction);
    MaterialTable::setElasticity(*pair, 0.0f);
    // Full sizes: a slab 40 x 1 x 40 whose top face, once it is placed at y = -0.5, lies at y = 0.
    CollisionEntry* groundShape = createCollisionEntry(*world, createBox(&world->allocator, Vec3{40, 1, 40}, Transform{}));
    Body* ground = createBody(*world, *groundShape);
    releaseCollisionApiReference(*world, *groundShape);
    setBodyPlacement(*world, *ground, Transform{Mat33{}, Vec3{0, -0.5f, 0}});

    std::vector<RagDoll*> figures;
    for (int f = 0; f < figure::kPileFigures; ++f) {
        RagDoll* ragDoll = createRagDoll(*world);
        // Open while bones are added, closed before the callback is set and the world is stepped.
        ragDoll->open = true;
        Transform root = placement(0, figure::kPileTurnDegrees * f, 0, 0,
                                   figure::kPileFirstHeight + figure::kPileSpacing * f, 0);
        for (int i = 0; i < figure::kBoneCount; ++i) {
            const figure::BoneLayout& b = figure::kBones[i];
            Transform local = placement(b.ax, b.ay, b.az, b.x, b.y, b.z);
            // Looks up a bone added earlier in this loop, so kBones must list parents before their
            // children.
            Bone* parent = b.parent < 0 ? nullptr : ragDoll->bones[b.parent];
            // A child is placed relative to its parent. A root has none, so it takes the figure's
            // own turn and height as well.
            Bone* bone = addBone(*ragDoll, parent, nullptr, b.mass, parent ? local : root * local,
                                 Vec3{b.length, b.height, b.depth});
            // The cone's axis is x, the direction of the bone's length. A root has no joint to
            // limit.
            if (parent) setBoneLimits(*bone, Vec3{1, 0, 0}, b.cone * kRadians, b.twist * kRadians);
        }
        ragDoll->open = false;
        setRagDollForceCallback(*ragDoll, boneGravity);
        figures.push_back(ragDoll);
    }

    double total = 0.0;
    for (int step = 0; step < kRagDollSteps; ++step) {
        auto start = std::chrono::steady_clock::now();
        updateWorld(*world, kTimeStep);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total += ms;
        // Summing ms / kRagDollLandingSteps gives the mean of those steps without a second total.
        if (step < kRagDollLandingSteps) r.landingStepMs += ms / kRagDollLandingSteps;
        if (ms > r.maxStepMs) r.maxStepMs = ms;
        for (RagDoll* ragDoll : figures) {
            for (int i = 0; i < figure::kBoneCount; ++i) {
                Bone& bone = *ragDoll->bones[i];
                r.maxBoneSpeed = std::fmax(r.maxBoneSpeed, length(bone.body->velocity));
                const figure::BoneLayout& b = figure::kBones[i];
                if (!bone.parent) continue;
                // The layout offset is in the parent's frame, so this is where the parent has the
                // joint; the child has it at its own frame's origin.
                Vec3 joined = apply(boneGlobalTransform(*bone.parent), Vec3{b.x, b.y, b.z});
                float gap = length(boneGlobalTransform(bone).position - joined);
                // Relative to the child's length, so short and long bones compare: a gap of 0.01
                // on a bone 0.4 long counts as 0.025.
                r.maxSeparation = std::fmax(r.maxSeparation, gap / b.length);
            }
        }
    }
    r.meanStepMs = total / kRagDollSteps;
    for (RagDoll* ragDoll : figures) {
        for (int i = 0; i < figure::kBoneCount; ++i) {
            Body& body = *ragDoll->bones[i]->body;
            if (!body.asleep) ++r.awakeBones;
            r.speedAtEnd = std::fmax(r.speedAtEnd, length(body.velocity));
        }
    }
    destroyWorld(world);
    return r;
}

}  // namespace bench
