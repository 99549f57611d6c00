// Shared fixtures of the engine tests: a world with counted memory, scene
// builders, and a capture of expected contract violations.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "newton_api.h"
#include "newton_debug.h"

namespace engine_test {

// Collects the violations of one block instead of failing the test; the
// global hook comes back at the end of the scope.
class ScopedViolationCapture {
public:
    ScopedViolationCapture();
    ~ScopedViolationCapture();
    const std::vector<std::string>& functions() const;
    int count() const;

private:
    NewtonViolationHook previous_;
};

struct Vec {
    float v[3] = {0, 0, 0};
};

// Identity with the given position, row-vector layout.
void translation(float x, float y, float z, float* matrix);

// A world whose memory callbacks count live blocks and bytes.
class WorldTest : public ::testing::Test {
public:
    // Gravity of makeBox/makeSphere bodies (m/s^2, along -y); 10 unless a
    // test changes it.
    static float gravity;
    static int liveBlocks;
    static long liveBytes;

protected:
    void SetUp() override;
    void TearDown() override;

    // A dynamic body of the given size and mass at (x, y, z), with gravity
    // applied by its force callback and no damping.
    NewtonBody* makeBox(float sx, float sy, float sz, float mass, float x, float y, float z);
    NewtonBody* makeSphere(float radius, float mass, float x, float y, float z);
    // A static box (mass 0).
    NewtonBody* makeStaticBox(float sx, float sy, float sz, float x, float y, float z);
    void step(int count, float dt = 1.0f / 60.0f);
    static float positionY(const NewtonBody* body);

    NewtonWorld* world = nullptr;

private:
    NewtonBody* makeDynamic(NewtonCollision* shape, float mass, const float* inertia, float x, float y, float z);
};

}  // namespace engine_test
