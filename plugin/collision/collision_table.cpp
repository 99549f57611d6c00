#include "collision/collision_table.h"

#include "frame/frame.h"
#include "frame/world.h"
#include "platform/platform.h"

namespace kwz {

CollisionRecord collisionTable[kCollisionTableSize];

void resetCollision(CollisionRecord& record) { record = CollisionRecord(); }

int claimCollision(NewtonCollision* collision) {
    for (int id = 1; id < kCollisionTableSize; ++id) {
        CollisionRecord& record = collisionTable[id];
        if (record.inUse == 0) {
            record.inUse = 1;
            record.newtonCollision = collision;
            return id;
        }
    }
    NewtonReleaseCollision(worldHandle, collision);
    platform::showErrorBox("Collision Data table is full!");
    return kFailedInt;
}

}  // namespace kwz
