// The solver's general rows, on their own: rows driven by a callback's
// descriptor (acceleration and force bounds) and soft rows, the pieces
// joints are made of; and contact rows solved four or eight contacts at a
// time.
#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
