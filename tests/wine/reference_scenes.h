// Scenes run through the exported commands in both builds. The native
// reference test and the Wine host both hold their results against the words
// below, which the native build produced, so KWZ.dll and Newton.dll built by
// the other toolchain must compute exactly what the native build does.
// Plugin is any harness with call(name, args...) returning the 32-bit result.
#pragma once

#include <cstdint>
#include <vector>

namespace reference {

struct MatrixCase {
    float angles[3];    // degrees
    float position[3];
    uint32_t bits[16];  // the matrix register, row by row, after KWZ_GetMatrix
};

// Angles in every quadrant, one at the y = 90 degree edge, one past 180.
inline const MatrixCase kMatrixCases[] = {
    {{30.0f, 45.0f, 60.0f}, {1.0f, 2.0f, 3.0f}, {
         0x3EB5050B, 0x3F1CC472, 0xBF3504EC, 0x00000000,
         0xBF12BEC1, 0x3F3D3C28, 0x3EB504F2, 0x00000000,
         0x3F3D3C22, 0x3E8F8758, 0x3F1CC479, 0x00000000,
         0x3F800000, 0x40000000, 0x40400000, 0x3F800000}},
    {{-170.0f, 12.5f, 123.4f}, {-4.25f, 0.0f, 1e6f}, {
         0xBF099512, 0x3F50A7BE, 0xBE5DA24E, 0x00000000,
         0x3F57C556, 0x3F02BFC3, 0xBE2D9A60, 0x00000000,
         0xBCE265E8, 0xBE8C0D6E, 0xBF76227A, 0x00000000,
         0xC0880000, 0x00000000, 0x49742400, 0x3F800000}},
    {{0.0f, 90.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {
         0x359A2217, 0x00000000, 0xBF800000, 0x00000000,
         0x00000000, 0x3F800000, 0x00000000, 0x00000000,
         0x3F800000, 0x00000000, 0x359A2217, 0x00000000,
         0x00000000, 0x00000000, 0x00000000, 0x3F800000}},
    {{271.0f, -33.3f, -0.001f}, {1e-3f, -7.5f, 65536.0f}, {
         0x3F55F77D, 0xB774BD32, 0x3F0C8CBC, 0x00000000,
         0x3F0C8747, 0x3C8EDD13, 0xBF55EF26, 0x00000000,
         0xBC1CABC0, 0x3F7FF609, 0x3C6EF1B3, 0x00000000,
         0x3A83126F, 0xC0F00000, 0x47800000, 0x3F800000}},
};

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

inline std::vector<uint32_t> expectedMatrix(const MatrixCase& c) { return {c.bits, c.bits + 16}; }

}  // namespace reference
