// World lifecycle and stepping.
#include "frame/world.h"

#include <cstdlib>

#include "body/body_table.h"
#include "collision/collision_table.h"
#include "collision/compound_array.h"
#include "frame/frame.h"
#include "frame/frame_timer.h"
#include "joint/joint_table.h"
#include "material/contact_table.h"
#include "platform/platform.h"
#include "ragdoll/ragdoll_table.h"
#include "resources/commands.h"

namespace kwz {

NewtonWorld* worldHandle = nullptr;

bool checkWorld() {
    if (worldHandle != nullptr) return true;
    platform::showErrorBox("Newton world does not exist!");
    return false;
}

namespace {

// The world allocates from the C run-time heap.
void* allocateMemory(int sizeInBytes) { return std::malloc(static_cast<size_t>(sizeInBytes)); }
void releaseMemory(void* block, int) { std::free(block); }

void destroyWorld() {
    NewtonDestroy(worldHandle);
    worldHandle = nullptr;
    static_assert(kBodyTableSize == kJointTableSize && kBodyTableSize == kCollisionTableSize,
                  "entries are reset together, identifier by identifier");
    for (int id = 1; id < kBodyTableSize; ++id) {
        resetBody(bodyTable[id]);
        resetJoint(jointTable[id]);
        resetCollision(collisionTable[id]);
    }
    clearAllContacts();
    // The shapes gathered for a compound died with the world.
    clearCompoundArray();
    // Rag dolls and bones are engine objects of the world, gone with it.
    clearRagDollTables();
}

}  // namespace

// The version word 0x3F9D70A4.
constexpr float kVersion = 1.23f;

}  // namespace kwz

using namespace kwz;

void KWZ_NewtonCreate() {
    if (worldHandle != nullptr) destroyWorld();
    worldHandle = NewtonCreate(allocateMemory, releaseMemory);
}

void KWZ_NewtonDestroy() {
    if (!checkWorld()) return;
    destroyWorld();
}

void KWZ_NewtonSetMinimumFrameRate(float rate) {
    if (!checkWorld()) return;
    NewtonSetMinimumFrameRate(worldHandle, rate);
}

void KWZ_NewtonUpdate(float step) {
    if (!checkWorld()) return;
    clearContactsInUse();
    NewtonUpdate(worldHandle, step);
}

void KWZ_NewtonUpdate() {
    if (!checkWorld()) return;
    clearContactsInUse();
    NewtonUpdate(worldHandle, frameTimer.measure());
}

unsigned long KWZ_GetElapsedTimeInSec() { return floatResult(frameTimer.measure()); }

unsigned long KWZ_GetVersion() { return floatResult(kVersion); }
