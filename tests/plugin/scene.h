// Small scene builders for plug-in tests, written as a BASIC program would
// make its bodies.
#pragma once

#include "host/objects.h"
#include "plugin_harness.h"

namespace kwz_test {

constexpr float kStep = 1.0f / 60.0f;

struct Vec4 {
    float x, y, z, w;
};

inline Vec4 readRegister(Plugin& kwz, int i) {
    return {kwz.callF("KWZ_GetVector_X", i), kwz.callF("KWZ_GetVector_Y", i), kwz.callF("KWZ_GetVector_Z", i),
            kwz.callF("KWZ_GetVector_W", i)};
}

inline Vec4 bodyPosition(Plugin& kwz, int body) {
    kwz.call("KWZ_BodyGetPosition", body);
    return readRegister(kwz, 1);
}

inline Vec4 bodyVelocity(Plugin& kwz, int body) {
    kwz.call("KWZ_NewtonBodyGetVelocity", body);
    return readRegister(kwz, 1);
}

// A box body of the given sizes and mass (0: static) at a position, with the
// solid box inertia, the transform callback and, for moving bodies, the
// standard gravity. object, when non-zero, is made and bound.
inline int makeBox(Plugin& kwz, float sx, float sy, float sz, float mass, float x, float y, float z, int object = 0) {
    int collision = static_cast<int>(kwz.call("KWZ_NewtonCreateBox", sx, sy, sz));
    int body = static_cast<int>(kwz.call("KWZ_NewtonCreateBody", collision));
    kwz.call("KWZ_NewtonReleaseCollision", collision);
    if (object != 0) {
        hostMakeObjectBox(object, sx, sy, sz);
        kwz.call("KWZ_BodySetDBProData", body, object);
        kwz.call("KWZ_NewtonBodySetTransformCallback", body);
    }
    if (mass > 0) {
        kwz.call("KWZ_CalculateMIBoxSolid", mass, sx, sy, sz);
        kwz.call("KWZ_NewtonBodySetMassMatrix", body, mass);
        kwz.call("KWZ_NewtonBodySetForceAndTorqueCallback", body);
    }
    kwz.call("KWZ_BuildMatrix", 0.0f, 0.0f, 0.0f, x, y, z);
    kwz.call("KWZ_NewtonBodySetMatrix", body);
    return body;
}

// The floor of most scenes: a static 20 x 1 x 20 box whose top is at y = 0.
inline int makeFloor(Plugin& kwz) { return makeBox(kwz, 20.0f, 1.0f, 20.0f, 0.0f, 0.0f, -0.5f, 0.0f); }

inline void step(Plugin& kwz, int frames) {
    for (int i = 0; i < frames; ++i) kwz.call("KWZ_NewtonUpdate", kStep);
}

}  // namespace kwz_test
