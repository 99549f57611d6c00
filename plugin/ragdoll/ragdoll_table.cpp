#include "ragdoll/ragdoll_table.h"

namespace kwz {

RagDollRecord ragDollTable[kRagDollTableSize];
BoneRecord boneTable[kBoneTableSize];

void clearRagDollTables() {
    for (RagDollRecord& record : ragDollTable) record = RagDollRecord();
    for (BoneRecord& record : boneTable) record = BoneRecord();
}

}  // namespace kwz
