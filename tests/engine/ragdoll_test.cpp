// Rag dolls through the flat API: building figures, their bones' bodies and
// matrices, collisions inside a figure, the callbacks, destruction, and the
// quality a user judges a rag doll by: at rest in time, joints within their
// limits and together, no explosion in a pile, sleep at rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/math.h"
#include "engine_test_support.h"
#include "ragdoll_figure.h"

using namespace engine_test;

namespace {

constexpr float kDt = 1.0f / 60.0f;
// The pile of figures: at rest by 10 s, asleep by 20 s.
constexpr int kPileRestStep = 600;
constexpr int kPileSteps = 1200;
constexpr float kDegrees = 3.14159265f / 180.0f;

struct M4 {
    float m[16];
    float axis(int row, int i) const { return m[4 * row + i]; }
    float pos(int i) const { return m[12 + i]; }
};

M4 eulerMatrix(float ax, float ay, float az, float x, float y, float z) {
    M4 r;
    const float angles[3] = {ax * kDegrees, ay * kDegrees, az * kDegrees};
    NewtonSetEulerAngle(angles, r.m);
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

// a then b, row vectors.
M4 multiply(const M4& a, const M4& b) {
    M4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.m[4 * i + k] * b.m[4 * k + j];
            r.m[4 * i + j] = sum;
        }
    }
    return r;
}

float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void applyGravity20(const NewtonBody* body) {
    float mass, ixx, iyy, izz;
    NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
    const float force[3] = {0.0f, -20.0f * mass, 0.0f};
    NewtonBodySetForce(body, force);
}

struct Figure {
    NewtonRagDoll* ragDoll = nullptr;
    NewtonRagDollBone* bones[figure::kBoneCount] = {};
    // Per joint, the axis that twist is measured by, perpendicular to the
    // cone's axis when the limits were set, in the parent's and the child's
    // frames.
    engine::Vec3 twistReferenceInParent[figure::kBoneCount];
    engine::Vec3 twistReferenceInChild[figure::kBoneCount];
};

engine::Mat33 rotationOf(const M4& m) {
    return {engine::Vec3{m.m[0], m.m[1], m.m[2]}, engine::Vec3{m.m[4], m.m[5], m.m[6]},
            engine::Vec3{m.m[8], m.m[9], m.m[10]}};
}

// The figure of ragdoll_figure.h, its root placed by rootMatrix.
Figure buildFigure(NewtonWorld* world, const M4& rootMatrix) {
    Figure f;
    f.ragDoll = NewtonCreateRagDoll(world);
    NewtonRagDollBegin(f.ragDoll);
    for (int i = 0; i < figure::kBoneCount; ++i) {
        const figure::BoneLayout& b = figure::kBones[i];
        M4 local = eulerMatrix(b.ax, b.ay, b.az, b.x, b.y, b.z);
        M4 matrix = b.parent < 0 ? multiply(local, rootMatrix) : local;
        const float size[3] = {b.length, b.height, b.depth};
        f.bones[i] = NewtonRagDollAddBone(f.ragDoll, b.parent < 0 ? nullptr : f.bones[b.parent], nullptr, b.mass,
                                          matrix.m, size);
        const float cone[3] = {1, 0, 0}, lateral[3] = {0, 1, 0};
        if (b.parent >= 0) {
            NewtonRagDollBoneSetLimits(f.bones[i], cone, 0.0f, b.cone * kDegrees, b.twist * kDegrees, lateral, 0, 0);
            M4 child, parent;
            NewtonRagDollBoneGetGlobalMatrix(f.bones[i], child.m);
            NewtonRagDollBoneGetGlobalMatrix(f.bones[b.parent], parent.m);
            engine::Vec3 reference, third;
            engine::orthonormalBasis(rotationOf(child).c0, reference, third);
            f.twistReferenceInParent[i] = engine::mulT(rotationOf(parent), reference);
            f.twistReferenceInChild[i] = engine::mulT(rotationOf(child), reference);
        }
    }
    NewtonRagDollEnd(f.ragDoll);
    NewtonRagDollSetForceAndTorqueCallback(f.ragDoll, applyGravity20);
    return f;
}

// How far each joint strays: the child's origin from the point of the
// parent where it was joined, as a fraction of the child's length; the
// angle of the child's axis from the cone's axis and its twist about it
// beyond their limits, in degrees.
struct JointStray {
    float separation = 0.0f;
    float beyondCone = 0.0f;
    float beyondTwist = 0.0f;
};

JointStray strayOf(const Figure& f) {
    JointStray s;
    for (int i = 0; i < figure::kBoneCount; ++i) {
        const figure::BoneLayout& b = figure::kBones[i];
        if (b.parent < 0) continue;
        M4 child, parent;
        NewtonRagDollBoneGetGlobalMatrix(f.bones[i], child.m);
        NewtonRagDollBoneGetGlobalMatrix(f.bones[b.parent], parent.m);
        // Where the child's frame belongs in the parent's, now.
        M4 rest = multiply(eulerMatrix(b.ax, b.ay, b.az, b.x, b.y, b.z), parent);
        float gap = 0.0f;
        for (int k = 0; k < 3; ++k) gap += (child.pos(k) - rest.pos(k)) * (child.pos(k) - rest.pos(k));
        s.separation = std::fmax(s.separation, std::sqrt(gap) / b.length);
        float cone = std::acos(std::fmin(1.0f, dot3(&child.m[0], &rest.m[0]))) / kDegrees;
        s.beyondCone = std::fmax(s.beyondCone, cone - b.cone);
        // Twist about the child's axis: the child's reference axis against the
        // parent's, carried along by the shortest swing from the cone's axis
        // to the child's (Rodrigues' formula).
        engine::Vec3 axis = rotationOf(child).c0;
        engine::Vec3 coneAxis = rotationOf(rest).c0;
        engine::Vec3 inParent = rotationOf(parent) * f.twistReferenceInParent[i];
        engine::Vec3 across = engine::cross(coneAxis, axis);
        float sine = engine::length(across);
        if (sine > 1.0e-6f) {
            engine::Vec3 k = across * (1.0f / sine);
            float swing = std::atan2(sine, engine::dot(coneAxis, axis));
            inParent = inParent * std::cos(swing) + engine::cross(k, inParent) * std::sin(swing) +
                       k * (engine::dot(k, inParent) * (1.0f - std::cos(swing)));
        }
        engine::Vec3 inChild = rotationOf(child) * f.twistReferenceInChild[i];
        float twist = std::atan2(engine::dot(engine::cross(inParent, inChild), axis), engine::dot(inParent, inChild));
        s.beyondTwist = std::fmax(s.beyondTwist, std::fabs(twist) / kDegrees - b.twist);
    }
    return s;
}

float fastestBone(const Figure& f, float* fastestSpin = nullptr) {
    float speed = 0.0f, spin = 0.0f;
    for (NewtonRagDollBone* bone : f.bones) {
        float v[3], w[3];
        NewtonBodyGetVelocity(NewtonRagDollBoneGetBody(bone), v);
        NewtonBodyGetOmega(NewtonRagDollBoneGetBody(bone), w);
        speed = std::fmax(speed, std::sqrt(dot3(v, v)));
        spin = std::fmax(spin, std::sqrt(dot3(w, w)));
    }
    if (fastestSpin) *fastestSpin = spin;
    return speed;
}

std::vector<const NewtonRagDollBone*> gMoved;
void recordMoved(const NewtonRagDollBone* bone) { gMoved.push_back(bone); }

std::vector<unsigned> gActivations;
void recordActivation(const NewtonBody*, unsigned state) { gActivations.push_back(state); }

class RagDollTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        gMoved.clear();
        gActivations.clear();
    }

    NewtonRagDollBone* addBox(NewtonRagDoll* ragDoll, NewtonRagDollBone* parent, float mass, const M4& matrix,
                              float length, void* userData = nullptr) {
        const float size[3] = {length, 0.2f, 0.2f};
        return NewtonRagDollAddBone(ragDoll, parent, userData, mass, matrix.m, size);
    }
};

}  // namespace

TEST_F(RagDollTest, BonesAreBoxBodiesPlacedRelativeToTheirParents) {
    NewtonRagDoll* ragDoll = NewtonCreateRagDoll(world);
    int tag = 7;
    NewtonRagDollBegin(ragDoll);
    NewtonRagDollBone* root = addBox(ragDoll, nullptr, 2.0f, eulerMatrix(0, 0, 90, 1, 2, 3), 1.0f, &tag);
    NewtonRagDollBone* child = addBox(ragDoll, root, 1.0f, eulerMatrix(0, 0, -90, 1, 0, 0), 0.5f);
    NewtonRagDollEnd(ragDoll);
    EXPECT_EQ(NewtonRagDollBoneGetUserData(root), &tag);
    EXPECT_EQ(NewtonRagDollBoneGetUserData(child), nullptr);

    // The root points up from (1, 2, 3); its box's centre is half way along.
    M4 body;
    NewtonBodyGetMatrix(NewtonRagDollBoneGetBody(root), body.m);
    EXPECT_NEAR(body.pos(0), 1.0f, 1e-5f);
    EXPECT_NEAR(body.pos(1), 2.5f, 1e-5f);
    float mass, ixx, iyy, izz;
    NewtonBodyGetMassMatrix(NewtonRagDollBoneGetBody(root), &mass, &ixx, &iyy, &izz);
    EXPECT_EQ(mass, 2.0f);
    EXPECT_NEAR(ixx, 2.0f * (0.04f + 0.04f) / 12.0f, 1e-6f);
    EXPECT_NEAR(iyy, 2.0f * (1.0f + 0.04f) / 12.0f, 1e-6f);

    // The child starts at the root's far end, turned back to +x.
    M4 global, local;
    NewtonRagDollBoneGetGlobalMatrix(child, global.m);
    NewtonRagDollBoneGetLocalMatrix(child, local.m);
    EXPECT_NEAR(global.pos(0), 1.0f, 1e-5f);
    EXPECT_NEAR(global.pos(1), 3.0f, 1e-5f);
    EXPECT_NEAR(global.axis(0, 0), 1.0f, 1e-5f);
    EXPECT_NEAR(local.pos(0), 1.0f, 1e-5f);
    EXPECT_NEAR(local.axis(0, 1), -1.0f, 1e-5f);
    M4 rootLocal, rootGlobal;
    NewtonRagDollBoneGetLocalMatrix(root, rootLocal.m);
    NewtonRagDollBoneGetGlobalMatrix(root, rootGlobal.m);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(rootLocal.m[k], rootGlobal.m[k]) << "the root's local matrix is global";
}

TEST_F(RagDollTest, BonesAreAddedOnlyToTheirOwnOpenFigureUpTo127) {
    NewtonRagDoll* first = NewtonCreateRagDoll(world);
    NewtonRagDoll* second = NewtonCreateRagDoll(world);
    EXPECT_EQ(addBox(first, nullptr, 1.0f, eulerMatrix(0, 0, 0, 0, 5, 0), 1.0f), nullptr) << "not open";
    NewtonRagDollBegin(first);
    NewtonRagDollBegin(second);
    NewtonRagDollBone* root = addBox(first, nullptr, 1.0f, eulerMatrix(0, 0, 0, 0, 5, 0), 1.0f);
    EXPECT_EQ(addBox(second, root, 1.0f, eulerMatrix(0, 0, 0, 1, 0, 0), 1.0f), nullptr) << "another figure's parent";
    NewtonRagDollBone* parent = root;
    for (int i = 1; i < 127; ++i) {
        parent = addBox(first, parent, 1.0f, eulerMatrix(0, 0, 0, 1, 0, 0), 1.0f);
        ASSERT_NE(parent, nullptr) << i;
    }
    EXPECT_EQ(addBox(first, parent, 1.0f, eulerMatrix(0, 0, 0, 1, 0, 0), 1.0f), nullptr) << "the 128th bone";
    NewtonRagDollEnd(first);
    NewtonRagDollEnd(second);
}

// Destroying a figure destroys its bodies (their destructor callbacks run)
// and kills its handles; destroying the world ends every figure.
TEST_F(RagDollTest, DestructionTakesTheBonesBodiesAndHandles) {
    static int destroyed = 0;
    destroyed = 0;
    NewtonRagDoll* ragDoll = NewtonCreateRagDoll(world);
    NewtonRagDollBegin(ragDoll);
    NewtonRagDollBone* root = addBox(ragDoll, nullptr, 1.0f, eulerMatrix(0, 0, 0, 0, 5, 0), 1.0f);
    NewtonRagDollBone* child = addBox(ragDoll, root, 1.0f, eulerMatrix(0, 0, 0, 1, 0, 0), 1.0f);
    NewtonRagDollEnd(ragDoll);
    NewtonBody* rootBody = NewtonRagDollBoneGetBody(root);
    NewtonBodySetDestructorCallback(rootBody, [](const NewtonBody*) { ++destroyed; });
    NewtonBodySetDestructorCallback(NewtonRagDollBoneGetBody(child), [](const NewtonBody*) { ++destroyed; });
    NewtonDestroyRagDoll(world, ragDoll);
    EXPECT_EQ(destroyed, 2);
    {
        ScopedViolationCapture capture;
        EXPECT_EQ(NewtonRagDollBoneGetBody(child), nullptr);
        NewtonRagDollBegin(ragDoll);
        NewtonBodyGetUserData(rootBody);
        EXPECT_EQ(capture.count(), 3);
    }
    // A figure left standing goes with the world; TearDown checks the memory.
    buildFigure(world, eulerMatrix(0, 0, 0, 0, 2, 0));
}

// A bone's body belongs to its figure: destroying it alone is refused, and
// destroying all bodies leaves the figures' bodies.
TEST_F(RagDollTest, BoneBodiesGoOnlyWithTheirFigure) {
    Figure f = buildFigure(world, eulerMatrix(0, 0, 0, 0, 2, 0));
    NewtonBody* spine = NewtonRagDollBoneGetBody(f.bones[1]);
    {
        ScopedViolationCapture capture;
        NewtonDestroyBody(world, spine);
        EXPECT_EQ(capture.count(), 1);
    }
    NewtonBody* box = makeBox(1, 1, 1, 1, 5, 5, 5);
    NewtonDestroyAllBodies(world);
    {
        ScopedViolationCapture capture;
        NewtonBodyGetUserData(box);
        EXPECT_EQ(capture.count(), 1) << "the plain body is gone";
    }
    step(10);
    EXPECT_LT(positionY(spine), 2.0f) << "the figure lives on and falls";
}

// The debug counters the soak checks: a figure's bone joints are joints of
// the world, and they and the bones live on after every plain body is gone.
TEST_F(RagDollTest, TheDebugCountersFollowFiguresBonesAndJoints) {
    Figure f = buildFigure(world, eulerMatrix(0, 0, 0, 0, 2, 0));
    NewtonBody* a = makeBox(1, 1, 1, 1, 5, 5, 5);
    NewtonBody* b = makeBox(1, 1, 1, 1, 7, 5, 5);
    const float pivot[3] = {6, 5, 5}, pin[3] = {0, 0, 1};
    NewtonConstraintCreateBall(world, pivot, a, b);
    NewtonConstraintCreateHinge(world, pivot, pin, a, nullptr);
    constexpr int kBoneJoints = figure::kBoneCount - 1;
    EXPECT_EQ(NewtonDebugRagDollCount(), 1);
    EXPECT_EQ(NewtonDebugRagDollBoneCount(), figure::kBoneCount);
    EXPECT_EQ(NewtonDebugJointCount(), kBoneJoints + 2);
    NewtonDestroyBody(world, b);
    EXPECT_EQ(NewtonDebugJointCount(), kBoneJoints + 1) << "the ball went with its parent";
    NewtonDestroyAllBodies(world);
    EXPECT_EQ(NewtonDebugJointCount(), kBoneJoints);
    EXPECT_EQ(NewtonDebugRagDollBoneCount(), figure::kBoneCount);
    NewtonDestroyRagDoll(world, f.ragDoll);
    EXPECT_EQ(NewtonDebugRagDollCount(), 0);
    EXPECT_EQ(NewtonDebugRagDollBoneCount(), 0);
    EXPECT_EQ(NewtonDebugJointCount(), 0);
}

// A child overlapping its parent is not pushed out of it; two siblings
// overlapping each other are.
TEST_F(RagDollTest, BonesCollideWithEachOtherButNotWithTheirParent) {
    NewtonRagDoll* ragDoll = NewtonCreateRagDoll(world);
    NewtonRagDollBegin(ragDoll);
    NewtonRagDollBone* root = addBox(ragDoll, nullptr, 0.0f, eulerMatrix(0, 0, 0, 0, 5, 0), 2.0f);
    // Both children lie along the root, inside it, crossing each other.
    NewtonRagDollBone* a = addBox(ragDoll, root, 1.0f, eulerMatrix(0, 0, 0, 0.5f, 0, 0), 1.0f);
    NewtonRagDollBone* b = addBox(ragDoll, root, 1.0f, eulerMatrix(0, 90, 0, 1.0f, 0.05f, 0.5f), 1.0f);
    NewtonRagDollEnd(ragDoll);
    step(30);
    // Their origins are held at the root; their centres part.
    M4 ma, mb;
    NewtonBodyGetMatrix(NewtonRagDollBoneGetBody(a), ma.m);
    NewtonBodyGetMatrix(NewtonRagDollBoneGetBody(b), mb.m);
    float apart = std::fabs(ma.pos(1) - mb.pos(1));
    EXPECT_GT(apart, 0.15f) << "the siblings pushed each other apart";
    float va[3];
    NewtonBodyGetVelocity(NewtonRagDollBoneGetBody(a), va);
    EXPECT_LT(std::sqrt(dot3(va, va)), 5.0f);
}

TEST_F(RagDollTest, TheTransformCallbackRunsPerMovedBoneAndTheForceCallbackPerBody) {
    Figure f = buildFigure(world, eulerMatrix(0, 0, 0, 0, 2, 0));
    NewtonRagDollSetTransformCallback(f.ragDoll, recordMoved);
    step(1);
    ASSERT_EQ(gMoved.size(), static_cast<size_t>(figure::kBoneCount));
    std::vector<const NewtonRagDollBone*> expected(f.bones, f.bones + figure::kBoneCount);
    std::sort(gMoved.begin(), gMoved.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(gMoved, expected);
    // The figure falls freely for the first steps: its force callback acts.
    float v[3];
    NewtonBodyGetVelocity(NewtonRagDollBoneGetBody(f.bones[0]), v);
    EXPECT_NEAR(v[1], -20.0f * kDt, 0.03f * 20.0f * kDt);
}

TEST_F(RagDollTest, ADroppedFigureRestsWithinThreeSecondsHeldTogetherWithinItsLimits) {
    makeStaticBox(20, 1, 20, 0, -0.5f, 0);
    Figure f = buildFigure(world, eulerMatrix(15, 0, 10, 0, 1.0f, 0));
    JointStray worst;
    float landingSpeed = 0.0f;
    for (int i = 0; i < 180; ++i) {
        step(1);
        JointStray s = strayOf(f);
        worst.separation = std::fmax(worst.separation, s.separation);
        worst.beyondCone = std::fmax(worst.beyondCone, s.beyondCone);
        worst.beyondTwist = std::fmax(worst.beyondTwist, s.beyondTwist);
        landingSpeed = std::fmax(landingSpeed, fastestBone(f));
    }
    EXPECT_LT(worst.separation, 0.01f);
    EXPECT_LT(worst.beyondCone, 1.0f);
    EXPECT_LT(worst.beyondTwist, 1.0f);
    EXPECT_GT(landingSpeed, 3.0f) << "the figure did fall";
    float spin;
    EXPECT_LT(fastestBone(f, &spin), 0.05f) << "at rest after 3 s";
    EXPECT_LT(spin, 0.1f);
    M4 pelvis;
    NewtonRagDollBoneGetGlobalMatrix(f.bones[0], pelvis.m);
    EXPECT_GT(pelvis.pos(1), 0.05f) << "on the floor, not in it";
    EXPECT_LT(pelvis.pos(1), 0.35f);
}

// Joints resist turning with a friction torque of the child's mass times its
// length times 0.5 m/s^2. A pendulum with Coulomb friction loses
// 4 torque / (m g L / 2) = 0.2 rad of swing per period (0.81 s here), so a
// limb dropped from horizontal on a fixed root stops within about 8 periods
// (the viscous damping alone would still leave 60% of the swing after 10 s),
// and it stops within torque / (m g L / 2) = 0.05 rad of hanging straight.
TEST_F(RagDollTest, ADanglingLimbStopsSwingingNearlyStraightDown) {
    NewtonRagDoll* ragDoll = NewtonCreateRagDoll(world);
    NewtonRagDollBegin(ragDoll);
    NewtonRagDollBone* root = addBox(ragDoll, nullptr, 0.0f, eulerMatrix(0, 0, 0, 0, 2, 0), 0.3f);
    NewtonRagDollBone* limb = addBox(ragDoll, root, 2.0f, eulerMatrix(0, 0, 0, 0.3f, 0, 0), 0.5f);
    NewtonRagDollEnd(ragDoll);
    NewtonRagDollSetForceAndTorqueCallback(ragDoll, applyGravity20);
    const NewtonBody* body = NewtonRagDollBoneGetBody(limb);
    NewtonBodySetAutoFreeze(body, 0);
    step(600);
    float w[3];
    NewtonBodyGetOmega(body, w);
    EXPECT_LT(std::sqrt(dot3(w, w)), 0.05f) << "stopped after 10 s";
    M4 m;
    NewtonRagDollBoneGetGlobalMatrix(limb, m.m);
    const float fromStraightDown = std::acos(std::fmin(1.0f, -m.axis(0, 1)));
    EXPECT_LT(fromStraightDown, 0.05f + 0.01f);
}

TEST_F(RagDollTest, AFigureAtRestSleeps) {
    makeStaticBox(20, 1, 20, 0, -0.5f, 0);
    Figure f = buildFigure(world, eulerMatrix(0, 0, 0, 0, 0.3f, 0));
    for (NewtonRagDollBone* bone : f.bones) NewtonBodySetAutoactiveCallback(NewtonRagDollBoneGetBody(bone), recordActivation);
    NewtonRagDollSetTransformCallback(f.ragDoll, recordMoved);
    step(240);
    EXPECT_EQ(std::count(gActivations.begin(), gActivations.end(), 0u), figure::kBoneCount);
    gMoved.clear();
    step(30);
    EXPECT_TRUE(gMoved.empty()) << "a sleeping figure reports no moves";
}

// Figures dropped on each other do not explode: no bone ever moves faster
// than 20 m/s (the top figure would reach 19 m/s falling all the way to the
// ground) and the joints stay together; then the heap comes to rest as one
// figure does, and sleeps.
TEST_F(RagDollTest, APileOfTwentyFiguresComesToRestAndSleepsWithoutABoneFasterThan20) {
    makeStaticBox(40, 1, 40, 0, -0.5f, 0);
    std::vector<Figure> pile;
    for (int i = 0; i < figure::kPileFigures; ++i) {
        float y = figure::kPileFirstHeight + figure::kPileSpacing * i;
        pile.push_back(buildFigure(world, eulerMatrix(0, figure::kPileTurnDegrees * i, 0, 0, y, 0)));
        for (NewtonRagDollBone* bone : pile.back().bones) {
            NewtonBodySetAutoactiveCallback(NewtonRagDollBoneGetBody(bone), recordActivation);
        }
    }
    float fastest = 0.0f;
    float separation = 0.0f;
    float restSpeed = 0.0f, restSpin = 0.0f;
    for (int i = 0; i < kPileSteps; ++i) {
        step(1);
        for (const Figure& f : pile) {
            float spin;
            float speed = fastestBone(f, &spin);
            fastest = std::fmax(fastest, speed);
            separation = std::fmax(separation, strayOf(f).separation);
            if (i == kPileRestStep) {
                restSpeed = std::fmax(restSpeed, speed);
                restSpin = std::fmax(restSpin, spin);
            }
        }
    }
    EXPECT_LT(fastest, 20.0f);
    EXPECT_LT(separation, 0.05f);
    EXPECT_LT(restSpeed, 0.05f) << "at rest after " << kPileRestStep / 60 << " s";
    EXPECT_LT(restSpin, 0.1f);
    const long frozen = std::count(gActivations.begin(), gActivations.end(), 0u) -
                        std::count(gActivations.begin(), gActivations.end(), 1u);
    EXPECT_EQ(frozen, figure::kPileFigures * figure::kBoneCount) << "asleep after " << kPileSteps / 60 << " s";
}
