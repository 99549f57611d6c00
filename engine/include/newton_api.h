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
typedef struct NewtonJoint NewtonJoint;
typedef struct NewtonRagDoll NewtonRagDoll;
typedef struct NewtonRagDollBone NewtonRagDollBone;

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

/* A per-face callback of a tree collision. This engine accepts one and never
 * calls it; pass null. */
typedef void (*NewtonTreeCollisionCallback)(const NewtonBody* body, const NewtonBody* treeBody, int faceAttribute);
/* The byte sink and source of a stored tree: the handle given with the
 * callback comes back as the first argument. */
typedef void (*NewtonSerialize)(void* serializeHandle, const void* buffer, int size);
typedef void (*NewtonDeserialize)(void* serializeHandle, void* buffer, int size);

/* Called once when the engine ends a joint: by NewtonDestroyJoint, or with
 * the destruction of a body it joins. Not called when the world ends. */
typedef void (*NewtonConstraintDestructor)(const NewtonJoint* joint);

/* The row a joint's user callback may add for one sub-step. Before each call
 * the engine fills accel 0, minFriction -infinity, maxFriction +infinity and
 * timestep the sub-step; the callback writes the wanted relative
 * acceleration (angular for a hinge, linear for a slider) and the bounds of
 * the row's force. */
typedef struct NewtonHingeSliderUpdateDesc {
    float accel;
    float minFriction;
    float maxFriction;
    float timestep;
} NewtonHingeSliderUpdateDesc;

/* A non-zero return adds the descriptor's row for this sub-step. */
typedef unsigned (*NewtonHingeCallBack)(const NewtonJoint* hinge, NewtonHingeSliderUpdateDesc* desc);
typedef unsigned (*NewtonSliderCallBack)(const NewtonJoint* slider, NewtonHingeSliderUpdateDesc* desc);
/* desc points to two descriptors: desc[0] (D0) the linear row along the pin,
 * desc[1] (D1) the angular row about it. Bit 1 of the return adds D0, bit 2
 * adds D1. */
typedef unsigned (*NewtonCorkscrewCallBack)(const NewtonJoint* corkscrew, NewtonHingeSliderUpdateDesc* desc);

/* Called per bone of a rag doll whose body moved in the update. */
typedef void (*NewtonRagDollTransform)(const NewtonRagDollBone* bone);

/* World */
/* Every block of the world comes from allocate and goes back to release
 * (null callbacks: malloc and free). At most 8 worlds live at once. */
NEWTON_API NewtonWorld* NewtonCreate(NewtonAllocMemory allocate, NewtonFreeMemory release);
/* Runs the destructor callback of every body, then frees everything made in
 * the world, collisions included. */
NEWTON_API void NewtonDestroy(const NewtonWorld* world);
/* Per sub-step: forces, broadphase, narrowphase, contact callbacks, solve,
 * positions, leave-world; then sleeping; after the last sub-step the
 * transform callbacks of the bodies that moved. A timestep of 0, below 0 or
 * NaN does nothing; one above 1 s is cut to 1 s. Not from inside a callback
 * of the same world's update. */
NEWTON_API void NewtonUpdate(const NewtonWorld* world, float timestep);
/* Default 60, kept within 60..1000 (NaN: 60); an update longer than 1/rate
 * is split into equal sub-steps. */
NEWTON_API void NewtonSetMinimumFrameRate(const NewtonWorld* world, float frameRate);
/* Default -100..100 on every axis. A body whose bounding box no longer
 * overlaps the box stops simulating, and the leave-world callback fires
 * once for it (again only after NewtonBodySetMatrix brought it back). */
NEWTON_API void NewtonSetWorldSize(const NewtonWorld* world, const float* minPoint, const float* maxPoint);
NEWTON_API void NewtonSetBodyLeaveWorldEvent(const NewtonWorld* world, NewtonBodyLeaveWorld callback);
/* Freeze stops the body at once; unfreeze wakes it and the frozen bodies
 * touching it. Both report to the activation callback. */
NEWTON_API void NewtonWorldFreezeBody(const NewtonWorld* world, const NewtonBody* body);
NEWTON_API void NewtonWorldUnfreezeBody(const NewtonWorld* world, const NewtonBody* body);
/* Runs every body's destructor callback, then frees the bodies. */
NEWTON_API void NewtonDestroyAllBodies(const NewtonWorld* world);

/* Euler angles: matrix = Rx(x) * Ry(y) * Rz(z) for row vectors (x applied
 * first). The inverse returns y in [-pi/2, pi/2] and x, z in (-pi, pi]. */
NEWTON_API void NewtonSetEulerAngle(const float* eulerAngles, float* matrix);
NEWTON_API void NewtonGetEulerAngle(const float* matrix, float* eulerAngles);

/* Materials. The default group is 0, new groups count up from 1;
 * NewtonMaterialDestroyAllGroupID leaves only the default, and bodies in a
 * dropped group act as the default group. New pairs: collidable, static
 * friction 0.9, kinetic 0.5, elasticity 0.4, softness 0.1. Unknown group ids
 * are ignored by the setters. */
NEWTON_API int NewtonMaterialGetDefaultGroupID(const NewtonWorld* world);
NEWTON_API int NewtonMaterialCreateGroupID(const NewtonWorld* world);
NEWTON_API void NewtonMaterialDestroyAllGroupID(const NewtonWorld* world);
NEWTON_API void NewtonMaterialSetDefaultCollidable(const NewtonWorld* world, int id0, int id1, int state);
/* Both kept within 0.01..2, static raised to at least kinetic; a static
 * coefficient below 0.01 turns friction off for the pair. Static friction
 * holds below a slip speed of 0.05 m/s, kinetic above it. */
NEWTON_API void NewtonMaterialSetDefaultFriction(const NewtonWorld* world, int id0, int id1, float staticFriction, float kineticFriction);
/* Restitution, kept within 0.01..2; contacts closing slower than 0.5 m/s
 * do not bounce. */
NEWTON_API void NewtonMaterialSetDefaultElasticity(const NewtonWorld* world, int id0, int id1, float elasticity);
/* Stiffness of the penetration correction, kept within 0.01..1: at the
 * default 0.1 an overlap decays with a time constant of 0.1 s, in
 * proportion slower or faster for other values. */
NEWTON_API void NewtonMaterialSetDefaultSoftness(const NewtonWorld* world, int id0, int id1, float softness);
NEWTON_API void NewtonMaterialSetCollisionCallback(const NewtonWorld* world, int id0, int id1, void* userData,
                                                   NewtonContactBegin begin, NewtonContactProcess process, NewtonContactEnd end);
/* Callbacks of a pair, per sub-step and touching pair of bodies: begin once
 * (0 drops the pair for the sub-step), process once per touching point (0
 * drops the point), end once, before the next pair's begin.
 * Contact queries, valid only inside a contact process callback: speeds are
 * of body0's point relative to body1's, taken after the forces and before
 * the solver, so the normal speed is positive when the bodies close; the
 * normal points from body0 towards body1 and (normal, dir0, dir1) is a
 * right-handed orthonormal frame. body0 is the body created first. */
NEWTON_API float NewtonMaterialGetContactNormalSpeed(const NewtonMaterial* material, const NewtonContact* contact);
NEWTON_API float NewtonMaterialGetContactTangentSpeed(const NewtonMaterial* material, const NewtonContact* contact, int index);
NEWTON_API void NewtonMaterialGetContactPositionAndNormal(const NewtonMaterial* material, float* position, float* normal);
NEWTON_API void NewtonMaterialGetContactTangentDirections(const NewtonMaterial* material, float* dir0, float* dir1);

/* Collision shapes, reference counted: bodies keep their own reference, so a
 * collision released by its creator lives on while a body uses it. Releasing
 * more often than created is refused. */
NEWTON_API NewtonCollision* NewtonCreateSphere(const NewtonWorld* world, float radius, const float* offsetMatrix);
NEWTON_API NewtonCollision* NewtonCreateBox(const NewtonWorld* world, float dx, float dy, float dz, const float* offsetMatrix);
NEWTON_API NewtonCollision* NewtonCreateCompoundCollision(const NewtonWorld* world, int count, NewtonCollision* const* children);
NEWTON_API void NewtonReleaseCollision(const NewtonWorld* world, const NewtonCollision* collision);

/* Tree collisions: static triangle meshes. A body whose collision is a tree
 * never moves (its mass stays 0) and two trees never collide. Faces are
 * one-sided: they touch what lies on the side their winding faces, the side
 * (v1 - v0) x (v2 - v0) points to. A new tree has no faces. */
NEWTON_API NewtonCollision* NewtonCreateTreeCollision(const NewtonWorld* world, NewtonTreeCollisionCallback userCallback);
/* Begin drops the tree's faces; faces added until End make the new tree
 * (while building it touches nothing). A polygon of vertexCount vertices,
 * strideInBytes apart, becomes a fan of triangles; triangles with a NaN or
 * infinite coordinate or without area are dropped (NewtonDebug counts them).
 * AddFace and End outside a build are refused inputs. optimize 0: median
 * splits of the hierarchy; non-zero: surface-area splits, faster queries. */
NEWTON_API void NewtonTreeCollisionBeginBuild(const NewtonCollision* treeCollision);
NEWTON_API void NewtonTreeCollisionAddFace(const NewtonCollision* treeCollision, int vertexCount, const float* vertexPtr,
                                           int strideInBytes, int faceAttribute);
NEWTON_API void NewtonTreeCollisionEndBuild(const NewtonCollision* treeCollision, int optimize);
/* Writes the built tree, hierarchy included, through serializeFunction in
 * the engine's own versioned, checksummed format; nothing while building. */
NEWTON_API void NewtonTreeCollisionSerialize(const NewtonCollision* treeCollision, NewtonSerialize serializeFunction,
                                             void* serializeHandle);
/* A tree read back from what NewtonTreeCollisionSerialize wrote, without a
 * new build. Null for anything else: a truncated, corrupt or foreign stream,
 * another format version, counts out of range. */
NEWTON_API NewtonCollision* NewtonCreateTreeCollisionFromSerialization(const NewtonWorld* world,
                                                                       NewtonTreeCollisionCallback userCallback,
                                                                       NewtonDeserialize deserializeFunction,
                                                                       void* serializeHandle);

/* Bodies. A new body is static (mass 0) at the identity; mass above 0 makes
 * it dynamic with the principal inertia given in its frame, its centre of
 * mass at its origin. Defaults: linear and angular damping 0.1 (1/s, each
 * kept within 0..1), auto-freeze on with thresholds speed^2 0.01, omega^2
 * 0.01 over 10 updates. Setting a matrix, a non-zero velocity, the mass or
 * the collision wakes a body. A call giving a NaN or infinity to the mass,
 * matrix, velocity, omega, force, torque or impulse setters is ignored (and
 * reported to the rejected-input hook of newton_debug.h). */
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
/* The activation callback reports each change of the frozen state: 0 when the
 * body freezes, 1 when it stops being frozen, whether woken or made static
 * (static bodies never freeze). */
NEWTON_API void NewtonBodySetAutoactiveCallback(const NewtonBody* body, NewtonBodyActivationState callback);
NEWTON_API void NewtonBodySetCollision(const NewtonBody* body, const NewtonCollision* collision);
NEWTON_API NewtonCollision* NewtonBodyGetCollision(const NewtonBody* body);
NEWTON_API void NewtonBodySetMaterialGroupID(const NewtonBody* body, int id);
NEWTON_API int NewtonBodyGetMaterialGroupID(const NewtonBody* body);
/* 0 (default): the body does not collide with the bodies its joints of
 * collision state 0 join it to. 1: nor with any body it reaches through a
 * chain of such joints (a rag doll's bones). */
NEWTON_API void NewtonBodySetJointRecursiveCollision(const NewtonBody* body, unsigned state);
NEWTON_API int NewtonBodyGetJointRecursiveCollision(const NewtonBody* body);
NEWTON_API void NewtonBodySetAutoFreeze(const NewtonBody* body, int state);
NEWTON_API int NewtonBodyGetAutoFreeze(const NewtonBody* body);
NEWTON_API void NewtonBodySetFreezeTreshold(const NewtonBody* body, float freezeSpeed2, float freezeOmega2, int framesCount);
NEWTON_API void NewtonBodyGetFreezeTreshold(const NewtonBody* body, float* freezeSpeed2, float* freezeOmega2);
/* The wanted change of velocity of a world point; wakes the body. */
NEWTON_API void NewtonAddBodyImpulse(const NewtonWorld* world, const NewtonBody* body, const float* pointDeltaVeloc, const float* pointPosit);
/* Parameter in [0, 1] of the first hit of p0 -> p1 and its world normal; above 1 when nothing is hit
 * (also for non-finite ends). */
NEWTON_API float NewtonBodyRayIntersect(const NewtonBody* body, const float* p0, const float* p1, float* normal);
/* Only inside the force callback: adds buoyancy and viscous drag to the accumulators. */
NEWTON_API void NewtonBodyAddBuoyancyForce(const NewtonBody* body, float fluidDensity, float fluidLinearViscosity,
                                           float fluidAngularViscosity, const float* gravityVector,
                                           NewtonGetBuoyancyPlane planeCallback, void* context);

/* Joints. The child must be a body of the world; a null parent joins the
 * child to the world. Pivot and pin are world-space, taken at creation:
 * angles and positions are measured from that pose, forces are the reaction
 * of the last step. Joined bodies do not collide with each other unless the
 * joint's collision state is 1 (0 by default). A joint wakes and keeps awake
 * the bodies it joins. */
NEWTON_API NewtonJoint* NewtonConstraintCreateBall(const NewtonWorld* world, const float* pivotPoint,
                                                   const NewtonBody* childBody, const NewtonBody* parentBody);
NEWTON_API NewtonJoint* NewtonConstraintCreateHinge(const NewtonWorld* world, const float* pivotPoint, const float* pinDir,
                                                    const NewtonBody* childBody, const NewtonBody* parentBody);
NEWTON_API NewtonJoint* NewtonConstraintCreateSlider(const NewtonWorld* world, const float* pivotPoint, const float* pinDir,
                                                     const NewtonBody* childBody, const NewtonBody* parentBody);
NEWTON_API NewtonJoint* NewtonConstraintCreateCorkscrew(const NewtonWorld* world, const float* pivotPoint, const float* pinDir,
                                                        const NewtonBody* childBody, const NewtonBody* parentBody);
/* Keeps the body's axis that lies along pinDir at creation parallel to the pin. */
NEWTON_API NewtonJoint* NewtonConstraintCreateUpVector(const NewtonWorld* world, const float* pinDir, const NewtonBody* body);
/* Calls the joint's destructor, then frees it. */
NEWTON_API void NewtonDestroyJoint(const NewtonWorld* world, const NewtonJoint* joint);
NEWTON_API void NewtonJointSetUserData(const NewtonJoint* joint, void* userData);
NEWTON_API void* NewtonJointGetUserData(const NewtonJoint* joint);
NEWTON_API void NewtonJointSetDestructor(const NewtonJoint* joint, NewtonConstraintDestructor destructor);
/* 1: the joined bodies collide with each other; 0 (default): they do not. */
NEWTON_API int NewtonJointGetCollisionState(const NewtonJoint* joint);
NEWTON_API void NewtonJointSetCollisionState(const NewtonJoint* joint, int state);

/* Ball. Cone limit: the angle between the pin (world-space, fixed to the
 * parent at this call) and the child's matching axis stays within
 * maxConeAngle; twist about that axis within +-maxTwistAngle. Radians; 0
 * turns that limit off. Limits are off at creation. */
NEWTON_API void NewtonBallSetConeLimits(const NewtonJoint* ball, const float* pin, float maxConeAngle, float maxTwistAngle);
/* Rotation of the child relative to the parent since creation, as a
 * rotation vector (axis times angle, world space). */
NEWTON_API void NewtonBallGetJointAngle(const NewtonJoint* ball, float* angle);
NEWTON_API void NewtonBallGetJointOmega(const NewtonJoint* ball, float* omega);
NEWTON_API void NewtonBallGetJointForce(const NewtonJoint* ball, float* force);

/* Hinge: rotation about the pin only. The angle is continuous past +-pi. */
NEWTON_API void NewtonHingeSetUserCallback(const NewtonJoint* hinge, NewtonHingeCallBack callback);
NEWTON_API float NewtonHingeGetJointAngle(const NewtonJoint* hinge);
NEWTON_API float NewtonHingeGetJointOmega(const NewtonJoint* hinge);
NEWTON_API void NewtonHingeGetJointForce(const NewtonJoint* hinge, float* force);
/* Inside the hinge's callback: the angular acceleration that brings the hinge
 * from its present angle and speed to angle at the end of the sub-step,
 * (angle - now) / dt^2 - speed / dt. A descriptor written with exactly that
 * value makes its row a stop: the hinge arrives at angle with zero relative
 * speed, within the descriptor's friction bounds. */
NEWTON_API float NewtonHingeCalculateStopAlpha(const NewtonJoint* hinge, const NewtonHingeSliderUpdateDesc* desc, float angle);

/* Slider: translation along the pin only. */
NEWTON_API void NewtonSliderSetUserCallback(const NewtonJoint* slider, NewtonSliderCallBack callback);
NEWTON_API float NewtonSliderGetJointPosit(const NewtonJoint* slider);
NEWTON_API float NewtonSliderGetJointVeloc(const NewtonJoint* slider);
NEWTON_API void NewtonSliderGetJointForce(const NewtonJoint* slider, float* force);
/* The same for the slider's position, inside its callback. */
NEWTON_API float NewtonSliderCalculateStopAccel(const NewtonJoint* slider, const NewtonHingeSliderUpdateDesc* desc, float position);

/* Corkscrew: translation along and rotation about the pin. */
NEWTON_API void NewtonCorkscrewSetUserCallback(const NewtonJoint* corkscrew, NewtonCorkscrewCallBack callback);
NEWTON_API float NewtonCorkscrewGetJointPosit(const NewtonJoint* corkscrew);
NEWTON_API float NewtonCorkscrewGetJointAngle(const NewtonJoint* corkscrew);
NEWTON_API float NewtonCorkscrewGetJointVeloc(const NewtonJoint* corkscrew);
NEWTON_API float NewtonCorkscrewGetJointOmega(const NewtonJoint* corkscrew);
NEWTON_API void NewtonCorkscrewGetJointForce(const NewtonJoint* corkscrew, float* force);
/* The same for the corkscrew's angle (for D1) and position (for D0), inside
 * its callback; both take the address of D0. */
NEWTON_API float NewtonCorkscrewCalculateStopAlpha(const NewtonJoint* corkscrew, const NewtonHingeSliderUpdateDesc* desc, float angle);
NEWTON_API float NewtonCorkscrewCalculateStopAccel(const NewtonJoint* corkscrew, const NewtonHingeSliderUpdateDesc* desc, float position);

/* Up-vector: the pin is world-space; setting it wakes the body. */
NEWTON_API void NewtonUpVectorGetPin(const NewtonJoint* upVector, float* pin);
NEWTON_API void NewtonUpVectorSetPin(const NewtonJoint* upVector, const float* pin);

/* Rag dolls: articulated figures of box bones. Each bone is an ordinary
 * body (contacts, materials, sleeping, buoyancy, rays) joined to its parent
 * bone by a ball joint with cone and twist limits; a bone does not collide
 * with its parent, bones of one figure collide otherwise. The figure owns
 * its bones' bodies and joints: destroying it destroys them, destroying the
 * world ends every rag doll, and NewtonDestroyBody on a bone's body is
 * refused. A bone body's user data belongs to the engine. */
NEWTON_API NewtonRagDoll* NewtonCreateRagDoll(const NewtonWorld* world);
NEWTON_API void NewtonDestroyRagDoll(const NewtonWorld* world, const NewtonRagDoll* ragDoll);
/* Bones are added between Begin and End; End makes the figure simulate. */
NEWTON_API void NewtonRagDollBegin(const NewtonRagDoll* ragDoll);
NEWTON_API void NewtonRagDollEnd(const NewtonRagDoll* ragDoll);
/* A box bone of mass mass whose x extent size[0] is its length from its
 * origin along its +x axis, size[1] and size[2] its extents along y and z.
 * matrix is relative to the parent bone's matrix (the root's, with a null
 * parent, is global); a child is joined at its own origin. At most 127
 * bones per rag doll; null outside Begin/End, for a parent of another rag
 * doll, or for a non-positive mass or size. */
NEWTON_API NewtonRagDollBone* NewtonRagDollAddBone(const NewtonRagDoll* ragDoll, const NewtonRagDollBone* parent,
                                                   void* userData, float mass, const float* matrix, const float* size);
NEWTON_API void* NewtonRagDollBoneGetUserData(const NewtonRagDollBone* bone);
NEWTON_API NewtonBody* NewtonRagDollBoneGetBody(const NewtonRagDollBone* bone);
/* The limits of the joint to the parent (none for the root). coneDir is in
 * the bone's frame and fixed to the parent at this call: the bone's axis
 * along it stays within maxConeAngle of it and twists about it within
 * +-maxTwistAngle. Radians; 0 turns that limit off. minConeAngle,
 * lateralConeDir and the last two angles are accepted and not used. */
NEWTON_API void NewtonRagDollBoneSetLimits(const NewtonRagDollBone* bone, const float* coneDir, float minConeAngle,
                                           float maxConeAngle, float maxTwistAngle, const float* lateralConeDir,
                                           float negativeLateralAngle, float positiveLateralAngle);
/* The bone's matrix relative to its parent's (the root's: global), and its global matrix. */
NEWTON_API void NewtonRagDollBoneGetLocalMatrix(const NewtonRagDollBone* bone, float* matrix);
NEWTON_API void NewtonRagDollBoneGetGlobalMatrix(const NewtonRagDollBone* bone, float* matrix);
/* The transform callback runs per bone whose body moved, after the update's
 * last sub-step; the force callback is each bone body's force callback. */
NEWTON_API void NewtonRagDollSetTransformCallback(const NewtonRagDoll* ragDoll, NewtonRagDollTransform callback);
NEWTON_API void NewtonRagDollSetForceAndTorqueCallback(const NewtonRagDoll* ragDoll, NewtonApplyForceAndTorque callback);

#ifdef __cplusplus
}
#endif

#endif
