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

}  // namespace kwz
