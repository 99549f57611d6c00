/*
 * Hands out collision identifiers as indexes into a fixed table: claimCollision fills the first
 * free entry, and resetCollision makes an entry free again.
 */
#include "collision/collision_table.h"

#include "frame/frame.h"
#include "frame/world.h"
#include "platform/platform.h"

namespace kwz {

CollisionRecord collisionTable[kCollisionTableSize];

// Clears the in-use mark and the pointer together; the engine shape is not released here, so a
// caller that owns it must do that first.
void resetCollision(CollisionRecord& record) { record = CollisionRecord(); }

int claimCollision(NewtonCollision* collision, CollisionKind kind) {
    // Starts at 1, so identifier 0 is never given out and the highest is 4095.
    for (int id = 1; id < kCollisionTableSize; ++id) {
        CollisionRecord& record = collisionTable[id];
        if (record.inUse == 0) {
            record.inUse = 1;
            record.newtonCollision = collision;
            record.kind = kind;
            return id;
        }
    }
    NewtonReleaseCollision(worldHandle, collision);
    platform::showErrorBox("Collision Data table is full!");
    return kFailedInt;
}

bool checkTreeCollision(int collision) {
    // The range and in-use tests come first, so the kind is read only from a defined entry and a
    // failure shows one box.
    if (!checkCollision(collision)) return false;
    if (collisionTable[collision].kind == CollisionKind::Tree) return true;
    platform::showErrorBox("Collision Data %d is not a tree collision!", collision);
    return false;
}

}  // namespace kwz
