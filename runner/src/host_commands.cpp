#include "host_commands.h"

#include "host/objects.h"
#include "machine.h"

namespace kwzrun {
namespace {

using Args = const std::vector<Value>&;

// DBPro stops a program that uses an object number it cannot: below 1, a
// make on a number in use, or any other command on a missing object.
bool legalNumber(Machine& m, int32_t id) {
    if (id >= 1) return true;
    return m.fail("object number " + std::to_string(id) + " is illegal");
}

bool existingObject(Machine& m, int32_t id) {
    if (!legalNumber(m, id)) return false;
    if (hostObjectExists(id)) return true;
    return m.fail("object " + std::to_string(id) + " does not exist");
}

bool newObject(Machine& m, int32_t id) {
    if (!legalNumber(m, id)) return false;
    if (!hostObjectExists(id)) return true;
    return m.fail("object " + std::to_string(id) + " already exists");
}

bool sync(Machine& m, Args, Value&) {
    m.sync();
    return true;
}

bool ignore(Machine&, Args, Value&) { return true; }

bool syncRate(Machine& m, Args a, Value&) {
    if (a[0].i < 0) return m.fail("sync rate cannot be negative");
    m.setFrameRate(a[0].i);
    return true;
}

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
    hostColorObject(a[0].i, static_cast<unsigned>(a[1].i));
    return true;
}

bool objectExist(Machine&, Args a, Value& r) {
    r = Value::ofInt(a[0].i >= 1 && hostObjectExists(a[0].i) ? 1 : 0);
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

void addHostCommands(Catalog& catalog) {
    catalog.add(nativeRow("sync", "0", sync));
    catalog.add(nativeRow("sync on", "0", ignore));
    catalog.add(nativeRow("sync off", "0", ignore));
    catalog.add(nativeRow("sync rate", "L", syncRate));
    catalog.add(nativeRow("wait key", "0", ignore));
    catalog.add(nativeRow("wait", "L", ignore));
    catalog.add(nativeRow("make object box", "LFFF", makeBox));
    catalog.add(nativeRow("make object cube", "LF", makeCube));
    catalog.add(nativeRow("make object sphere", "LF", makeSphere));
    catalog.add(nativeRow("position object", "LFFF", positionObject));
    catalog.add(nativeRow("rotate object", "LFFF", rotateObject));
    catalog.add(nativeRow("delete object", "L", deleteObject));
    catalog.add(nativeRow("color object", "LL", colorObject));
    catalog.add(nativeRow("object exist[", "LL", objectExist));
    catalog.add(nativeRow("object position x[", "FL", objectAxis<Reading::Position, 0>));
    catalog.add(nativeRow("object position y[", "FL", objectAxis<Reading::Position, 1>));
    catalog.add(nativeRow("object position z[", "FL", objectAxis<Reading::Position, 2>));
    catalog.add(nativeRow("object angle x[", "FL", objectAxis<Reading::Angles, 0>));
    catalog.add(nativeRow("object angle y[", "FL", objectAxis<Reading::Angles, 1>));
    catalog.add(nativeRow("object angle z[", "FL", objectAxis<Reading::Angles, 2>));
}

}  // namespace kwzrun
