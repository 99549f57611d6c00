// A small scene driven through the plug-in's exported commands, the way a
// BASIC program calls them: each call names a command and passes 32-bit
// words; the row of the command table with that name and those argument
// letters is the one called.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "host/objects.h"
#include "native_loader.h"

namespace {

using kwz_native::NativePlugin;

NativePlugin plugin;

struct Arg {
    char letter;
    uint32_t word;
    Arg(int v) : letter('L'), word(static_cast<uint32_t>(v)) {}
    Arg(float v) : letter('F'), word(kwz_native::bitsOf(v)) {}
};

uint32_t call(const char* name, std::initializer_list<Arg> args = {}) {
    char letters[8] = {};
    uint32_t words[8] = {};
    int n = 0;
    for (const Arg& a : args) {
        letters[n] = a.letter;
        words[n++] = a.word;
    }
    const kwz_native::Row* row = plugin.find(name, letters);
    if (row == nullptr) {
        std::fprintf(stderr, "demo: no command %s(%s)\n", name, letters);
        std::exit(1);
    }
    return NativePlugin::invoke(row->function, words, n);
}

float callF(const char* name, std::initializer_list<Arg> args = {}) { return kwz_native::floatOf(call(name, args)); }

void printRegister(const char* label, int i) {
    std::printf("%-28s (%g, %g, %g, %g)\n", label, callF("KWZ_GetVector_X", {i}), callF("KWZ_GetVector_Y", {i}),
                callF("KWZ_GetVector_Z", {i}), callF("KWZ_GetVector_W", {i}));
}

}  // namespace

int main() {
    hostInstall();
    if (!plugin.load(KWZ_PLUGIN_PATH)) {
        std::fprintf(stderr, "demo: cannot load the plug-in: %s\n", plugin.error().c_str());
        return 1;
    }
    std::printf("KWZ version %g, %zu commands\n", callF("KWZ_GetVersion"), plugin.rows().size());

    call("KWZ_NewtonCreate");
    call("KWZ_NewtonSetMinimumFrameRate", {120.0f});

    call("KWZ_SetVector", {1.0f, 2.0f, 3.0f});
    call("KWZ_SetVector", {2, 3.0f, 4.0f, 0.0f, 9.0f});
    call("KWZ_NormalizeVector", {2});
    printRegister("register 1:", 1);
    printRegister("register 2 normalised:", 2);

    call("KWZ_SetVector", {30.0f, 45.0f, 60.0f});
    call("KWZ_SetVectortoRadians");
    printRegister("(30, 45, 60) in radians:", 1);

    call("KWZ_BuildMatrix", {30.0f, 45.0f, 60.0f, 1.0f, 2.0f, 3.0f});
    call("KWZ_GetMatrix");
    for (int row = 1; row <= 4; ++row) {
        char label[32];
        std::snprintf(label, sizeof label, "matrix row %d:", row);
        printRegister(label, row);
    }
    call("KWZ_NewtonGetEulerAngle");
    call("KWZ_SetVectortoDegrees");
    printRegister("angles back, degrees:", 1);

    call("KWZ_CalculateMIBoxSolid", {12.0f, 1.0f, 2.0f, 3.0f});
    printRegister("box inertia (12; 1, 2, 3):", 1);
    call("KWZ_CalculateMISphereSolid", {10.0f, 1.0f});
    printRegister("sphere inertia (10; 1):", 1);

    callF("KWZ_GetElapsedTimeInSec");
    for (int frame = 0; frame < 3; ++frame) call("KWZ_NewtonUpdate", {1.0f / 60.0f});
    call("KWZ_NewtonUpdate");
    std::printf("%-28s %.6f s\n", "time since the measurement:", callF("KWZ_GetElapsedTimeInSec"));

    call("KWZ_NewtonDestroy");
    return 0;
}
