#include "world/step.h"

#include <cmath>

#include "core/handle.h"
#include "core/settings.h"
#include "core/violation.h"
#include "ragdoll/ragdoll.h"
#include "world/constraint_rows.h"
#include "world/contact_callbacks.h"
#include "world/sleep.h"
#include "world/world.h"

namespace engine {

namespace {

// Number of sub-steps for an update: the smallest n with timestep / n no
// longer than 1 / rate. The slack keeps an update of exactly 1/rate (in
// float) at one sub-step.
int subStepCount(float timestep, float rate) {
    float n = std::ceil(timestep * rate - 1.0e-4f);
    return n < 1.0f ? 1 : static_cast<int>(n);
}

void applyForces(World& world, Array<Body*>& simulated) {
    for (Body* body : simulated) {
        if (body->destroyed) continue;
        body->force = Vec3{};
        body->torque = Vec3{};
        if (!body->forceCallback) continue;
        world.forceBody = body;
        body->forceCallback(toApi<const NewtonBody>(body->handle));
        world.forceBody = nullptr;
    }
}

void updateBroadPhase(World& world, Array<Body*>& simulated, float dt) {
    for (Body* body : simulated) {
        if (body->destroyed) continue;
        if (world.broadPhase.moveProxy(body->proxyId, body->aabb, body->velocity * dt)) body->proxyMoved = true;
    }
    world.contacts.findNewPairs(world);
}

void solve(World& world, StepContext& step) {
    Solver& solver = world.solver;
    solver.reset();
    for (Body* body : world.bodies) body->solverIndex = 0;
    for (Body* body : step.simulated) body->solverIndex = solver.addBody(*body);

    addConstraintRows(world, step);
    // Joint callbacks may have destroyed bodies: they stay in the solve,
    // pending removal, and are not moved.
    const SolverSettings settings{kSolverSubSteps, kRelaxIterations, kRestitutionIterations, kMaxPushSpeed,
                                  kRestitutionThreshold};
    solver.solve(step.dt, settings);
    storeConstraintImpulses(world, step);
}

// The solver moved the bodies in its sub-steps; carry its result over. A
// body whose result is not finite stays where it was, so it cannot carry
// NaN into the bodies it touches next.
void integratePositions(World& world, Array<Body*>& simulated) {
    for (Body* body : simulated) {
        if (body->destroyed) continue;
        const SolverBody& s = world.solver.body(body->solverIndex);
        if (!moveBody(*body, s.velocity, s.omega, s.deltaPosition, s.deltaRotation, s.constrained) && !body->reportedNonFinite) {
            body->reportedNonFinite = true;
            reportRejectedInput("NewtonUpdate", "non-finite body motion: the body was stopped in place");
        }
        body->aabb = computeAabb(body->shape, body->transform());
        body->movedInUpdate = true;
    }
}

// The bodies the sub-step moves: taken again after callbacks, which may
// destroy bodies and wake frozen ones.
void collectSimulated(World& world, Array<Body*>& simulated) {
    simulated.clear();
    for (Body* body : world.bodies) {
        if (body->isSimulated()) simulated.push_back(body);
    }
}

void checkWorldBounds(World& world, Array<Body*>& simulated) {
    for (Body* body : simulated) {
        if (body->destroyed || overlaps(body->aabb, world.worldBox)) continue;
        body->outOfWorld = true;
        body->velocity = Vec3{};
        body->omega = Vec3{};
        wakeTouching(world, *body);
        if (world.leaveWorld) world.leaveWorld(toApi<const NewtonBody>(body->handle));
    }
}

void subStep(World& world, StepContext& step) {
    Array<Body*>& simulated = step.simulated;
    const float dt = step.dt;
    collectSimulated(world, simulated);
    applyForces(world, simulated);
    for (Body* body : simulated) {
        if (!body->destroyed) integrateVelocity(*body, dt);
    }
    updateBroadPhase(world, simulated, dt);
    world.contacts.update(world, dt);
    wakeTouchedByMoving(world);
    runContactCallbacks(world, dt);
    flushRemovals(world);

    collectSimulated(world, simulated);
    solve(world, step);
    integratePositions(world, simulated);
    projectRagDollJoints(world);
    checkWorldBounds(world, simulated);
    checkRest(world, simulated, dt);
    flushRemovals(world);
}

}  // namespace

void updateWorld(World& world, float timestep) {
    if (!(timestep > 0.0f)) return;
    if (timestep > kMaxUpdateSeconds) timestep = kMaxUpdateSeconds;
    int steps = subStepCount(timestep, world.minimumFrameRate);
    float dt = timestep / static_cast<float>(steps);
    if (steps > kMaxSubStepsPerUpdate) {
        // The rest of the time is dropped: sub-steps keep their length.
        steps = kMaxSubStepsPerUpdate;
        dt = 1.0f / world.minimumFrameRate;
    }

    world.stepping = true;
    ++world.deferRemovals;
    for (Body* body : world.bodies) body->movedInUpdate = false;
    beginRestCount(world);
    StepContext& step = world.step;
    step.dt = dt;
    for (int i = 0; i < steps; ++i) subStep(world, step);
    // The last sub-step's list, without what its callbacks destroyed.
    collectSimulated(world, step.simulated);
    updateSleep(world, step.simulated, step.islandParents, dt * static_cast<float>(steps));

    for (int i = 0; i < world.bodies.size(); ++i) {
        Body* body = world.bodies[i];
        if (!body->movedInUpdate || body->destroyed) continue;
        if (body->transformCallback) {
            float matrix[16];
            toApiMatrix(body->transform(), matrix);
            body->transformCallback(toApi<const NewtonBody>(body->handle), matrix);
        }
        // A bone's figure hears of it too, after the body's own callback.
        if (body->bone) reportBoneMoved(*body->bone);
    }
    --world.deferRemovals;
    flushRemovals(world);
    world.stepping = false;
}

}  // namespace engine
