#include "collision/collision_table.h"

namespace kwz {

CollisionRecord collisionTable[kCollisionTableSize];

void resetCollision(CollisionRecord& record) { record = CollisionRecord(); }

}  // namespace kwz
