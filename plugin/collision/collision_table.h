// The collision table: one CollisionRecord per collision identifier.
#pragma once

#include <cstdint>

#include "newton_api.h"

namespace kwz {

constexpr int kCollisionTableSize = 4096;

// What made the engine shape: the tree commands accept trees only.
enum class CollisionKind : uint8_t { Sphere, Box, Compound, Tree };

struct CollisionRecord {
    uint8_t inUse = 0;
    NewtonCollision* newtonCollision = nullptr;
    CollisionKind kind = CollisionKind::Sphere;
};

extern CollisionRecord collisionTable[kCollisionTableSize];

void resetCollision(CollisionRecord& record);

// Enters a new engine shape in the lowest free entry and returns its
// identifier. When the table is full the shape is released, the error box
// is shown and the result is -1.
int claimCollision(NewtonCollision* collision, CollisionKind kind);

// checkCollision, and for a defined collision that is not a tree the error
// box "Collision Data %d is not a tree collision!" and false.
bool checkTreeCollision(int collision);

}  // namespace kwz
