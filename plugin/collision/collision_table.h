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

}  // namespace kwz
