// S3 on Bullet: the terrain as a btBvhTriangleMeshShape over an indexed
// mesh of the same triangles, at Bullet's defaults.
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bullet_world.h"
#include "scenes.h"

namespace bench {

// Times Bullet on the shared terrain scene: first the build of the triangle mesh shape, then each
// step of spheres landing on it. The triangle and index vectors feed the mesh, the mesh feeds the
// shape, and the static ground body uses the shape; Bullet keeps pointers throughout, so each must
// outlive the next. After the last step the spheres are counted as awake or fallen through, and
// the bodies leave the world before they are destroyed.
TerrainResult runBulletTerrain() {
    using Clock = std::chrono::steady_clock;
    TerrainResult r;
    std::vector<float> triangles = terrainTriangles();
    std::vector<int> indices(triangles.size() / 3);
    // Vertices are not shared, so the indices simply count up: 18 floats give 6 vertices, indices
    // 0 to 5, and 2 triangles.
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<int>(i);
    btTriangleIndexVertexArray mesh(static_cast<int>(indices.size() / 3), indices.data(), 3 * sizeof(int),
                                    static_cast<int>(indices.size()), triangles.data(), 3 * sizeof(float));
    Clock::time_point start = Clock::now();
    auto terrain = std::make_unique<btBvhTriangleMeshShape>(&mesh, true, true);
    r.buildMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    BulletWorld bullet;
    btDiscreteDynamicsWorld& world = bullet.world;

    btTransform identity;
    identity.setIdentity();
    btDefaultMotionState groundState(identity);
    // Mass 0 makes the body static in Bullet.
    btRigidBody::btRigidBodyConstructionInfo groundInfo(0.0f, &groundState, terrain.get());
    // Bullet multiplies the friction of the two bodies, so the square root on each side gives
    // kFriction at the contact.
    groundInfo.m_friction = std::sqrt(kFriction);
    btRigidBody ground(groundInfo);
    world.addRigidBody(&ground);

    btSphereShape ball(kTerrainSphereRadius);
    btVector3 inertia(0, 0, 0);
    ball.calculateLocalInertia(1.0f, inertia);
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int n = 0; n < kTerrainSpheres; ++n) {
        float p[3];
        terrainSphereStart(n, p);
        btTransform t;
        t.setIdentity();
        t.setOrigin(btVector3(p[0], p[1], p[2]));
        states.push_back(std::make_unique<btDefaultMotionState>(t));
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, states.back().get(), &ball, inertia);
        info.m_friction = std::sqrt(kFriction);
        info.m_restitution = 0.0f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }

    double total = 0.0;
    for (int i = 0; i < kSteps; ++i) {
        start = Clock::now();
        // Step and fixed sub-step are equal, so each timed call advances one sub-step.
        world.stepSimulation(kTimeStep, 1, kTimeStep);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        total += ms;
        if (ms > r.maxStepMs) r.maxStepMs = ms;
    }
    r.meanStepMs = total / kSteps;
    for (auto& body : bodies) {
        if (body->isActive()) ++r.awakeBodies;
        const btVector3& p = body->getWorldTransform().getOrigin();
        // This tests the centre, so a sphere sunk by less than its radius is not counted.
        if (p.y() < terrainHeight(p.x(), p.z())) ++r.fallenThrough;
        world.removeRigidBody(body.get());
    }
    world.removeRigidBody(&ground);
    return r;
}

}  // namespace bench
