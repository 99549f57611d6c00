// The shapes collected for the next compound collision.
#pragma once

#include "newton_api.h"

namespace kwz {

constexpr int kCompoundArraySize = 20;

struct CompoundArray {
    NewtonCollision* shapes[kCompoundArraySize] = {};
    int count = 0;
};

extern CompoundArray compoundArray;

// Takes every copy of a released shape out of the array, so that it never
// reaches the engine again.
void removeFromCompoundArray(const NewtonCollision* shape);
// Empties the array when the world, and every shape in it, is destroyed.
void clearCompoundArray();

}  // namespace kwz
