// The contact table: one record per touching pair of the last update.
#pragma once

#include <cstdint>

#include "math/vector4.h"

namespace kwz {

constexpr int kContactTableSize = 1024;

struct ContactRecord {
    uint8_t inUse = 0;
    int body0 = 0;
    int body1 = 0;
    Vector4 position{0, 0, 0, 1};
    Vector4 normal{0, 0, 0, 1};
    Vector4 tangentDir0{0, 0, 0, 1};
    Vector4 tangentDir1{0, 0, 0, 1};
    float normalSpeed = 0;
    float tangentSpeed0 = 0;
    float tangentSpeed1 = 0;
};

extern ContactRecord contactTable[kContactTableSize];

// Takes the lowest free record (1..1023) and marks it in use; null when all
// are in use.
ContactRecord* takeContact();
// Resets a record, which frees it.
void releaseContact(ContactRecord& record);

// Resets the records in use (before every update).
void clearContactsInUse();
// Resets records 1 to 1023 (when the world is destroyed).
void clearAllContacts();

}  // namespace kwz
