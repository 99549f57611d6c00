// Scenes run through the exported commands in both builds. The native
// reference test and the Wine host both hold their results against the words
// of reference_words.h, which the native build wrote, so KWZ.dll and
// Newton.dll built by the other toolchain must compute exactly what the
// native build does. Plugin is any harness with call(name, args...)
// returning the 32-bit result.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "host/objects.h"

namespace reference {

struct MatrixCase {
    float angles[3];  // degrees
    float position[3];
};

// Angles in every quadrant, one at the y = 90 degree edge, one past 180.
inline const MatrixCase kMatrixCases[] = {
    {{30.0f, 45.0f, 60.0f}, {1.0f, 2.0f, 3.0f}},
    {{-170.0f, 12.5f, 123.4f}, {-4.25f, 0.0f, 1e6f}},
    {{0.0f, 90.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    {{271.0f, -33.3f, -0.001f}, {1e-3f, -7.5f, 65536.0f}},
};
constexpr int kMatrixCaseCount = sizeof kMatrixCases / sizeof kMatrixCases[0];

// The four vector registers, x to w each, as words.
template <typename Plugin>
std::vector<uint32_t> vectorRegisters(Plugin& kwz) {
    static const char* const kGetters[] = {"KWZ_GetVector_X", "KWZ_GetVector_Y", "KWZ_GetVector_Z", "KWZ_GetVector_W"};
    std::vector<uint32_t> words;
    for (int r = 1; r <= 4; ++r) {
        for (const char* getter : kGetters) words.push_back(kwz.call(getter, r));
    }
    return words;
}

template <typename Plugin>
std::vector<uint32_t> builtMatrix(Plugin& kwz, const MatrixCase& c) {
    kwz.call("KWZ_BuildMatrix", c.angles[0], c.angles[1], c.angles[2], c.position[0], c.position[1], c.position[2]);
    kwz.call("KWZ_GetMatrix");
    return vectorRegisters(kwz);
}


// A unit box of mass 1, tilted, dropped from y = 3 onto a static 20 x 1 x 20
// floor whose top is at y = 0 and stepped at 60 Hz; the box is DBPro object
// 2, the floor object 1.
constexpr int kSceneFrames = 180;
constexpr int kSceneSampleEvery = 15;

// The words of one run, in this order.
struct SceneWords {
    std::vector<uint32_t> positions;     // KWZ_BodyGetPosition x, y, z every kSceneSampleEvery frames
    std::vector<uint32_t> rotation;      // KWZ_BodyGetRotation x, y, z at the end (degrees)
    std::vector<uint32_t> objectPlace;   // object 2's position and angles at the end, from the host
};

template <size_t N>
std::vector<uint32_t> wordList(const uint32_t (&words)[N]) {
    return {words, words + N};
}

inline std::vector<uint32_t> wordsOf(const float* values, int count) {
    std::vector<uint32_t> words(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) std::memcpy(&words[static_cast<size_t>(i)], &values[i], 4);
    return words;
}

template <typename Plugin>
std::vector<uint32_t> register1(Plugin& kwz) {
    return {kwz.call("KWZ_GetVector_X"), kwz.call("KWZ_GetVector_Y"), kwz.call("KWZ_GetVector_Z")};
}

template <typename Plugin>
int makeBox(Plugin& kwz, float x, float y, float z) {
    return static_cast<int>(kwz.call("KWZ_NewtonCreateBox", x, y, z));
}

template <typename Plugin>
SceneWords fallingBox(Plugin& kwz) {
    hostMakeObjectBox(1, 20.0f, 1.0f, 20.0f);
    hostMakeObjectBox(2, 1.0f, 1.0f, 1.0f);
    kwz.call("KWZ_NewtonCreate");

    int floor = static_cast<int>(kwz.call("KWZ_NewtonCreateBody", makeBox(kwz, 20.0f, 1.0f, 20.0f)));
    kwz.call("KWZ_BodySetDBProData", floor, 1);
    kwz.call("KWZ_BuildMatrix", 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f);
    kwz.call("KWZ_NewtonBodySetMatrix", floor);

    int box = static_cast<int>(kwz.call("KWZ_NewtonCreateBody", makeBox(kwz, 1.0f, 1.0f, 1.0f)));
    kwz.call("KWZ_BodySetDBProData", box, 2);
    kwz.call("KWZ_NewtonBodySetTransformCallback", box);
    kwz.call("KWZ_CalculateMIBoxSolid", 1.0f, 1.0f, 1.0f, 1.0f);
    kwz.call("KWZ_NewtonBodySetMassMatrix", box, 1.0f);
    kwz.call("KWZ_NewtonBodySetForceAndTorqueCallback", box);
    kwz.call("KWZ_BuildMatrix", 15.0f, 30.0f, 5.0f, 0.25f, 3.0f, -0.5f);
    kwz.call("KWZ_NewtonBodySetMatrix", box);

    SceneWords words;
    for (int frame = 1; frame <= kSceneFrames; ++frame) {
        kwz.call("KWZ_NewtonUpdate", 1.0f / 60.0f);
        if (frame % kSceneSampleEvery != 0) continue;
        kwz.call("KWZ_BodyGetPosition", box);
        for (uint32_t w : register1(kwz)) words.positions.push_back(w);
    }
    kwz.call("KWZ_BodyGetRotation", box);
    words.rotation = register1(kwz);
    float place[6];
    hostObjectPosition(2, place);
    hostObjectAngles(2, place + 3);
    words.objectPlace = wordsOf(place, 6);
    kwz.call("KWZ_NewtonDestroy");
    return words;
}

}  // namespace reference
