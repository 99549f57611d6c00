// Gravity, torque and buoyancy: the force callback, the buoyancy plane
// callback, the standard gravity and liquid, and the per-body settings.
#include "body/forces.h"

#include "body/body_table.h"
#include "frame/frame.h"
#include "math/registers.h"
#include "resources/commands.h"

namespace kwz {

// The commands store settings in a body's entry or in the standard values, and the force callback
// reads them when the engine calls it, so a change takes effect at the next callback without a new
// installation. Storing a setting does not install the callback; the two callback commands do that
// and choose the mode. Gravity and torque are set first and buoyancy is added afterwards. Vectors
// travel through register 1, and register 2 where a command returns a liquid.
Vector4 standardGravity{0, -20, 0, 1};

// Works on a copy, so the stored setting keeps its per-unit values for the next callback. With
// mass 2, (0, -20, 0, 1) becomes (0, -40, 0, 1), while (0, -20, 0, 0) stays a plain force.
Vector4 perUnitMass(Vector4 v, float mass) {
    if (v.w == 1.0f) {
        v.x *= mass;
        v.y *= mass;
        v.z *= mass;
    }
    return v;
}

namespace {

struct Liquid {
    float density;
    float linearViscosity;
    float angularViscosity;
    Vector4 gravity;
};

Liquid standardLiquid{10.0f, 0.5f, 0.5f, Vector4{0, -20, 0, 1}};

// The context is the address of the plane's x passed by addBuoyancy; reading four floats from it
// relies on x, y, z and w lying next to each other.
int planeOfLiquid(void* context, const float*, float* plane) {
    const float* buoyancyPlane = static_cast<const float*>(context);
    for (int i = 0; i < 4; ++i) plane[i] = buoyancyPlane[i];
    return 1;
}

void bodyForceAndTorque(const NewtonBody* body) {
    float mass, Ixx, Iyy, Izz;
    NewtonBodyGetMassMatrix(body, &mass, &Ixx, &Iyy, &Izz);
    BodyRecord* record = recordOf(body);
    // Without an entry there are no settings to apply, so the body gets no force from here.
    if (record == nullptr) return;
    int mode = record->forceMode;
    if (mode == 1 || mode == 3) {
        Vector4 force = perUnitMass(record->gravity, mass);
        NewtonBodySetForce(body, &force.x);
    }
    if (mode == 2 || mode == 3) {
        Vector4 torque = perUnitMass(record->torque, mass);
        NewtonBodySetTorque(body, &torque.x);
    }
    // Standard gravity is scaled by the mass whatever its w holds, unlike an entry's own gravity:
    // with mass 3, y of -20 gives a force of -60. Modes 1 to 3 do not use it.
    if (mode == 0) {
        Vector4 force = standardGravity;
        force.x *= mass;
        force.y *= mass;
        force.z *= mass;
        NewtonBodySetForce(body, &force.x);
    }
    // Has to come last: setting the force replaces what was accumulated before, so buoyancy added
    // earlier would be lost.
    addBuoyancy(body, *record);
}

}  // namespace

void addBuoyancy(const NewtonBody* body, BodyRecord& record) {
    if (record.buoyancy <= 0) return;
    Liquid own{record.liquidDensity, record.liquidLinearViscosity, record.liquidAngularViscosity, record.liquidGravity};
    // Mode 1 shares the standard liquid, so changing that affects every body in this mode; a
    // higher mode uses the copy of the entry's values made above.
    const Liquid& liquid = record.buoyancy == 1 ? standardLiquid : own;
    NewtonBodyAddBuoyancyForce(body, liquid.density, liquid.linearViscosity, liquid.angularViscosity, &liquid.gravity.x,
                               planeOfLiquid, &record.buoyancyPlane.x);
}

namespace {

void installForceCallback(int body, int mode) {
    // The mode is stored before the callback is installed, so the callback finds it in place.
    bodyTable[body].forceMode = mode;
    NewtonBodySetForceAndTorqueCallback(engineBody(body), bodyForceAndTorque);
}

// The three coefficients fill x, y and z of register 1 and leave its w alone, which is why gravity
// goes to register 2.
void setLiquidRegisters(float density, float linear, float angular, const Vector4& gravity) {
    Vector4& r = vectorRegister(1);
    r.x = density;
    r.y = linear;
    r.z = angular;
    vectorRegister(2) = gravity;
}

}  // namespace
}  // namespace kwz

using namespace kwz;

void KWZ_NewtonBodySetForceAndTorqueCallback(int body) {
    if (!checkBody(body)) return;
    installForceCallback(body, 0);
}

void KWZ_NewtonBodySetForceAndTorqueCallback(int body, int mode) {
    if (!checkBody(body)) return;
    // A mode outside 1 to 3 falls back to standard gravity: 7 becomes 0.
    installForceCallback(body, mode >= 1 && mode <= 3 ? mode : 0);
}

void KWZ_SetStandardGravity() { standardGravity = vectorRegister(1); }
void KWZ_GetStandardGravity() { vectorRegister(1) = standardGravity; }

// Gravity must be in register 1 before the call. The matching get command returns it in register
// 2, so a program that reads and writes back has to move it.
void KWZ_SetStandardLiquid(float density, float linearViscosity, float angularViscosity) {
    standardLiquid = {density, linearViscosity, angularViscosity, vectorRegister(1)};
}

void KWZ_GetStandardLiquid() {
    setLiquidRegisters(standardLiquid.density, standardLiquid.linearViscosity, standardLiquid.angularViscosity,
                       standardLiquid.gravity);
}

// The w in the register is stored as well and later decides whether the values are multiplied by
// the mass.
void KWZ_BodySetGravity(int body) {
    if (checkBody(body)) bodyTable[body].gravity = vectorRegister(1);
}

void KWZ_BodyGetGravity(int body) {
    if (checkBody(body)) vectorRegister(1) = bodyTable[body].gravity;
}

void KWZ_BodySetTorque(int body) {
    if (checkBody(body)) bodyTable[body].torque = vectorRegister(1);
}

void KWZ_BodyGetTorque(int body) {
    if (checkBody(body)) vectorRegister(1) = bodyTable[body].torque;
}

// The mode is stored unchecked, since addBuoyancy gives every integer a meaning.
void KWZ_BodySetBuoyancy(int body, int mode) {
    if (checkBody(body)) bodyTable[body].buoyancy = mode;
}

int KWZ_BodyGetBuoyancy(int body) { return checkBody(body) ? bodyTable[body].buoyancy : kFailedInt; }

void KWZ_BodySetBuoyancyPlane(int body) {
    if (checkBody(body)) bodyTable[body].buoyancyPlane = vectorRegister(1);
}

void KWZ_BodyGetBuoyancyPlane(int body) {
    if (checkBody(body)) vectorRegister(1) = bodyTable[body].buoyancyPlane;
}

void KWZ_BodySetLiquid(int body, float density, float linearViscosity, float angularViscosity) {
    if (!checkBody(body)) return;
    BodyRecord& record = bodyTable[body];
    record.liquidDensity = density;
    record.liquidLinearViscosity = linearViscosity;
    record.liquidAngularViscosity = angularViscosity;
    // Taken from register 1, as for the standard liquid. These values stay unused until the
    // buoyancy mode is 2 or more.
    record.liquidGravity = vectorRegister(1);
}

void KWZ_BodyGetLiquid(int body) {
    if (!checkBody(body)) return;
    const BodyRecord& record = bodyTable[body];
    setLiquidRegisters(record.liquidDensity, record.liquidLinearViscosity, record.liquidAngularViscosity,
                       record.liquidGravity);
}
