// Spheres, boxes and compounds, and their release.
#include "collision/collision_table.h"
#include "collision/compound_array.h"
#include "frame/frame.h"
#include "frame/world.h"
#include "math/registers.h"
#include "platform/platform.h"
#include "resources/commands.h"

namespace kwz {

// Shared by the compound commands; slots at or beyond count are leftovers and are not read.
CompoundArray compoundArray;

// Compacts in place: kept never runs ahead of i, so a slot is read before it can be overwritten,
// and the order survives. Removing A from A, B, A, C moves B and C to slots 0 and 1 and count
// drops from 4 to 2.
void removeFromCompoundArray(const NewtonCollision* shape) {
    int kept = 0;
    for (int i = 0; i < compoundArray.count; ++i) {
        if (compoundArray.shapes[i] != shape) compoundArray.shapes[kept++] = compoundArray.shapes[i];
    }
    // Clears the vacated tail, slots 2 and 3 in that example; the loop needs the old count, so
    // count is lowered after it.
    for (int i = kept; i < compoundArray.count; ++i) compoundArray.shapes[i] = nullptr;
    compoundArray.count = kept;
}

void clearCompoundArray() { compoundArray = CompoundArray(); }

}  // namespace kwz

using namespace kwz;

namespace {

// The matrix register as the shape's offset when useMatrix is positive.
const float* offsetMatrix(int useMatrix) { return useMatrix > 0 ? matrixRegister.data() : nullptr; }

int createSphere(float radius, int useMatrix) {
    // A missing world and a full table both give the caller -1, the latter through claimCollision.
    if (!checkWorld()) return kFailedInt;
    return claimCollision(NewtonCreateSphere(worldHandle, radius, offsetMatrix(useMatrix)), CollisionKind::Sphere);
}

int createBox(float x, float y, float z, int useMatrix) {
    if (!checkWorld()) return kFailedInt;
    return claimCollision(NewtonCreateBox(worldHandle, x, y, z, offsetMatrix(useMatrix)), CollisionKind::Box);
}

}  // namespace

int KWZ_NewtonCreateSphere(float radius) { return createSphere(radius, 0); }
int KWZ_NewtonCreateSphere(float radius, int useMatrix) { return createSphere(radius, useMatrix); }

// Without size arguments, x, y and z come from vector register 1 as it stands at the call.
int KWZ_NewtonCreateBox() { return createBox(vectorRegister(1).x, vectorRegister(1).y, vectorRegister(1).z, 0); }
int KWZ_NewtonCreateBox(int useMatrix) {
    return createBox(vectorRegister(1).x, vectorRegister(1).y, vectorRegister(1).z, useMatrix);
}
int KWZ_NewtonCreateBox(float x, float y, float z) { return createBox(x, y, z, 0); }
int KWZ_NewtonCreateBox(float x, float y, float z, int useMatrix) { return createBox(x, y, z, useMatrix); }

// Only the count goes back to zero; later additions overwrite the old slots from index 0.
void KWZ_StartCompoundCollision() { compoundArray.count = 0; }

void KWZ_AddCollisionToArray(int collision) {
    if (!checkCollision(collision)) return;
    if (compoundArray.count == kCompoundArraySize) {
        platform::showErrorBox("Compound collision array is full (%d shapes)!", kCompoundArraySize);
        return;
    }
    // Stores the engine pointer, not the identifier, and accepts the same shape more than once.
    compoundArray.shapes[compoundArray.count++] = collisionTable[collision].newtonCollision;
}

int KWZ_NewtonCreateCompoundCollision() {
    if (!checkWorld()) return kFailedInt;
    // The array keeps its contents, so another call without a new start passes the same shapes
    // again.
    return claimCollision(NewtonCreateCompoundCollision(worldHandle, compoundArray.count, compoundArray.shapes),
                          CollisionKind::Compound);
}

void KWZ_NewtonReleaseCollision(int collision) {
    if (!checkCollision(collision)) return;
    CollisionRecord& record = collisionTable[collision];
    NewtonReleaseCollision(worldHandle, record.newtonCollision);
    // Needs the pointer still held in the record, so it must run before resetCollision clears it
    // and frees the identifier for reuse.
    removeFromCompoundArray(record.newtonCollision);
    resetCollision(record);
}
