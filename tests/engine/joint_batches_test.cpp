// Joints of every kind, with their limits, motors, stop rows and a rag
// doll's friction rows, are solved in the SIMD batches
// (dynamics/joint_batches.h). A joint left to the scalar pass gives the
// same result there, so only a look at the solver's rows shows it.
#include <gtest/gtest.h>

#include "core/handle.h"
#include "engine_test_support.h"
#include "world/world.h"

using namespace engine_test;

namespace {

class JointBatchesWorld : public WorldTest {
protected:
    NewtonBody* awakeBox(float x, float y) {
        NewtonBody* body = makeBox(0.4f, 0.4f, 0.4f, 1, x, y, 0);
        NewtonBodySetAutoFreeze(body, 0);
        return body;
    }
};

unsigned motorAndStop(const NewtonJoint* joint, NewtonHingeSliderUpdateDesc* desc) {
    desc[0].accel = 2.0f;
    if (NewtonSliderGetJointPosit(joint) > 0.0f) desc[0].accel = NewtonSliderCalculateStopAccel(joint, desc, 0.0f);
    return 1;
}
unsigned hingeMotor(const NewtonJoint*, NewtonHingeSliderUpdateDesc* desc) {
    desc[0].accel = 3.0f;
    desc[0].maxFriction = 5.0f;
    return 1;
}
unsigned twoRows(const NewtonJoint*, NewtonHingeSliderUpdateDesc* desc) {
    desc[0].accel = 1.0f;
    desc[1].accel = -1.0f;
    return 3;
}

TEST_F(JointBatchesWorld, EveryKindOfJointIsSolvedInTheBatches) {
    const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    const float ballPivot[3] = {0, 1, 0}, down[3] = {0, -1, 0};
    NewtonJoint* ball = NewtonConstraintCreateBall(world, ballPivot, awakeBox(0, 0.5f), nullptr);
    NewtonBallSetConeLimits(ball, down, 0.2f, 0.1f);
    const float hingePivot[3] = {2, 0, 0};
    NewtonHingeSetUserCallback(NewtonConstraintCreateHinge(world, hingePivot, y, awakeBox(2.5f, 0), nullptr),
                               hingeMotor);
    const float sliderPivot[3] = {4, 0, 0};
    NewtonSliderSetUserCallback(NewtonConstraintCreateSlider(world, sliderPivot, x, awakeBox(4, 0), nullptr),
                                motorAndStop);
    const float screwPivot[3] = {6, 0, 0};
    NewtonCorkscrewSetUserCallback(
        NewtonConstraintCreateCorkscrew(world, screwPivot, x, awakeBox(6, 0), nullptr), twoRows);
    NewtonConstraintCreateUpVector(world, y, awakeBox(8, 0));
    // Two bones with narrow limits: a cone, both twist limits and the three
    // friction rows on the joint between them.
    NewtonRagDoll* ragDoll = NewtonCreateRagDoll(world);
    NewtonRagDollBegin(ragDoll);
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    const float size[3] = {0.5f, 0.2f, 0.2f};
    NewtonRagDollBone* root = NewtonRagDollAddBone(ragDoll, nullptr, nullptr, 2.0f, matrix, size);
    matrix[12] = 0.5f;
    NewtonRagDollBone* arm = NewtonRagDollAddBone(ragDoll, root, nullptr, 1.0f, matrix, size);
    NewtonRagDollBoneSetLimits(arm, x, 0.0f, 0.1f, 0.1f, y, 0, 0);
    NewtonRagDollEnd(ragDoll);
    NewtonBodySetAutoFreeze(NewtonRagDollBoneGetBody(root), 0);
    NewtonBodySetAutoFreeze(NewtonRagDollBoneGetBody(arm), 0);
    const float spin[3] = {0, 3, 1};
    NewtonBodySetOmega(NewtonRagDollBoneGetBody(arm), spin);

    step(10);
    const engine::World* core = engine::worldOfSlot(engine::handleWorldSlot(engine::fromApi(world)));
    ASSERT_NE(core, nullptr);
    ASSERT_EQ(core->step.jointRows.size(), 6) << "the five joints and the bones' joint";
    int widest = 0;
    for (const engine::JointRowRange& range : core->step.jointRows) {
        for (int k = 0; k < range.count; ++k) {
            // The hanging ball's cone row has no axis and moves nothing.
            if (range.rowIndex[k] < 0) continue;
            EXPECT_TRUE(core->solver.row(range.rowIndex[k]).batched)
                << "joint kind " << static_cast<int>(range.joint->kind) << ", row " << k;
        }
        if (range.count > widest) widest = range.count;
    }
    EXPECT_EQ(widest, 9) << "the bones' joint: its point, its cone, both twist limits and three friction rows";
}

}  // namespace
