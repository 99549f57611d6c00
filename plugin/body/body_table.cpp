#include "body/body_table.h"

namespace kwz {

BodyRecord bodyTable[kBodyTableSize];

void resetBody(BodyRecord& record) {
    BodyRecord fresh;
    fresh.liquidDensity = record.liquidDensity;
    fresh.liquidLinearViscosity = record.liquidLinearViscosity;
    fresh.liquidAngularViscosity = record.liquidAngularViscosity;
    fresh.liquidGravity = record.liquidGravity;
    record = fresh;
}

namespace {

int lowestHolder(const NewtonBody* body) {
    for (int id = 1; id < kBodyTableSize; ++id) {
        if (bodyTable[id].newtonBody == body) return id;
    }
    return kNoBody;
}

}  // namespace

// An engine body is held by one entry at most: every entry forgets its
// handle when the engine destroys the body. So the entry the user data
// names, when it holds the body, is also the lowest one that does.
BodyRecord* recordOf(const NewtonBody* body) {
    if (body == nullptr) return nullptr;
    uintptr_t userData = reinterpret_cast<uintptr_t>(NewtonBodyGetUserData(body));
    uintptr_t first = reinterpret_cast<uintptr_t>(&bodyTable[0]);
    uintptr_t offset = userData - first;
    if (userData >= first && offset < sizeof bodyTable && offset % sizeof(BodyRecord) == 0) {
        BodyRecord& entry = bodyTable[offset / sizeof(BodyRecord)];
        if (entry.newtonBody == body) return &entry;
    }
    int id = lowestHolder(body);
    return id != kNoBody ? &bodyTable[id] : nullptr;
}

int bodyIdOf(const NewtonBody* body) {
    BodyRecord* record = recordOf(body);
    return record != nullptr ? static_cast<int>(record - bodyTable) : kNoBody;
}

}  // namespace kwz
