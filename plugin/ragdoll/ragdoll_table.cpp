/*
 * Holds the fixed rag-doll and bone tables, returns entries to their defaults, and finds the bone
 * behind a body by scanning the bone table from entry 1.
 */
#include "ragdoll/ragdoll_table.h"

namespace kwz {

RagDollRecord ragDollTable[kRagDollTableSize];
BoneRecord boneTable[kBoneTableSize];

void clearRagDollTables() {
    for (RagDollRecord& record : ragDollTable) resetRagDoll(record);
    for (BoneRecord& record : boneTable) resetBone(record);
}

void resetRagDoll(RagDollRecord& record) { record = RagDollRecord(); }
void resetBone(BoneRecord& record) { record = BoneRecord(); }

BoneRecord* boneOfBody(int bodyId) {
    // Bones without a body entry hold 0, so a search for 0 would wrongly match one of them.
    if (bodyId == 0) return nullptr;
    for (int id = 1; id < kBoneTableSize; ++id) {
        if (boneTable[id].inUse == 1 && boneTable[id].bodyId == bodyId) return &boneTable[id];
    }
    return nullptr;
}

BoneRecord* boneOfEngineBody(const NewtonBody* body) {
    for (int id = 1; id < kBoneTableSize; ++id) {
        BoneRecord& bone = boneTable[id];
        // inUse is tested first, so the engine is asked only about bones in use.
        if (bone.inUse == 1 && NewtonRagDollBoneGetBody(bone.newtonBone) == body) return &bone;
    }
    return nullptr;
}

}  // namespace kwz
