// One scalar constraint row of the solver: a Jacobian J = (-linear,
// angularA, linear, angularB) over two solver bodies (every constraint of
// the engine acts on the relative motion of two bodies), the wanted value of
// J v, an optional position error C (with J v = dC/dt) that the row drives
// to zero softly, and bounds on its impulse. Contacts, joints and
// user-callback rows are all made of these.
#pragma once

#include "core/math.h"

namespace engine {

constexpr float kUnbounded = 3.0e38f;

// Error correction coefficients for one solver sub-step. A soft row (Box2D
// v3, b2MakeSoft) is a spring of the given frequency and damping ratio,
// solved implicitly so stiffness never makes the solve unstable; it gives
// way under load in proportion to the load. A rigid row holds its load
// without giving and corrects at the given rate (hertz 0).
struct Softness {
    float biasRate = 0.0f;    // 1/s: velocity bias per metre (or radian) of error
    float massScale = 1.0f;
    float impulseScale = 0.0f;
};
Softness makeSoftness(float hertz, float dampingRatio, float correctionRate, float h);

struct SolverRow {
    int bodyA = 0;
    int bodyB = 0;
    Vec3 linear, angularA, angularB;
    Vec3 angularMassA, angularMassB;  // I^-1 * angular, world space
    float effectiveMass = 0.0f;       // 1 / (J M^-1 J^T)

    // Wanted J v (m/s or rad/s); friction rows and plain limits keep 0.
    float velocityTarget = 0.0f;
    // Rows with a position error: C at the start of the step; during the
    // sub-steps C = positionError + J . (displacement since the start).
    bool hasPositionError = false;
    // Unilateral rows (contacts) with C > 0 only limit the approach to what
    // closes the gap within the sub-step (speculative contact).
    bool speculative = false;
    float positionError = 0.0f;
    float allowedError = 0.0f;  // errors this small are left alone (slop)
    // How the error is corrected: a soft spring of hertz and dampingRatio
    // (hertz > 0), or else a rigid row biased by correctionRate * error
    // (Baumgarte, 1/s). The unbiased relax pass takes the bias velocity out
    // again either way, so neither adds kinetic energy.
    float hertz = 0.0f;
    float dampingRatio = 0.0f;
    float correctionRate = 0.0f;

    // Impulse bounds per sub-step (N s). A friction row (normalCount > 0) is
    // bounded by +-frictionCoefficient times the summed impulses of the rows
    // [normalFirst, normalFirst + normalCount) instead.
    float lower = -kUnbounded;
    float upper = kUnbounded;
    int normalFirst = 0;
    int normalCount = 0;
    float frictionCoefficient = 0.0f;

    // Restitution: after the sub-steps a row whose approach speed before the
    // solve (-relativeVelocity) passed the threshold is driven to
    // J v = -restitution * relativeVelocity.
    float restitution = 0.0f;
    float relativeVelocity = 0.0f;

    int block = -1;           // solved with its block's rows (Solver::addBlock)
    // Bilateral rows (joints) whose position error is removed by moving the
    // bodies after each sub-step's positions, not by a velocity bias: the
    // error of a fast-turning joint then does not pile up, and no speed is
    // added to correct it.
    bool projected = false;
    bool batched = false;     // solved in a contact batch, not the scalar pass
    float impulse = 0.0f;     // per sub-step, accumulated, warm-started
    float maxImpulse = 0.0f;  // largest impulse of the step (did it touch?)
    Softness softness;        // filled by the solver
};

// Rows [first, first + size) (2 or 3, bilateral, one pair of bodies, one
// softness) solved together through their effective-mass matrix (see
// Solver::addBlock).
struct RowBlock {
    int first;
    int size;
    Mat33 inverseMass;  // unused dimensions the identity
    Vec3 turnA, turnB;  // the bodies' rotation when the mass was taken
    float turnLimit;    // how far they may turn before it is taken again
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
