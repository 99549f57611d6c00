// Tree collisions in motion, driven as a BASIC program drives them: a ball
// rolling down a ramp made from a DBPro object, a box resting on a tree
// floor, a pile on a large terrain, and a saved tree that behaves as built.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/objects.h"
#include "plugin_harness.h"
#include "scene.h"
#include "scratch.h"

using namespace kwz_test;

namespace {

// Runs whole scenes on tree collisions and judges the motion by physics, not by calls. Balls and
// boxes are placed, the world is stepped frame by frame, and positions and speeds are read back
// against a closed formula, a height function or a second run. The helpers pass vectors and
// matrices through registers the plug-in keeps, so a command that fills one must come directly
// before the command that uses it. This value has to match the world's gravity, since the expected
// rolling speed is computed from it.
constexpr float kGravity = 20.0f;  // the standard gravity's size

class TreeScenario : public ::testing::Test {
protected:
    void SetUp() override {
        hostReset();
        clearErrorBoxes();
        kwz.call("KWZ_NewtonCreate");
    }
    void TearDown() override {
        kwz.call("KWZ_NewtonDestroy");
        hostReset();
        // The check sits here so that an error box raised at any point, even while the world is
        // destroyed, fails the test without a check of its own.
        EXPECT_TRUE(errorBoxes().empty());
    }

    // No mass is set, so the body stays where the matrix puts it. Angles are in degrees and come
    // before the position.
    int staticBody(int collision, float rx, float ry, float rz, float x, float y, float z) {
        int body = static_cast<int>(kwz.call("KWZ_NewtonCreateBody", collision));
        kwz.call("KWZ_BuildMatrix", rx, ry, rz, x, y, z);
        kwz.call("KWZ_NewtonBodySetMatrix", body);
        return body;
    }
    // The sphere's inertia must be computed before the mass is set, because the mass command is
    // given no inertia of its own.
    int ball(float radius, float x, float y, float z, bool undamped) {
        int body = static_cast<int>(kwz.call("KWZ_NewtonCreateBody", static_cast<int>(kwz.call("KWZ_NewtonCreateSphere", radius))));
        kwz.call("KWZ_CalculateMISphereSolid", 1.0f, radius);
        kwz.call("KWZ_NewtonBodySetMassMatrix", body, 1.0f);
        kwz.call("KWZ_NewtonBodySetForceAndTorqueCallback", body);
        // With automatic freezing on, a slow body could be stopped, and the measured speeds would
        // no longer come from the contacts.
        kwz.call("KWZ_NewtonBodySetAutoFreeze", body, 0);
        // Damping takes energy out of the motion, which the rolling formula does not allow for.
        // The angular form reads its three factors from register 1.
        if (undamped) {
            kwz.call("KWZ_NewtonBodySetLinearDamping", body, 0.0f);
            kwz.call("KWZ_SetVector", 1, 0.0f, 0.0f, 0.0f);
            kwz.call("KWZ_NewtonBodySetAngularDamping", body);
        }
        kwz.call("KWZ_BuildMatrix", 0.0f, 0.0f, 0.0f, x, y, z);
        kwz.call("KWZ_NewtonBodySetMatrix", body);
        return body;
    }
    // Height and normal of the surface under (x, z), by a cast straight down.
    float surfaceY(int body, float x, float z, Vec4* normal = nullptr) {
        kwz.call("KWZ_SetVector", 1, x, 50.0f, z);
        kwz.call("KWZ_SetVector", 2, x, -50.0f, z);
        float t = kwz.callF("KWZ_NewtonBodyRayIntersect", body);
        if (normal) *normal = readRegister(kwz, 3);
        // The cast runs 100 units down from y = 50, so t = 0.5 means height 0. A miss, with t
        // above 1, gives a height below -50.
        return 50.0f - 100.0f * t;
    }
    // Builds cells x cells squares of two triangles each, centred on the origin when the count is
    // even: 100 cells of 0.2 reach from -10 to 10.
    int gridTree(int cells, float cell, float (*height)(float, float)) {
        int tree = static_cast<int>(kwz.call("KWZ_NewtonCreateTreeCollision"));
        kwz.call("KWZ_NewtonTreeCollisionBeginBuild", tree);
        auto corner = [&](int reg, float x, float z) { kwz.call("KWZ_SetVector", reg, x, height(x, z), z); };
        for (int i = 0; i < cells; ++i) {
            for (int j = 0; j < cells; ++j) {
                float x0 = cell * static_cast<float>(i - cells / 2), x1 = x0 + cell;
                float z0 = cell * static_cast<float>(j - cells / 2), z1 = z0 + cell;
                // The corner order makes both triangles face up: (0, 0, c) x (c, 0, c) = (0, c *
                // c, 0). Trees are one-sided, so swapping two corners would turn the face away
                // from the bodies above.
                corner(1, x0, z0), corner(2, x0, z1), corner(3, x1, z1);
                kwz.call("KWZ_NewtonTreeCollisionAddFace", tree);
                corner(1, x0, z0), corner(2, x1, z1), corner(3, x1, z0);
                kwz.call("KWZ_NewtonTreeCollisionAddFace", tree);
            }
        }
        kwz.call("KWZ_NewtonTreeCollisionEndBuild", tree, 1);
        return tree;
    }

    Plugin kwz;
};

float speed(const Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Rolling without slipping from rest: v^2 = 2 g h / (1 + I / (m r^2)) =
// (10 / 7) g h for a solid ball, whatever the slope.
TEST_F(TreeScenario, BallRollsDownARampObjectAtTheClosedFormSpeed) {
    hostMakeObjectBox(1, 30.0f, 0.5f, 6.0f);
    int ramp = staticBody(static_cast<int>(kwz.call("KWZ_NewtonCreateTreeCollision", 1)), 0.0f, 0.0f, 15.0f, 0, 0, 0);
    // Measuring both ends finds the higher one without relying on which way a positive angle tilts
    // the ramp.
    float left = surfaceY(ramp, -12.0f, 0.3f), right = surfaceY(ramp, 12.0f, 0.3f);
    float startX = left > right ? -12.0f : 12.0f;
    Vec4 n;
    float startY = surfaceY(ramp, startX, 0.3f, &n);
    // The cosine of 15 degrees is about 0.97, so a smaller value would mean that the cast did not
    // meet the ramp's top.
    ASSERT_GT(n.y, 0.9f);
    const float r = 0.5f;
    // The centre goes one radius along the normal from the surface, plus a gap of 0.001 so that
    // the ball does not start inside the ramp.
    int body = ball(r, startX + r * n.x, startY + r * n.y + 0.001f, 0.3f + r * n.z, true);
    Vec4 start = bodyPosition(kwz, body);
    float worst = 0.0f;
    int measured = 0;
    for (int frame = 0; frame < 240; ++frame) {
        step(kwz, 1);
        Vec4 p = bodyPosition(kwz, body);
        float drop = start.y - p.y;
        // Frames near the ramp's end, about 14.5 from the middle, are left out. So are those with
        // a small drop, where a slight error in height is a large part of the expected speed.
        if (std::fabs(p.x) > 13.0f || drop < 0.5f) continue;
        float expected = std::sqrt(10.0f / 7.0f * kGravity * drop);
        worst = std::fmax(worst, std::fabs(speed(bodyVelocity(kwz, body)) / expected - 1.0f));
        ++measured;
    }
    // The worst error starts at 0, so without this count the test would pass if no frame had been
    // measured.
    EXPECT_GT(measured, 20);
    EXPECT_LT(worst, 0.03f);
}

float flatGround(float, float) { return 0.0f; }

// Across a 100 x 100 grid the ball meets shared edges and vertices at every
// step; none of them may kick it upwards.
TEST_F(TreeScenario, BallRollingAcrossAGridKeepsItsHeight) {
    staticBody(gridTree(100, 0.2f, flatGround), 0, 0, 0, 0, 0, 0);
    int body = ball(0.5f, -8.0f, 0.5f, -7.0f, true);
    step(kwz, 10);
    kwz.call("KWZ_SetVector", 1, 4.0f, 0.0f, 3.3f);
    kwz.call("KWZ_NewtonBodySetVelocity", body);
    // Rolling without slipping needs a spin of (vz / r, 0, -vx / r), here (6.6, 0, -8). The
    // contact point is then at rest, and friction has no reason to change the motion.
    kwz.call("KWZ_SetVector", 1, 3.3f / 0.5f, 0.0f, -4.0f / 0.5f);
    kwz.call("KWZ_NewtonBodySetOmega", body);
    float worst = 0.0f;
    for (int frame = 0; frame < 180; ++frame) {
        step(kwz, 1);
        worst = std::fmax(worst, std::fabs(bodyVelocity(kwz, body).y));
    }
    Vec4 p = bodyPosition(kwz, body);
    EXPECT_GT(p.x, 2.0f) << "it rolled across";
    EXPECT_LT(worst, 1e-3f);

    // A box sliding to a stop over the same edges.
    int box = makeBox(kwz, 1, 1, 1, 1, -8.0f, 0.5f, 6.0f);
    step(kwz, 10);
    kwz.call("KWZ_SetVector", 1, 6.0f, 0.0f, -1.5f);
    kwz.call("KWZ_NewtonBodySetVelocity", box);
    worst = 0.0f;
    for (int frame = 0; frame < 60; ++frame) {
        step(kwz, 1);
        worst = std::fmax(worst, std::fabs(bodyVelocity(kwz, box).y));
    }
    EXPECT_GT(bodyPosition(kwz, box).x, -7.0f) << "it slid";
    EXPECT_LT(worst, 1e-3f);
}

struct Rest {
    float drift;      // movement over the last 4 seconds
    float fastest;    // highest speed over them
};

// The floor is expected to be 1 high, so that its top lies at 0. The box starts 0.02 above it and
// has 60 steps to settle before anything is measured.
Rest boxAtRest(Plugin& kwz, int floorCollision) {
    int floor = static_cast<int>(kwz.call("KWZ_NewtonCreateBody", floorCollision));
    kwz.call("KWZ_BuildMatrix", 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f);
    kwz.call("KWZ_NewtonBodySetMatrix", floor);
    int box = makeBox(kwz, 1, 1, 1, 1, 0.3f, 0.52f, -0.4f);
    // A frozen box would show no drift whatever the contacts did.
    kwz.call("KWZ_NewtonBodySetAutoFreeze", box, 0);
    step(kwz, 60);
    Vec4 settled = bodyPosition(kwz, box);
    float fastest = 0.0f;
    for (int frame = 0; frame < 240; ++frame) {
        step(kwz, 1);
        fastest = std::fmax(fastest, speed(bodyVelocity(kwz, box)));
    }
    Vec4 p = bodyPosition(kwz, box);
    return {std::sqrt((p.x - settled.x) * (p.x - settled.x) + (p.y - settled.y) * (p.y - settled.y) +
                      (p.z - settled.z) * (p.z - settled.z)),
            fastest};
}

TEST_F(TreeScenario, BoxRestsOnATreeFloorAsOnABoxFloor) {
    Rest onBox = boxAtRest(kwz, static_cast<int>(kwz.call("KWZ_NewtonCreateBox", 20.0f, 1.0f, 20.0f)));
    // A new world keeps the first floor and box out of the second run, so both runs start from the
    // same state.
    kwz.call("KWZ_NewtonDestroy");
    kwz.call("KWZ_NewtonCreate");
    hostMakeObjectBox(1, 20.0f, 1.0f, 20.0f);
    Rest onTree = boxAtRest(kwz, static_cast<int>(kwz.call("KWZ_NewtonCreateTreeCollision", 1)));
    EXPECT_LT(onBox.drift, 1e-4f);
    EXPECT_LT(onBox.fastest, 1e-3f);
    EXPECT_LT(onTree.drift, 1e-4f);
    EXPECT_LT(onTree.fastest, 1e-3f);
}

float terrain(float x, float z) { return 1.5f * std::sin(x / 6.0f) * std::cos(z / 7.0f) + 0.4f * std::sin(z / 3.0f); }

// 128 x 128 cells: 32768 triangles.
TEST_F(TreeScenario, PileOfBoxesComesToRestOnALargeTerrain) {
    staticBody(gridTree(128, 0.5f, terrain), 0, 0, 0, 0, 0, 0);
    std::vector<int> boxes;
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            // Boxes 0.8 wide stand 1.3 apart, so none overlap at the start, and the three drop
            // heights make neighbouring rows land at different times.
            float x = -6.0f + 1.3f * static_cast<float>(i), z = -6.0f + 1.3f * static_cast<float>(j);
            boxes.push_back(makeBox(kwz, 0.8f, 0.8f, 0.8f, 1, x, terrain(x, z) + 2.0f + 0.3f * static_cast<float>(i % 3), z));
        }
    }
    step(kwz, 600);
    for (int box : boxes) {
        Vec4 p = bodyPosition(kwz, box);
        // A box lying flat has its centre 0.4 above the ground. The limit of 0.25 leaves room for
        // the slope and for flat triangles that only follow the curve roughly.
        EXPECT_GT(p.y - terrain(p.x, p.z), 0.25f) << "box " << box << " sank into the terrain";
        EXPECT_LT(speed(bodyVelocity(kwz, box)), 0.1f) << "box " << box;
    }
}

float hills(float x, float z) { return 0.6f * std::sin(0.5f * x) + 0.5f * std::cos(0.4f * z); }

// Records three bit patterns for each of 6 bodies over 200 frames, 3600 words. The bodies must be
// created in the same order in both runs, since that order can affect the solver's rounding.
std::vector<uint32_t> dropScene(Plugin& kwz, int tree) {
    kwz.call("KWZ_NewtonCreateBody", tree);
    std::vector<int> bodies;
    for (int i = 0; i < 6; ++i) {
        float x = -3.0f + 1.1f * static_cast<float>(i), z = 0.7f * static_cast<float>(i % 3);
        bodies.push_back(i % 2 ? makeBox(kwz, 0.7f, 0.5f, 0.9f, 1, x, 3.0f, z)
                               : makeBox(kwz, 0.6f, 0.6f, 0.6f, 2, x, 2.5f + 0.2f * static_cast<float>(i), z));
    }
    std::vector<uint32_t> words;
    for (int frame = 0; frame < 200; ++frame) {
        step(kwz, 1);
        for (int b : bodies) {
            Vec4 p = bodyPosition(kwz, b);
            words.push_back(bitsOf(p.x));
            words.push_back(bitsOf(p.y));
            words.push_back(bitsOf(p.z));
        }
    }
    return words;
}

TEST_F(TreeScenario, LoadedTreeGivesTheBuiltTreesMotionBitForBit) {
    std::string file = scratchPath("scenario_tree.bin");
    int built = gridTree(24, 0.5f, hills);
    kwz.call("KWZ_NewtonTreeCollisionSerialize", built, file.c_str());
    std::vector<uint32_t> fromBuilt = dropScene(kwz, built);
    // The second run needs an empty world; bodies left from the first would collide with the new
    // ones.
    kwz.call("KWZ_NewtonDestroy");
    kwz.call("KWZ_NewtonCreate");
    int loaded = static_cast<int>(kwz.call("KWZ_NewtonCreateTreeCollisionFromSerialization", file.c_str()));
    ASSERT_GT(loaded, 0);
    std::vector<uint32_t> fromLoaded = dropScene(kwz, loaded);
    std::remove(file.c_str());
    ASSERT_EQ(fromBuilt.size(), fromLoaded.size());
    EXPECT_TRUE(fromBuilt == fromLoaded);
}

}  // namespace
