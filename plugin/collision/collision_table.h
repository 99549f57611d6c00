// The collision table: one CollisionRecord per collision identifier.
#pragma once

#include <cstdint>

#include "newton_api.h"

namespace kwz {

constexpr int kCollisionTableSize = 4096;

struct CollisionRecord {
    uint8_t inUse = 0;
    NewtonCollision* newtonCollision = nullptr;
};

extern CollisionRecord collisionTable[kCollisionTableSize];

void resetCollision(CollisionRecord& record);

// Enters a new engine shape in the lowest free entry and returns its
// identifier. When the table is full the shape is released, the error box
// is shown and the result is -1.
int claimCollision(NewtonCollision* collision);

}  // namespace kwz
