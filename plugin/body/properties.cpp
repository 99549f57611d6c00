// Body properties passed between the registers and the engine: mass,
// matrices, collision, material group, velocities, damping, freezing, rays
// and impulses. Each command checks the body, then makes one engine call.
#include "body/body_table.h"
#include "collision/collision_table.h"
#include "frame/frame.h"
#include "frame/world.h"
#include "math/registers.h"
#include "resources/commands.h"

using namespace kwz;

namespace {

// Setters read their vectors from the shared registers, which the program must load beforehand,
// and getters have the engine write straight into them, overwriting earlier contents. The helper
// here exposes a register as the float pointer the engine expects. When a check fails, the engine
// call is skipped, and commands with a result return the failure value of their type. Results in
// registers should be read before another command reuses the same register.
float* reg(int i) { return &vectorRegister(i).x; }

}  // namespace

void KWZ_NewtonBodySetMassMatrix(int body, float mass, float Ixx, float Iyy, float Izz) {
    if (checkBody(body)) NewtonBodySetMassMatrix(engineBody(body), mass, Ixx, Iyy, Izz);
}

// This overload takes the three moments of inertia from x, y and z of register 1; w is ignored.
void KWZ_NewtonBodySetMassMatrix(int body, float mass) {
    const Vector4& inertia = vectorRegister(1);
    if (checkBody(body)) NewtonBodySetMassMatrix(engineBody(body), mass, inertia.x, inertia.y, inertia.z);
}

// The mass is the return value, while the moments of inertia land in x, y and z of register 1,
// ready for the one-argument-mass setter. The register's w keeps its old value.
unsigned long KWZ_NewtonBodyGetMassMatrix(int body) {
    if (!checkBody(body)) return kFailedFloat;
    float mass;
    NewtonBodyGetMassMatrix(engineBody(body), &mass, &vectorRegister(1).x, &vectorRegister(1).y, &vectorRegister(1).z);
    // The command's return type is an integer, so a float result passes through floatResult rather
    // than being returned directly, which would convert its value.
    return floatResult(mass);
}

// Laid out like the mass query: inverse mass as the result, inverse moments in register 1. These
// overwrite any moments left there by that query.
unsigned long KWZ_NewtonBodyGetInvMass(int body) {
    if (!checkBody(body)) return kFailedFloat;
    float invMass;
    NewtonBodyGetInvMass(engineBody(body), &invMass, &vectorRegister(1).x, &vectorRegister(1).y, &vectorRegister(1).z);
    return floatResult(invMass);
}

// Loads the body's whole matrix from the matrix register, separate from the vector registers, so
// vectors prepared for another command survive.
void KWZ_NewtonBodySetMatrix(int body) {
    if (checkBody(body)) NewtonBodySetMatrix(engineBody(body), matrixRegister.data());
}

void KWZ_NewtonBodyGetMatrix(int body) {
    if (checkBody(body)) NewtonBodyGetMatrix(engineBody(body), matrixRegister.data());
}

void KWZ_NewtonBodySetCollision(int body, int collision) {
    // The body is tested first; if that fails, the collision identifier is not checked at all.
    if (!checkBody(body) || !checkCollision(collision)) return;
    NewtonBodySetCollision(engineBody(body), collisionTable[collision].newtonCollision);
}

// The identifier of the body's shape: the first entry holding it, in use or
// not (entry 0 holds no shape, so 0 means the engine reports none).
int KWZ_NewtonBodyGetCollision(int body) {
    if (!checkBody(body)) return kFailedInt;
    NewtonCollision* collision = NewtonBodyGetCollision(engineBody(body));
    for (int id = 0; id < kCollisionTableSize; ++id) {
        if (collisionTable[id].newtonCollision == collision) return id;
    }
    // One past the last identifier means that the engine reports a shape held by no entry, which
    // differs from the failure value for a bad body.
    return kCollisionTableSize;
}

void KWZ_NewtonBodySetMaterialGroupID(int body, int group) {
    if (checkBody(body)) NewtonBodySetMaterialGroupID(engineBody(body), group);
}

int KWZ_NewtonBodyGetMaterialGroupID(int body) {
    return checkBody(body) ? NewtonBodyGetMaterialGroupID(engineBody(body)) : kFailedInt;
}

// The state goes to the engine as unsigned, so a negative value arrives as a large positive one.
void KWZ_NewtonBodySetJointRecursiveCollision(int body, int state) {
    if (checkBody(body)) NewtonBodySetJointRecursiveCollision(engineBody(body), static_cast<unsigned>(state));
}

int KWZ_NewtonBodyGetJointRecursiveCollision(int body) {
    return checkBody(body) ? NewtonBodyGetJointRecursiveCollision(engineBody(body)) : kFailedInt;
}

void KWZ_NewtonBodySetAutoFreeze(int body, int state) {
    if (checkBody(body)) NewtonBodySetAutoFreeze(engineBody(body), state);
}

int KWZ_NewtonBodyGetAutoFreeze(int body) {
    return checkBody(body) ? NewtonBodyGetAutoFreeze(engineBody(body)) : kFailedInt;
}

// The two limits travel in x and z of register 1; y and w are not touched.
void KWZ_NewtonBodySetFreezeTreshold(int body, int frames) {
    if (checkBody(body)) NewtonBodySetFreezeTreshold(engineBody(body), vectorRegister(1).x, vectorRegister(1).z, frames);
}

// Brings back the two limits but not the frame count, so a program that needs the count must
// remember it.
void KWZ_NewtonBodyGetFreezeTreshold(int body) {
    if (checkBody(body)) NewtonBodyGetFreezeTreshold(engineBody(body), &vectorRegister(1).x, &vectorRegister(1).z);
}

void KWZ_NewtonBodySetVelocity(int body) {
    if (checkBody(body)) NewtonBodySetVelocity(engineBody(body), reg(1));
}

void KWZ_NewtonBodyGetVelocity(int body) {
    if (checkBody(body)) NewtonBodyGetVelocity(engineBody(body), reg(1));
}

void KWZ_NewtonBodySetOmega(int body) {
    if (checkBody(body)) NewtonBodySetOmega(engineBody(body), reg(1));
}

void KWZ_NewtonBodyGetOmega(int body) {
    if (checkBody(body)) NewtonBodyGetOmega(engineBody(body), reg(1));
}

void KWZ_NewtonBodySetLinearDamping(int body, float damping) {
    if (checkBody(body)) NewtonBodySetLinearDamping(engineBody(body), damping);
}

unsigned long KWZ_NewtonBodyGetLinearDamping(int body) {
    return checkBody(body) ? floatResult(NewtonBodyGetLinearDamping(engineBody(body))) : kFailedFloat;
}

// Takes a vector from register 1, one value per axis, where linear damping is a single number
// passed as an argument.
void KWZ_NewtonBodySetAngularDamping(int body) {
    if (checkBody(body)) NewtonBodySetAngularDamping(engineBody(body), reg(1));
}

void KWZ_NewtonBodyGetAngularDamping(int body) {
    if (checkBody(body)) NewtonBodyGetAngularDamping(engineBody(body), reg(1));
}

// All three registers are handed to the engine by address, so none of them should hold a value the
// program still needs elsewhere.
unsigned long KWZ_NewtonBodyRayIntersect(int body) {
    return checkBody(body) ? floatResult(NewtonBodyRayIntersect(engineBody(body), reg(1), reg(2), reg(3))) : kFailedFloat;
}

// Register 1 carries the velocity change and register 2 the point where it applies, so both must
// be loaded first. The world handle is passed along with the body.
void KWZ_NewtonAddBodyImpulse(int body) {
    if (checkBody(body)) NewtonAddBodyImpulse(worldHandle, engineBody(body), reg(1), reg(2));
}
