/*
 * Provides the commands for 3D objects, the camera and the screen, and enters them in the catalog
 * under their names and signatures. A handler receives the machine, the evaluated arguments and a
 * place for its result; it returns false once the machine has been told of an error. Object
 * commands check the number first and then call the host, which holds the objects themselves.
 * Camera position and hidden object numbers are kept here instead, in state shared by the whole
 * process. Commands that would only draw or wait are accepted and do nothing.
 */
#include "host_commands.h"

#include <cmath>
#include <set>

#include "host/objects.h"
#include "machine.h"

namespace kwzrun {
namespace {

using Args = const std::vector<Value>&;

// DBPro stops a program that uses an object number it cannot: below 1, a
// make on a number in use, or any other command on a missing object.
bool legalNumber(Machine& m, int32_t id) {
    if (id >= 1) return true;
    return m.failNumbered(7006, "object number " + std::to_string(id));
}

// The range is tested before the host is asked, so object 0 fails with 7006 rather than as a
// missing object with 7008.
bool existingObject(Machine& m, int32_t id) {
    if (!legalNumber(m, id)) return false;
    if (hostObjectExists(id)) return true;
    return m.failNumbered(7008, "object " + std::to_string(id));
}

// The mirror image of existingObject: the make commands call it first, so that the host is not
// asked to make an object over one in use.
bool newObject(Machine& m, int32_t id) {
    if (!legalNumber(m, id)) return false;
    if (!hostObjectExists(id)) return true;
    return m.failNumbered(7007, "object " + std::to_string(id));
}

bool sync(Machine& m, Args, Value&) {
    m.sync();
    return true;
}

// Succeeds without reading its arguments, so "wait" and "wait key" return at once and a program
// runs on without a user.
bool ignore(Machine&, Args, Value&) { return true; }

bool syncRate(Machine& m, Args a, Value&) {
    // Zero is accepted and passed on; only values below it stop the program.
    if (a[0].i < 0) return m.fail("sync rate cannot be negative");
    m.setFrameRate(a[0].i);
    return true;
}

// Reads .i and .f without looking at the type a value carries, so the letters in the command's row
// must match the members used here: L for .i and F for .f. This goes for the other handlers too.
bool makeBox(Machine& m, Args a, Value&) {
    if (!newObject(m, a[0].i)) return false;
    hostMakeObjectBox(a[0].i, a[1].f, a[2].f, a[3].f);
    return true;
}

bool makeCube(Machine& m, Args a, Value&) {
    if (!newObject(m, a[0].i)) return false;
    hostMakeObjectCube(a[0].i, a[1].f);
    return true;
}

bool makeSphere(Machine& m, Args a, Value&) {
    if (!newObject(m, a[0].i)) return false;
    hostMakeObjectSphere(a[0].i, a[1].f);
    return true;
}

bool positionObject(Machine& m, Args a, Value&) {
    if (!existingObject(m, a[0].i)) return false;
    hostPositionObject(a[0].i, a[1].f, a[2].f, a[3].f);
    return true;
}

bool rotateObject(Machine& m, Args a, Value&) {
    if (!existingObject(m, a[0].i)) return false;
    hostRotateObject(a[0].i, a[1].f, a[2].f, a[3].f);
    return true;
}

bool deleteObject(Machine& m, Args a, Value&) {
    if (!existingObject(m, a[0].i)) return false;
    hostDeleteObject(a[0].i);
    return true;
}

bool colorObject(Machine& m, Args a, Value&) {
    if (!existingObject(m, a[0].i)) return false;
    // The colour is a bit pattern, so a negative Int is passed on with its bits unchanged: -1
    // becomes 4294967295.
    hostColorObject(a[0].i, static_cast<unsigned>(a[1].i));
    return true;
}

bool objectExist(Machine&, Args a, Value& r) {
    // Asking about a number below 1 is not an error here: the answer is 0, and the host is not
    // asked.
    r = Value::ofInt(a[0].i >= 1 && hostObjectExists(a[0].i) ? 1 : 0);
    return true;
}

// A program that asks this bundles the memblock library in DBPro, which
// the tree commands need to read an object's mesh.
bool memblockExist(Machine&, Args a, Value& r) {
    r = Value::ofInt(hostMemblockExists(a[0].i));
    return true;
}

template <int Axis>
bool rotateAxis(Machine& m, Args a, Value&) {
    if (!existingObject(m, a[0].i)) return false;
    float xyz[3];
    hostObjectAngles(a[0].i, xyz);
    xyz[Axis] = a[1].f;
    hostRotateObject(a[0].i, xyz[0], xyz[1], xyz[2]);
    return true;
}

// Along the object's own z axis: rotations about x, then y, then z.
bool moveObject(Machine& m, Args a, Value&) {
    if (!existingObject(m, a[0].i)) return false;
    float angles[3], position[3];
    hostObjectAngles(a[0].i, angles);
    hostObjectPosition(a[0].i, position);
    const double toRadians = 3.14159265358979323846 / 180.0;
    double cx = std::cos(angles[0] * toRadians), sx = std::sin(angles[0] * toRadians);
    double cy = std::cos(angles[1] * toRadians), sy = std::sin(angles[1] * toRadians);
    double cz = std::cos(angles[2] * toRadians), sz = std::sin(angles[2] * toRadians);
    // The z axis (0, 0, 1) after the three rotations, with length 1, so a[1] is the distance moved
    // and a negative one moves backwards. With all angles 0 it is (0, 0, 1); with y at 90 it is
    // (1, 0, 0), so moving 5 adds 5 to x.
    double forward[3] = {cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy};
    hostPositionObject(a[0].i, static_cast<float>(position[0] + forward[0] * a[1].f),
                       static_cast<float>(position[1] + forward[1] * a[1].f),
                       static_cast<float>(position[2] + forward[2] * a[1].f));
    return true;
}

// Headless, visibility and scale change no result a program can read but
// object visible.
std::set<int32_t>& hiddenObjects() {
    // Holds the numbers of hidden objects, so one that is absent counts as visible. Hiding or
    // showing twice in a row changes nothing more.
    static std::set<int32_t> hidden;
    return hidden;
}
template <bool Hide>
bool showObject(Machine& m, Args a, Value&) {
    if (!existingObject(m, a[0].i)) return false;
    if (Hide) {
        hiddenObjects().insert(a[0].i);
    } else {
        hiddenObjects().erase(a[0].i);
    }
    return true;
}
bool objectVisible(Machine& m, Args a, Value& r) {
    if (!existingObject(m, a[0].i)) return false;
    r = Value::ofInt(hiddenObjects().count(a[0].i) ? 0 : 1);
    return true;
}
// The factors are not used, but a missing object must still stop the program.
bool scaleObject(Machine& m, Args a, Value&) { return existingObject(m, a[0].i); }

// object size: the radius of the sphere around the object; object size x,
// y and z: its full lengths.
bool objectSize(Machine& m, Args a, Value& r) {
    if (!existingObject(m, a[0].i)) return false;
    float whd[3];
    hostObjectSize(a[0].i, whd);
    // Half the diagonal of the bounding box: lengths 2, 3 and 6 give sqrt(49) / 2, which is 3.5.
    double radius = 0.5 * std::sqrt(double(whd[0]) * whd[0] + double(whd[1]) * whd[1] + double(whd[2]) * whd[2]);
    // The diagonal would overstate a sphere, whose radius is half its width: 5 for a width of 10,
    // where the box formula gives about 8.66.
    if (hostObjectKind(a[0].i) == HOST_OBJECT_SPHERE) radius = 0.5 * whd[0];
    r = Value::ofFloat(static_cast<float>(radius));
    return true;
}
template <int Axis>
bool objectSizeAxis(Machine& m, Args a, Value& r) {
    if (!existingObject(m, a[0].i)) return false;
    float whd[3];
    hostObjectSize(a[0].i, whd);
    r = Value::ofFloat(whd[Axis]);
    return true;
}

// Kept so that "camera position x", y and z can return what "position camera" last set; the host
// is not told.
float cameraPosition[3] = {0.0f, 0.0f, 0.0f};
bool positionCamera(Machine&, Args a, Value&) {
    for (int i = 0; i < 3; ++i) cameraPosition[i] = a[static_cast<size_t>(i)].f;
    return true;
}
template <int Axis>
bool cameraAxis(Machine&, Args, Value& r) {
    r = Value::ofFloat(cameraPosition[Axis]);
    return true;
}

// Fixed answers, since "set display mode" is ignored and cannot change them.
constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;
bool screenWidth(Machine&, Args, Value& r) {
    r = Value::ofInt(kScreenWidth);
    return true;
}
bool screenHeight(Machine&, Args, Value& r) {
    r = Value::ofInt(kScreenHeight);
    return true;
}

enum class Reading { Position, Angles };

// The host functions are imported from a DLL on Windows, so they are chosen
// at run time rather than passed as template arguments.
template <Reading What, int Axis>
bool objectAxis(Machine& m, Args a, Value& r) {
    if (!existingObject(m, a[0].i)) return false;
    float xyz[3] = {0.0f, 0.0f, 0.0f};
    if (What == Reading::Position) {
        hostObjectPosition(a[0].i, xyz);
    } else {
        hostObjectAngles(a[0].i, xyz);
    }
    r = Value::ofFloat(xyz[Axis]);
    return true;
}

}  // namespace

// In a signature each letter is one parameter and "0" means none. A name ending in "[" gives a
// value, whose type is the first letter: "object visible[" with "LL" returns an Int and takes one.
// A letter that does not match its handler would make it read the wrong member.
void addHostCommands(Catalog& catalog) {
    catalog.add(nativeRow("sync", "0", sync));
    catalog.add(nativeRow("sync on", "0", ignore));
    catalog.add(nativeRow("sync off", "0", ignore));
    catalog.add(nativeRow("sync rate", "L", syncRate));
    catalog.add(nativeRow("wait key", "0", ignore));
    catalog.add(nativeRow("wait", "L", ignore));
    // The screen, the camera and text: headless, they draw nothing.
    catalog.add(nativeRow("set display mode", "LLL", ignore));
    // A second row under the same name adds another accepted argument count; parseCall picks
    // between them through chooseRow.
    catalog.add(nativeRow("set display mode", "LLLL", ignore));
    catalog.add(nativeRow("set window title", "S", ignore));
    catalog.add(nativeRow("autocam on", "0", ignore));
    catalog.add(nativeRow("autocam off", "0", ignore));
    catalog.add(nativeRow("backdrop on", "0", ignore));
    catalog.add(nativeRow("backdrop off", "0", ignore));
    catalog.add(nativeRow("color backdrop", "L", ignore));
    catalog.add(nativeRow("cls", "0", ignore));
    catalog.add(nativeRow("cls", "L", ignore));
    catalog.add(nativeRow("ink", "LL", ignore));
    catalog.add(nativeRow("text", "LLS", ignore));
    catalog.add(nativeRow("center text", "LLS", ignore));
    catalog.add(nativeRow("set text size", "L", ignore));
    // Not ignored like its neighbours, because the program can read the position back.
    catalog.add(nativeRow("position camera", "FFF", positionCamera));
    catalog.add(nativeRow("point camera", "FFF", ignore));
    catalog.add(nativeRow("camera position x[", "F", cameraAxis<0>));
    catalog.add(nativeRow("camera position y[", "F", cameraAxis<1>));
    catalog.add(nativeRow("camera position z[", "F", cameraAxis<2>));
    catalog.add(nativeRow("screen width[", "L", screenWidth));
    catalog.add(nativeRow("screen height[", "L", screenHeight));
    catalog.add(nativeRow("xrotate object", "LF", rotateAxis<0>));
    catalog.add(nativeRow("yrotate object", "LF", rotateAxis<1>));
    catalog.add(nativeRow("zrotate object", "LF", rotateAxis<2>));
    catalog.add(nativeRow("move object", "LF", moveObject));
    catalog.add(nativeRow("hide object", "L", showObject<true>));
    catalog.add(nativeRow("show object", "L", showObject<false>));
    catalog.add(nativeRow("object visible[", "LL", objectVisible));
    catalog.add(nativeRow("scale object", "LFFF", scaleObject));
    // This name begins the three below it; matchCommand tries longer names first, so the order of
    // these rows does not matter to it.
    catalog.add(nativeRow("object size[", "FL", objectSize));
    catalog.add(nativeRow("object size x[", "FL", objectSizeAxis<0>));
    catalog.add(nativeRow("object size y[", "FL", objectSizeAxis<1>));
    catalog.add(nativeRow("object size z[", "FL", objectSizeAxis<2>));
    catalog.add(nativeRow("make object box", "LFFF", makeBox));
    catalog.add(nativeRow("make object cube", "LF", makeCube));
    catalog.add(nativeRow("make object sphere", "LF", makeSphere));
    catalog.add(nativeRow("position object", "LFFF", positionObject));
    catalog.add(nativeRow("rotate object", "LFFF", rotateObject));
    catalog.add(nativeRow("delete object", "L", deleteObject));
    catalog.add(nativeRow("color object", "LL", colorObject));
    catalog.add(nativeRow("object exist[", "LL", objectExist));
    catalog.add(nativeRow("memblock exist[", "LL", memblockExist));
    catalog.add(nativeRow("object position x[", "FL", objectAxis<Reading::Position, 0>));
    catalog.add(nativeRow("object position y[", "FL", objectAxis<Reading::Position, 1>));
    catalog.add(nativeRow("object position z[", "FL", objectAxis<Reading::Position, 2>));
    catalog.add(nativeRow("object angle x[", "FL", objectAxis<Reading::Angles, 0>));
    catalog.add(nativeRow("object angle y[", "FL", objectAxis<Reading::Angles, 1>));
    catalog.add(nativeRow("object angle z[", "FL", objectAxis<Reading::Angles, 2>));
}

}  // namespace kwzrun
