// One scalar constraint row of the sequential-impulse solver: a Jacobian
// J = (linearA, angularA, linearB, angularB) over two solver bodies, a
// wanted value of J v after the solve, and bounds on the accumulated
// impulse. Contacts, joints and user-callback rows are all made of these.
#pragma once

#include "core/math.h"

namespace engine {

constexpr float kUnbounded = 3.0e38f;

struct SolverRow {
    int bodyA = 0;
    int bodyB = 0;
    Vec3 linearA, angularA, linearB, angularB;
    Vec3 angularMassA, angularMassB;  // I^-1 * angular, world space
    float effectiveMass = 0.0f;       // 1 / (J M^-1 J^T)
    // Wanted J v (m/s or rad/s) after the velocity solve.
    float velocityTarget = 0.0f;
    // Wanted pseudo J v of the position pass; only rows with split set.
    float positionTarget = 0.0f;
    // Impulse bounds (N s). A friction row (normalRow >= 0) is bounded by
    // +-frictionCoefficient times the impulse of that row instead.
    float lower = -kUnbounded;
    float upper = kUnbounded;
    int normalRow = -1;
    float frictionCoefficient = 0.0f;
    float impulse = 0.0f;          // accumulated, warm-started
    float positionImpulse = 0.0f;  // accumulated in the position pass
    bool split = false;
};

// What a joint's user callback writes for one row (16 bytes, the layout the
// callback sees): the wanted acceleration along the row and the force bounds.
struct RowDescriptor {
    float acceleration;
    float minFriction;
    float maxFriction;
    float timestep;
};

}  // namespace engine
