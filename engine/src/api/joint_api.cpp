// The flat API of joints. A kind's functions refuse a joint of another kind
// as they refuse a foreign handle.
#include "newton_api.h"

#include "api/api_handles.h"
#include "joints/joint_state.h"
#include "world/joints.h"

using namespace engine;
using namespace engine::api;

namespace {

// Returns null both for a handle that does not resolve and for a joint of the wrong kind, so
// callers need one test before they return their neutral value.
Joint* resolveKind(const NewtonJoint* handle, JointKind kind, const char* function) {
    Joint* joint = resolve<Joint>(handle, function);
    if (joint && joint->kind != kind) {
        reportViolation(function, "foreign handle: a joint of another kind");
        return nullptr;
    }
    return joint;
}

// A joint may be made only between live bodies of the world, never from
// inside its update: the rows of the sub-step are being built.
NewtonJoint* create(JointKind kind, const NewtonWorld* worldHandle, const float* pivot, const float* pin,
                    const NewtonBody* childHandle, const NewtonBody* parentHandle, const char* function) {
    World* world = resolveIdleWorld(worldHandle, function);
    if (!world) return nullptr;
    Body* child = resolve<Body>(childHandle, function, world);
    if (!child) return nullptr;
    Body* parent = nullptr;
    // A null parentHandle is allowed and leaves the joint without a parent body. A handle that is
    // given but does not resolve ends the call instead, so a bad handle is not mistaken for no
    // parent.
    if (parentHandle) {
        parent = resolve<Body>(parentHandle, function, world);
        if (!parent) return nullptr;
        if (parent == child) {
            reportViolation(function, "a body cannot be joined to itself");
            return nullptr;
        }
    }
    // An up-vector joint comes without a pivot and a ball joint without a pin; the child's
    // position and the x axis fill the gap, so createJoint gets both vectors for each kind.
    Vec3 pivotPoint = pivot ? readVec3(pivot) : child->position;
    Vec3 pinDirection = pin ? readVec3(pin) : Vec3{1.0f, 0.0f, 0.0f};
    // The raw arrays are tested here, after the copies but before createJoint sees them. A null
    // array is skipped because its default is already in use.
    if ((pivot && !finite(function, pivot, 3)) || (pin && !finite(function, pin, 3))) return nullptr;
    Joint* joint = createJoint(*world, kind, pivotPoint, pinDirection, *child, parent);
    if (!joint) {
        reportViolation(function, "no joint slot or memory left");
        return nullptr;
    }
    return toApi<NewtonJoint>(joint->handle);
}

// Shared by the vector getters, with query being a function such as ballAngle or jointForce. It
// runs only once the joint and out have passed their checks; otherwise out keeps its old contents.
void writeVector(const NewtonJoint* handle, JointKind kind, float* out, Vec3 (*query)(const Joint&),
                 const char* function) {
    Joint* joint = resolveKind(handle, kind, function);
    if (joint && present(function, out)) writeVec3(out, query(*joint));
}

// A refused joint reads as 0, which a real joint may also return; the violation is what tells the
// two apart.
float readScalar(const NewtonJoint* handle, JointKind kind, float (*query)(const Joint&), const char* function) {
    Joint* joint = resolveKind(handle, kind, function);
    return joint ? query(*joint) : 0.0f;
}

// rowType: 0 for a linear stop, 1 for an angular one; the running callback
// remembers it (see takeStop).
float stopFor(const NewtonJoint* handle, JointKind kind, const NewtonHingeSliderUpdateDesc* desc, float target,
              int rowType, const char* function) {
    Joint* joint = resolveKind(handle, kind, function);
    if (!joint || !present(function, desc)) return 0.0f;
    // target has to be in the unit of the chosen row: a position along the joint for row 0, an
    // angle for row 1. The position is paired with its velocity and the angle with its omega for
    // the same reason.
    float acceleration = rowType == 0
                             ? stopAcceleration(jointPosition(*joint), jointVelocity(*joint), target, desc->timestep)
                             : stopAcceleration(jointAngle(*joint), jointOmega(*joint), target, desc->timestep);
    // Outside the joint's callback the caller just gets the number. Inside it, rowType is the
    // index into stops, so a corkscrew can hold a linear stop in stops[0] and an angular one in
    // stops[1] together. A second call for the same row replaces the first.
    if (joint->inCallback) joint->stops[rowType] = Joint::Stop{true, acceleration, target};
    return acceleration;
}

// The pointer is stored without a test, so passing null replaces a callback set earlier.
void setUserCallback(const NewtonJoint* handle, JointKind kind, JointUserCallback callback, const char* function) {
    if (Joint* joint = resolveKind(handle, kind, function)) joint->userCallback = callback;
}

}  // namespace

// User callbacks are cast to the engine's own callback type below, so both descriptors need the
// same layout. The assertion catches a difference in size but not a change in the order of fields,
// so change the two together.
static_assert(sizeof(NewtonHingeSliderUpdateDesc) == sizeof(RowDescriptor), "descriptors are shared with the engine");

extern "C" {

NewtonJoint* NewtonConstraintCreateBall(const NewtonWorld* world, const float* pivotPoint, const NewtonBody* childBody,
                                        const NewtonBody* parentBody) {
    // create accepts a null pivot and would use the child's position; for a ball joint the pivot
    // is required, so null is refused before that default can apply.
    if (!present(__func__, pivotPoint)) return nullptr;
    // __func__ is handed down so that a violation found in the shared helper names the public
    // function the caller used.
    return create(JointKind::Ball, world, pivotPoint, nullptr, childBody, parentBody, __func__);
}

NewtonJoint* NewtonConstraintCreateHinge(const NewtonWorld* world, const float* pivotPoint, const float* pinDir,
                                         const NewtonBody* childBody, const NewtonBody* parentBody) {
    // Both vectors are required here. Without this check a null pinDir would quietly become the x
    // axis in create.
    if (!present(__func__, pivotPoint, pinDir)) return nullptr;
    return create(JointKind::Hinge, world, pivotPoint, pinDir, childBody, parentBody, __func__);
}

NewtonJoint* NewtonConstraintCreateSlider(const NewtonWorld* world, const float* pivotPoint, const float* pinDir,
                                          const NewtonBody* childBody, const NewtonBody* parentBody) {
    if (!present(__func__, pivotPoint, pinDir)) return nullptr;
    return create(JointKind::Slider, world, pivotPoint, pinDir, childBody, parentBody, __func__);
}

NewtonJoint* NewtonConstraintCreateCorkscrew(const NewtonWorld* world, const float* pivotPoint, const float* pinDir,
                                             const NewtonBody* childBody, const NewtonBody* parentBody) {
    if (!present(__func__, pivotPoint, pinDir)) return nullptr;
    return create(JointKind::Corkscrew, world, pivotPoint, pinDir, childBody, parentBody, __func__);
}

// Takes a single body, which becomes the child. With no pivot given, create uses that body's
// position, and the parent stays null.
NewtonJoint* NewtonConstraintCreateUpVector(const NewtonWorld* world, const float* pinDir, const NewtonBody* body) {
    if (!present(__func__, pinDir)) return nullptr;
    return create(JointKind::UpVector, world, nullptr, pinDir, body, nullptr, __func__);
}

// Unlike creation, this does not ask for an idle world, so it can also be called while the world
// is stepping. The joint is resolved together with the world it should belong to.
void NewtonDestroyJoint(const NewtonWorld* worldHandle, const NewtonJoint* handle) {
    World* world = resolveWorld(worldHandle, __func__);
    if (!world) return;
    if (Joint* joint = resolve<Joint>(handle, __func__, world)) destroyJoint(*world, *joint);
}

void NewtonJointSetUserData(const NewtonJoint* handle, void* userData) {
    if (Joint* joint = resolve<Joint>(handle, __func__)) joint->userData = userData;
}

// Null stands for a refused handle as well as for a joint whose user data is null.
void* NewtonJointGetUserData(const NewtonJoint* handle) {
    Joint* joint = resolve<Joint>(handle, __func__);
    return joint ? joint->userData : nullptr;
}

void NewtonJointSetDestructor(const NewtonJoint* handle, NewtonConstraintDestructor destructor) {
    if (Joint* joint = resolve<Joint>(handle, __func__)) joint->destructor = destructor;
}

int NewtonJointGetCollisionState(const NewtonJoint* handle) {
    Joint* joint = resolve<Joint>(handle, __func__);
    return joint ? joint->collisionState : 0;
}

// Any non-zero state is passed on as 1. The world is taken from the child because create insists
// on a child, while the parent may be null.
void NewtonJointSetCollisionState(const NewtonJoint* handle, int state) {
    Joint* joint = resolve<Joint>(handle, __func__);
    if (joint) setJointCollisionState(*joint->child->world, *joint, state != 0 ? 1 : 0);
}

// The pin and both angles must be finite before anything is applied, so a refused call leaves the
// present limits as they were.
void NewtonBallSetConeLimits(const NewtonJoint* handle, const float* pin, float maxConeAngle, float maxTwistAngle) {
    Joint* joint = resolveKind(handle, JointKind::Ball, __func__);
    if (!joint || !present(__func__, pin) || !finite(__func__, pin, 3)) return;
    // Gathered in an array so that one call to finite covers both angles.
    const float angles[2] = {maxConeAngle, maxTwistAngle};
    if (!finite(__func__, angles, 2)) return;
    setBallConeLimits(*joint->child->world, *joint, readVec3(pin), maxConeAngle, maxTwistAngle);
}

void NewtonBallGetJointAngle(const NewtonJoint* ball, float* angle) {
    writeVector(ball, JointKind::Ball, angle, ballAngle, __func__);
}

void NewtonBallGetJointOmega(const NewtonJoint* ball, float* omega) {
    writeVector(ball, JointKind::Ball, omega, ballOmega, __func__);
}

void NewtonBallGetJointForce(const NewtonJoint* ball, float* force) {
    writeVector(ball, JointKind::Ball, force, jointForce, __func__);
}

// Hinge, slider and corkscrew callbacks are kept in one field of a common type, hence the cast. It
// relies on the descriptors matching, as asserted above.
void NewtonHingeSetUserCallback(const NewtonJoint* hinge, NewtonHingeCallBack callback) {
    setUserCallback(hinge, JointKind::Hinge, reinterpret_cast<JointUserCallback>(callback), __func__);
}

float NewtonHingeGetJointAngle(const NewtonJoint* hinge) {
    return readScalar(hinge, JointKind::Hinge, jointAngle, __func__);
}

float NewtonHingeGetJointOmega(const NewtonJoint* hinge) {
    return readScalar(hinge, JointKind::Hinge, jointOmega, __func__);
}

void NewtonHingeGetJointForce(const NewtonJoint* hinge, float* force) {
    writeVector(hinge, JointKind::Hinge, force, jointForce, __func__);
}

// The final 1 selects the angular row, so angle is compared with jointAngle and the result is kept
// in stops[1] when called from the hinge's callback.
float NewtonHingeCalculateStopAlpha(const NewtonJoint* hinge, const NewtonHingeSliderUpdateDesc* desc, float angle) {
    return stopFor(hinge, JointKind::Hinge, desc, angle, 1, __func__);
}

void NewtonSliderSetUserCallback(const NewtonJoint* slider, NewtonSliderCallBack callback) {
    setUserCallback(slider, JointKind::Slider, reinterpret_cast<JointUserCallback>(callback), __func__);
}

float NewtonSliderGetJointPosit(const NewtonJoint* slider) {
    return readScalar(slider, JointKind::Slider, jointPosition, __func__);
}

float NewtonSliderGetJointVeloc(const NewtonJoint* slider) {
    return readScalar(slider, JointKind::Slider, jointVelocity, __func__);
}

void NewtonSliderGetJointForce(const NewtonJoint* slider, float* force) {
    writeVector(slider, JointKind::Slider, force, jointForce, __func__);
}

// The final 0 selects the linear row, so position is compared with jointPosition.
float NewtonSliderCalculateStopAccel(const NewtonJoint* slider, const NewtonHingeSliderUpdateDesc* desc,
                                     float position) {
    return stopFor(slider, JointKind::Slider, desc, position, 0, __func__);
}

// One callback serves both rows of a corkscrew; from inside it the caller may ask for a linear and
// an angular stop.
void NewtonCorkscrewSetUserCallback(const NewtonJoint* corkscrew, NewtonCorkscrewCallBack callback) {
    setUserCallback(corkscrew, JointKind::Corkscrew, reinterpret_cast<JointUserCallback>(callback), __func__);
}

float NewtonCorkscrewGetJointPosit(const NewtonJoint* corkscrew) {
    return readScalar(corkscrew, JointKind::Corkscrew, jointPosition, __func__);
}

float NewtonCorkscrewGetJointAngle(const NewtonJoint* corkscrew) {
    return readScalar(corkscrew, JointKind::Corkscrew, jointAngle, __func__);
}

float NewtonCorkscrewGetJointVeloc(const NewtonJoint* corkscrew) {
    return readScalar(corkscrew, JointKind::Corkscrew, jointVelocity, __func__);
}

float NewtonCorkscrewGetJointOmega(const NewtonJoint* corkscrew) {
    return readScalar(corkscrew, JointKind::Corkscrew, jointOmega, __func__);
}

void NewtonCorkscrewGetJointForce(const NewtonJoint* corkscrew, float* force) {
    writeVector(corkscrew, JointKind::Corkscrew, force, jointForce, __func__);
}

// Fills row 1 and leaves a linear stop set in the same callback untouched.
float NewtonCorkscrewCalculateStopAlpha(const NewtonJoint* corkscrew, const NewtonHingeSliderUpdateDesc* desc,
                                        float angle) {
    return stopFor(corkscrew, JointKind::Corkscrew, desc, angle, 1, __func__);
}

// The linear counterpart of NewtonCorkscrewCalculateStopAlpha; it fills row 0 and leaves the
// angular stop alone.
float NewtonCorkscrewCalculateStopAccel(const NewtonJoint* corkscrew, const NewtonHingeSliderUpdateDesc* desc,
                                        float position) {
    return stopFor(corkscrew, JointKind::Corkscrew, desc, position, 0, __func__);
}

void NewtonUpVectorGetPin(const NewtonJoint* upVector, float* pin) {
    Joint* joint = resolveKind(upVector, JointKind::UpVector, __func__);
    if (joint && present(__func__, pin)) writeVec3(pin, joint->pinParent);
}

// A null or non-finite pin leaves the joint's present pin in place. The vector is handed on as
// given, without being normalised here.
void NewtonUpVectorSetPin(const NewtonJoint* upVector, const float* pin) {
    Joint* joint = resolveKind(upVector, JointKind::UpVector, __func__);
    if (joint && present(__func__, pin) && finite(__func__, pin, 3)) {
        setUpVectorPin(*joint->child->world, *joint, readVec3(pin));
    }
}

}  // extern "C"
