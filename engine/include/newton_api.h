/* The flat C interface of the physics engine.
 *
 * Every declaration here is our own; the argument orders are the ones the
 * plug-in passes. Matrices are 16 floats, row vectors, translation in the
 * fourth row. Vectors are read as 3 floats (4 for a plane). Angles are radians.
 * Every function validates its handles: a null, dead or foreign handle is
 * ignored (0 or null returned) and reported to the violation hook of
 * newton_debug.h. */
#ifndef NEWTON_API_H
#define NEWTON_API_H

#if defined(_WIN32)
#  if defined(NEWTON_BUILD_DLL)
#    define NEWTON_API __declspec(dllexport)
#  else
#    define NEWTON_API __declspec(dllimport)
#  endif
#else
#  define NEWTON_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct NewtonWorld NewtonWorld;
typedef struct NewtonBody NewtonBody;
typedef struct NewtonCollision NewtonCollision;
typedef struct NewtonMaterial NewtonMaterial;
typedef struct NewtonContact NewtonContact;

typedef void* (*NewtonAllocMemory)(int sizeInBytes);
typedef void (*NewtonFreeMemory)(void* block, int sizeInBytes);

typedef void (*NewtonBodyDestructor)(const NewtonBody* body);
typedef void (*NewtonApplyForceAndTorque)(const NewtonBody* body);
typedef void (*NewtonSetTransform)(const NewtonBody* body, const float* matrix);
typedef void (*NewtonBodyActivationState)(const NewtonBody* body, unsigned state);
typedef void (*NewtonBodyLeaveWorld)(const NewtonBody* body);
/* Fills plane[4] = (a, b, c, d) with a*x + b*y + c*z + d = 0, the normal
 * pointing out of the liquid; a zero return adds no buoyancy. */
typedef int (*NewtonGetBuoyancyPlane)(void* context, const float* globalSpaceMatrix, float* globalSpacePlane);

typedef int (*NewtonContactBegin)(const NewtonMaterial* material, const NewtonBody* body0, const NewtonBody* body1);
typedef int (*NewtonContactProcess)(const NewtonMaterial* material, const NewtonContact* contact);
typedef void (*NewtonContactEnd)(const NewtonMaterial* material);

/* World */
NEWTON_API NewtonWorld* NewtonCreate(NewtonAllocMemory allocate, NewtonFreeMemory release);
NEWTON_API void NewtonDestroy(const NewtonWorld* world);
NEWTON_API void NewtonUpdate(const NewtonWorld* world, float timestep);
/* Kept within 60..1000; an update longer than 1/rate is split into equal sub-steps. */
NEWTON_API void NewtonSetMinimumFrameRate(const NewtonWorld* world, float frameRate);
NEWTON_API void NewtonSetWorldSize(const NewtonWorld* world, const float* minPoint, const float* maxPoint);
NEWTON_API void NewtonSetBodyLeaveWorldEvent(const NewtonWorld* world, NewtonBodyLeaveWorld callback);
NEWTON_API void NewtonWorldFreezeBody(const NewtonWorld* world, const NewtonBody* body);
NEWTON_API void NewtonWorldUnfreezeBody(const NewtonWorld* world, const NewtonBody* body);
NEWTON_API void NewtonDestroyAllBodies(const NewtonWorld* world);

/* Euler angles: matrix = Rx(x) * Ry(y) * Rz(z) for row vectors (x applied
 * first). The inverse returns y in [-pi/2, pi/2] and x, z in (-pi, pi]. */
NEWTON_API void NewtonSetEulerAngle(const float* eulerAngles, float* matrix);
NEWTON_API void NewtonGetEulerAngle(const float* matrix, float* eulerAngles);

/* Materials */
NEWTON_API int NewtonMaterialGetDefaultGroupID(const NewtonWorld* world);
NEWTON_API int NewtonMaterialCreateGroupID(const NewtonWorld* world);
NEWTON_API void NewtonMaterialDestroyAllGroupID(const NewtonWorld* world);
NEWTON_API void NewtonMaterialSetDefaultCollidable(const NewtonWorld* world, int id0, int id1, int state);
NEWTON_API void NewtonMaterialSetDefaultFriction(const NewtonWorld* world, int id0, int id1, float staticFriction, float kineticFriction);
NEWTON_API void NewtonMaterialSetDefaultElasticity(const NewtonWorld* world, int id0, int id1, float elasticity);
NEWTON_API void NewtonMaterialSetDefaultSoftness(const NewtonWorld* world, int id0, int id1, float softness);
NEWTON_API void NewtonMaterialSetCollisionCallback(const NewtonWorld* world, int id0, int id1, void* userData,
                                                   NewtonContactBegin begin, NewtonContactProcess process, NewtonContactEnd end);
/* Contact queries, valid only inside a contact process callback. */
NEWTON_API float NewtonMaterialGetContactNormalSpeed(const NewtonMaterial* material, const NewtonContact* contact);
NEWTON_API float NewtonMaterialGetContactTangentSpeed(const NewtonMaterial* material, const NewtonContact* contact, int index);
NEWTON_API void NewtonMaterialGetContactPositionAndNormal(const NewtonMaterial* material, float* position, float* normal);
NEWTON_API void NewtonMaterialGetContactTangentDirections(const NewtonMaterial* material, float* dir0, float* dir1);

/* Collision shapes, reference counted: bodies keep their own reference. */
NEWTON_API NewtonCollision* NewtonCreateSphere(const NewtonWorld* world, float radius, const float* offsetMatrix);
NEWTON_API NewtonCollision* NewtonCreateBox(const NewtonWorld* world, float dx, float dy, float dz, const float* offsetMatrix);
NEWTON_API NewtonCollision* NewtonCreateCompoundCollision(const NewtonWorld* world, int count, NewtonCollision* const* children);
NEWTON_API void NewtonReleaseCollision(const NewtonWorld* world, const NewtonCollision* collision);

/* Bodies */
NEWTON_API NewtonBody* NewtonCreateBody(const NewtonWorld* world, const NewtonCollision* collision);
NEWTON_API void NewtonDestroyBody(const NewtonWorld* world, const NewtonBody* body);
NEWTON_API void NewtonBodySetUserData(const NewtonBody* body, void* userData);
NEWTON_API void* NewtonBodyGetUserData(const NewtonBody* body);
NEWTON_API void NewtonBodySetMassMatrix(const NewtonBody* body, float mass, float Ixx, float Iyy, float Izz);
NEWTON_API void NewtonBodyGetMassMatrix(const NewtonBody* body, float* mass, float* Ixx, float* Iyy, float* Izz);
NEWTON_API void NewtonBodyGetInvMass(const NewtonBody* body, float* invMass, float* invIxx, float* invIyy, float* invIzz);
NEWTON_API void NewtonBodySetMatrix(const NewtonBody* body, const float* matrix);
NEWTON_API void NewtonBodyGetMatrix(const NewtonBody* body, float* matrix);
NEWTON_API void NewtonBodySetVelocity(const NewtonBody* body, const float* velocity);
NEWTON_API void NewtonBodyGetVelocity(const NewtonBody* body, float* velocity);
NEWTON_API void NewtonBodySetOmega(const NewtonBody* body, const float* omega);
NEWTON_API void NewtonBodyGetOmega(const NewtonBody* body, float* omega);
NEWTON_API void NewtonBodySetLinearDamping(const NewtonBody* body, float damping);
NEWTON_API float NewtonBodyGetLinearDamping(const NewtonBody* body);
NEWTON_API void NewtonBodySetAngularDamping(const NewtonBody* body, const float* damping);
NEWTON_API void NewtonBodyGetAngularDamping(const NewtonBody* body, float* damping);
/* Only inside the force callback: replace the force or torque accumulator. */
NEWTON_API void NewtonBodySetForce(const NewtonBody* body, const float* force);
NEWTON_API void NewtonBodySetTorque(const NewtonBody* body, const float* torque);
NEWTON_API void NewtonBodySetForceAndTorqueCallback(const NewtonBody* body, NewtonApplyForceAndTorque callback);
NEWTON_API void NewtonBodySetTransformCallback(const NewtonBody* body, NewtonSetTransform callback);
NEWTON_API void NewtonBodySetDestructorCallback(const NewtonBody* body, NewtonBodyDestructor callback);
NEWTON_API void NewtonBodySetAutoactiveCallback(const NewtonBody* body, NewtonBodyActivationState callback);
NEWTON_API void NewtonBodySetCollision(const NewtonBody* body, const NewtonCollision* collision);
NEWTON_API NewtonCollision* NewtonBodyGetCollision(const NewtonBody* body);
NEWTON_API void NewtonBodySetMaterialGroupID(const NewtonBody* body, int id);
NEWTON_API int NewtonBodyGetMaterialGroupID(const NewtonBody* body);
NEWTON_API void NewtonBodySetJointRecursiveCollision(const NewtonBody* body, unsigned state);
NEWTON_API int NewtonBodyGetJointRecursiveCollision(const NewtonBody* body);
NEWTON_API void NewtonBodySetAutoFreeze(const NewtonBody* body, int state);
NEWTON_API int NewtonBodyGetAutoFreeze(const NewtonBody* body);
NEWTON_API void NewtonBodySetFreezeTreshold(const NewtonBody* body, float freezeSpeed2, float freezeOmega2, int framesCount);
NEWTON_API void NewtonBodyGetFreezeTreshold(const NewtonBody* body, float* freezeSpeed2, float* freezeOmega2);
/* The wanted change of velocity of a world point; wakes the body. */
NEWTON_API void NewtonAddBodyImpulse(const NewtonWorld* world, const NewtonBody* body, const float* pointDeltaVeloc, const float* pointPosit);
/* Parameter in [0, 1] of the first hit of p0 -> p1 and its world normal; above 1 when nothing is hit. */
NEWTON_API float NewtonBodyRayIntersect(const NewtonBody* body, const float* p0, const float* p1, float* normal);
/* Only inside the force callback: adds buoyancy and viscous drag to the accumulators. */
NEWTON_API void NewtonBodyAddBuoyancyForce(const NewtonBody* body, float fluidDensity, float fluidLinearViscosity,
                                           float fluidAngularViscosity, const float* gravityVector,
                                           NewtonGetBuoyancyPlane planeCallback, void* context);

#ifdef __cplusplus
}
#endif

#endif
