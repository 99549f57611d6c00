// Creating and destroying joints, the existence test and the collision
// state.
//
// The engine ends a joint by itself when one of its bodies is destroyed, and
// with the world. Every joint gets the destructor callback when it is made,
// so its entry is freed then: no command ever hands the engine a joint it
// has already freed.
#include "body/body_table.h"
#include "frame/frame.h"
#include "frame/world.h"
#include "joint/joint_table.h"
#include "math/registers.h"
#include "platform/platform.h"
#include "resources/commands.h"

namespace kwz {
namespace {

void jointDestructor(const NewtonJoint* joint) {
    if (JointRecord* record = recordOf(joint)) resetJoint(*record);
}

// The lowest free identifier, or 0 when every entry is in use.
int lowestFreeJoint() {
    for (int id = 1; id < kJointTableSize; ++id) {
        if (jointTable[id].inUse == 0) return id;
    }
    return 0;
}

// The parent of a new joint: null for 0 or less, else the engine body of a
// defined body. False after a failed body check.
bool parentBody(int parent, const NewtonBody*& body) {
    body = nullptr;
    if (parent <= 0) return true;
    if (!checkBody(parent)) return false;
    body = engineBody(parent);
    return true;
}

// Creation: the body checks (the parent's only when it is above 0), the
// lowest free identifier, then make (child, parent). A body joined to
// itself, a full table and an engine that makes no joint show the error box
// and take no entry; the engine never sees a body joined to itself.
template <typename Make>
int createJoint(int body, int parent, JointKind kind, Make make) {
    const NewtonBody* parentHandle;
    if (!checkBody(body) || !parentBody(parent, parentHandle)) return kFailedInt;
    if (parent == body) {
        platform::showErrorBox("Rigid Body %d cannot be joined to itself!", body);
        return kFailedInt;
    }
    int id = lowestFreeJoint();
    if (id == 0) {
        platform::showErrorBox("Joint table is full!");
        return kFailedInt;
    }
    NewtonJoint* joint = make(engineBody(body), parentHandle);
    if (joint == nullptr) {
        platform::showErrorBox("Joint could not be created!");
        return kFailedInt;
    }
    JointRecord& record = jointTable[id];
    record.inUse = 1;
    record.kind = kind;
    record.joint = joint;
    NewtonJointSetUserData(joint, &record);
    NewtonJointSetDestructor(joint, jointDestructor);
    return id;
}

bool inTable(int joint) { return joint >= 0 && joint < kJointTableSize; }

// The vectors of a new joint: the pivot in register 1, the pin in register 2.
const float* pivotRegister() { return &vectorRegister(1).x; }
const float* pinRegister() { return &vectorRegister(2).x; }

}  // namespace
}  // namespace kwz

using namespace kwz;

int KWZ_NewtonConstraintCreateBall(int body, int parent) {
    return createJoint(body, parent, kBallSocketJoint, [](const NewtonBody* child, const NewtonBody* parentHandle) {
        return NewtonConstraintCreateBall(worldHandle, pivotRegister(), child, parentHandle);
    });
}

int KWZ_NewtonConstraintCreateHinge(int body, int parent) {
    return createJoint(body, parent, kHingeJoint, [](const NewtonBody* child, const NewtonBody* parentHandle) {
        return NewtonConstraintCreateHinge(worldHandle, pivotRegister(), pinRegister(), child, parentHandle);
    });
}

int KWZ_NewtonConstraintCreateSlider(int body, int parent) {
    return createJoint(body, parent, kSliderJoint, [](const NewtonBody* child, const NewtonBody* parentHandle) {
        return NewtonConstraintCreateSlider(worldHandle, pivotRegister(), pinRegister(), child, parentHandle);
    });
}

int KWZ_NewtonConstraintCreateCorkscrew(int body, int parent) {
    return createJoint(body, parent, kCorkscrewJoint, [](const NewtonBody* child, const NewtonBody* parentHandle) {
        return NewtonConstraintCreateCorkscrew(worldHandle, pivotRegister(), pinRegister(), child, parentHandle);
    });
}

// The up-vector joins one body to nothing; its pin is its only vector, in
// register 1.
int KWZ_NewtonConstraintCreateUpVector(int body) {
    return createJoint(body, 0, kUpVectorJoint, [](const NewtonBody* child, const NewtonBody*) {
        return NewtonConstraintCreateUpVector(worldHandle, &vectorRegister(1).x, child);
    });
}

void KWZ_NewtonDestroyJoint(int joint) {
    if (!checkJoint(joint)) return;
    NewtonDestroyJoint(worldHandle, engineJoint(joint));
    resetJoint(jointTable[joint]);
}

int KWZ_JointExist(int joint) { return inTable(joint) ? jointTable[joint].inUse : 0; }

int KWZ_NewtonJointGetCollisionState(int joint) {
    if (!checkJoint(joint)) return kFailedInt;
    return NewtonJointGetCollisionState(engineJoint(joint));
}

void KWZ_NewtonJointSetCollisionState(int joint, int state) {
    if (!checkJoint(joint)) return;
    NewtonJointSetCollisionState(engineJoint(joint), state);
}
