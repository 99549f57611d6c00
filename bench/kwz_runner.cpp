// The scenes on our engine, driven through its core.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "collision/shape.h"
#include "core/settings.h"
#include "dynamics/contact_batches.h"
#include "scenes.h"
#include "world/step.h"
#include "world/world.h"

namespace bench {

namespace {

// Runs one scene of boxes on our engine and returns step times, end state and peak memory. The
// world is created with the two counting allocators below, so these counters follow what it asks
// for; they are reset first, and the peak is read after the world is destroyed. Bodies with mass
// are also kept in a list of their own, which supplies the end figures.
size_t gLive = 0;
size_t gPeak = 0;

// The engine passes the size again when it frees, so no header is needed in front of the block.
void* countedAlloc(int size) {
    gLive += static_cast<size_t>(size);
    if (gLive > gPeak) gPeak = gLive;
    return std::malloc(static_cast<size_t>(size));
}
void countedFree(void* block, int size) {
    gLive -= static_cast<size_t>(size);
    std::free(block);
}

// The force callback gets only a handle; this is how it finds the world. It must be set before the
// first update.
engine::World* gWorld = nullptr;

void applyGravity(const NewtonBody* handle) {
    engine::Body* body = gWorld->bodyHandles.resolve(engine::fromApi(handle));
    body->force = engine::Vec3{0.0f, kGravity * body->mass, 0.0f};
}

}  // namespace

// The text lives in a static buffer, so the pointer stays good after the return; each call writes
// it again.
const char* kwzIterations() {
    static char text[64];
    std::snprintf(text, sizeof text, "%d sub-steps of 1 solve + %d relax", engine::kSolverSubSteps,
                  engine::kRelaxIterations);
    return text;
}

int kwzWidestLanes() { return engine::ContactBatches::widestLanes(); }

RunResult runKwz(const Scene& scene, int lanes) {
    using namespace engine;
    gLive = gPeak = 0;
    World* world = createWorld(countedAlloc, countedFree);
    gWorld = world;
    // Zero or less leaves the solver's own choice of width.
    if (lanes > 0) world->solver.setContactLanes(lanes);
    MaterialPair* pair = world->materials.find(0, 0);
    MaterialTable::setFriction(*pair, kFriction, kFriction);
    MaterialTable::setElasticity(*pair, 0.0f);
    std::vector<Body*> dynamic;
    for (const Box& b : scene.boxes) {
        // The scene stores half extents and createBox takes full sizes.
        Shape* shape = createBox(&world->allocator, Vec3{2 * b.halfX, 2 * b.halfY, 2 * b.halfZ}, Transform{});
        CollisionEntry* entry = createCollisionEntry(*world, shape);
        Body* body = createBody(*world, *entry);
        releaseCollisionApiReference(*world, *entry);
        setBodyPlacement(*world, *body, Transform{Mat33{}, Vec3{b.x, b.y, b.z}});
        // A box without mass gets no inertia and no gravity, and stays out of the end figures.
        if (b.mass > 0.0f) {
            // Solid box inertia, m * (h * h + d * d) / 12, where 4 * half * half is a full side
            // squared. A unit cube of mass 1 gives (1 + 1) / 12 = 0.167 on each axis.
            float ix = b.mass * (4 * b.halfY * b.halfY + 4 * b.halfZ * b.halfZ) / 12.0f;
            float iy = b.mass * (4 * b.halfX * b.halfX + 4 * b.halfZ * b.halfZ) / 12.0f;
            float iz = b.mass * (4 * b.halfX * b.halfX + 4 * b.halfY * b.halfY) / 12.0f;
            setBodyMass(*world, *body, b.mass, Vec3{ix, iy, iz});
            body->forceCallback = applyGravity;
            dynamic.push_back(body);
        }
    }

    RunResult r;
    double total = 0.0;
    for (int i = 0; i < kSteps; ++i) {
        auto start = std::chrono::steady_clock::now();
        updateWorld(*world, kTimeStep);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total += ms;
        if (ms > r.maxStepMs) r.maxStepMs = ms;
        if (i < kAwakeSteps) r.awakeStepMs += ms / kAwakeSteps;
        if (i < kSettleSteps) r.settleStepMs += ms / kSettleSteps;
    }
    r.meanStepMs = total / kSteps;
    for (Body* body : dynamic) {
        if (!body->asleep) ++r.awakeBodies;
        r.maxSpeed = std::fmax(r.maxSpeed, length(body->velocity));
    }
    // The last box with mass is the one tracked, so the scene needs at least one.
    r.lastX = dynamic.back()->position.x;
    r.lastY = dynamic.back()->position.y;
    r.lastZ = dynamic.back()->position.z;
    destroyWorld(world);
    // A high-water mark, so the frees in destroyWorld do not lower it.
    r.peakBytes = gPeak;
    return r;
}

}  // namespace bench
