// What a joint reports between steps, from its bodies' present state:
// angles and positions against the pose at creation, speeds, the reaction
// of the last step, and the stop accelerations of the user callbacks.
#pragma once

#include "joints/joint.h"

namespace engine {

// Hinge and corkscrew: the angle about the pin (continuous past +-pi) and
// its rate.
float jointAngle(const Joint& joint);
float jointOmega(const Joint& joint);
// Slider and corkscrew: the child's pivot along the pin from the parent's,
// and its rate.
float jointPosition(const Joint& joint);
float jointVelocity(const Joint& joint);
// Ball: the rotation since creation as axis times angle, the relative
// angular velocity, both world space.
Vec3 ballAngle(const Joint& joint);
Vec3 ballOmega(const Joint& joint);
// The force the joint put on the child in the last step.
inline Vec3 jointForce(const Joint& joint) { return joint.forceOfLastStep; }

// The acceleration that brings the angle (or position) from its present
// value and rate to target at the end of a step of dt with zero rate;
// 0 when dt is not above 0.
float stopAcceleration(float now, float rate, float target, float dt);

}  // namespace engine
