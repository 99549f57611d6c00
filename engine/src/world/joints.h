// Joints of a world: made between a child body and a parent body (or the
// world), ended by NewtonDestroyJoint or with a body they join.
#pragma once

#include "joints/joint.h"

namespace engine {

struct World;

// Pivot and pin in world space at the bodies' present placement; a zero pin
// becomes the x axis. Null when memory or handles ran out.
Joint* createJoint(World& world, JointKind kind, const Vec3& pivot, const Vec3& pin, Body& child, Body* parent);
// Runs the joint's destructor callback, kills its handle, wakes its bodies
// and frees it (later, while removals are deferred).
void destroyJoint(World& world, Joint& joint);
// Every joint of the body, each through its destructor callback.
void destroyJointsOf(World& world, Body& body);
// At the world's end: frees every joint without calling anything.
void freeAllJoints(World& world);
void freePendingJoints(World& world);

void setJointCollisionState(World& world, Joint& joint, int state);
// Ball limits about pin (world space, taken into both bodies' frames now).
void setBallConeLimits(World& world, Joint& joint, const Vec3& pin, float cone, float twist);
void setUpVectorPin(World& world, Joint& joint, const Vec3& pin);

}  // namespace engine
