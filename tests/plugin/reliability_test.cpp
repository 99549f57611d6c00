// Values a BASIC program can pass by mistake: ordinary ones that used to feed
// energy in, tiny and huge finite ones, and long updates. Whatever they are,
// the state stays finite and an update does a bounded amount of work.
#include <gtest/gtest.h>

#include <cmath>

#include "scene.h"

using namespace kwz_test;

namespace {

// A loaded plug-in with a world, destroyed at the end of the scope.
struct Scene {
    Plugin kwz;
    Scene() { kwz.call("KWZ_NewtonCreate"); }
    ~Scene() { kwz.call("KWZ_NewtonDestroy"); }
};

bool finite(const Vec4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
float length(const Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float dot(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec4 bodyOmega(Plugin& kwz, int body) {
    kwz.call("KWZ_NewtonBodyGetOmega", body);
    return readRegister(kwz, 1);
}

// Rows 0..2 of the body's matrix are an orthonormal right-handed basis and
// every number the program can read back is finite.
void expectSoundState(Plugin& kwz, int body) {
    kwz.call("KWZ_NewtonBodyGetMatrix", body);
    kwz.call("KWZ_GetMatrix");
    Vec4 rows[4];
    for (int i = 0; i < 4; ++i) rows[i] = readRegister(kwz, i + 1);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(finite(rows[i])) << "matrix row " << i;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(length(rows[i]), 1.0f, 1e-4f) << "row " << i;
        EXPECT_NEAR(dot(rows[i], rows[(i + 1) % 3]), 0.0f, 1e-4f) << "rows " << i;
    }
    EXPECT_TRUE(finite(bodyVelocity(kwz, body)));
    EXPECT_TRUE(finite(bodyOmega(kwz, body)));
}

// A sphere of radius 0.5, mass 1 and inertia 0.1 with the force callback
// (standard gravity), no damping, at the origin.
int makeSphere(Plugin& kwz) {
    int collision = static_cast<int>(kwz.call("KWZ_NewtonCreateSphere", 0.5f));
    int body = static_cast<int>(kwz.call("KWZ_NewtonCreateBody", collision));
    kwz.call("KWZ_NewtonReleaseCollision", collision);
    kwz.call("KWZ_NewtonBodySetMassMatrix", body, 1.0f, 0.1f, 0.1f, 0.1f);
    kwz.call("KWZ_NewtonBodySetForceAndTorqueCallback", body);
    kwz.call("KWZ_NewtonBodySetLinearDamping", body, 0.0f);
    kwz.call("KWZ_SetVector", 0.0f, 0.0f, 0.0f);
    kwz.call("KWZ_NewtonBodySetAngularDamping", body);
    return body;
}

void setOmega(Plugin& kwz, int body, float x, float y, float z) {
    kwz.call("KWZ_SetVector", x, y, z);
    kwz.call("KWZ_NewtonBodySetOmega", body);
}

}  // namespace

// Drag with a negative viscosity used to multiply the spin up each step
// until it overflowed. Drag now only takes energy away: the spin about the
// vertical axis, which nothing else changes, never grows.
TEST(Reliability, NegativeViscosityNeverFeedsEnergyIn) {
    struct Case {
        const char* name;
        int mode;  // 1: the standard liquid, 2: the body's own
        float angularViscosity;
    };
    const Case cases[] = {{"own liquid, -10", 2, -10.0f}, {"own liquid, -1000", 2, -1000.0f},
                          {"standard liquid, -1000", 1, -1000.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        Plugin& kwz = scene.kwz;
        int body = makeSphere(kwz);
        kwz.call("KWZ_SetVector", 0.0f, 1.0f, 0.0f, -5.0f);
        kwz.call("KWZ_BodySetBuoyancyPlane", body);
        kwz.call("KWZ_SetVector", 0.0f, -9.8f, 0.0f);
        if (c.mode == 2) kwz.call("KWZ_BodySetLiquid", body, 1.0f, 0.5f, c.angularViscosity);
        if (c.mode == 1) kwz.call("KWZ_SetStandardLiquid", 1.0f, 0.5f, c.angularViscosity);
        kwz.call("KWZ_BodySetBuoyancy", body, c.mode);
        kwz.call("KWZ_BuildMatrix", 0.0f, 0.0f, 0.0f, 0.0f, -6.0f, 0.0f);
        kwz.call("KWZ_NewtonBodySetMatrix", body);
        setOmega(kwz, body, 0.0f, 1.0f, 0.0f);
        for (int frame = 0; frame < 600; ++frame) {
            kwz.call("KWZ_NewtonUpdate", kStep);
            ASSERT_LE(length(bodyOmega(kwz, body)), 1.0f + 1e-5f) << "frame " << frame;
        }
        expectSoundState(kwz, body);
    }
}

// A positive mass or inertia too small to invert is taken as the engine's
// floor, so the inverses stay finite; a torque on a tiny inertia cannot
// overflow the spin. Mass 0 still makes the body static.
TEST(Reliability, TinyMassAndInertiaKeepFiniteInverses) {
    struct Case {
        const char* name;
        float mass, inertia;
    };
    const Case cases[] = {{"mass 1.4e-45", 1.4e-45f, 0.1f},
                          {"mass 2.9e-39", 2.9e-39f, 0.1f},
                          {"inertia 1e-30", 1.0f, 1e-30f},
                          {"both denormal", 1e-40f, 1e-40f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        Plugin& kwz = scene.kwz;
        int body = makeSphere(kwz);
        kwz.call("KWZ_NewtonBodySetMassMatrix", body, c.mass, c.inertia, c.inertia, c.inertia);
        kwz.call("KWZ_SetVector", 0.0f, -9.8f, 0.0f);
        kwz.call("KWZ_BodySetGravity", body);
        kwz.call("KWZ_SetVector", 5.0f, 3.0f, 1.0f);
        kwz.call("KWZ_BodySetTorque", body);
        kwz.call("KWZ_NewtonBodySetForceAndTorqueCallback", body, 3);
        step(kwz, 30);
        expectSoundState(kwz, body);
        // Gravity per unit of mass: the fall is the closed-form one.
        EXPECT_NEAR(bodyVelocity(kwz, body).y, -9.8f * 30.0f * kStep, 1e-3f);
    }
}

// The impulse solves a 3x3 system whose entries grow with the square of the
// lever arm; a far point or a huge velocity change used to give NaN.
TEST(Reliability, FarOrHugeImpulsesGiveFiniteVelocities) {
    struct Case {
        const char* name;
        float deltaX, pointY;
    };
    const Case cases[] = {{"point 5e9 away", 1.0f, 5e9f},
                          {"point 1e30 away", 1.0f, 1e30f},
                          {"change near the float limit", 3e38f, 0.5f},
                          {"both", 3e38f, 3e38f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        Plugin& kwz = scene.kwz;
        int body = makeSphere(kwz);
        kwz.call("KWZ_SetVector", 1, c.deltaX, 0.0f, 0.0f);
        kwz.call("KWZ_SetVector", 2, 0.0f, c.pointY, 0.0f);
        kwz.call("KWZ_NewtonAddBodyImpulse", body);
        expectSoundState(kwz, body);
        step(kwz, 2);
        expectSoundState(kwz, body);
    }
}

// A matrix row whose squared length overflows is rebuilt into a rotation,
// not into NaN.
TEST(Reliability, HugeRotationRowsBecomeARotation) {
    Scene scene;
    Plugin& kwz = scene.kwz;
    int body = makeSphere(kwz);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        kwz.call("KWZ_SetMatrixIdentityMatrix");
        kwz.call("KWZ_SetVector", 3e38f, 3e38f, 3e38f);
        const char* setters[] = {"KWZ_SetMatrixTopRow", "KWZ_SetMatrixMidRow", "KWZ_SetMatrixBotRow"};
        kwz.call(setters[row]);
        kwz.call("KWZ_NewtonBodySetMatrix", body);
        expectSoundState(kwz, body);
        step(kwz, 1);
        expectSoundState(kwz, body);
    }
}

// Huge finite speeds and gravity are clamped to the engine's bounds.
TEST(Reliability, HugeSpeedsAndGravityStayFinite) {
    {
        SCOPED_TRACE("omega 1e30");
        Scene scene;
        Plugin& kwz = scene.kwz;
        int body = makeSphere(kwz);
        setOmega(kwz, body, 0.0f, 1e30f, 0.0f);
        step(kwz, 3);
        expectSoundState(kwz, body);
    }
    {
        SCOPED_TRACE("velocity 3e38");
        Scene scene;
        Plugin& kwz = scene.kwz;
        int body = makeSphere(kwz);
        kwz.call("KWZ_SetVector", 3e38f, -3e38f, 3e38f);
        kwz.call("KWZ_NewtonBodySetVelocity", body);
        step(kwz, 1);
        expectSoundState(kwz, body);
    }
    {
        SCOPED_TRACE("standard gravity 1e30 on a pile");
        Scene scene;
        Plugin& kwz = scene.kwz;
        kwz.call("KWZ_SetVector", 0.0f, -1e30f, 0.0f);
        kwz.call("KWZ_SetStandardGravity");
        makeFloor(kwz);
        int boxes[3];
        for (int i = 0; i < 3; ++i) boxes[i] = makeBox(kwz, 1, 1, 1, 1, 0.0f, 0.5f + 1.0f * i, 0.0f);
        step(kwz, 3);
        for (int box : boxes) expectSoundState(kwz, box);
    }
}

// One update runs at most the engine's sub-step cap: past it the rest of
// the time is dropped, after the cut of an update to one second. A free
// fall measures the time simulated.
TEST(Reliability, LongUpdatesAreCutAndCapped) {
    struct Case {
        float rate, update, simulated;
    };
    // 60 sub-steps at most, of 1/rate each; at the default rate that is
    // exactly the one-second cut.
    const Case cases[] = {{60.0f, 5.0f, 1.0f},   {60.0f, 0.5f, 0.5f},      {120.0f, 1.0f, 0.5f},
                          {1000.0f, 1.0f, 0.06f}, {1000.0f, 0.05f, 0.05f}, {1000.0f, 30.0f, 0.06f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << ", update " << c.update);
        Scene scene;
        Plugin& kwz = scene.kwz;
        kwz.call("KWZ_NewtonSetMinimumFrameRate", c.rate);
        kwz.call("KWZ_SetVector", 0.0f, -10.0f, 0.0f);
        kwz.call("KWZ_SetStandardGravity");
        int body = makeSphere(kwz);
        kwz.call("KWZ_NewtonUpdate", c.update);
        EXPECT_NEAR(bodyVelocity(kwz, body).y, -10.0f * c.simulated, 1e-3f);
    }
}

// Destroying all bodies leaves the entries of bodies without the destructor
// callback in use; a create that finds no free entry takes those back, so a
// program that resets its level this way never runs out of identifiers.
TEST(Reliability, DestroyingAllBodiesAgainAndAgainNeverFillsTheTable) {
    Scene scene;
    Plugin& kwz = scene.kwz;
    hostMakeObjectBox(7, 1, 1, 1);
    int collision = static_cast<int>(kwz.call("KWZ_NewtonCreateBox", 1.0f, 1.0f, 1.0f));
    int first = 0, kept = 0;
    for (int level = 0; level < 5; ++level) {
        for (int i = 0; i < 1000; ++i) {
            int body = static_cast<int>(kwz.call("KWZ_NewtonCreateBody", collision));
            ASSERT_GT(body, 0) << "level " << level << ", body " << i;
            if (level == 0 && i == 0) first = body;
            // One body per level keeps its destructor callback: its entry
            // is freed by the engine as before.
            if (i == 0) kwz.call("KWZ_NewtonBodySetDestructorCallback", body);
            if (level == 0 && i == 1) {
                kept = body;
                kwz.call("KWZ_BodySetDBProData", kept, 7);
            }
        }
        kwz.call("KWZ_NewtonDestroyAllBodies");
        EXPECT_EQ(kwz.call("KWZ_BodyExist", first), 0u);
        if (level < 4) {
            EXPECT_EQ(kwz.call("KWZ_BodyExist", kept), 1u) << "level " << level;
        }
    }
    EXPECT_TRUE(errorBoxes().empty()) << errorBoxes().front();
    // A reclaimed entry is a fresh one: nothing of the old body's binding.
    int body = static_cast<int>(kwz.call("KWZ_NewtonCreateBody", collision));
    EXPECT_GT(body, 0);
    EXPECT_EQ(kwz.call("KWZ_GetBody", 7), static_cast<uint32_t>(4096));
}
