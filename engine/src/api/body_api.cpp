// The flat API of bodies.
#include "newton_api.h"

#include <cmath>

#include "api/api_handles.h"
#include "collision/raycast.h"
#include "core/settings.h"
#include "dynamics/buoyancy.h"
#include "world/sleep.h"

using namespace engine;
using namespace engine::api;

namespace {
// Force setters act only on the body whose force callback is running.
Body* resolveForceBody(const NewtonBody* handle, const char* function) {
    // function is passed in because __func__ here would name this helper instead of the API call.
    // No world is given, so a body of whichever live world the handle names gets through.
    Body* body = resolve<Body>(handle, function);
    // A live body is not enough: if A's callback is running and passes B's handle, forceBody is A,
    // so the call is reported and dropped.
    if (body && body->world->forceBody != body) {
        reportViolation(function, "only inside the body's force callback");
        return nullptr;
    }
    return body;
}

// Damping rates are kept within [0, 1] (1/s); NaN becomes 0.
float clampDamping(float damping) { return damping >= 0.0f ? (damping <= 1.0f ? damping : 1.0f) : 0.0f; }

}  // namespace

extern "C" {

NewtonBody* NewtonCreateBody(const NewtonWorld* handle, const NewtonCollision* collision) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return nullptr;
    // Passing world makes resolve refuse a collision of another world, so the body is built in the
    // world that owns its shape.
    CollisionEntry* entry = resolve<CollisionEntry>(collision, __func__, world);
    if (!entry) return nullptr;
    Body* body = createBody(*world, *entry);
    if (!body) {
        reportViolation(__func__, "no body slot or memory left");
        return nullptr;
    }
    return toApi<NewtonBody>(body->handle);
}

// The two handles must agree: a live body given with a different live world is refused as foreign,
// so destroyBody gets a matching pair.
void NewtonDestroyBody(const NewtonWorld* handle, const NewtonBody* bodyHandle) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return;
    Body* body = resolve<Body>(bodyHandle, __func__, world);
    if (!body) return;
    // Tearing a body out of a figure would leave its bone without one.
    if (body->bone) {
        reportViolation(__func__, "a rag-doll bone's body goes only with its rag doll");
        return;
    }
    destroyBody(*world, *body);
}

// The pointer is stored without being read or freed here; what it points to stays the caller's to
// manage.
void NewtonBodySetUserData(const NewtonBody* handle, void* userData) {
    if (Body* body = resolve<Body>(handle, __func__)) body->userData = userData;
}

void* NewtonBodyGetUserData(const NewtonBody* handle) {
    Body* body = resolve<Body>(handle, __func__);
    // Null is also what a body without user data gives; a refused handle differs only by the
    // violation reported.
    return body ? body->userData : nullptr;
}

void NewtonBodySetMassMatrix(const NewtonBody* handle, float mass, float Ixx, float Iyy, float Izz) {
    Body* body = resolve<Body>(handle, __func__);
    const float values[4] = {mass, Ixx, Iyy, Izz};
    // The four values stand or fall together: a NaN in Izz refuses the mass as well. Testing body
    // first means a bad handle is reported alone, without a second report about its values.
    if (body && finite(__func__, values, 4)) setBodyMass(*body->world, *body, mass, Vec3{Ixx, Iyy, Izz});
}

void NewtonBodyGetMassMatrix(const NewtonBody* handle, float* mass, float* Ixx, float* Iyy, float* Izz) {
    Body* body = resolve<Body>(handle, __func__);
    // All four pointers are required even if the caller wants one value. With one missing, or with
    // a bad handle, nothing is written and the outputs keep their old contents.
    if (!body || !present(__func__, mass, Ixx, Iyy, Izz)) return;
    *mass = body->mass;
    *Ixx = body->inertia.x;
    *Iyy = body->inertia.y;
    *Izz = body->inertia.z;
}

void NewtonBodyGetInvMass(const NewtonBody* handle, float* invMass, float* invIxx, float* invIyy, float* invIzz) {
    Body* body = resolve<Body>(handle, __func__);
    if (!body || !present(__func__, invMass, invIxx, invIyy, invIzz)) return;
    *invMass = body->invMass;
    *invIxx = body->invInertia.x;
    *invIyy = body->invInertia.y;
    *invIzz = body->invInertia.z;
}

void NewtonBodySetMatrix(const NewtonBody* handle, const float* matrix) {
    Body* body = resolve<Body>(handle, __func__);
    // present has to come before finiteMatrix, which reads through the pointer. A matrix with one
    // bad element is dropped whole, so the body keeps its former placement.
    if (body && present(__func__, matrix) && finiteMatrix(__func__, matrix)) {
        setBodyPlacement(*body->world, *body, fromApiMatrix(matrix));
    }
}

void NewtonBodyGetMatrix(const NewtonBody* handle, float* matrix) {
    Body* body = resolve<Body>(handle, __func__);
    if (body && present(__func__, matrix)) toApiMatrix(body->transform(), matrix);
}

void NewtonBodySetVelocity(const NewtonBody* handle, const float* velocity) {
    Body* body = resolve<Body>(handle, __func__);
    // The static test comes last and reports nothing: a good velocity for a static body is
    // silently ignored, while a NaN given to one is still reported.
    if (!body || !present(__func__, velocity) || !finite(__func__, velocity, 3) || body->isStatic()) return;
    body->velocity = readVec3(velocity);
    // Zero is stored without waking: {0, 0, 0} leaves a sleeping body asleep, {0, 0.1, 0} wakes
    // it.
    if (lengthSquared(body->velocity) > 0.0f) wakeBody(*body->world, *body);
}

void NewtonBodyGetVelocity(const NewtonBody* handle, float* velocity) {
    Body* body = resolve<Body>(handle, __func__);
    if (body && present(__func__, velocity)) writeVec3(velocity, body->velocity);
}

void NewtonBodySetOmega(const NewtonBody* handle, const float* omega) {
    Body* body = resolve<Body>(handle, __func__);
    if (!body || !present(__func__, omega) || !finite(__func__, omega, 3) || body->isStatic()) return;
    body->omega = readVec3(omega);
    // The same rule as for velocity, judged on the spin alone: setting a zero omega does not wake
    // the body, whatever its velocity is.
    if (lengthSquared(body->omega) > 0.0f) wakeBody(*body->world, *body);
}

void NewtonBodyGetOmega(const NewtonBody* handle, float* omega) {
    Body* body = resolve<Body>(handle, __func__);
    if (body && present(__func__, omega)) writeVec3(omega, body->omega);
}

void NewtonBodySetLinearDamping(const NewtonBody* handle, float damping) {
    // Out-of-range rates are corrected, not reported: 1.5 is stored as 1, -0.2 as 0 and infinity
    // as 1. That is why no finite check stands here.
    if (Body* body = resolve<Body>(handle, __func__)) body->linearDamping = clampDamping(damping);
}

float NewtonBodyGetLinearDamping(const NewtonBody* handle) {
    Body* body = resolve<Body>(handle, __func__);
    return body ? body->linearDamping : 0.0f;
}

void NewtonBodySetAngularDamping(const NewtonBody* handle, const float* damping) {
    Body* body = resolve<Body>(handle, __func__);
    if (!body || !present(__func__, damping)) return;
    // Each axis is clamped on its own, so {0.5, 3, NaN} is stored as {0.5, 1, 0} and one bad axis
    // does not refuse the others.
    for (int i = 0; i < 3; ++i) body->angularDamping[i] = clampDamping(damping[i]);
}

void NewtonBodyGetAngularDamping(const NewtonBody* handle, float* damping) {
    Body* body = resolve<Body>(handle, __func__);
    if (body && present(__func__, damping)) writeVec3(damping, body->angularDamping);
}

void NewtonBodySetForce(const NewtonBody* handle, const float* force) {
    Body* body = resolveForceBody(handle, __func__);
    // This assigns and does not add: a second call in the same callback replaces what body->force
    // held. A refused value leaves the earlier force in place.
    if (body && present(__func__, force) && finite(__func__, force, 3)) body->force = readVec3(force);
}

void NewtonBodySetTorque(const NewtonBody* handle, const float* torque) {
    Body* body = resolveForceBody(handle, __func__);
    if (body && present(__func__, torque) && finite(__func__, torque, 3)) body->torque = readVec3(torque);
}

void NewtonBodySetForceAndTorqueCallback(const NewtonBody* handle, NewtonApplyForceAndTorque callback) {
    // The pointer is stored as given, null included, and replaces the previous one, which is not
    // handed back. The other callback setters work the same way.
    if (Body* body = resolve<Body>(handle, __func__)) body->forceCallback = callback;
}

void NewtonBodySetTransformCallback(const NewtonBody* handle, NewtonSetTransform callback) {
    if (Body* body = resolve<Body>(handle, __func__)) body->transformCallback = callback;
}

void NewtonBodySetDestructorCallback(const NewtonBody* handle, NewtonBodyDestructor callback) {
    if (Body* body = resolve<Body>(handle, __func__)) body->destructor = callback;
}

void NewtonBodySetAutoactiveCallback(const NewtonBody* handle, NewtonBodyActivationState callback) {
    if (Body* body = resolve<Body>(handle, __func__)) body->activationCallback = callback;
}

void NewtonBodySetCollision(const NewtonBody* handle, const NewtonCollision* collision) {
    Body* body = resolve<Body>(handle, __func__);
    if (!body) return;
    // The body is resolved first because its world decides which collisions are acceptable. If the
    // collision is refused, the body keeps the shape it has.
    if (CollisionEntry* entry = resolve<CollisionEntry>(collision, __func__, body->world)) {
        setBodyCollision(*body->world, *body, *entry);
    }
}

NewtonCollision* NewtonBodyGetCollision(const NewtonBody* handle) {
    Body* body = resolve<Body>(handle, __func__);
    // Hands out the handle the body holds without touching apiReferences, so this call gives the
    // caller no extra reference to release.
    return body ? toApi<NewtonCollision>(body->collisionHandle) : nullptr;
}

void NewtonBodySetMaterialGroupID(const NewtonBody* handle, int id) {
    if (Body* body = resolve<Body>(handle, __func__)) body->materialGroup = id;
}

int NewtonBodyGetMaterialGroupID(const NewtonBody* handle) {
    Body* body = resolve<Body>(handle, __func__);
    // 0 is also a storable group id, so the result alone does not tell a refused handle from group
    // 0.
    return body ? body->materialGroup : 0;
}

void NewtonBodySetJointRecursiveCollision(const NewtonBody* handle, unsigned state) {
    // Any non-zero state becomes true, so setting 2 reads back as 1.
    if (Body* body = resolve<Body>(handle, __func__)) body->jointRecursiveCollision = state != 0;
}

int NewtonBodyGetJointRecursiveCollision(const NewtonBody* handle) {
    Body* body = resolve<Body>(handle, __func__);
    return body && body->jointRecursiveCollision ? 1 : 0;
}

void NewtonBodySetAutoFreeze(const NewtonBody* handle, int state) {
    Body* body = resolve<Body>(handle, __func__);
    if (!body) return;
    // The old setting is not compared, so giving the same value again still wakes the body.
    body->autoFreeze = state != 0;
    // Rest is counted afresh under the new rule.
    wakeBody(*body->world, *body);
}

int NewtonBodyGetAutoFreeze(const NewtonBody* handle) {
    Body* body = resolve<Body>(handle, __func__);
    return body && body->autoFreeze ? 1 : 0;
}

void NewtonBodySetFreezeTreshold(const NewtonBody* handle, float freezeSpeed2, float freezeOmega2, int framesCount) {
    Body* body = resolve<Body>(handle, __func__);
    if (!body) return;
    // NaN fails the >= test, so a NaN limit becomes 0 just as a negative one does. A framesCount
    // of 0 or -5 becomes 1, which keeps the required count at one frame or more.
    body->freezeSpeed2 = freezeSpeed2 >= 0.0f ? freezeSpeed2 : 0.0f;
    body->freezeOmega2 = freezeOmega2 >= 0.0f ? freezeOmega2 : 0.0f;
    body->freezeFrames = framesCount > 0 ? framesCount : 1;
    // Rest gathered under the old limits must not count towards the new ones. Unlike
    // NewtonBodySetAutoFreeze, this does not call wakeBody.
    body->restFrames = 0;
}

void NewtonBodyGetFreezeTreshold(const NewtonBody* handle, float* freezeSpeed2, float* freezeOmega2) {
    Body* body = resolve<Body>(handle, __func__);
    // Gives back the limits as stored, after clamping: a limit set to -1 reads as 0. The frame
    // count is not returned.
    if (!body || !present(__func__, freezeSpeed2, freezeOmega2)) return;
    *freezeSpeed2 = body->freezeSpeed2;
    *freezeOmega2 = body->freezeOmega2;
}

void NewtonAddBodyImpulse(const NewtonWorld* handle, const NewtonBody* bodyHandle, const float* pointDeltaVeloc,
                          const float* pointPosit) {
    World* world = resolveWorld(handle, __func__);
    if (!world) return;
    Body* body = resolve<Body>(bodyHandle, __func__, world);
    if (!body || !present(__func__, pointDeltaVeloc, pointPosit)) return;
    // Every refusal comes before wakeBody, so a rejected call leaves a sleeping body asleep. A
    // static body is skipped without a report.
    if (!finite(__func__, pointDeltaVeloc, 3) || !finite(__func__, pointPosit, 3) || body->isStatic()) return;
    wakeBody(*world, *body);
    applyPointVelocityChange(*body, readVec3(pointDeltaVeloc), readVec3(pointPosit));
}

float NewtonBodyRayIntersect(const NewtonBody* handle, const float* p0, const float* p1, float* normal) {
    Body* body = resolve<Body>(handle, __func__);
    if (!body || !present(__func__, p0, p1, normal)) return kRayNoHit;
    float t = kRayNoHit;
    Vec3 n;
    // A segment with an infinite or NaN end has no parameter to give.
    for (int i = 0; i < 3; ++i) {
        // Unlike in the setters, a non-finite value is not reported here; the query simply ends as
        // a miss.
        if (!std::isfinite(p0[i]) || !std::isfinite(p1[i])) return kRayNoHit;
    }
    if (!rayCast(body->shape, body->transform(), readVec3(p0), readVec3(p1), &t, &n)) return kRayNoHit;
    // Written as a negated range so that a NaN t also counts as a miss. A t of 1.2 lies beyond p1
    // and is refused too.
    if (!(t >= 0.0f && t <= 1.0f)) return kRayNoHit;
    // normal is written only for an accepted hit; after a miss it still holds what the caller had
    // in it.
    writeVec3(normal, n);
    return t;
}

void NewtonBodyAddBuoyancyForce(const NewtonBody* handle, float fluidDensity, float fluidLinearViscosity,
                                float fluidAngularViscosity, const float* gravityVector,
                                NewtonGetBuoyancyPlane planeCallback, void* context) {
    // Bound by the same rule as NewtonBodySetForce: the body must be the one whose force callback
    // is running.
    Body* body = resolveForceBody(handle, __func__);
    if (!body || !present(__func__, gravityVector)) return;
    addBuoyancyForce(*body, fluidDensity, fluidLinearViscosity, fluidAngularViscosity, readVec3(gravityVector),
                     planeCallback, context);
}

}  // extern "C"
