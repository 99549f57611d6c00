// The rag-doll pile on Bullet: each bone a box body, each joint a
// btConeTwistConstraint with the figure's cone and twist limits, linked
// bodies not colliding.
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bullet_world.h"
#include "ragdoll_pile.h"

namespace bench {

namespace {

// Drops a pile of jointed figures onto a ground slab, steps the world a fixed number of times and
// gathers step times, joint error and bone speed into one result. The layout table is walked
// parent first, so each bone's frame is built on one already computed, and the same local
// transform then places the joint. Only stepSimulation is timed; the measurements follow once the
// clock has stopped. At the end the constraints leave the world before the bodies they link.
constexpr float kRadians = 3.14159265f / 180.0f;

// x applied first, then y, then z: the figure's Euler angles.
btTransform placement(float ax, float ay, float az, float x, float y, float z) {
    // setEulerZYX takes its arguments in x, y, z order in spite of its name, and builds Rz * Ry *
    // Rx.
    btMatrix3x3 basis;
    basis.setEulerZYX(ax * kRadians, ay * kRadians, az * kRadians);
    return btTransform(basis, btVector3(x, y, z));
}

// The body holds raw pointers to its shape and motion state. Fields are destroyed in reverse
// order, so the joint goes first, then the body, then what the body points to; keep that order.
struct BulletBone {
    btTransform frame;  // the bone's frame: origin at the joint, length along +x
    float halfLength;
    std::unique_ptr<btBoxShape> shape;
    std::unique_ptr<btDefaultMotionState> state;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btConeTwistConstraint> joint;
};

// A box body's origin is its centre, a bone's frame starts at the joint. A shift of +halfLength
// leads from joint to centre, -halfLength from centre to joint.
btTransform alongX(float distance) { return btTransform(btMatrix3x3::getIdentity(), btVector3(distance, 0, 0)); }

}  // namespace

RagDollPileResult runBulletRagDollPile() {
    RagDollPileResult r;
    BulletWorld bullet;
    btDiscreteDynamicsWorld& world = bullet.world;

    // Half extents: the slab measures 40 x 1 x 40, and with its centre at y = -0.5 its top face
    // lies at y = 0.
    btBoxShape groundShape(btVector3(20.0f, 0.5f, 20.0f));
    btDefaultMotionState groundState(btTransform(btMatrix3x3::getIdentity(), btVector3(0, -0.5f, 0)));
    btRigidBody::btRigidBodyConstructionInfo groundInfo(0.0f, &groundState, &groundShape);
    // Bullet multiplies the friction of the two bodies in a contact, so the root on each side
    // gives kFriction for the pair: for 0.5, 0.707 * 0.707.
    groundInfo.m_friction = std::sqrt(kFriction);
    btRigidBody ground(groundInfo);
    world.addRigidBody(&ground);

    std::vector<std::vector<BulletBone>> figures(figure::kPileFigures);
    for (int f = 0; f < figure::kPileFigures; ++f) {
        std::vector<BulletBone>& bones = figures[f];
        bones.resize(figure::kBoneCount);
        btTransform root = placement(0, figure::kPileTurnDegrees * f, 0, 0,
                                     figure::kPileFirstHeight + figure::kPileSpacing * f, 0);
        for (int i = 0; i < figure::kBoneCount; ++i) {
            const figure::BoneLayout& b = figure::kBones[i];
            BulletBone& bone = bones[i];
            btTransform local = placement(b.ax, b.ay, b.az, b.x, b.y, b.z);
            // A parent must stand before its children in kBones: its frame is read here and its
            // body below, in the same pass.
            bone.frame = b.parent < 0 ? root * local : bones[b.parent].frame * local;
            bone.halfLength = 0.5f * b.length;
            bone.shape = std::make_unique<btBoxShape>(btVector3(0.5f * b.length, 0.5f * b.height, 0.5f * b.depth));
            btVector3 inertia;
            bone.shape->calculateLocalInertia(b.mass, inertia);
            bone.state = std::make_unique<btDefaultMotionState>(bone.frame * alongX(bone.halfLength));
            btRigidBody::btRigidBodyConstructionInfo info(b.mass, bone.state.get(), bone.shape.get(), inertia);
            info.m_friction = std::sqrt(kFriction);
            info.m_restitution = 0.0f;
            bone.body = std::make_unique<btRigidBody>(info);
            world.addRigidBody(bone.body.get());
            if (b.parent < 0) continue;
            BulletBone& parent = bones[b.parent];
            // Both constraint frames are the child's frame at the joint, in
            // each body's own frame, with the twist axis along the child.
            btTransform inParent = alongX(parent.halfLength).inverse() * local;
            // The same joint seen from the child's centre. With inParent it makes the two anchors
            // coincide in the starting pose, so the constraint begins without error.
            btTransform inChild = alongX(-bone.halfLength);
            bone.joint = std::make_unique<btConeTwistConstraint>(*parent.body, *bone.body, inParent, inChild);
            // Equal swing spans make the cone round; the third span is the twist about the bone's
            // length.
            bone.joint->setLimit(b.cone * kRadians, b.cone * kRadians, b.twist * kRadians);
            world.addConstraint(bone.joint.get(), true);
        }
    }

    double total = 0.0;
    for (int step = 0; step < kRagDollSteps; ++step) {
        auto start = std::chrono::steady_clock::now();
        // The fixed step equals the time passed in, with one substep at most, so each call
        // advances exactly one step.
        world.stepSimulation(kTimeStep, 1, kTimeStep);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total += ms;
        // Dividing each term leaves the mean over the landing steps, provided the run is at least
        // that long.
        if (step < kRagDollLandingSteps) r.landingStepMs += ms / kRagDollLandingSteps;
        if (ms > r.maxStepMs) r.maxStepMs = ms;
        for (const std::vector<BulletBone>& bones : figures) {
            for (int i = 0; i < figure::kBoneCount; ++i) {
                const BulletBone& bone = bones[i];
                r.maxBoneSpeed = std::fmax(r.maxBoneSpeed, bone.body->getLinearVelocity().length());
                const figure::BoneLayout& b = figure::kBones[i];
                if (b.parent < 0) continue;
                const BulletBone& parent = bones[b.parent];
                // The joint as the child has it, then as the parent has it. The layout offset
                // counts from the parent's joint end, so its half length comes off: x = 0.4 on a
                // bone 0.4 long is 0.2 from the centre.
                btVector3 origin = bone.body->getWorldTransform() * btVector3(-bone.halfLength, 0, 0);
                btVector3 joined = parent.body->getWorldTransform() *
                                   (btVector3(b.x, b.y, b.z) - btVector3(parent.halfLength, 0, 0));
                r.maxSeparation = std::fmax(r.maxSeparation, (origin - joined).length() / b.length);
            }
        }
    }
    r.meanStepMs = total / kRagDollSteps;
    for (std::vector<BulletBone>& bones : figures) {
        for (BulletBone& bone : bones) {
            if (bone.body->isActive()) ++r.awakeBones;
            r.speedAtEnd = std::fmax(r.speedAtEnd, bone.body->getLinearVelocity().length());
        }
        // The figures are declared after the world and so are freed before it; everything must be
        // taken out of the world here. Root bones have no joint.
        for (BulletBone& bone : bones) {
            if (bone.joint) world.removeConstraint(bone.joint.get());
        }
        for (BulletBone& bone : bones) world.removeRigidBody(bone.body.get());
    }
    world.removeRigidBody(&ground);
    return r;
}

}  // namespace bench
