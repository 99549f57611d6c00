// S4 chain on Bullet: point-to-point constraints at its defaults.
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bullet_world.h"
#include "scenes.h"

namespace bench {

namespace {
// Hangs a row of links from a fixed point, lets it swing under gravity and reports the mean step
// time and the widest opening at any joint. Link n starts centred at x = n + 0.5 with its ends at
// local x = -0.5 and 0.5, and this helper turns such a local x into a world point for the gap
// check. Joints, then links, leave the world before their owners free them.
btVector3 pointOf(const btRigidBody& body, float x) { return body.getWorldTransform() * btVector3(x, 0, 0); }
}  // namespace

ChainResult runBulletChain() {
    ChainResult r;
    BulletWorld bullet;
    btDiscreteDynamicsWorld& world = bullet.world;

    // Half extents of a 1 x 0.2 x 0.2 box. All links share this one shape, which is declared
    // before them and so outlives them.
    btBoxShape shape(btVector3(0.5f, 0.1f, 0.1f));
    btVector3 inertia(0, 0, 0);
    shape.calculateLocalInertia(1.0f, inertia);
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> links;
    std::vector<std::unique_ptr<btPoint2PointConstraint>> joints;
    for (int n = 0; n < kChainLinks; ++n) {
        btTransform t;
        t.setIdentity();
        t.setOrigin(btVector3(n + 0.5f, 0, 0));
        states.push_back(std::make_unique<btDefaultMotionState>(t));
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, states.back().get(), &shape, inertia);
        links.push_back(std::make_unique<btRigidBody>(info));
        // Keeps a slow chain from falling asleep, which would make later steps cheaper and spoil
        // the mean.
        links.back()->setActivationState(DISABLE_DEACTIVATION);
        // Mask 0: the links collide with nothing.
        world.addRigidBody(links.back().get(), 1, 0);
        if (n == 0) {
            // With one body given, Bullet pins the pivot to where it is in the world now: 0.5 -
            // 0.5 = 0, the origin.
            joints.push_back(std::make_unique<btPoint2PointConstraint>(*links[0], btVector3(-0.5f, 0, 0)));
        } else {
            // Both pivots name the same point, x = n: for n = 3, 2.5 + 0.5 and 3.5 - 0.5.
            joints.push_back(std::make_unique<btPoint2PointConstraint>(*links[n - 1], *links[n], btVector3(0.5f, 0, 0),
                                                                       btVector3(-0.5f, 0, 0)));
        }
        world.addConstraint(joints.back().get(), true);
    }

    double total = 0.0;
    for (int i = 0; i < kSteps; ++i) {
        auto start = std::chrono::steady_clock::now();
        world.stepSimulation(kTimeStep, 1, kTimeStep);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // The first joint is pinned at the origin, so its gap is simply the distance of that end
        // from zero.
        float gap = pointOf(*links[0], -0.5f).length();
        for (int n = 1; n < kChainLinks; ++n) {
            gap = std::fmax(gap, (pointOf(*links[n - 1], 0.5f) - pointOf(*links[n], -0.5f)).length());
        }
        if (i < 60) r.firstSecondGap = std::fmax(r.firstSecondGap, gap);
        r.runGap = std::fmax(r.runGap, gap);
    }
    r.meanStepMs = total / kSteps;
    for (auto& joint : joints) world.removeConstraint(joint.get());
    for (auto& link : links) world.removeRigidBody(link.get());
    return r;
}

}  // namespace bench
