// The solver's general rows, on their own: rows driven by a callback's
// descriptor (acceleration and force bounds) and soft rows, the pieces
// joints are made of; and contact rows solved four or eight at a time,
// joint rows four at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/memory.h"
#include "dynamics/body.h"
#include "dynamics/solver.h"

namespace {

using namespace engine;

constexpr float kDt = 1.0f / 60.0f;
const SolverSettings kSettings{8, 2, 4, 3.0f, 0.5f};

struct SolverFixture : ::testing::Test {
    Allocator allocator;
    Solver solver{&allocator};
    Body body;

    void SetUp() override {
        setBodyMassMatrix(body, 2.0f, Vec3{1, 1, 1});
        solver.reset();
    }
    // A row along x between the immovable body 0 and the body.
    SolverRow alongX(int index) const {
        SolverRow row;
        row.bodyA = 0;
        row.bodyB = index;
        row.linear = Vec3{1, 0, 0};
        return row;
    }
};

TEST_F(SolverFixture, DescriptorRowReachesItsAccelerationWithinItsForceBounds) {
    struct Case {
        float acceleration, minForce, maxForce, expectedAcceleration;
    };
    // F = m a = 2 * 3 = 6 N is needed; bounds below it cap the push.
    const Case cases[] = {{3, -kUnbounded, kUnbounded, 3}, {3, -1, 1, 0.5f}, {-3, -4, 4, -2}, {3, 0, 0, 0}};
    for (const Case& c : cases) {
        solver.reset();
        body.stepVelocity = Vec3{};
        int index = solver.addBody(body);
        SolverRow row = alongX(index);
        solver.setRowFromDescriptor(row, RowDescriptor{c.acceleration, c.minForce, c.maxForce, kDt}, kDt,
                                    kSettings.subSteps);
        ASSERT_GE(solver.addRow(row), 0);
        solver.solve(kDt, kSettings);
        EXPECT_NEAR(solver.body(index).velocity.x, c.expectedAcceleration * kDt, 1e-4f)
            << "acceleration " << c.acceleration << " bounds " << c.minForce << ".." << c.maxForce;
        EXPECT_NEAR(solver.body(index).velocity.y, 0.0f, 1e-6f);
    }
}

// Error left after a soft row of the given frequency (damping ratio 1)
// worked on 0.1 m for the given number of steps; fails the test on any
// overshoot or growth. The relax passes take out what the bias pushed, as
// for contacts: a soft row corrects position, it is no spring that swings.
float softRowError(SolverFixture& f, float hertz, int steps) {
    float position = 0.1f;
    Vec3 velocity;
    for (int step = 0; step < steps; ++step) {
        f.solver.reset();
        f.body.stepVelocity = velocity;
        int index = f.solver.addBody(f.body);
        SolverRow row = f.alongX(index);
        row.hasPositionError = true;
        row.positionError = position;
        row.hertz = hertz;
        row.dampingRatio = 1.0f;
        EXPECT_GE(f.solver.addRow(row), 0);
        f.solver.solve(kDt, kSettings);
        velocity = f.solver.body(index).velocity;
        float next = position + f.solver.body(index).deltaPosition.x;
        EXPECT_LE(next, position + 1e-6f) << "step " << step;
        EXPECT_GE(next, -1e-5f) << "no overshoot, step " << step;
        position = next;
    }
    return position;
}

TEST_F(SolverFixture, SoftRowsCloseTheirErrorFasterTheStifferTheyAre) {
    float soft = softRowError(*this, 10.0f, 15);
    float stiff = softRowError(*this, 30.0f, 15);
    float stiffest = softRowError(*this, 60.0f, 15);
    EXPECT_LT(soft, 0.1f);
    EXPECT_LT(stiff, 0.5f * soft);
    EXPECT_LT(stiffest, 0.5f * stiff);
    EXPECT_LT(stiffest, 0.005f) << "a joint-like 60 Hz row shuts within a quarter second";
}

TEST_F(SolverFixture, UnconstrainedBodyTakesOneSymplecticStep) {
    body.force = Vec3{0, -20, 0};
    body.linearDamping = 0.0f;
    int index = solver.addBody(body);
    solver.solve(kDt, kSettings);
    // v1 = g dt, x1 = v1 dt: the step that keeps a spring's energy.
    EXPECT_FLOAT_EQ(solver.body(index).velocity.y, -10.0f * kDt);
    EXPECT_FLOAT_EQ(solver.body(index).deltaPosition.y, -10.0f * kDt * kDt);
}

// Contacts of every size (1 to 5 normal rows, 0 to 3 friction rows), each
// between its own body and the immovable body 0, warm-started, apart and
// overlapping. They share no moving body, so the order of the solve cannot
// matter: the batched lanes must give the scalar pass's result bit for bit.
// Eleven of them fill whole batches of four and of eight and part of one.
constexpr int kContacts = 11;

struct ContactScene {
    Allocator allocator;
    Solver solver{&allocator};
    uint32_t seed = 7;
    float random(float low, float high) {
        seed = seed * 1664525u + 1013904223u;
        return low + (high - low) * static_cast<float>(seed >> 8) / 16777216.0f;
    }
    Vec3 randomUnit() { return normalize(Vec3{random(-1, 1), random(-1, 1), random(-1, 1) + 2.0f}); }

    // lanes 0: every row in the scalar pass.
    void build(int lanes) {
        const bool grouped = lanes > 0;
        if (grouped) solver.setContactLanes(lanes);
        solver.reset();
        for (int i = 0; i < kContacts; ++i) {
            Body body;
            setBodyMassMatrix(body, random(0.5f, 3.0f), Vec3{random(0.2f, 1), random(0.2f, 1), random(0.2f, 1)});
            body.stepVelocity = Vec3{random(-1, 1), random(-3, 0), random(-1, 1)};
            body.stepOmega = Vec3{random(-2, 2), random(-2, 2), random(-2, 2)};
            body.force = Vec3{0, -10 * body.mass, 0};
            int index = solver.addBody(body);
            int normals = 1 + i % 5, frictions = i % 4;
            int first = solver.rowCount();
            for (int k = 0; k < normals + frictions; ++k) {
                SolverRow row;
                row.bodyA = 0;
                row.bodyB = index;
                Vec3 r{random(-0.5f, 0.5f), random(-0.5f, 0.5f), random(-0.5f, 0.5f)};
                row.linear = k < normals + 2 ? randomUnit() : Vec3{};
                row.angularB = k < normals + 2 ? cross(r, row.linear) : randomUnit();
                row.angularA = -row.angularB;
                row.impulse = random(0.0f, 0.2f);
                if (k < normals) {
                    row.lower = 0.0f;
                    row.hasPositionError = true;
                    row.speculative = true;
                    row.positionError = random(-0.05f, 0.05f);
                    row.allowedError = 0.0002f;
                    row.correctionRate = 10.0f;
                } else {
                    row.normalFirst = first;
                    row.normalCount = normals;
                    row.frictionCoefficient = random(0.1f, 1.0f);
                }
                ASSERT_GE(solver.addRow(row), 0);
            }
            if (grouped) solver.addContactGroup(first, normals, frictions);
        }
        solver.solve(kDt, kSettings);
    }
};

void expectScalarResult(int lanes) {
    ContactScene scalar, batched;
    scalar.build(0);
    batched.build(lanes);
    ASSERT_EQ(batched.solver.contactLanes(), lanes);
    ASSERT_EQ(scalar.solver.rowCount(), batched.solver.rowCount());
    int pushing = 0;
    for (int i = 0; i < scalar.solver.rowCount(); ++i) {
        EXPECT_EQ(batched.solver.row(i).impulse, scalar.solver.row(i).impulse) << "row " << i;
        // Restitution reads the largest impulse of a normal row (a friction
        // row's is read by nothing, and the batches do not keep it).
        if (scalar.solver.row(i).hasPositionError) {
            EXPECT_EQ(batched.solver.row(i).maxImpulse, scalar.solver.row(i).maxImpulse) << "row " << i;
        }
        EXPECT_TRUE(batched.solver.row(i).batched);
        pushing += scalar.solver.row(i).impulse != 0.0f ? 1 : 0;
    }
    EXPECT_GE(pushing, 8) << "the contacts act";
    for (int b = 1; b <= kContacts; ++b) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(batched.solver.body(b).velocity[k], scalar.solver.body(b).velocity[k]) << "body " << b;
            EXPECT_EQ(batched.solver.body(b).omega[k], scalar.solver.body(b).omega[k]) << "body " << b;
            EXPECT_EQ(batched.solver.body(b).deltaPosition[k], scalar.solver.body(b).deltaPosition[k]);
        }
    }
}

TEST(ContactBatches, FourContactsAtOnceGiveTheScalarResultBitForBit) { expectScalarResult(4); }

TEST(ContactBatches, EightContactsAtOnceGiveTheScalarResultBitForBit) {
    if (ContactBatches::widestLanes() < 8) GTEST_SKIP() << "no eight-lane batches on this build or processor";
    expectScalarResult(8);
}

// Joints of every shape the batches take (a point block, one or two
// blocks of two or three rows, then up to six single rows: speculative
// limits, user rows with a wanted speed and force bounds, a rigid stop, a
// soft row), each on its own body or pair of bodies, and one of a form they
// do not take; then a chain and a body with four joints. Their rows are
// rebuilt after every sub-step's positions, as joint rows are. Joints that
// share a body are solved in the order they were added, as the scalar pass
// solves them (BodyColours::takeInOrder), and the order of joints that share
// none cannot matter: the batched lanes must give the scalar pass's result
// bit for bit.
struct JointScene {
    Allocator allocator;
    Solver solver{&allocator};
    uint32_t seed = 11;
    struct Joint {
        int first, count;
        int sizes[2];
        int blocks[2];
        Vec3 armA, armB;
    };
    std::vector<Joint> joints;

    float random(float low, float high) {
        seed = seed * 1664525u + 1013904223u;
        return low + (high - low) * static_cast<float>(seed >> 8) / 16777216.0f;
    }
    Vec3 randomVec(float r) { return Vec3{random(-r, r), random(-r, r), random(-r, r)}; }
    int addBody() {
        Body body;
        setBodyMassMatrix(body, random(0.5f, 3.0f), Vec3{random(0.2f, 1), random(0.2f, 1), random(0.2f, 1)});
        body.stepVelocity = randomVec(2.0f);
        body.stepOmega = randomVec(2.0f);
        body.force = Vec3{0, -10 * body.mass, 0};
        return solver.addBody(body);
    }
    SolverRow heldRow(int a, int b, const Vec3& linear, const Vec3& angularA, const Vec3& angularB) {
        SolverRow row;
        row.bodyA = a;
        row.bodyB = b;
        row.linear = linear;
        row.angularA = angularA;
        row.angularB = angularB;
        row.projected = true;
        row.hasPositionError = true;
        row.positionError = random(-0.02f, 0.02f);
        row.impulse = random(-0.1f, 0.1f);
        return row;
    }
    // The single row of the given kind: 0 a speculative limit, 1 a user row
    // with a wanted speed and bounds, 2 a rigid stop, 3 a soft row.
    SolverRow singleRow(int a, int b, int kind) {
        SolverRow row;
        row.bodyA = a;
        row.bodyB = b;
        row.angularB = normalize(randomVec(1.0f) + Vec3{0, 0, 2});
        row.angularA = -row.angularB;
        if (kind == 1 || kind == 3) row.linear = normalize(randomVec(1.0f) + Vec3{2, 0, 0});
        row.impulse = random(0.0f, 0.05f);
        row.hasPositionError = kind != 1;
        row.positionError = random(-0.05f, 0.05f);
        row.correctionRate = 20.0f;
        if (kind == 0) {
            row.lower = 0.0f;
            row.speculative = true;
        } else if (kind == 1) {
            row.velocityTarget = random(-1.0f, 1.0f);
            row.lower = -0.02f;
            row.upper = 0.03f;
        } else if (kind == 2) {
            row.correctionRate = 480.0f;
            row.allowedError = 0.001f;
        } else {
            row.hertz = 30.0f;
            row.dampingRatio = 1.0f;
        }
        return row;
    }
    void addJoint(bool grouped, const int* shape, int a, int b, bool unfit) {
        const int blockSizes0 = shape[0], blockSizes1 = shape[1], singles = shape[2];
        Joint j{solver.rowCount(), 0, {blockSizes0, blockSizes1}, {-1, -1}, randomVec(0.5f), randomVec(0.5f)};
        for (int k = 0; k < 2; ++k) {
            const int first = solver.rowCount();
            for (int i = 0; i < j.sizes[k]; ++i) {
                Vec3 axis;
                axis[i] = 1.0f;
                const bool linear = k == 0;
                SolverRow row = heldRow(a, b, linear ? axis : Vec3{}, linear ? -cross(j.armA, axis) : -axis,
                                        linear ? cross(j.armB, axis) : axis);
                ASSERT_GE(solver.addRow(row), 0);
            }
            if (j.sizes[k] > 0 && !unfit) j.blocks[k] = solver.addBlock(first, j.sizes[k]);
        }
        for (int i = 0; i < singles; ++i) ASSERT_GE(solver.addRow(singleRow(a, b, solver.rowCount() % 4)), 0);
        j.count = solver.rowCount() - j.first;
        if (grouped) solver.addJointGroup(j.first, j.count);
        joints.push_back(j);
    }
    // The rows turn with the bodies; the point rows' arms with them.
    static void refresh(void* context, Solver& solver) {
        JointScene& scene = *static_cast<JointScene*>(context);
        for (const Joint& j : scene.joints) {
            const SolverRow& lead = solver.row(j.first);
            const Vec3& turnA = solver.body(lead.bodyA).deltaRotation;
            const Vec3& turnB = solver.body(lead.bodyB).deltaRotation;
            int i = j.first;
            if (j.sizes[0] == 3 && j.blocks[0] >= 0) {
                const Vec3 armA = j.armA + cross(turnA, j.armA), armB = j.armB + cross(turnB, j.armB);
                solver.refreshPointRows(i, armA, armB, armB - armA + Vec3{0.01f, 0, 0});
                i += 3;
            }
            for (; i < j.first + j.count; ++i) {
                SolverRow geometry = solver.row(i);
                geometry.linear = geometry.linear + cross(turnB, geometry.linear);
                geometry.angularB = geometry.angularB + cross(turnB - turnA, geometry.angularB);
                geometry.angularA = -geometry.angularB;
                geometry.positionError = 0.5f * geometry.positionError;
                solver.refreshRow(i, geometry);
            }
            for (int block : j.blocks) {
                if (block >= 0) solver.refreshBlock(block);
            }
        }
    }
    void build(bool grouped) {
        solver.reset();
        joints.clear();
        // Blocks of the point and the pin, then single rows; six plain
        // balls fill a batch and start another.
        const int shapes[][4] = {{3, 0, 0, 0}, {3, 0, 0, 0}, {3, 0, 0, 1}, {3, 0, 0, 0}, {3, 0, 0, 1},
                                 {3, 0, 0, 0}, {3, 0, 0, 0}, {3, 0, 1, 0}, {3, 0, 2, 1}, {3, 2, 1, 0},
                                 {2, 3, 1, 1}, {2, 2, 2, 0}, {2, 0, 0, 1}, {3, 2, 3, 1}, {3, 0, 0, 0}, {3, 0, 6, 1}};
        for (const int* s : shapes) {
            const int a = s[3] != 0 ? addBody() : 0;
            addJoint(grouped, s, a, addBody(), false);
        }
        int link = addBody();
        for (int i = 0; i < 7; ++i) {
            const int next = addBody();
            addJoint(grouped, shapes[(3 * i) % 15], link, next, false);
            link = next;
        }
        const int hub = addBody();
        addJoint(grouped, shapes[9], 0, hub, false);
        for (int i = 0; i < 3; ++i) addJoint(grouped, shapes[8 + 2 * i], hub, addBody(), false);
        const int unfit[] = {3, 0, 1};
        addJoint(grouped, unfit, 0, addBody(), true);
        solver.setRowRefresh(refresh, this);
        solver.solve(kDt, kSettings);
    }
};

TEST(JointBatches, FourJointsAtOnceGiveTheScalarResultBitForBit) {
    JointScene scalar, batched;
    scalar.build(false);
    batched.build(true);
    ASSERT_EQ(scalar.solver.rowCount(), batched.solver.rowCount());
    const JointScene::Joint& unfit = batched.joints.back();
    int pushing = 0;
    for (int i = 0; i < scalar.solver.rowCount(); ++i) {
        EXPECT_EQ(batched.solver.row(i).impulse, scalar.solver.row(i).impulse) << "row " << i;
        EXPECT_EQ(batched.solver.row(i).maxImpulse, scalar.solver.row(i).maxImpulse) << "row " << i;
        EXPECT_EQ(batched.solver.row(i).batched, i < unfit.first) << "row " << i;
        pushing += scalar.solver.row(i).impulse != 0.0f ? 1 : 0;
    }
    EXPECT_GE(pushing, scalar.solver.rowCount() / 2) << "the joints act";
    for (int b = 1; b < scalar.solver.bodyCount(); ++b) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(batched.solver.body(b).velocity[k], scalar.solver.body(b).velocity[k]) << "body " << b;
            EXPECT_EQ(batched.solver.body(b).omega[k], scalar.solver.body(b).omega[k]) << "body " << b;
            EXPECT_EQ(batched.solver.body(b).deltaPosition[k], scalar.solver.body(b).deltaPosition[k]);
            EXPECT_EQ(batched.solver.body(b).deltaRotation[k], scalar.solver.body(b).deltaRotation[k]);
        }
    }
}

}  // namespace
