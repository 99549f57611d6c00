// A rigid body: its state, mass, settings and callbacks. The centre of mass
// is the body origin and the inertia is diagonal in the body frame, so the
// body frame is the principal frame. Mass 0 makes a static body: infinite
// mass, never integrated, never asleep.
#pragma once

#include <cstdint>

#include "collision/aabb.h"
#include "core/math.h"

struct NewtonBody;

namespace engine {

struct World;
struct Shape;
struct ContactEdge;
struct Bone;
struct JointEdge;

using BodyDestructorCallback = void (*)(const NewtonBody*);
using BodyForceCallback = void (*)(const NewtonBody*);
using BodyTransformCallback = void (*)(const NewtonBody*, const float*);
using BodyActivationCallback = void (*)(const NewtonBody*, unsigned);

struct Body {
    World* world = nullptr;
    uint32_t handle = 0;
    uint32_t serial = 0;  // creation order: orders pairs deterministically
    int arrayIndex = -1;  // in world->bodies

    // Placement. rotation is kept as set by the caller until the body moves,
    // so a matrix read back from a body at rest is the one written.
    Vec3 position;
    Quat orientation;
    Mat33 rotation;

    Vec3 velocity;
    Vec3 omega;
    // Velocities at the start of the sub-step. velocity and omega hold the
    // forces' prediction while contacts are measured; the solver starts
    // from these and integrates the forces in its own sub-steps.
    Vec3 stepVelocity;
    Vec3 stepOmega;
    Vec3 force;   // accumulators, cleared before the force callback
    Vec3 torque;

    float mass = 0.0f;
    float invMass = 0.0f;
    Vec3 inertia;     // principal moments, body frame
    Vec3 invInertia;  // 0 on axes of zero or negative inertia
    Mat33 invInertiaWorld = Mat33::zero();

    // The shape, and the API collision handle it was set through (the world
    // keeps that entry alive while the body uses it).
    const Shape* shape = nullptr;
    uint32_t collisionHandle = 0;
    int proxyId = -1;
    Aabb aabb;  // world box of the shape at the current placement

    float linearDamping;
    Vec3 angularDamping;  // about the body's own axes
    int materialGroup = 0;
    bool jointRecursiveCollision = false;
    bool autoFreeze = true;
    float freezeSpeed2;
    float freezeOmega2;
    int freezeFrames;

    void* userData = nullptr;
    BodyDestructorCallback destructor = nullptr;
    BodyForceCallback forceCallback = nullptr;
    BodyTransformCallback transformCallback = nullptr;
    BodyActivationCallback activationCallback = nullptr;

    bool asleep = false;
    bool outOfWorld = false;     // left the world box: no longer simulated
    bool destroyed = false;      // destruction under way or pending
    bool movedInUpdate = false;  // integrated during the current update
    bool proxyMoved = false;     // fat box re-inserted: look for new pairs
    bool restlessInUpdate = false;  // some sub-step of this update moved it
    bool heldInUpdate = false;      // some contact or joint row acted on it
    bool reportedNonFinite = false;  // its motion went non-finite once: told once
    int restFrames = 0;             // consecutive updates at rest
    Vec3 updateStartVelocity;       // at the start of the update: a body
    Vec3 updateStartOmega;          // still accelerating is not at rest
    Vec3 restStartVelocity;         // at the start of the first update at
    Vec3 restStartOmega;            // rest: a slow drift adds up over them
    float restTime = 0.0f;          // seconds over those updates

    Bone* bone = nullptr;  // the rag-doll bone whose body this is, or null
    ContactEdge* contacts = nullptr;
    JointEdge* joints = nullptr;
    int solverIndex = 0;  // 0: the shared static body of the solver
    int island = -1;      // index among the simulated bodies while islands are built

    Body();
    bool isStatic() const { return invMass == 0.0f; }
    // Integrated this sub-step: dynamic, awake, in the world, alive.
    bool isSimulated() const { return !isStatic() && !asleep && !outOfWorld && !destroyed; }
    Transform transform() const { return {rotation, position}; }
};

void setBodyMassMatrix(Body& body, float mass, const Vec3& inertia);
void setBodyTransform(Body& body, const Transform& transform);
void updateWorldInertia(Body& body);
// Velocity of the body's material point at world point p.
inline Vec3 pointVelocity(const Body& body, const Vec3& p) {
    return body.velocity + cross(body.omega, p - body.position);
}
// The same at the start of the sub-step, before this sub-step's forces.
inline Vec3 stepPointVelocity(const Body& body, const Vec3& p) {
    if (!body.isSimulated()) return pointVelocity(body, p);
    return body.stepVelocity + cross(body.stepOmega, p - body.position);
}
// One step h of the accelerations, then implicit damping v / (1 + c h)
// (angular about the body axes of rotation), stable for any damping in
// [0, 1], then the speed bounds. The solver's sub-steps and the prediction
// below share it.
void integrateForces(Vec3& velocity, Vec3& omega, const Vec3& linearAcceleration, const Vec3& angularAcceleration,
                     float linearDamping, const Vec3& angularDamping, const Mat33& rotation, float h);
// The accelerations of the force and torque accumulators, each clamped to
// kMaxForce first.
Vec3 linearAcceleration(const Body& body);
Vec3 angularAcceleration(const Body& body);
// Keeps the velocities (clamped to the speed bounds) in stepVelocity and
// stepOmega, then predicts them with the forces and damping.
void integrateVelocity(Body& body, float dt);
// Takes a solved motion: new velocities, then the displacement and rotation
// vector; the angular velocity then follows the turn so that the angular
// momentum is kept (for a held body, one that rows acted on, without gaining
// energy). A motion that leaves anything non-finite is not taken: the body
// stays where it was, at rest, and false is returned.
bool moveBody(Body& body, const Vec3& velocity, const Vec3& omega, const Vec3& displacement, const Vec3& rotation,
              bool held);
// Moves the body by a displacement and a rotation vector.
void integratePlacement(Body& body, const Vec3& displacement, const Vec3& rotation);
// Applies the velocity change wanted at world point p (solves the point's
// effective-mass matrix K j = dv for the impulse j).
void applyPointVelocityChange(Body& body, const Vec3& deltaVelocity, const Vec3& point);

}  // namespace engine
