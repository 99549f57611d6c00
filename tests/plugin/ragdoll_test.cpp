// Rag dolls through the commands: the rag-doll and bone tables with the
// bones' body entries, their errors and full tables, and the callbacks that
// pose DBPro objects and limbs and give bone bodies their gravity.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scene.h"

using namespace kwz_test;

namespace {

class RagDolls : public ::testing::Test {
protected:
    void SetUp() override { kwz.call("KWZ_NewtonCreate"); }
    void TearDown() override { kwz.call("KWZ_NewtonDestroy"); }

    int createRagDoll() { return static_cast<int>(kwz.call("KWZ_NewtonCreateRagDoll")); }

    // A bone of the given length (0.2 x 0.2 thick) placed by BuildMatrix
    // angles (degrees) and position, relative to its parent.
    int addBone(int ragDoll, int parent, float mass, float length, float ax = 0, float ay = 0, float az = 0,
                float x = 0, float y = 0, float z = 0) {
        kwz.call("KWZ_BuildMatrix", ax, ay, az, x, y, z);
        kwz.call("KWZ_SetVector", length, 0.2f, 0.2f);
        return static_cast<int>(kwz.call("KWZ_NewtonRagDollAddBone", ragDoll, parent, mass));
    }

    // A chain of three bones of length 1 along +x, the root at height y.
    int chain(int bones[3], float y = 5.0f) {
        int ragDoll = createRagDoll();
        kwz.call("KWZ_NewtonRagDollBegin", ragDoll);
        bones[0] = addBone(ragDoll, 0, 1.0f, 1.0f, 0, 0, 0, 0, y, 0);
        bones[1] = addBone(ragDoll, bones[0], 1.0f, 1.0f, 0, 0, 0, 1, 0, 0);
        bones[2] = addBone(ragDoll, bones[1], 1.0f, 1.0f, 0, 0, 0, 1, 0, 0);
        kwz.call("KWZ_NewtonRagDollEnd", ragDoll);
        return ragDoll;
    }

    int bodyOf(int bone) { return static_cast<int>(kwz.call("KWZ_RagDollBoneGetBody", bone)); }

    // No damping, so one step of dt changes the velocity by a dt exactly.
    void undamped(int body) {
        kwz.call("KWZ_NewtonBodySetLinearDamping", body, 0.0f);
        kwz.call("KWZ_SetVector", 0.0f, 0.0f, 0.0f);
        kwz.call("KWZ_NewtonBodySetAngularDamping", body);
    }

    Plugin kwz;
};

}  // namespace

TEST_F(RagDolls, IdentifiersAreHandedOutLowestFirstAndFreedWithTheirRagDoll) {
    EXPECT_EQ(createRagDoll(), 1);
    kwz.call("KWZ_NewtonDestroyRagDoll", 1);
    EXPECT_EQ(kwz.call("KWZ_RagDollExist", 1), 0u);
    EXPECT_EQ(createRagDoll(), 1);

    // Bodies 1 to 3 are taken: the bones' bodies are entered from 4 on.
    for (int i = 0; i < 3; ++i) makeBox(kwz, 1, 1, 1, 0, 10.0f * i, -50, 0);
    int bones[3];
    int ragDoll = chain(bones);
    EXPECT_EQ(ragDoll, 2);
    EXPECT_EQ(bones[0], 1);
    EXPECT_EQ(bones[1], 2);
    EXPECT_EQ(bones[2], 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bodyOf(bones[i]), 4 + i);
        EXPECT_EQ(kwz.call("KWZ_BodyExist", 4 + i), 1u);
    }
    kwz.call("KWZ_NewtonDestroyRagDoll", ragDoll);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(kwz.call("KWZ_RagDollBoneExist", bones[i]), 0u);
        EXPECT_EQ(kwz.call("KWZ_BodyExist", 4 + i), 0u);
    }
    EXPECT_EQ(kwz.call("KWZ_BodyExist", 3), 1u);
    EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(RagDolls, UndefinedIdentifiersAreRefusedWithTheirChecksMessage) {
    int ragDoll = createRagDoll();
    kwz.call("KWZ_NewtonRagDollBegin", ragDoll);
    EXPECT_EQ(addBone(7, 0, 1.0f, 1.0f), -1);
    EXPECT_EQ(addBone(ragDoll, 9, 1.0f, 1.0f), -1);
    EXPECT_EQ(static_cast<int>(kwz.call("KWZ_RagDollBoneGetBody", 9)), -1);
    kwz.call("KWZ_NewtonRagDollBoneSetLimits", 9, 10.0f, 20.0f, 30.0f);
    kwz.call("KWZ_RagDollSetGravity", 8);
    kwz.call("KWZ_NewtonRagDollSetForceAndTorqueCallback", 8, 1);
    EXPECT_EQ(errorBoxes(), (std::vector<std::string>{"RagDoll 7 is not defined!", "RagDoll bone 9 is not defined!",
                                                      "RagDoll bone 9 is not defined!", "RagDoll bone 9 is not defined!",
                                                      "RagDoll 8 is not defined!", "RagDoll 8 is not defined!"}));
    // Nothing was added: the first bone still gets identifier 1.
    EXPECT_EQ(addBone(ragDoll, 0, 1.0f, 1.0f), 1);
    EXPECT_EQ(bodyOf(1), 1);
}

// The engine takes bones only between Begin and End: outside, the bone
// entry stays free and the command fails.
TEST_F(RagDolls, ABoneOutsideBeginAndEndIsRefused) {
    int ragDoll = createRagDoll();
    EXPECT_EQ(addBone(ragDoll, 0, 1.0f, 1.0f), -1);
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"RagDoll 1 could not add a bone!"});
    EXPECT_EQ(kwz.call("KWZ_RagDollBoneExist", 1), 0u);
    kwz.call("KWZ_NewtonRagDollBegin", ragDoll);
    EXPECT_EQ(addBone(ragDoll, 0, 1.0f, 1.0f), 1);
    kwz.call("KWZ_NewtonRagDollEnd", ragDoll);
    EXPECT_EQ(addBone(ragDoll, 1, 1.0f, 1.0f, 0, 0, 0, 1, 0, 0), -1);
}

TEST_F(RagDolls, AParentOfAnotherRagDollIsRefused) {
    int first = createRagDoll(), second = createRagDoll();
    kwz.call("KWZ_NewtonRagDollBegin", first);
    kwz.call("KWZ_NewtonRagDollBegin", second);
    int root = addBone(first, 0, 1.0f, 1.0f);
    EXPECT_EQ(addBone(second, root, 1.0f, 1.0f, 0, 0, 0, 1, 0, 0), -1);
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"RagDoll bone 1 is not a bone of RagDoll 2!"});
}

TEST_F(RagDolls, ExistCommandsAnswerZeroOutsideTheirTablesWithoutAMessage) {
    for (int id : {-1, 0, 4095, 4096, 1 << 30}) EXPECT_EQ(kwz.call("KWZ_RagDollExist", id), 0u) << id;
    for (int id : {-1, 0, 4094, 4095, 1 << 30}) EXPECT_EQ(kwz.call("KWZ_RagDollBoneExist", id), 0u) << id;
    EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(RagDolls, GravityStartsAsNothingPerUnitMassAndKeepsAllFourComponents) {
    int ragDoll = createRagDoll();
    kwz.call("KWZ_SetVector", 9.0f, 9.0f, 9.0f, 9.0f);
    kwz.call("KWZ_RagDollGetGravity", ragDoll);
    Vec4 start = readRegister(kwz, 1);
    EXPECT_EQ(start.x, 0.0f);
    EXPECT_EQ(start.y, 0.0f);
    EXPECT_EQ(start.z, 0.0f);
    EXPECT_EQ(start.w, 1.0f);
    kwz.call("KWZ_SetVector", 1.0f, -2.0f, 3.0f, 0.5f);
    kwz.call("KWZ_RagDollSetGravity", ragDoll);
    kwz.call("KWZ_SetVector", 0.0f, 0.0f, 0.0f, 0.0f);
    kwz.call("KWZ_RagDollGetGravity", ragDoll);
    Vec4 set = readRegister(kwz, 1);
    EXPECT_EQ(set.x, 1.0f);
    EXPECT_EQ(set.y, -2.0f);
    EXPECT_EQ(set.z, 3.0f);
    EXPECT_EQ(set.w, 0.5f);
}

TEST_F(RagDolls, CreatingNeedsAWorld) {
    kwz.call("KWZ_NewtonDestroy");
    EXPECT_EQ(createRagDoll(), -1);
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"Newton world does not exist!"});
    kwz.call("KWZ_NewtonCreate");
}

// Destroying the world ends the engine's rag dolls: their identifiers, bones
// and bone bodies are freed with it, and nothing names the dead figures.
TEST_F(RagDolls, DestroyingTheWorldFreesRagDollsBonesAndTheirBodies) {
    int bones[3];
    int ragDoll = chain(bones);
    kwz.call("KWZ_NewtonRagDollSetForceAndTorqueCallback", ragDoll);
    step(kwz, 2);
    kwz.call("KWZ_NewtonDestroy");
    EXPECT_EQ(kwz.call("KWZ_RagDollExist", ragDoll), 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(kwz.call("KWZ_RagDollBoneExist", bones[i]), 0u);
        EXPECT_EQ(kwz.call("KWZ_BodyExist", i + 1), 0u);
    }
    kwz.call("KWZ_NewtonDestroyRagDoll", ragDoll);
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"RagDoll 1 is not defined!"});
    kwz.call("KWZ_NewtonCreate");
    EXPECT_EQ(chain(bones), 1);
    EXPECT_EQ(bones[0], 1);
}

// Tearing one body out of a figure would leave a bone without a body.
TEST_F(RagDolls, ABonesBodyCannotBeDestroyedOnItsOwn) {
    int bones[3];
    int ragDoll = chain(bones);
    int body = bodyOf(bones[1]);
    kwz.call("KWZ_NewtonDestroyBody", body);
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"Rigid Body 2 belongs to a RagDoll!"});
    EXPECT_EQ(kwz.call("KWZ_BodyExist", body), 1u);
    kwz.call("KWZ_NewtonRagDollSetForceAndTorqueCallback", ragDoll);
    step(kwz, 5);
    EXPECT_LT(bodyPosition(kwz, body).y, 5.0f);
    kwz.call("KWZ_NewtonDestroyRagDoll", ragDoll);
    EXPECT_EQ(kwz.call("KWZ_BodyExist", body), 0u);
}

// The destructor callback asked for on a bone's body ends with its entry:
// the next body in that entry, which never asked for it, keeps its object
// when all bodies are destroyed.
TEST_F(RagDolls, ABoneBodysDestructorRequestEndsWithTheRagDoll) {
    int bones[3];
    int ragDoll = chain(bones);
    int body = bodyOf(bones[0]);
    kwz.call("KWZ_NewtonBodySetDestructorCallback", body);
    kwz.call("KWZ_NewtonDestroyRagDoll", ragDoll);
    hostMakeObjectBox(7, 1, 1, 1);
    EXPECT_EQ(makeBox(kwz, 1, 1, 1, 1, 0, 5, 0, 7), body);
    kwz.call("KWZ_NewtonDestroyAllBodies");
    EXPECT_EQ(hostObjectExists(7), 1);
    EXPECT_EQ(kwz.call("KWZ_BodyExist", body), 1u);
}

TEST_F(RagDolls, FullTablesShowAnErrorBoxAndWriteNothingOutside) {
    for (int i = 1; i <= 4095; ++i) ASSERT_EQ(createRagDoll(), i);
    EXPECT_EQ(createRagDoll(), -1);
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"RagDoll table is full!"});
    for (int i = 2; i <= 4095; ++i) kwz.call("KWZ_NewtonDestroyRagDoll", i);
    clearErrorBoxes();

    // 127 bones fill one rag doll; its 128th is refused.
    kwz.call("KWZ_NewtonRagDollBegin", 1);
    int parent = 0;
    for (int i = 1; i <= 127; ++i) {
        parent = addBone(1, parent, 1.0f, 0.5f, 0, 0, 0, parent == 0 ? 0.0f : 0.5f, parent == 0 ? 50.0f : 0.0f, 0);
        ASSERT_EQ(parent, i);
    }
    EXPECT_EQ(addBone(1, parent, 1.0f, 0.5f, 0, 0, 0, 0.5f, 0, 0), -1);
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"RagDoll 1 has too many bones!"});
    EXPECT_EQ(kwz.call("KWZ_RagDollBoneExist", 128), 0u);
    kwz.call("KWZ_NewtonRagDollEnd", 1);
}

TEST_F(RagDolls, AFullBoneTableRefusesTheNextBone) {
    clearErrorBoxes();
    int made = 0;
    while (made < 4094) {
        int ragDoll = createRagDoll();
        kwz.call("KWZ_NewtonRagDollBegin", ragDoll);
        for (int i = 0; i < 127 && made < 4094; ++i, ++made) {
            ASSERT_EQ(addBone(ragDoll, 0, 1.0f, 0.5f, 0, 0, 0, 0.6f * (made % 100) - 30, 20.0f + made / 100, 0),
                      made + 1);
        }
        kwz.call("KWZ_NewtonRagDollEnd", ragDoll);
    }
    int last = createRagDoll();
    kwz.call("KWZ_NewtonRagDollBegin", last);
    EXPECT_EQ(addBone(last, 0, 1.0f, 0.5f), -1);
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"RagDoll bone table is full!"});
    // 4094 bones took 4094 of the 4095 body entries.
    EXPECT_EQ(kwz.call("KWZ_BodyExist", 4094), 1u);
    EXPECT_EQ(kwz.call("KWZ_BodyExist", 4095), 0u);
}

// A bone added while the body table is full has no body entry: its body
// identifier is 0, and it still falls under its rag doll's gravity.
TEST_F(RagDolls, ABoneWithoutABodyEntryStillTakesItsRagDollsGravity) {
    for (int i = 1; i <= 4095; ++i) {
        int collision = static_cast<int>(kwz.call("KWZ_NewtonCreateSphere", 0.1f));
        ASSERT_EQ(static_cast<int>(kwz.call("KWZ_NewtonCreateBody", collision)), i);
        kwz.call("KWZ_NewtonReleaseCollision", collision);
    }
    hostMakeObjectBox(1, 1, 0.2f, 0.2f);
    int ragDoll = createRagDoll();
    kwz.call("KWZ_NewtonRagDollBegin", ragDoll);
    int bone = addBone(ragDoll, 0, 2.0f, 1.0f, 0, 0, 0, 0, 60, 0);
    kwz.call("KWZ_NewtonRagDollEnd", ragDoll);
    EXPECT_EQ(bodyOf(bone), 0);
    kwz.call("KWZ_RagDollBoneSetDBProData", bone, 1, 0);
    kwz.call("KWZ_NewtonRagDollSetTransformCallback", ragDoll);
    kwz.call("KWZ_NewtonRagDollSetForceAndTorqueCallback", ragDoll);
    step(kwz, 30);
    float position[3];
    hostObjectPosition(1, position);
    EXPECT_LT(position[1], 60.0f - 1.0f);
    EXPECT_TRUE(errorBoxes().empty());
}

// With the standard gravity a bone of mass 2 gets (0, -40, 0); the rag
// doll's own gravity counts per unit of mass only when its w is 1.
TEST_F(RagDolls, GravityModesAndThePerUnitMassRule) {
    struct Case {
        const char* what;
        int mode;  // -1: the one-argument setter after mode 1
        Vec4 gravity;
        bool setGravity;
        float mass;
        float accelerationY;
    };
    const Case cases[] = {
        {"standard gravity times mass", 0, {0, 0, 0, 0}, false, 2.0f, -20.0f},
        {"own gravity, w 0: a force", 1, {0, -5, 0, 0}, true, 2.0f, -2.5f},
        {"own gravity, w 1: per unit mass", 7, {0, -5, 0, 1}, true, 2.0f, -5.0f},
        {"own gravity never set: nothing", 1, {0, 0, 0, 0}, false, 2.0f, 0.0f},
        {"one-argument setter: standard again", -1, {0, -5, 0, 0}, true, 2.0f, -20.0f},
    };
    for (const Case& c : cases) {
        int ragDoll = createRagDoll();
        kwz.call("KWZ_NewtonRagDollBegin", ragDoll);
        int bone = addBone(ragDoll, 0, c.mass, 1.0f, 0, 0, 0, 0, 10, 0);
        kwz.call("KWZ_NewtonRagDollEnd", ragDoll);
        undamped(bodyOf(bone));
        if (c.setGravity) {
            kwz.call("KWZ_SetVector", c.gravity.x, c.gravity.y, c.gravity.z, c.gravity.w);
            kwz.call("KWZ_RagDollSetGravity", ragDoll);
        }
        if (c.mode == -1) {
            kwz.call("KWZ_NewtonRagDollSetForceAndTorqueCallback", ragDoll, 1);
            kwz.call("KWZ_NewtonRagDollSetForceAndTorqueCallback", ragDoll);
        } else {
            kwz.call("KWZ_NewtonRagDollSetForceAndTorqueCallback", ragDoll, c.mode);
        }
        step(kwz, 1);
        EXPECT_NEAR(bodyVelocity(kwz, bodyOf(bone)).y, c.accelerationY * kStep, 1e-5f) << c.what;
        kwz.call("KWZ_NewtonDestroyRagDoll", ragDoll);
    }
    EXPECT_TRUE(errorBoxes().empty());
}

// Buoyancy comes from the bone body's entry, as for any body: in the
// standard liquid (density 10) a 1 x 0.2 x 0.2 bone of mass 0.2 under
// (0, -20, 0) is pushed up by 10 * 0.04 * 20 = 8 against its weight of 4.
TEST_F(RagDolls, ABoneBodyFloatsInTheStandardLiquid) {
    int ragDoll = createRagDoll();
    kwz.call("KWZ_NewtonRagDollBegin", ragDoll);
    int bone = addBone(ragDoll, 0, 0.2f, 1.0f, 0, 0, 0, -0.5f, -2, 0);
    kwz.call("KWZ_NewtonRagDollEnd", ragDoll);
    int body = bodyOf(bone);
    undamped(body);
    kwz.call("KWZ_NewtonRagDollSetForceAndTorqueCallback", ragDoll);
    step(kwz, 1);
    EXPECT_NEAR(bodyVelocity(kwz, body).y, -20.0f * kStep, 1e-5f);
    kwz.call("KWZ_SetVector", 0.0f, 0.0f, 0.0f);
    kwz.call("KWZ_NewtonBodySetVelocity", body);
    kwz.call("KWZ_SetVector", 0.0f, 1.0f, 0.0f, 0.0f);
    kwz.call("KWZ_BodySetBuoyancyPlane", body);
    kwz.call("KWZ_BodySetBuoyancy", body, 1);
    step(kwz, 1);
    // (8 - 4) / 0.2 = 20 up, less the viscous drag of the first step.
    EXPECT_NEAR(bodyVelocity(kwz, body).y, 20.0f * kStep, 0.05f * 20.0f * kStep);
}

// A bone of limb 0 places its whole object: rotation first, then position,
// at the bone's origin (the joint end of the box, half a length behind
// the body's centre). A bone bound to no object drives nothing, where
// DBPro would stop the program for object 0.
TEST_F(RagDolls, TheRootBonePlacesItsObjectRotationFirst) {
    hostMakeObjectBox(5, 1, 0.2f, 0.2f);
    int ragDoll = createRagDoll();
    kwz.call("KWZ_NewtonRagDollBegin", ragDoll);
    int bone = addBone(ragDoll, 0, 1.0f, 1.0f, 0, 0, 30, 2, 10, 3);
    addBone(ragDoll, bone, 1.0f, 1.0f, 0, 0, 0, 1, 0, 0);
    kwz.call("KWZ_NewtonRagDollEnd", ragDoll);
    kwz.call("KWZ_RagDollBoneSetDBProData", bone, 5, 0);
    kwz.call("KWZ_NewtonRagDollSetTransformCallback", ragDoll);
    kwz.call("KWZ_NewtonRagDollSetForceAndTorqueCallback", ragDoll);
    hostClearCalls();
    step(kwz, 1);
    ASSERT_EQ(hostCallCount(), 2);
    EXPECT_EQ(std::string(hostCallName(0)), "?Rotate@@YAXHMMM@Z");
    EXPECT_EQ(std::string(hostCallName(1)), "?Position@@YAXHMMM@Z");
    EXPECT_EQ(hostErrorCount(), 0);
    float position[3], angles[3];
    hostObjectPosition(5, position);
    hostObjectAngles(5, angles);
    Vec4 centre = bodyPosition(kwz, bodyOf(bone));
    const float rad = 30.0f * 0.01745329f;
    EXPECT_NEAR(position[0], centre.x - 0.5f * std::cos(rad), 1e-4f);
    EXPECT_NEAR(position[1], centre.y - 0.5f * std::sin(rad), 1e-4f);
    EXPECT_NEAR(position[2], 3.0f, 1e-4f);
    EXPECT_LT(position[1], 10.0f);
    EXPECT_NEAR(angles[0], 0.0f, 1e-3f);
    EXPECT_NEAR(angles[1], 0.0f, 1e-3f);
    EXPECT_NEAR(angles[2], 30.0f, 1e-3f);
}

// A limb bone turns its limb by its matrix relative to its parent times the
// offset: with the identity offset the limb takes the bone's local angles,
// with the inverse of a 10 degree turn 10 degrees less, and an offset never
// set (all rows (0, 0, 0, 1)) leaves no rotation to read.
TEST_F(RagDolls, LimbBonesTurnTheirLimbsByTheLocalMatrixTimesTheOffset) {
    hostMakeObjectBox(3, 1, 0.2f, 0.2f);
    int limbs[3] = {hostAddLimb(3), hostAddLimb(3), hostAddLimb(3)};
    int ragDoll = createRagDoll();
    kwz.call("KWZ_NewtonRagDollBegin", ragDoll);
    int root = addBone(ragDoll, 0, 0.0f, 1.0f, 0, 0, 0, 0, 10, 0);
    int bones[3];
    for (int i = 0; i < 3; ++i) bones[i] = addBone(ragDoll, root, 1.0f, 1.0f, 0, 0, 30, 1, 0, 2.0f * i);
    kwz.call("KWZ_NewtonRagDollEnd", ragDoll);
    kwz.call("KWZ_SetMatrixIdentityMatrix");
    kwz.call("KWZ_RagDollBoneSetOffset", bones[0]);
    kwz.call("KWZ_BuildMatrix", 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f);
    kwz.call("KWZ_RagDollBoneSetOffset", bones[1]);
    for (int i = 0; i < 3; ++i) kwz.call("KWZ_RagDollBoneSetDBProData", bones[i], 3, limbs[i]);
    kwz.call("KWZ_NewtonRagDollSetTransformCallback", ragDoll);
    // No gravity: the bones keep their pose, held by a static root.
    kwz.call("KWZ_NewtonRagDollSetForceAndTorqueCallback", ragDoll, 1);
    step(kwz, 1);
    const float expectedZ[3] = {30.0f, 20.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        float angles[3];
        hostLimbAngles(3, limbs[i], angles);
        EXPECT_NEAR(angles[0], 0.0f, 0.05f) << i;
        EXPECT_NEAR(angles[1], 0.0f, 0.05f) << i;
        EXPECT_NEAR(angles[2], expectedZ[i], 0.05f) << i;
    }
    float objectAngles[3];
    hostObjectAngles(3, objectAngles);
    EXPECT_EQ(objectAngles[2], 0.0f) << "limb bones do not turn the object";
}

// Hanging from a static root under gravity, the arm would swing down 90
// degrees; a cone of 30 degrees about its own axis stops it there.
TEST_F(RagDolls, LimitsHoldTheChildWithinItsCone) {
    int ragDoll = createRagDoll();
    kwz.call("KWZ_NewtonRagDollBegin", ragDoll);
    int root = addBone(ragDoll, 0, 0.0f, 1.0f, 0, 0, 0, 0, 10, 0);
    int arm = addBone(ragDoll, root, 1.0f, 1.0f, 0, 0, 0, 1, 0, 0);
    kwz.call("KWZ_NewtonRagDollEnd", ragDoll);
    kwz.call("KWZ_SetVector", 1, 1.0f, 0.0f, 0.0f);
    kwz.call("KWZ_SetVector", 2, 0.0f, 1.0f, 0.0f);
    kwz.call("KWZ_NewtonRagDollBoneSetLimits", arm, 0.0f, 30.0f, 10.0f);
    kwz.call("KWZ_NewtonRagDollSetForceAndTorqueCallback", ragDoll);
    float lowest = 0.0f;
    for (int i = 0; i < 120; ++i) {
        step(kwz, 1);
        kwz.call("KWZ_NewtonBodyGetMatrix", bodyOf(arm));
        kwz.call("KWZ_GetMatrix");
        Vec4 axis = readRegister(kwz, 1);
        float angle = std::acos(std::fmin(1.0f, axis.x)) * 57.29578f;
        if (angle > lowest) lowest = angle;
    }
    EXPECT_GT(lowest, 25.0f);
    EXPECT_LT(lowest, 31.0f);
}
