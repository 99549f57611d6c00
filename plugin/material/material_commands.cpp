// Material groups and their default pair behaviour, handed to the engine as
// received: no clamping, no conversion.
#include "frame/frame.h"
#include "frame/world.h"
#include "resources/commands.h"

using namespace kwz;

// The world check guards worldHandle in each command here. Without a world the engine is not
// called and the result is kFailedInt, which must not be used as a group.
int KWZ_NewtonMaterialGetDefaultGroupID() {
    return checkWorld() ? NewtonMaterialGetDefaultGroupID(worldHandle) : kFailedInt;
}

int KWZ_NewtonMaterialCreateGroupID() { return checkWorld() ? NewtonMaterialCreateGroupID(worldHandle) : kFailedInt; }

// Like the setters below, this returns nothing, so the caller gets no result that shows a failed
// world check.
void KWZ_NewtonMaterialDestroyAllGroupID() {
    if (checkWorld()) NewtonMaterialDestroyAllGroupID(worldHandle);
}

void KWZ_NewtonMaterialSetDefaultCollidable(int groupA, int groupB, int state) {
    if (checkWorld()) NewtonMaterialSetDefaultCollidable(worldHandle, groupA, groupB, state);
}

// The static coefficient comes before the kinetic one, and the two are not compared: a kinetic
// value above the static one goes through as well.
void KWZ_NewtonMaterialSetDefaultFriction(int groupA, int groupB, float staticFriction, float kineticFriction) {
    if (checkWorld()) NewtonMaterialSetDefaultFriction(worldHandle, groupA, groupB, staticFriction, kineticFriction);
}

void KWZ_NewtonMaterialSetDefaultElasticity(int groupA, int groupB, float elasticity) {
    if (checkWorld()) NewtonMaterialSetDefaultElasticity(worldHandle, groupA, groupB, elasticity);
}

void KWZ_NewtonMaterialSetDefaultSoftness(int groupA, int groupB, float softness) {
    if (checkWorld()) NewtonMaterialSetDefaultSoftness(worldHandle, groupA, groupB, softness);
}
