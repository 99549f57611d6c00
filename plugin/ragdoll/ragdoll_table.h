// The rag-doll and bone tables.
#pragma once

#include <cstdint>

#include "math/vector4.h"
#include "newton_api.h"

namespace kwz {

constexpr int kRagDollTableSize = 4096;
constexpr int kBoneTableSize = 4095;
// boneIds and bodyIds entries; entries 1..127 hold bones, entry 0 never does.
constexpr int kBonesPerRagDoll = 128;

struct RagDollRecord {
    uint8_t inUse = 0;
    int ownGravity = 0;
    Vector4 gravity{0, 0, 0, 1};
    int boneCount = 0;
    int boneIds[kBonesPerRagDoll] = {};
    int bodyIds[kBonesPerRagDoll] = {};
    NewtonRagDoll* newtonRagDoll = nullptr;
};

struct BoneRecord {
    uint8_t inUse = 0;
    int object = 0;
    int limb = 0;
    int bodyId = 0;
    Matrix4 offset{Vector4(0, 0, 0, 1), Vector4(0, 0, 0, 1), Vector4(0, 0, 0, 1), Vector4(0, 0, 0, 1)};
    RagDollRecord* ragDoll = nullptr;
    NewtonRagDollBone* newtonBone = nullptr;
};

extern RagDollRecord ragDollTable[kRagDollTableSize];
extern BoneRecord boneTable[kBoneTableSize];

// Frees every rag-doll and bone entry; their engine objects end with the world.
void clearRagDollTables();

void resetRagDoll(RagDollRecord& record);
void resetBone(BoneRecord& record);

// The bone whose body entry is bodyId, or null.
BoneRecord* boneOfBody(int bodyId);
// The bone whose engine body this is, body entry or not, or null.
BoneRecord* boneOfEngineBody(const NewtonBody* body);

}  // namespace kwz
