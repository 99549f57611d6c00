// A joint: a constraint between a child body and a parent body (or the
// world), built as solver rows from the two bodies' current placements. The
// geometry is kept in each body's own frame, taken at creation, so angles and
// positions are measured from the pose at creation.
#pragma once

#include <cstdint>

#include "core/math.h"
#include "dynamics/solver_row.h"

struct NewtonJoint;

namespace engine {

struct Body;
struct Joint;

enum class JointKind { Ball, Hinge, Slider, Corkscrew, UpVector };

// One per body and joint: the body's list of its joints.
struct JointEdge {
    Body* other = nullptr;  // null: the joint holds the body to the world
    Joint* joint = nullptr;
    JointEdge* prev = nullptr;
    JointEdge* next = nullptr;
};

using JointDestructorCallback = void (*)(const NewtonJoint*);
// hinge and slider: one descriptor; corkscrew: two (linear, then angular).
using JointUserCallback = unsigned (*)(const NewtonJoint*, RowDescriptor*);

// Most rows one joint adds: a hinge's five, two user rows, a cone and two twist limits.
constexpr int kMaxJointRows = 10;

struct Joint {
    JointKind kind = JointKind::Ball;
    uint32_t handle = 0;
    int listIndex = -1;  // in world->joints
    Body* child = nullptr;
    Body* parent = nullptr;  // null: the world
    JointEdge childEdge;
    JointEdge parentEdge;

    // The pivot and the pin in each body's frame (the world frame for a
    // null parent); the reference axis is perpendicular to the pin and
    // measures the angle about it.
    Vec3 pivotChild, pivotParent;
    Vec3 pinChild, pinParent;
    Vec3 referenceChild, referenceParent;
    // The rotation of the child relative to the parent at creation.
    Quat restRelative;

    // Ball limits, 0 = off: the cone about the pin and the twist about it.
    float coneAngle = 0.0f;
    float twistAngle = 0.0f;
    // Largest torque (N m) of the friction against turning; 0 = none.
    float frictionTorque = 0.0f;

    void* userData = nullptr;
    JointDestructorCallback destructor = nullptr;
    JointUserCallback userCallback = nullptr;
    int collisionState = 0;  // 1: the joined bodies collide with each other

    // The hinge or corkscrew angle, unwrapped so that it runs on past +-pi.
    float unwrappedAngle = 0.0f;
    // Solved impulses of the last step (per solver sub-step), in row order,
    // for warm starting; the linear force they put on the child.
    float impulses[kMaxJointRows] = {};
    Vec3 forceOfLastStep;
    int rowCount = 0;
    // The ball limits those impulses include: a limit that holds from step
    // to step starts from its last impulse, as a contact does, instead of
    // letting go at the start of every step.
    bool lastCone = false;
    unsigned lastTwist = 0;
    bool destroyed = false;
    // Its user callback is running: queries and stop helpers read the
    // velocities the callback's rows start from.
    bool inCallback = false;
    // What the stop helpers returned during the running callback, by row
    // type (0 linear, 1 angular): a descriptor written with exactly that
    // value becomes a stop row (see buildJointRows).
    struct Stop {
        bool asked = false;
        float acceleration = 0.0f;
        float target = 0.0f;
    };
    Stop stops[2];
};

}  // namespace engine
