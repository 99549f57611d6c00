// The one physics world the plug-in drives.
#pragma once

#include "newton_api.h"

namespace kwz {

// Null until KWZ_NewtonCreate and again after KWZ_NewtonDestroy.
extern NewtonWorld* worldHandle;

// True when a world exists; otherwise shows the error box and is false.
bool checkWorld();

}  // namespace kwz
