/*
 * Gives engine tests a fresh world each, with helpers that fill and step it. SetUp zeroes the
 * shared counters before creating the world with the counting allocator, and TearDown destroys the
 * world before checking that both are back at zero. Bodies from makeDynamic get their weight
 * through a force callback that reads the shared gravity. Violations reported by the engine are
 * gathered in one list for as long as a capture object lives.
 */
#include "engine_test_support.h"

#include <cstdlib>

namespace engine_test {

namespace {
std::vector<std::string> gCaptured;

void captureViolation(const char* function, const char*) { gCaptured.push_back(function); }

void applyGravity(const NewtonBody* body) {
    float mass, ixx, iyy, izz;
    NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
    // Scaling by mass gives every body the same acceleration; 2 kg at gravity 10 gets -20 N.
    float force[3] = {0.0f, -WorldTest::gravity * mass, 0.0f};
    NewtonBodySetForce(body, force);
}

void* countedAllocate(int size) {
    ++WorldTest::liveBlocks;
    WorldTest::liveBytes += size;
    return std::malloc(static_cast<size_t>(size));
}

void countedRelease(void* block, int size) {
    --WorldTest::liveBlocks;
    // The size comes from the caller, so a release that names another size than its allocation
    // shows up in liveBytes even when liveBlocks balances.
    WorldTest::liveBytes -= size;
    std::free(block);
}
}  // namespace

// The previous hook is kept for the destructor to put back. The list is shared, so a nested
// capture empties what the outer one gathered.
ScopedViolationCapture::ScopedViolationCapture() : previous_(NewtonSetViolationHook(captureViolation)) {
    gCaptured.clear();
}
ScopedViolationCapture::~ScopedViolationCapture() { NewtonSetViolationHook(previous_); }
const std::vector<std::string>& ScopedViolationCapture::functions() const { return gCaptured; }
int ScopedViolationCapture::count() const { return static_cast<int>(gCaptured.size()); }

void translation(float x, float y, float z, float* m) {
    // Indices 0, 5, 10 and 15 are the diagonal; the position goes in 12 to 14, which is why
    // positionY reads 13.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

float WorldTest::gravity = 10.0f;
int WorldTest::liveBlocks = 0;
long WorldTest::liveBytes = 0;

void WorldTest::SetUp() {
    gravity = 10.0f;
    liveBlocks = 0;
    liveBytes = 0;
    world = NewtonCreate(countedAllocate, countedRelease);
    ASSERT_NE(world, nullptr);
}

void WorldTest::TearDown() {
    if (world) NewtonDestroy(world);
    EXPECT_EQ(liveBlocks, 0) << "the world left blocks behind";
    EXPECT_EQ(liveBytes, 0);
}

NewtonBody* WorldTest::makeDynamic(NewtonCollision* shape, float mass, const float* inertia, float x, float y,
                                   float z) {
    NewtonBody* body = NewtonCreateBody(world, shape);
    // Gives up the caller's reference, so the shape passed in must not be used after this call.
    NewtonReleaseCollision(world, shape);
    float m[16];
    translation(x, y, z, m);
    NewtonBodySetMatrix(body, m);
    NewtonBodySetMassMatrix(body, mass, inertia[0], inertia[1], inertia[2]);
    NewtonBodySetLinearDamping(body, 0.0f);
    float zero[3] = {0.0f, 0.0f, 0.0f};
    NewtonBodySetAngularDamping(body, zero);
    NewtonBodySetForceAndTorqueCallback(body, applyGravity);
    return body;
}

NewtonBody* WorldTest::makeBox(float sx, float sy, float sz, float mass, float x, float y, float z) {
    // Solid box about its centre: a unit cube of mass 1 gets 1/6 on each axis.
    float inertia[3] = {mass * (sy * sy + sz * sz) / 12.0f, mass * (sx * sx + sz * sz) / 12.0f,
                        mass * (sx * sx + sy * sy) / 12.0f};
    return makeDynamic(NewtonCreateBox(world, sx, sy, sz, nullptr), mass, inertia, x, y, z);
}

NewtonBody* WorldTest::makeSphere(float radius, float mass, float x, float y, float z) {
    float i = 0.4f * mass * radius * radius;
    float inertia[3] = {i, i, i};
    return makeDynamic(NewtonCreateSphere(world, radius, nullptr), mass, inertia, x, y, z);
}

NewtonBody* WorldTest::makeStaticBox(float sx, float sy, float sz, float x, float y, float z) {
    NewtonCollision* shape = NewtonCreateBox(world, sx, sy, sz, nullptr);
    NewtonBody* body = NewtonCreateBody(world, shape);
    NewtonReleaseCollision(world, shape);
    float m[16];
    translation(x, y, z, m);
    NewtonBodySetMatrix(body, m);
    return body;
}

void WorldTest::step(int count, float dt) {
    for (int i = 0; i < count; ++i) NewtonUpdate(world, dt);
}

float WorldTest::positionY(const NewtonBody* body) {
    float m[16];
    NewtonBodyGetMatrix(body, m);
    return m[13];
}

}  // namespace engine_test
