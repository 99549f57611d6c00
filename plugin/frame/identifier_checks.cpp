/*
 * Guards the tables against bad identifiers from the host program. Each public check computes a
 * yes or no from its table and passes it through check(), which shows the message on failure and
 * returns the answer unchanged, so a command can simply return on false.
 */
#include "body/body_table.h"
#include "collision/collision_table.h"
#include "frame/frame.h"
#include "joint/joint_table.h"
#include "platform/platform.h"
#include "ragdoll/ragdoll_table.h"

namespace kwz {
namespace {

// Size is deduced from the array, so the bound follows each table's own length. The range tests
// must stay in front of the table read: -1, the failure result of the value commands, is turned
// away before any indexing.
template <typename Record, int Size>
bool inUse(const Record (&table)[Size], int id) {
    return id >= 0 && id < Size && table[id].inUse == 1;
}

// The message is a format string whose single %d receives the identifier.
bool check(bool passed, const char* message, int id) {
    if (!passed) platform::showErrorBox(message, id);
    return passed;
}

// Looks at range and kind only; checkJoint is the one that reads the in-use mark.
bool jointKindIs(int joint, int kind) {
    return joint >= 0 && joint < kJointTableSize && jointTable[joint].kind == kind;
}

}  // namespace

// An entry whose body the engine destroyed without the destructor callback
// stays in use but holds no body: it counts as undefined.
bool checkBody(int body) {
    // The body pointer is read only after inUse has accepted the index, so the order of the two
    // tests matters.
    return check(inUse(bodyTable, body) && bodyTable[body].newtonBody != nullptr, "Rigid Body %d is not defined!", body);
}
bool checkJoint(int joint) { return check(inUse(jointTable, joint), "Joint %d is not defined!", joint); }
bool checkBallSocket(int joint) {
    return check(jointKindIs(joint, kBallSocketJoint), "Joint %d is not a ball-socket joint!", joint);
}
bool checkHinge(int joint) { return check(jointKindIs(joint, kHingeJoint), "Joint %d is not a hinge joint!", joint); }
bool checkSlider(int joint) { return check(jointKindIs(joint, kSliderJoint), "Joint %d is not a slider joint!", joint); }
bool checkCorkscrew(int joint) {
    return check(jointKindIs(joint, kCorkscrewJoint), "Joint %d is not a corkscrew joint!", joint);
}
bool checkUpVector(int joint) {
    return check(jointKindIs(joint, kUpVectorJoint), "Joint %d is not an upvector joint!", joint);
}
bool checkCollision(int collision) {
    return check(inUse(collisionTable, collision), "Collision Data %d is not defined!", collision);
}
// Rag dolls and bones have separate tables, so the same number can be valid in one and undefined
// in the other.
bool checkRagDoll(int ragDoll) { return check(inUse(ragDollTable, ragDoll), "RagDoll %d is not defined!", ragDoll); }
bool checkBone(int bone) { return check(inUse(boneTable, bone), "RagDoll bone %d is not defined!", bone); }

}  // namespace kwz
