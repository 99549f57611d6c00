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

// Shared by every helper below; main must load it before the first call, since call looks its
// commands up here.
NativePlugin plugin;

// The constructors are implicit so a braced list can mix ints and floats. The C++ type alone picks
// the letter, and so the table row: 1 becomes L, 1.0f becomes F.
struct Arg {
    char letter;
    uint32_t word;
    Arg(int v) : letter('L'), word(static_cast<uint32_t>(v)) {}
    Arg(float v) : letter('F'), word(kwz_native::bitsOf(v)) {}
};

// The zeroed letters array doubles as the string terminator, so a call may pass at most seven
// arguments. {body, mass} gives "LF" with the float's bits in the second word. An unmatched name
// or signature ends the program.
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

// Reinterprets the returned word's bits as a float; a numeric cast would give a wrong value.
float callF(const char* name, std::initializer_list<Arg> args = {}) { return kwz_native::floatOf(call(name, args)); }

// A body for a DBPro object: box (diameter 0) or sphere, mass 0 for static.
int makeBody(int object, float sx, float sy, float sz, float diameter, float mass, float x, float y, float z) {
    int collision;
    if (diameter > 0) {
        hostMakeObjectSphere(object, diameter);
        // The object takes a diameter but the collision a radius: 0.6 becomes 0.3.
        collision = static_cast<int>(call("KWZ_NewtonCreateSphere", {diameter / 2}));
        call("KWZ_CalculateMISphereSolid", {mass, diameter / 2});
    } else {
        hostMakeObjectBox(object, sx, sy, sz);
        collision = static_cast<int>(call("KWZ_NewtonCreateBox", {sx, sy, sz}));
        call("KWZ_CalculateMIBoxSolid", {mass, sx, sy, sz});
    }
    int body = static_cast<int>(call("KWZ_NewtonCreateBody", {collision}));
    // Only after the body exists: it then holds its own reference, so dropping the caller's leaves
    // the shape alive until the body lets go.
    call("KWZ_NewtonReleaseCollision", {collision});
    call("KWZ_BodySetDBProData", {body, object});
    call("KWZ_NewtonBodySetDestructorCallback", {body});
    call("KWZ_NewtonBodySetTransformCallback", {body});
    call("KWZ_NewtonBodySetAutoactiveCallback", {body});
    // A new body starts static with mass 0, so the floor skips both calls.
    if (mass > 0) {
        call("KWZ_NewtonBodySetMassMatrix", {body, mass});
        call("KWZ_NewtonBodySetForceAndTorqueCallback", {body});
    }
    // Tilts differ per object: object 2 gets 20 and 40, the floor stays level.
    float tilt = mass > 0 ? 10.0f * object : 0.0f;
    call("KWZ_BuildMatrix", {tilt, 2 * tilt, 0.0f, x, y, z});
    // Takes only the body, not a matrix, so it must directly follow the KWZ_BuildMatrix call.
    call("KWZ_NewtonBodySetMatrix", {body});
    return body;
}

void printObjects(int frame, int count) {
    std::printf("frame %3d\n", frame);
    for (int object = 1; object <= count; ++object) {
        float p[3], a[3];
        hostObjectPosition(object, p);
        hostObjectAngles(object, a);
        std::printf("  object %d  position (%6.2f %6.2f %6.2f)  angles (%7.1f %7.1f %7.1f)\n", object, p[0], p[1], p[2],
                    a[0], a[1], a[2]);
    }
}

}  // namespace

int main() {
    hostInstall();
    if (!plugin.load(KWZ_PLUGIN_PATH)) {
        std::fprintf(stderr, "demo: cannot load the plug-in: %s\n", plugin.error().c_str());
        return 1;
    }
    std::printf("KWZ %g: %zu commands. Boxes and spheres fall onto a floor.\n", callF("KWZ_GetVersion"),
                plugin.rows().size());
    std::printf("Objects 1-3 are boxes, 4-5 spheres, 6 the floor; position (x y z) and angles in degrees.\n");

    call("KWZ_NewtonCreate");
    int group = static_cast<int>(call("KWZ_NewtonMaterialGetDefaultGroupID"));
    // No body here is assigned another group, so pairing the default group with itself covers them
    // all.
    call("KWZ_NewtonMaterialSetCollisionCallback", {group, group});

    const int objects = 6;
    // Indexed by object number; slot 0 stays unused.
    int bodies[objects + 1];
    // Height 1 centred at -0.5 puts the floor's top at y = 0.
    bodies[6] = makeBody(6, 20, 1, 20, 0, 0, 0.0f, -0.5f, 0.0f);
    bodies[1] = makeBody(1, 1, 1, 1, 0, 1, -2.0f, 2.0f, 0.0f);
    bodies[2] = makeBody(2, 1.5f, 0.5f, 1, 0, 2, 0.0f, 4.0f, 0.5f);
    bodies[3] = makeBody(3, 1, 1, 1, 0, 1, 2.0f, 6.0f, -0.5f);
    bodies[4] = makeBody(4, 0, 0, 0, 1.0f, 1, -1.0f, 8.0f, 1.0f);
    bodies[5] = makeBody(5, 0, 0, 0, 0.6f, 0.5f, 1.0f, 3.0f, 1.0f);

    // Keeps the report to each object's first contact with the floor, even if it bounces.
    bool landed[objects] = {};
    for (int frame = 1; frame <= 240; ++frame) {
        // 240 updates of 1/60 s simulate four seconds.
        call("KWZ_NewtonUpdate", {1.0f / 60.0f});
        for (int object = 1; object < objects; ++object) {
            int record = static_cast<int>(call("KWZ_GetCollision", {bodies[object], bodies[6]}));
            if (record == 0 || landed[object]) continue;
            landed[object] = true;
            // Must precede the vector reads below, which take the position from vector 1 and the
            // normal and speed from vector 2.
            call("KWZ_GetCollisionData", {record});
            std::printf("frame %3d: object %d lands at (%.2f, %.2f, %.2f), normal (%.2f, %.2f, %.2f), speed %.2f\n",
                        frame, object, callF("KWZ_GetVector_X", {1}), callF("KWZ_GetVector_Y", {1}),
                        callF("KWZ_GetVector_Z", {1}), callF("KWZ_GetVector_X", {2}), callF("KWZ_GetVector_Y", {2}),
                        callF("KWZ_GetVector_Z", {2}), callF("KWZ_GetVector_W", {2}));
        }
        if (frame % 30 == 0) printObjects(frame, objects - 1);
    }
    for (int object = 1; object < objects; ++object) {
        std::printf("object %d is %s\n", object, call("KWZ_BodyActive", {bodies[object]}) == 0 ? "asleep" : "moving");
    }
    call("KWZ_NewtonDestroy");
    return 0;
}
