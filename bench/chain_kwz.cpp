// S4 chain on our engine, driven through its core.
#include <chrono>
#include <cmath>
#include <vector>

#include "collision/shape.h"
#include "scenes.h"
#include "world/joints.h"
#include "world/step.h"
#include "world/world.h"

namespace bench {

namespace {

// Hangs a row of boxes by ball joints on our engine, steps it and reports the mean step time and
// the widest gap at any joint. The force callback receives only a body handle, so runKwzChain
// leaves the world in this global before the first update. Gaps are read from the bodies after
// each step, outside the timed span.
engine::World* gChainWorld = nullptr;

// Sets the force rather than adding to it. Scaling by mass gives each link the same acceleration,
// kGravity.
void chainGravity(const NewtonBody* handle) {
    engine::Body* body = gChainWorld->bodyHandles.resolve(engine::fromApi(handle));
    body->force = engine::Vec3{0.0f, kGravity * body->mass, 0.0f};
}

engine::Vec3 pointOf(const engine::Body& body, float x) {
    return body.position + body.rotation * engine::Vec3{x, 0.0f, 0.0f};
}

// Needs at least one link. The first joint belongs at the origin, so the distance of that end from
// zero is its gap.
float widestGap(const std::vector<engine::Body*>& links) {
    float gap = engine::length(pointOf(*links[0], -0.5f));
    for (size_t n = 1; n < links.size(); ++n) {
        gap = std::fmax(gap, engine::length(pointOf(*links[n - 1], 0.5f) - pointOf(*links[n], -0.5f)));
    }
    return gap;
}

}  // namespace

ChainResult runKwzChain() {
    using namespace engine;
    World* world = createWorld(nullptr, nullptr);
    gChainWorld = world;
    // The links are given no material of their own, so switching off this pair keeps them from
    // colliding.
    world->materials.find(0, 0)->collidable = false;
    std::vector<Body*> links;
    Body* parent = nullptr;
    for (int n = 0; n < kChainLinks; ++n) {
        // Full sizes here, not half extents.
        Shape* shape = createBox(&world->allocator, Vec3{1.0f, 0.2f, 0.2f}, Transform{});
        CollisionEntry* entry = createCollisionEntry(*world, shape);
        Body* link = createBody(*world, *entry);
        releaseCollisionApiReference(*world, *entry);
        setBodyPlacement(*world, *link, Transform{Mat33{}, Vec3{n + 0.5f, 0.0f, 0.0f}});
        // Inertia of a solid 1 x 0.2 x 0.2 box of mass 1: (0.04 + 0.04) / 12 about its length, (1
        // + 0.04) / 12 about the other two axes.
        setBodyMass(*world, *link, 1.0f, Vec3{0.08f / 12.0f, 1.04f / 12.0f, 1.04f / 12.0f});
        link->linearDamping = 0.0f;
        link->angularDamping = Vec3{};
        link->forceCallback = chainGravity;
        // The joint sits at x = n, where this link's near end meets the far end of the one before.
        // The first link has a null parent and hangs from the origin.
        createJoint(*world, JointKind::Ball, Vec3{static_cast<float>(n), 0.0f, 0.0f}, Vec3{1.0f, 0.0f, 0.0f}, *link,
                    parent);
        links.push_back(link);
        parent = link;
    }

    ChainResult r;
    double total = 0.0;
    for (int i = 0; i < kSteps; ++i) {
        auto start = std::chrono::steady_clock::now();
        updateWorld(*world, kTimeStep);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        float gap = widestGap(links);
        if (i < 60) r.firstSecondGap = std::fmax(r.firstSecondGap, gap);
        r.runGap = std::fmax(r.runGap, gap);
    }
    r.meanStepMs = total / kSteps;
    destroyWorld(world);
    return r;
}

}  // namespace bench
