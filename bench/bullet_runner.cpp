// The scenes on Bullet at its defaults.
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bullet_world.h"
#include "scenes.h"

namespace bench {

namespace {

// Runs one scene of boxes on Bullet and returns step times, end state and peak heap use. The
// allocator hooks keep these two counters, which runBullet resets before it installs the hooks and
// builds the world. World and bodies live in an inner block, and the high-water mark is read after
// it closes. Boxes and bodies share one order, so a single index serves both.
size_t gLive = 0;
size_t gPeak = 0;

// Bullet's aligned allocator hooks see every allocation it makes; the size
// of each block is kept in front of it.
void* countedAlloc(size_t size) {
    // The header is 16 bytes, more than a size_t needs, so the pointer handed out keeps malloc's
    // alignment up to 16. A request for 100 bytes takes 116 and counts as 100.
    void* block = std::malloc(size + 16);
    *static_cast<size_t*>(block) = size;
    gLive += size;
    if (gLive > gPeak) gPeak = gLive;
    return static_cast<char*>(block) + 16;
}
void countedFree(void* p) {
    // Freeing null must do nothing; without this test the code would read a header in front of
    // address zero.
    if (!p) return;
    void* block = static_cast<char*>(p) - 16;
    gLive -= *static_cast<size_t*>(block);
    std::free(block);
}

}  // namespace

const char* bulletIterations() { return "10 (btContactSolverInfo default)"; }

RunResult runBullet(const Scene& scene) {
    gLive = gPeak = 0;
    // countedFree expects the header that countedAlloc writes, so the hooks must be in place
    // before the world allocates.
    btAlignedAllocSetCustom(countedAlloc, countedFree);
    RunResult r;
    {
        BulletWorld bullet;
        btDiscreteDynamicsWorld& world = bullet.world;

        std::vector<std::unique_ptr<btBoxShape>> shapes;
        std::vector<std::unique_ptr<btDefaultMotionState>> states;
        std::vector<std::unique_ptr<btRigidBody>> bodies;
        for (const Box& b : scene.boxes) {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.halfX, b.halfY, b.halfZ)));
            btVector3 inertia(0, 0, 0);
            // Boxes of mass 0 are static in Bullet and keep the zero inertia.
            if (b.mass > 0.0f) shapes.back()->calculateLocalInertia(b.mass, inertia);
            btTransform t;
            t.setIdentity();
            t.setOrigin(btVector3(b.x, b.y, b.z));
            states.push_back(std::make_unique<btDefaultMotionState>(t));
            btRigidBody::btRigidBodyConstructionInfo info(b.mass, states.back().get(), shapes.back().get(), inertia);
            // Bullet multiplies the two bodies' coefficients.
            info.m_friction = std::sqrt(kFriction);
            info.m_restitution = 0.0f;
            bodies.push_back(std::make_unique<btRigidBody>(info));
            world.addRigidBody(bodies.back().get());
        }

        double total = 0.0;
        for (int i = 0; i < kSteps; ++i) {
            auto start = std::chrono::steady_clock::now();
            world.stepSimulation(kTimeStep, 1, kTimeStep);
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            total += ms;
            if (ms > r.maxStepMs) r.maxStepMs = ms;
            if (i < kAwakeSteps) r.awakeStepMs += ms / kAwakeSteps;
            if (i < kSettleSteps) r.settleStepMs += ms / kSettleSteps;
        }
        r.meanStepMs = total / kSteps;
        for (size_t i = 0; i < bodies.size(); ++i) {
            // Static boxes would only dilute the figures: they neither wake nor move.
            if (scene.boxes[i].mass == 0.0f) continue;
            if (bodies[i]->isActive()) ++r.awakeBodies;
            r.maxSpeed = std::fmax(r.maxSpeed, bodies[i]->getLinearVelocity().length());
        }
        // The last box of the scene is the one tracked, which for the tower is its top cube. The
        // scene must hold at least one box.
        const btVector3& p = bodies.back()->getWorldTransform().getOrigin();
        r.lastX = p.x();
        r.lastY = p.y();
        r.lastZ = p.z();
        // The body list is freed before the world, so the world must let go of the bodies first.
        for (auto& body : bodies) world.removeRigidBody(body.get());
    }
    r.peakBytes = gPeak;
    return r;
}

}  // namespace bench
