// Fast bodies and thin walls: a body that moves many times its own size in
// a sub-step still meets what lies on its way.
#include <gtest/gtest.h>

#include "engine_test_support.h"

using namespace engine_test;

namespace {

class FastBodyTest : public WorldTest {};

TEST_F(FastBodyTest, ASmallFastSphereNeverPassesAThinStaticBox) {
    // A 0.1 m sphere at a 0.1 m plate. Each trial starts it a further eighth
    // of a sub-step's travel away, so the plate lies at every phase of the
    // step; without a sweep most trials jump over it.
    gravity = 0.0f;
    const float dt = 1.0f / 60.0f;
    for (float speed : {50.0f, 200.0f}) {
        for (int trial = 0; trial < 8; ++trial) {
            NewtonBody* plate = makeStaticBox(2, 2, 0.1f, 0, 0, 0);
            float start = -3.0f - speed * dt * trial / 8.0f;
            NewtonBody* ball = makeSphere(0.05f, 1.0f, 0, 0, start);
            const float velocity[3] = {0, 0, speed};
            NewtonBodySetVelocity(ball, velocity);
            float farthest = start;
            for (int n = 0; n < 60; ++n) {
                step(1, dt);
                float m[16];
                NewtonBodyGetMatrix(ball, m);
                farthest = std::max(farthest, m[14]);
            }
            // Resting on the plate's face the centre is at -0.1; the solver
            // may leave it a slop's depth in, never through.
            EXPECT_LT(farthest, -0.09f) << speed << " m/s, trial " << trial;
            float v[3];
            NewtonBodyGetVelocity(ball, v);
            EXPECT_LE(v[2], 0.0f) << speed << " m/s, trial " << trial << ": stopped or thrown back";
            NewtonDestroyBody(world, ball);
            NewtonDestroyBody(world, plate);
        }
    }
}

}  // namespace
