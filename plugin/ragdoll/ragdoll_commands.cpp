// Rag-doll construction: creating and destroying rag dolls, adding bones
// with their body-table entries, limits, DBPro data, offsets and gravity.
#include "body/body_table.h"
#include "frame/frame.h"
#include "frame/world.h"
#include "math/registers.h"
#include "platform/platform.h"
#include "ragdoll/ragdoll_table.h"
#include "resources/commands.h"

namespace kwz {
namespace {

// Degrees to radians for bone limits: its own factor, a little below DegToRad.
constexpr float kBoneLimitFactor = 0.017452778f;

// The array bound is deduced, so one search serves the rag-doll, bone and body tables. It starts
// at 1 because 0 means "none" in parent, bodyId and bodyIds. The entry is not marked here: until
// the caller sets inUse, a second call returns the same one.
template <typename Record, int Size>
Record* lowestFree(Record (&table)[Size]) {
    for (int id = 1; id < Size; ++id) {
        if (table[id].inUse == 0) return &table[id];
    }
    return nullptr;
}

// Ids are positions in the table, so the pointer to ragDollTable[3] gives 3.
int ragDollId(const RagDollRecord* record) { return static_cast<int>(record - ragDollTable); }
int boneId(const BoneRecord* record) { return static_cast<int>(record - boneTable); }

// Bone entries are checked before the engine is asked, so a full table or
// a full rag doll makes nothing.
BoneRecord* boneEntryFor(const RagDollRecord& ragDoll) {
    // The new bone will go to boneCount + 1. With 126 bones it takes entry 127, the last one; with
    // 127 there is no entry left in boneIds and bodyIds.
    if (ragDoll.boneCount >= kBonesPerRagDoll - 1) {
        platform::showErrorBox("RagDoll %d has too many bones!", ragDollId(&ragDoll));
        return nullptr;
    }
    BoneRecord* bone = lowestFree(boneTable);
    if (bone == nullptr) platform::showErrorBox("RagDoll bone table is full!");
    return bone;
}

// Indexes the table directly, so parent must have passed checkBone first.
bool parentBelongsTo(int parent, const RagDollRecord& ragDoll) {
    if (boneTable[parent].ragDoll == &ragDoll) return true;
    platform::showErrorBox("RagDoll bone %d is not a bone of RagDoll %d!", parent, ragDollId(&ragDoll));
    return false;
}

// Needs bone.newtonBone set and boneCount already raised, since it asks the engine for the body
// and writes to the entry of the newest bone.
void enterBody(RagDollRecord& ragDoll, BoneRecord& bone) {
    BodyRecord* entry = lowestFree(bodyTable);
    // The bone keeps bodyId 0 and still works: the force callback then finds it through
    // boneOfEngineBody.
    if (entry == nullptr) return;
    entry->inUse = 1;
    entry->newtonBody = NewtonRagDollBoneGetBody(bone.newtonBone);
    int bodyId = static_cast<int>(entry - bodyTable);
    bone.bodyId = bodyId;
    ragDoll.bodyIds[ragDoll.boneCount] = bodyId;
}

}  // namespace
}  // namespace kwz

using namespace kwz;

int KWZ_NewtonCreateRagDoll() {
    if (!checkWorld()) return kFailedInt;
    RagDollRecord* record = lowestFree(ragDollTable);
    if (record == nullptr) {
        platform::showErrorBox("RagDoll table is full!");
        return kFailedInt;
    }
    record->newtonRagDoll = NewtonCreateRagDoll(worldHandle);
    record->inUse = 1;
    return ragDollId(record);
}

// The body and bone entries are freed first, while the record still lists them; resetting the
// record earlier would lose the ids and the engine handle.
void KWZ_NewtonDestroyRagDoll(int ragDoll) {
    if (!checkRagDoll(ragDoll)) return;
    RagDollRecord& record = ragDollTable[ragDoll];
    for (int k = 1; k <= record.boneCount; ++k) {
        // 0 marks a bone that got no body entry.
        if (record.bodyIds[k] != 0) releaseBodyEntry(record.bodyIds[k]);
        resetBone(boneTable[record.boneIds[k]]);
    }
    NewtonDestroyRagDoll(worldHandle, record.newtonRagDoll);
    resetRagDoll(record);
}

void KWZ_NewtonRagDollBegin(int ragDoll) {
    if (checkRagDoll(ragDoll)) NewtonRagDollBegin(ragDollTable[ragDoll].newtonRagDoll);
}

void KWZ_NewtonRagDollEnd(int ragDoll) {
    if (checkRagDoll(ragDoll)) NewtonRagDollEnd(ragDollTable[ragDoll].newtonRagDoll);
}

// Parent 0 adds a bone without a parent; another parent must be a bone of the same rag doll. The
// matrix register and vector register 1 are inputs too, so a program fills them before the call.
int KWZ_NewtonRagDollAddBone(int ragDoll, int parent, float mass) {
    if (!checkRagDoll(ragDoll)) return kFailedInt;
    RagDollRecord& record = ragDollTable[ragDoll];
    NewtonRagDollBone* parentBone = nullptr;
    if (parent != 0) {
        if (!checkBone(parent) || !parentBelongsTo(parent, record)) return kFailedInt;
        parentBone = boneTable[parent].newtonBone;
    }
    BoneRecord* bone = boneEntryFor(record);
    if (bone == nullptr) return kFailedInt;
    // The table entry itself is the bone's user data, which ragDollTransform reads back. Entries
    // never move, so the pointer holds as long as the table does.
    NewtonRagDollBone* newtonBone = NewtonRagDollAddBone(record.newtonRagDoll, parentBone, bone, mass,
                                                         matrixRegister.data(), &vectorRegister(1).x);
    if (newtonBone == nullptr) {
        platform::showErrorBox("RagDoll %d could not add a bone!", ragDoll);
        return kFailedInt;
    }
    // Marked only after the engine has returned a bone, so a failed call leaves the entry free.
    bone->inUse = 1;
    bone->newtonBone = newtonBone;
    bone->ragDoll = &record;
    // Raised before the id is stored, so the first bone lands in entry 1 and entry 0 stays empty.
    record.boneCount += 1;
    record.boneIds[record.boneCount] = boneId(bone);
    enterBody(record, *bone);
    return boneId(bone);
}

void KWZ_NewtonRagDollBoneSetLimits(int bone, float minConeAngle, float maxConeAngle, float maxTwistAngle) {
    if (!checkBone(bone)) return;
    // Registers 1 and 2 supply the two vectors, so both must be set beforehand. Angles come in
    // degrees: 90 becomes 90 * 0.017452778, about 1.57075.
    NewtonRagDollBoneSetLimits(boneTable[bone].newtonBone, &vectorRegister(1).x, minConeAngle * kBoneLimitFactor,
                               maxConeAngle * kBoneLimitFactor, maxTwistAngle * kBoneLimitFactor, &vectorRegister(2).x,
                               0.0f, 0.0f);
}

void KWZ_RagDollBoneSetDBProData(int bone, int object, int limb) {
    if (!checkBone(bone)) return;
    boneTable[bone].object = object;
    boneTable[bone].limb = limb;
}

void KWZ_RagDollBoneSetOffset(int bone) {
    // The inverse is taken once, here, so the transform callback only has to multiply. Later
    // changes to the matrix register do not reach the bone.
    if (checkBone(bone)) boneTable[bone].offset = matrixRegister.InverseRigid();
}

// 0 means the bone has no body entry; kFailedInt means the bone number itself was refused.
int KWZ_RagDollBoneGetBody(int bone) { return checkBone(bone) ? boneTable[bone].bodyId : kFailedInt; }

void KWZ_RagDollSetGravity(int ragDoll) {
    // Takes effect only while ownGravity is not 0, which the force callback command sets through
    // its mode.
    if (checkRagDoll(ragDoll)) ragDollTable[ragDoll].gravity = vectorRegister(1);
}

void KWZ_RagDollGetGravity(int ragDoll) {
    if (checkRagDoll(ragDoll)) vectorRegister(1) = ragDollTable[ragDoll].gravity;
}

int KWZ_RagDollExist(int ragDoll) {
    // Tests the range itself instead of calling checkRagDoll, so a program can probe any number
    // without an error box.
    return ragDoll >= 0 && ragDoll < kRagDollTableSize ? ragDollTable[ragDoll].inUse : 0;
}

int KWZ_RagDollBoneExist(int bone) { return bone >= 0 && bone < kBoneTableSize ? boneTable[bone].inUse : 0; }
