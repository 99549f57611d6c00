// The body table: one BodyRecord per body identifier.
#pragma once

#include <cstdint>

#include "math/vector4.h"
#include "newton_api.h"

namespace kwz {

constexpr int kBodyTableSize = 4096;
// Returned by lookups that find no body entry: one past the last identifier.
constexpr int kNoBody = kBodyTableSize;

struct BodyRecord {
    uint8_t inUse = 0;
    int object = 0;
    NewtonBody* newtonBody = nullptr;
    int forceMode = 0;
    Vector4 gravity{0, 0, 0, 1};
    Vector4 torque{0, 0, 0, 1};
    int activeState = -1;
    int buoyancy = 0;
    Vector4 buoyancyPlane{0, 0, 0, 0};
    float liquidDensity = 0;
    float liquidLinearViscosity = 0;
    float liquidAngularViscosity = 0;
    Vector4 liquidGravity{0, 0, 0, 0};
};

extern BodyRecord bodyTable[kBodyTableSize];

// Back to the start-up values, except the own-liquid fields.
void resetBody(BodyRecord& record);
// Resets entry id ahead of its engine body's end, the destructor callback
// request included: the callback will no longer find the entry.
void releaseBodyEntry(int id);

// The entry whose engine body this is, or null. Bodies made for rag-doll
// bones carry the engine's user data, not an entry, so the user data is
// trusted only when it points at an entry that holds this very body.
BodyRecord* recordOf(const NewtonBody* body);

// The lowest identifier whose entry holds the engine body, in use or not;
// kNoBody when none does. Found through the user data where it can be.
int bodyIdOf(const NewtonBody* body);

// The engine body of a defined identifier (after the body check).
inline NewtonBody* engineBody(int id) { return bodyTable[id].newtonBody; }

}  // namespace kwz
