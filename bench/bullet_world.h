// A Bullet world with its default configuration, broadphase and solver,
// under the scenes' gravity: the one every Bullet side of the benchmarks runs.
#pragma once

#include <btBulletDynamicsCommon.h>

#include "scenes.h"

namespace bench {

struct BulletWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    BulletWorld() { world.setGravity(btVector3(0, kGravity, 0)); }
};

}  // namespace bench
