// S3 on our engine: the terrain as a tree shape, built, stored and read back.
#include <chrono>
#include <cstring>
#include <vector>

#include "collision/mesh_serialize.h"
#include "collision/shape.h"
#include "scenes.h"
#include "world/step.h"
#include "world/world.h"

namespace bench {

namespace {

// Times this engine on the same terrain scene: building the tree, reading it back from memory,
// then stepping spheres on the loaded copy. The built tree is written to a byte stream and
// released before the simulation, so the bodies touch only what was read back. This pointer must
// be set before the first update, because the force callback receives just a body handle and finds
// its body through it.
engine::World* gWorld = nullptr;

void applyGravity(const NewtonBody* handle) {
    engine::Body* body = gWorld->bodyHandles.resolve(engine::fromApi(handle));
    // Replaces the force instead of adding to it; scaling by mass gives every body the same
    // acceleration.
    body->force = engine::Vec3{0.0f, kGravity * body->mass, 0.0f};
}

using Clock = std::chrono::steady_clock;
double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Writes append at the end while reads advance at, so one stream can be filled and then read from
// the start without a rewind.
struct Stream {
    std::vector<unsigned char> bytes;
    size_t at = 0;
};

void appendBytes(void* handle, const void* bytes, int size) {
    auto* s = static_cast<Stream*>(handle);
    const auto* b = static_cast<const unsigned char*>(bytes);
    s->bytes.insert(s->bytes.end(), b, b + size);
}

void readBytes(void* handle, void* buffer, int size) {
    auto* s = static_cast<Stream*>(handle);
    std::memcpy(buffer, s->bytes.data() + s->at, static_cast<size_t>(size));
    s->at += static_cast<size_t>(size);
}

}  // namespace

TerrainResult runKwzTerrain() {
    using namespace engine;
    World* world = createWorld(nullptr, nullptr);
    gWorld = world;
    // Bodies here stay in the default group 0, so the pair (0, 0) governs every contact.
    MaterialPair* pair = world->materials.find(0, 0);
    MaterialTable::setFriction(*pair, kFriction, kFriction);
    MaterialTable::setElasticity(*pair, 0.0f);
    TerrainResult r;

    std::vector<float> triangles = terrainTriangles();
    Shape* built = createTree(&world->allocator);
    Clock::time_point start = Clock::now();
    beginMeshBuild(built->mesh);
    // Nine floats make one triangle: three vertices 12 bytes apart, all with face attribute 1.
    for (size_t t = 0; t < triangles.size(); t += 9) addMeshFace(built->mesh, 3, &triangles[t], 12, 1);
    // The non-zero argument picks surface-area splits, and their cost is part of buildMs.
    endMeshBuild(built->mesh, 1);
    r.buildMs = millisecondsSince(start);

    Stream stream;
    writeMesh(*built->mesh, appendBytes, &stream);
    releaseShape(&world->allocator, built);
    Shape* loaded = createTree(&world->allocator);
    start = Clock::now();
    readMesh(loaded->mesh, readBytes, &stream);
    r.loadMs = millisecondsSince(start);

    CollisionEntry* ground = createCollisionEntry(*world, loaded);
    createBody(*world, *ground);
    // The body holds its own reference, so the creator's can go and the shape lives on.
    releaseCollisionApiReference(*world, *ground);

    Shape* ball = createSphere(&world->allocator, kTerrainSphereRadius, Transform{});
    CollisionEntry* ballEntry = createCollisionEntry(*world, ball);
    std::vector<Body*> spheres;
    // Solid sphere inertia, 2/5 m r^2 with mass 1: a radius of 0.5 would give 0.1 on each axis.
    float inertia = 0.4f * kTerrainSphereRadius * kTerrainSphereRadius;
    for (int n = 0; n < kTerrainSpheres; ++n) {
        float p[3];
        terrainSphereStart(n, p);
        Body* body = createBody(*world, *ballEntry);
        setBodyPlacement(*world, *body, Transform{Mat33{}, Vec3{p[0], p[1], p[2]}});
        // A new body is static until it gets a mass above 0.
        setBodyMass(*world, *body, 1.0f, Vec3{inertia, inertia, inertia});
        body->forceCallback = applyGravity;
        spheres.push_back(body);
    }
    // Dropped only after the loop, since every sphere is created from this one entry.
    releaseCollisionApiReference(*world, *ballEntry);

    double total = 0.0;
    for (int i = 0; i < kSteps; ++i) {
        start = Clock::now();
        updateWorld(*world, kTimeStep);
        double ms = millisecondsSince(start);
        total += ms;
        if (ms > r.maxStepMs) r.maxStepMs = ms;
    }
    r.meanStepMs = total / kSteps;
    for (Body* body : spheres) {
        if (!body->asleep) ++r.awakeBodies;
        if (body->position.y < terrainHeight(body->position.x, body->position.z)) ++r.fallenThrough;
    }
    // Frees the bodies too, so the counts above must be taken first.
    destroyWorld(world);
    return r;
}

}  // namespace bench
