// A contact: two bodies whose fat boxes overlap, and the points the
// narrowphase found between them this sub-step. Contacts live from the first
// overlap of the fat boxes to the last, so impulses carry over between steps
// (warm starting, keyed by the feature ids of the points).
#pragma once

#include <cstdint>

#include "core/math.h"

namespace engine {

struct Body;
struct Contact;

// One per body and contact: the body's list of its contacts.
struct ContactEdge {
    Body* other = nullptr;
    Contact* contact = nullptr;
    ContactEdge* prev = nullptr;
    ContactEdge* next = nullptr;
};

struct ContactPointState {
    Vec3 position;  // world
    Vec3 normal;    // unit, from body A towards body B
    Vec3 tangent0;  // (normal, tangent0, tangent1) is right-handed
    Vec3 tangent1;
    float depth = 0.0f;  // > 0 overlapping
    uint64_t featureId = 0;
    // Measured after forces and before the solver; speeds of A relative to B,
    // so normalSpeed > 0 when the bodies close.
    float normalSpeed = 0.0f;
    float tangentSpeed0 = 0.0f;
    float tangentSpeed1 = 0.0f;
    // Accumulated normal impulse of the last solve, for warm starting.
    float normalImpulse = 0.0f;
};

// Friction of a whole contact, applied at the centre of its points (patch
// friction, as PhysX does it): two tangent rows and a twist row about the
// normal, bounded by the summed normal impulse. Points pressed unevenly, as
// in the first iterations of an impact, then cannot push the bodies
// sideways the way per-point friction does.
struct ContactFriction {
    float centralImpulse = 0.0f;  // of the row at the centre, see contact_rows.h
    Vec3 tangent0;  // world basis of the impulses below
    Vec3 tangent1;
    Vec3 normal;
    float impulse0 = 0.0f;
    float impulse1 = 0.0f;
    float twistImpulse = 0.0f;
};

struct Contact {
    // What every sub-step reads of every active contact comes first, within
    // 64 bytes: most contacts are only looked at, found apart, and left.
    Body* bodyA = nullptr;  // the body created first
    Body* bodyB = nullptr;
    // Points of the last narrowphase, in a block of the manager's pools
    // (null while there are none), so resting contacts keep theirs untouched.
    ContactPointState* points = nullptr;
    int pointCapacity = 0;
    int pointCount = 0;
    uint32_t activeStamp = 0;  // sub-step in which it was last listed active
    bool touching = false;  // some point touches or closes this sub-step
    int index = -1;  // in the contact manager's list
    // Pair settings of this sub-step, taken from the material table.
    float staticFriction = 0.0f;
    float kineticFriction = 0.0f;
    float elasticity = 0.0f;
    float softness = 0.0f;
    ContactEdge edgeA;
    ContactEdge edgeB;
    ContactFriction friction;
};

}  // namespace engine
