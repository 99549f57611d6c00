// The joint table: creation, destruction and the life of an entry, the
// joint and kind checks, and the limit and motor values kept per joint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "scene.h"

using namespace kwz_test;

namespace {

// Drives the joint commands by name against a massless box and a hanging one, and checks return
// values, stored numbers and error boxes. SetUp makes the world and both bodies; makeJoint turns a
// kind number into the matching create command, after loading vector registers 1 and 2, from which
// the commands take pivot and pin. Tests then free entries by destroying joints, bodies or the
// world, and the identifier the next makeJoint gets shows what was taken or released. Message
// checks compare the whole list of boxes, so tests that provoke errors repeatedly clear the list
// between cases.
class Joints : public ::testing::Test {
protected:
    void SetUp() override {
        kwz.call("KWZ_NewtonCreate");
        anchor = makeBox(kwz, 1, 1, 1, 0, 0, 0, 0);
        bob = makeBox(kwz, 1, 1, 1, 1, 0, -2, 0);
    }
    // gtest also runs this after a failed ASSERT, so a test that stops early still gives up its
    // world.
    void TearDown() override { kwz.call("KWZ_NewtonDestroy"); }

    // A joint of kind (1..5) from bob to the anchor, pivot at the origin,
    // pin along x.
    int makeJoint(int kind, int child = 0, int parent = 0) {
        // Indexed by kind, with slot 0 unused. There is no slot 5: the up vector takes no parent
        // and returns before the lookup below.
        static const char* const creators[] = {nullptr, "KWZ_NewtonConstraintCreateBall",
                                               "KWZ_NewtonConstraintCreateHinge", "KWZ_NewtonConstraintCreateSlider",
                                               "KWZ_NewtonConstraintCreateCorkscrew"};
        // Zero stands for the fixture's own body, so makeJoint cannot pass a parent of 0 on to the
        // plug-in. A test that needs the world as parent passes a negative number or calls the
        // create command itself.
        if (child == 0) child = bob;
        if (parent == 0) parent = anchor;
        kwz.call("KWZ_SetVector", 1, 0.0f, 0.0f, 0.0f);
        kwz.call("KWZ_SetVector", 2, 1.0f, 0.0f, 0.0f);
        // The up vector reads its pin from register 1, where the other kinds have their pivot, so
        // the origin just stored there is replaced by the y axis. The parent argument is ignored.
        if (kind == 5) {
            kwz.call("KWZ_SetVector", 1, 0.0f, 1.0f, 0.0f);
            return static_cast<int>(kwz.call("KWZ_NewtonConstraintCreateUpVector", child));
        }
        return static_cast<int>(kwz.call(creators[kind], child, parent));
    }

    Plugin kwz;
    // Body identifiers, not pointers. They go stale when a test destroys the world or the bodies,
    // and such tests assign them again before calling makeJoint with its defaults.
    int anchor = 0, bob = 0;
};

// Indexed by the kind a command demands, not by the kind of the joint it was given. Slot 0 is
// unused.
const char* const kKindMessage[] = {nullptr,
                                    "Joint %d is not a ball-socket joint!",
                                    "Joint %d is not a hinge joint!",
                                    "Joint %d is not a slider joint!",
                                    "Joint %d is not a corkscrew joint!",
                                    "Joint %d is not an upvector joint!"};

// The format must hold exactly one %d. Text beyond 95 characters would be cut off by snprintf,
// which is more room than these messages take.
std::string message(const char* format, int id) {
    char text[96];
    std::snprintf(text, sizeof text, format, id);
    return text;
}

}  // namespace

TEST_F(Joints, IdentifiersAreHandedOutLowestFreeFirstForEveryKind) {
    // Identifiers start at 1 and the table is empty, so the kinds, made in order, get their own
    // number. Several later tests rely on this and use the kind as the identifier.
    for (int kind = 1; kind <= 5; ++kind) EXPECT_EQ(makeJoint(kind), kind);
    for (int id = 1; id <= 5; ++id) EXPECT_EQ(kwz.call("KWZ_JointExist", id), 1u) << id;
    kwz.call("KWZ_NewtonDestroyJoint", 1);
    kwz.call("KWZ_NewtonDestroyJoint", 4);
    EXPECT_EQ(kwz.call("KWZ_JointExist", 1), 0u);
    // Entries 1 and 4 are free and 5 is still in use, so three new hinges get 1, then 4, then 6.
    // The kind of the former joint does not matter to the entry.
    EXPECT_EQ(makeJoint(2), 1);
    EXPECT_EQ(makeJoint(2), 4);
    EXPECT_EQ(makeJoint(2), 6);
    EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(Joints, ExistAnswersZeroOutsideTheTableWithoutAMessage) {
    makeJoint(1);
    // The last identifier is 4095, so 4096 is the first one past the table. The two values of 2^30
    // would land far outside it if they were used as an index unchecked.
    for (int id : {0, -1, 4096, 1 << 30, -(1 << 30)}) EXPECT_EQ(kwz.call("KWZ_JointExist", id), 0u) << id;
    EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(Joints, AParentOfZeroOrLessJoinsTheBodyToTheWorldWithoutACheck) {
    // Only 0 is replaced by makeJoint, so -5 reaches the plug-in unchanged and no message about
    // body -5 may appear.
    int toWorld = makeJoint(2, bob, -5);
    EXPECT_EQ(toWorld, 1);
    kwz.call("KWZ_SetVector", 1, 0.0f, 0.0f, 0.0f);
    kwz.call("KWZ_SetVector", 2, 0.0f, 0.0f, 1.0f);
    // Called directly because a parent of 0 given to makeJoint would become the anchor. The bob
    // now has two joints to the world, both with their pivot at the origin.
    EXPECT_EQ(kwz.call("KWZ_NewtonConstraintCreateBall", bob, 0), 2u);
    EXPECT_TRUE(errorBoxes().empty());
    // Held at the origin, the bob swings instead of falling.
    step(kwz, 60);
    Vec4 p = bodyPosition(kwz, bob);
    // The bob starts at (0, -2, 0), so its distance from the pivot is 2 and must stay 2 in
    // whatever pose it reaches. A free fall would lengthen it.
    EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 2.0f, 0.01f);
}

TEST_F(Joints, CreationWithAnUndefinedBodyShowsOneBoxAndTakesNoEntry) {
    struct Case {
        int child, parent;
        const char* text;
    };
    // In {9, 12} both bodies are undefined and only the child is named, so the child is checked
    // first. In {-3, 0} makeJoint puts the anchor in place of the 0, which leaves the child as the
    // only wrong argument.
    const Case cases[] = {{9, anchor, "Rigid Body 9 is not defined!"},
                          {9, 12, "Rigid Body 9 is not defined!"},
                          {-3, 0, "Rigid Body -3 is not defined!"},
                          {bob, 12, "Rigid Body 12 is not defined!"},
                          {bob, 4096, "Rigid Body 4096 is not defined!"}};
    for (const Case& c : cases) {
        // Stops at 4 because the up vector has no parent to get wrong; its child check follows
        // after the loops.
        for (int kind = 1; kind <= 4; ++kind) {
            clearErrorBoxes();
            EXPECT_EQ(makeJoint(kind, c.child, c.parent), -1);
            EXPECT_EQ(errorBoxes(), std::vector<std::string>{c.text});
        }
    }
    clearErrorBoxes();
    EXPECT_EQ(static_cast<int>(kwz.call("KWZ_NewtonConstraintCreateUpVector", 9)), -1);
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"Rigid Body 9 is not defined!"});
    // Twenty refusals in the loops and one for the up vector came before this. Had one of them
    // kept an entry, the slider would get a number above 1.
    EXPECT_EQ(makeJoint(3), 1) << "no entry was taken";
}

// The engine makes no joint from a non-finite pivot, and would take a body
// joined to itself for a misuse: neither takes an entry.
TEST_F(Joints, CreationTheEngineCannotMakeTakesNoEntry) {
    for (int kind = 1; kind <= 4; ++kind) {
        clearErrorBoxes();
        // makeJoint reloads both registers with finite values first, so the infinite pin left by
        // the previous pass cannot be the cause of this refusal.
        EXPECT_EQ(makeJoint(kind, bob, bob), -1);
        EXPECT_EQ(errorBoxes(), std::vector<std::string>{message("Rigid Body %d cannot be joined to itself!", bob)});
        clearErrorBoxes();
        kwz.call("KWZ_SetVector", 1, 0.0f, std::nanf(""), 0.0f);
        EXPECT_EQ(static_cast<int>(kwz.call("KWZ_NewtonConstraintCreateBall", bob, anchor)), -1);
        // The pivot is made finite again so that the infinite pin alone makes the hinge fail. The
        // ball before it failed on its NaN pivot, which gives the two equal messages expected
        // below.
        kwz.call("KWZ_SetVector", 1, 0.0f, 0.0f, 0.0f);
        kwz.call("KWZ_SetVector", 2, 0.0f, INFINITY, 0.0f);
        EXPECT_EQ(static_cast<int>(kwz.call("KWZ_NewtonConstraintCreateHinge", bob, anchor)), -1);
        EXPECT_EQ(errorBoxes(), std::vector<std::string>(2, "Joint could not be created!"));
    }
    EXPECT_EQ(makeJoint(5), 1) << "no entry was taken";
}

// Without a world there are no bodies, so the body check refuses before
// anything reaches the engine.
TEST_F(Joints, WithoutAWorldCreationFailsItsBodyCheck) {
    kwz.call("KWZ_NewtonDestroy");
    for (int kind = 1; kind <= 5; ++kind) {
        clearErrorBoxes();
        // The numbers are those the bob and the anchor had in the destroyed world. Both are
        // undefined now, and the message names the child, 2.
        EXPECT_EQ(makeJoint(kind, 2, 1), -1);
        EXPECT_EQ(errorBoxes(), std::vector<std::string>{"Rigid Body 2 is not defined!"});
    }
    // Puts a world back for TearDown to destroy.
    kwz.call("KWZ_NewtonCreate");
}

TEST_F(Joints, AFullTableShowsTheErrorBoxAndTakesNothing) {
    // ASSERT stops at the first wrong identifier; with EXPECT one early slip would be reported
    // thousands of times.
    for (int id = 1; id <= 4095; ++id) ASSERT_EQ(makeJoint(1), id);
    EXPECT_EQ(makeJoint(2), -1);
    // The call returns an unsigned 32-bit value, so the -1 of a failed creation reads as
    // 0xFFFFFFFF here.
    EXPECT_EQ(kwz.call("KWZ_NewtonConstraintCreateUpVector", bob), 0xFFFFFFFFu);
    EXPECT_EQ(errorBoxes(), (std::vector<std::string>{"Joint table is full!", "Joint table is full!"}));
    EXPECT_EQ(kwz.call("KWZ_JointExist", 4096), 0u);
    kwz.call("KWZ_NewtonDestroyJoint", 77);
    // With a single free entry in the middle of a full table, the search has to find 77 and may
    // not stop at the end it reached before.
    EXPECT_EQ(makeJoint(4), 77);
}

// The engine ends the joints of a destroyed body; their entries go with
// them, so a later command finds no joint instead of a freed one.
TEST_F(Joints, DestroyingABodyFreesTheEntriesOfItsJoints) {
    int other = makeBox(kwz, 1, 1, 1, 1, 3, 0, 0);
    int hinge = makeJoint(2);
    // The bob is the parent here and the child in the hinge, so destroying it must free entries on
    // both sides. The joint named kept does not touch the bob and has to survive.
    int ball = makeJoint(1, other, bob);
    int kept = makeJoint(1, other, anchor);
    // Gives the entry a value other than zero, so that the reading of 0.0 from the reused entry
    // further down proves it was cleared.
    kwz.call("KWZ_SetHingeLimits", hinge, -10.0f, 10.0f);
    kwz.call("KWZ_NewtonDestroyBody", bob);
    EXPECT_EQ(kwz.call("KWZ_JointExist", hinge), 0u);
    EXPECT_EQ(kwz.call("KWZ_JointExist", ball), 0u);
    EXPECT_EQ(kwz.call("KWZ_JointExist", kept), 1u);
    kwz.call("KWZ_NewtonDestroyJoint", hinge);
    // On an undefined joint a getter answers all bits set, which differs from the 0.0 of a joint
    // with no limits. This call and the destroy before it show one message apiece.
    EXPECT_EQ(kwz.call("KWZ_GetHingeMax", hinge), 0xFFFFFFFFu);
    EXPECT_EQ(errorBoxes(), (std::vector<std::string>{"Joint 1 is not defined!", "Joint 1 is not defined!"}));
    EXPECT_EQ(makeJoint(2, other, anchor), hinge);
    EXPECT_EQ(kwz.callF("KWZ_GetHingeMax", hinge), 0.0f) << "the new joint starts from the free state";
    step(kwz, 10);
}

TEST_F(Joints, BodiesEndedByTheEngineFreeTheirJointsToo) {
    makeJoint(2);
    makeJoint(5);
    kwz.call("KWZ_NewtonDestroyAllBodies");
    EXPECT_EQ(kwz.call("KWZ_JointExist", 1), 0u);
    EXPECT_EQ(kwz.call("KWZ_JointExist", 2), 0u);

    // Bodies that leave the world are destroyed by the plug-in's event.
    anchor = makeBox(kwz, 1, 1, 1, 1, 0, 0, 0);
    // The anchor just made has mass, unlike the one from SetUp. The slider only gives way along x,
    // so a fixed anchor would hold the bob back from the fall along y.
    bob = makeBox(kwz, 1, 1, 1, 1, 0, -2, 0);
    int slider = makeJoint(3);
    kwz.call("KWZ_SetVector", 1, -10.0f, -10.0f, -10.0f);
    kwz.call("KWZ_SetVector", 2, 10.0f, 10.0f, 10.0f);
    kwz.call("KWZ_NewtonSetWorldSize");
    kwz.call("KWZ_NewtonSetBodyLeaveWorldEvent", 1);
    // Without a leading register number the vector goes to register 1, which the velocity command
    // reads. Both bodies get the same speed, so the slider between them has nothing to resist
    // while they fall out of the box of 10 units.
    kwz.call("KWZ_SetVector", 0.0f, -50.0f, 0.0f);
    kwz.call("KWZ_NewtonBodySetVelocity", bob);
    kwz.call("KWZ_NewtonBodySetVelocity", anchor);
    step(kwz, 60);
    EXPECT_EQ(kwz.call("KWZ_BodyExist", bob), 1u) << "the entry stays, without its engine body";
    EXPECT_EQ(kwz.call("KWZ_JointExist", slider), 0u);
    EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(Joints, WorldDestructionFreesEveryEntry) {
    for (int kind = 1; kind <= 5; ++kind) makeJoint(kind);
    // Joint 4 is the corkscrew, as kinds and identifiers match in an empty table. Its motor values
    // must be gone when entry 4 is used again in the next world.
    kwz.call("KWZ_SetCorkscrewMotors", 4, 2.0f, 3.0f);
    kwz.call("KWZ_NewtonDestroy");
    for (int id = 1; id <= 5; ++id) EXPECT_EQ(kwz.call("KWZ_JointExist", id), 0u);
    kwz.call("KWZ_NewtonCreate");
    anchor = makeBox(kwz, 1, 1, 1, 0, 0, 0, 0);
    bob = makeBox(kwz, 1, 1, 1, 1, 0, -2, 0);
    EXPECT_EQ(makeJoint(1), 1);
    EXPECT_EQ(makeJoint(2), 2);
    EXPECT_EQ(makeJoint(3), 3);
    EXPECT_EQ(makeJoint(4), 4);
    // Zero is compared as raw bits, which stand for 0.0.
    EXPECT_EQ(kwz.call("KWZ_GetCorkscrewAngleMotor", 4), 0u);
    EXPECT_EQ(kwz.call("KWZ_GetCorkscrewDistMotor", 4), 0u);
    EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(Joints, CollisionStatePassesThroughForEveryKind) {
    for (int kind = 1; kind <= 5; ++kind) {
        int joint = makeJoint(kind);
        EXPECT_EQ(kwz.call("KWZ_NewtonJointGetCollisionState", joint), 0u) << kind;
        kwz.call("KWZ_NewtonJointSetCollisionState", joint, 1);
        EXPECT_EQ(kwz.call("KWZ_NewtonJointGetCollisionState", joint), 1u) << kind;
    }
    EXPECT_TRUE(errorBoxes().empty());
    // Five joints exist, so 6 is the first undefined identifier. Setting, getting and destroying
    // show one message apiece, and the getter answers -1.
    kwz.call("KWZ_NewtonJointSetCollisionState", 6, 1);
    EXPECT_EQ(static_cast<int>(kwz.call("KWZ_NewtonJointGetCollisionState", 6)), -1);
    kwz.call("KWZ_NewtonDestroyJoint", 6);
    EXPECT_EQ(errorBoxes(), (std::vector<std::string>{"Joint 6 is not defined!", "Joint 6 is not defined!",
                                                       "Joint 6 is not defined!"}));
}

// Each kind-specific command on a free identifier shows only the joint
// check's message; on a joint of another kind, only the kind check's.
// Getters answer all bits set and 0.0; nothing else happens.
TEST_F(Joints, KindCommandsMakeTheJointCheckThenTheKindCheck) {
    struct Command {
        const char* name;
        int kind;
        // A value of -1 means one integer argument instead, which invoke passes as 2: a callback
        // mode or a register number.
        int floats;     // float arguments after the joint
        // Set only where the plain return value is checked. The commands with false are judged by
        // their message and by register 1 staying as it was.
        bool getter;    // a float result
    };
    const Command commands[] = {
        {"KWZ_SetHingeLimits", 2, 2, false},          {"KWZ_SetHingeMotorAccel", 2, 1, false},
        {"KWZ_GetHingeMax", 2, 0, true},              {"KWZ_GetHingeMin", 2, 0, true},
        {"KWZ_GetHingeMotorAcceleration", 2, 0, true}, {"KWZ_NewtonHingeSetUserCallback", 2, -1, false},
        {"KWZ_SetSliderLimits", 3, 2, false},         {"KWZ_SetSliderMotorAccel", 3, 1, false},
        {"KWZ_GetSliderMax", 3, 0, true},             {"KWZ_GetSliderMin", 3, 0, true},
        {"KWZ_GetSliderMotorAcceleration", 3, 0, true}, {"KWZ_NewtonSliderSetUserCallback", 3, -1, false},
        {"KWZ_SetCorkscrewLimits", 4, 4, false},      {"KWZ_SetCorkscrewMotors", 4, 2, false},
        {"KWZ_GetCorkscrewMaxAngle", 4, 0, true},     {"KWZ_GetCorkscrewMinAngle", 4, 0, true},
        {"KWZ_GetCorkscrewMaxDist", 4, 0, true},      {"KWZ_GetCorkscrewMinDist", 4, 0, true},
        {"KWZ_GetCorkscrewAngleMotor", 4, 0, true},   {"KWZ_GetCorkscrewDistMotor", 4, 0, true},
        {"KWZ_NewtonCorkscrewSetUserCallback", 4, -1, false}, {"KWZ_NewtonBallSetConeLimits", 1, 2, false},
        {"KWZ_NewtonHingeGetJointAngle", 2, 0, true}, {"KWZ_NewtonHingeGetJointOmega", 2, 0, true},
        {"KWZ_NewtonSliderGetJointPosit", 3, 0, true}, {"KWZ_NewtonSliderGetJointVeloc", 3, 0, true},
        {"KWZ_NewtonCorkscrewGetJointPosit", 4, 0, true}, {"KWZ_NewtonCorkscrewGetJointVeloc", 4, 0, true},
        {"KWZ_NewtonCorkscrewGetJointAngle", 4, 0, true}, {"KWZ_NewtonCorkscrewGetJointOmega", 4, 0, true},
        {"KWZ_NewtonBallGetJointAngle", 1, 0, false}, {"KWZ_NewtonBallGetJointOmega", 1, 0, false},
        {"KWZ_NewtonBallGetJointForce", 1, 0, false}, {"KWZ_NewtonHingeGetJointForce", 2, 0, false},
        {"KWZ_NewtonSliderGetJointForce", 3, 0, false}, {"KWZ_NewtonCorkscrewGetJointForce", 4, 0, false},
        {"KWZ_NewtonUpVectorGetPin", 5, 0, false},    {"KWZ_NewtonUpVectorSetPin", 5, 0, false},
        {"KWZ_NewtonUpVectorSetPin", 5, -1, false},
    };
    int byKind[6] = {};
    for (int kind = 1; kind <= 5; ++kind) byKind[kind] = makeJoint(kind);
    // Passes the argument types the command expects, since the plug-in is called by name and the
    // compiler cannot check them against a declaration.
    auto invoke = [&](const Command& c, int joint) {
        if (c.floats == -1) return kwz.call(c.name, joint, 2);
        if (c.floats == 1) return kwz.call(c.name, joint, 7.0f);
        if (c.floats == 2) return kwz.call(c.name, joint, 7.0f, 8.0f);
        if (c.floats == 4) return kwz.call(c.name, joint, 7.0f, 8.0f, 9.0f, 10.0f);
        return kwz.call(c.name, joint);
    };
    for (const Command& c : commands) {
        // Four different values, so a refused command that still wrote a result into register 1 is
        // noticed in whichever component it changed.
        kwz.call("KWZ_SetVector", 1, 1.0f, 2.0f, 3.0f, 4.0f);
        // 9 lies inside the table but is free, as only 1 to 5 are in use; the other three lie
        // outside it. Both cases must give the same message.
        for (int undefined : {0, 9, -1, 4096}) {
            clearErrorBoxes();
            uint32_t result = invoke(c, undefined);
            if (c.getter) {
                EXPECT_EQ(result, 0xFFFFFFFFu) << c.name;
            }
            EXPECT_EQ(errorBoxes(), std::vector<std::string>{message("Joint %d is not defined!", undefined)}) << c.name;
        }
        for (int kind = 1; kind <= 5; ++kind) {
            if (kind == c.kind) continue;
            clearErrorBoxes();
            uint32_t result = invoke(c, byKind[kind]);
            if (c.getter) {
                // A failed kind check answers 0.0 where a failed joint check answers all bits set,
                // so a caller can tell an undefined joint from one of another kind.
                EXPECT_EQ(result, 0u) << c.name;
            }
            EXPECT_EQ(errorBoxes(), std::vector<std::string>{message(kKindMessage[c.kind], byKind[kind])}) << c.name;
        }
        Vec4 r = readRegister(kwz, 1);
        EXPECT_TRUE(r.x == 1.0f && r.y == 2.0f && r.z == 3.0f && r.w == 4.0f) << c.name << " wrote register 1";
    }
    // Setters refused on other kinds left every stored value alone.
    clearErrorBoxes();
    // The setters were called with 7 to 10, so a value stored in spite of the refusal would make
    // one of these readings differ from zero.
    for (int kind = 2; kind <= 4; ++kind) {
        EXPECT_EQ(kwz.call(kind == 2 ? "KWZ_GetHingeMax" : kind == 3 ? "KWZ_GetSliderMax" : "KWZ_GetCorkscrewMaxDist",
                           byKind[kind]),
                  0u);
    }
    EXPECT_EQ(kwz.call("KWZ_GetCorkscrewDistMotor", byKind[4]), 0u);
    EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(Joints, AngleLimitsAreKeptInRadiansAndReadBackInDegrees) {
    int hinge = makeJoint(2), slider = makeJoint(3), corkscrew = makeJoint(4);
    kwz.call("KWZ_SetHingeLimits", hinge, -45.0f, 45.0f);
    EXPECT_EQ(kwz.callF("KWZ_GetHingeMin", hinge), -45.0f);
    // The two factors multiply to almost exactly 1, so 45 survives the way to radians and back
    // unchanged. Other angles do not: 30 comes back slightly larger, as tested below.
    EXPECT_EQ(kwz.callF("KWZ_GetHingeMax", hinge), 45.0f);
    // Each product rounded to single precision, with the two factors.
    const float degrees[] = {90.0f, 30.0f, -10.0f, 0.0f, 1e30f, 7.25f};
    for (float d : degrees) {
        // Held in a float variable so that rounding happens after each product, as it does for a
        // value kept in the table. One combined factor could give other last bits.
        const float stored = d * 0.017452778f;
        const float readBack = stored * 57.29747f;
        kwz.call("KWZ_SetHingeLimits", hinge, d, d);
        EXPECT_EQ(kwz.call("KWZ_GetHingeMax", hinge), bitsOf(readBack)) << d;
        kwz.call("KWZ_SetCorkscrewLimits", corkscrew, d, -d, 1.0f, 2.0f);
        EXPECT_EQ(kwz.call("KWZ_GetCorkscrewMinAngle", corkscrew), bitsOf(readBack)) << d;
        // Compared as bits because the sign of zero counts: for d = 0 the maximum is set to -0.0,
        // and both products keep that sign.
        EXPECT_EQ(kwz.call("KWZ_GetCorkscrewMaxAngle", corkscrew), bitsOf((-d * 0.017452778f) * 57.29747f)) << d;
    }
    // The minimum of 90 is larger than the maximum of 30, and the two are neither swapped nor
    // refused.
    kwz.call("KWZ_SetHingeLimits", hinge, 90.0f, 30.0f);
    EXPECT_EQ(kwz.callF("KWZ_GetHingeMin", hinge), 90.0f);
    EXPECT_GT(kwz.callF("KWZ_GetHingeMax", hinge), 30.0f) << "unsorted, and a little above 30";

    // Positions and accelerations are kept as given.
    kwz.call("KWZ_SetSliderLimits", slider, -2.0f, 3.0f);
    EXPECT_EQ(kwz.callF("KWZ_GetSliderMin", slider), -2.0f);
    EXPECT_EQ(kwz.callF("KWZ_GetSliderMax", slider), 3.0f);
    // The arguments are minimum and maximum angle, then minimum and maximum distance. Only the
    // first pair goes through the degree conversion, so -0.3 and 0.7 must return exactly.
    kwz.call("KWZ_SetCorkscrewLimits", corkscrew, 0.0f, 0.0f, -0.3f, 0.7f);
    EXPECT_EQ(kwz.callF("KWZ_GetCorkscrewMinDist", corkscrew), -0.3f);
    EXPECT_EQ(kwz.callF("KWZ_GetCorkscrewMaxDist", corkscrew), 0.7f);
    kwz.call("KWZ_SetHingeMotorAccel", hinge, -5.5f);
    kwz.call("KWZ_SetSliderMotorAccel", slider, 0.1f);
    kwz.call("KWZ_SetCorkscrewMotors", corkscrew, 2.0f, 3.0f);
    EXPECT_EQ(kwz.callF("KWZ_GetHingeMotorAcceleration", hinge), -5.5f);
    EXPECT_EQ(kwz.callF("KWZ_GetSliderMotorAcceleration", slider), 0.1f);
    EXPECT_EQ(kwz.callF("KWZ_GetCorkscrewAngleMotor", corkscrew), 2.0f) << "the first motor value";
    EXPECT_EQ(kwz.callF("KWZ_GetCorkscrewDistMotor", corkscrew), 3.0f) << "the second motor value";
    EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(Joints, ANewJointInADestroyedCorkscrewsEntryStartsFromZero) {
    int corkscrew = makeJoint(4);
    kwz.call("KWZ_SetCorkscrewLimits", corkscrew, -20.0f, 20.0f, -1.0f, 1.0f);
    kwz.call("KWZ_SetCorkscrewMotors", corkscrew, 2.0f, 3.0f);
    // With limits, motors and a callback mode all set, whatever the destroy call failed to clear
    // would pass to the next corkscrew in this entry.
    kwz.call("KWZ_NewtonCorkscrewSetUserCallback", corkscrew, 3);
    kwz.call("KWZ_NewtonDestroyJoint", corkscrew);
    ASSERT_EQ(makeJoint(4), corkscrew);
    for (const char* getter : {"KWZ_GetCorkscrewMaxAngle", "KWZ_GetCorkscrewMinAngle", "KWZ_GetCorkscrewMaxDist",
                               "KWZ_GetCorkscrewMinDist", "KWZ_GetCorkscrewAngleMotor", "KWZ_GetCorkscrewDistMotor"}) {
        EXPECT_EQ(kwz.call(getter, corkscrew), 0u) << getter;
    }
    // Mode 0 as well: the corkscrew is not driven.
    step(kwz, 30);
    // The pin lies along x, so a downward pull adds no speed along it. Sliding could only come
    // from a motor left over from the old joint.
    EXPECT_NEAR(kwz.callF("KWZ_NewtonCorkscrewGetJointVeloc", corkscrew), 0.0f, 1e-3f);
    EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(Joints, TheUpVectorPinIsSetFromTheNamedRegister) {
    int up = makeJoint(5);
    kwz.call("KWZ_NewtonUpVectorGetPin", up);
    Vec4 pin = readRegister(kwz, 1);
    EXPECT_NEAR(pin.y, 1.0f, 1e-6f);
    // The two registers hold different axes, so the pin read back tells which of them was used.
    // Reading the pin before had overwritten register 1.
    kwz.call("KWZ_SetVector", 1, 0.0f, 0.0f, 1.0f);
    kwz.call("KWZ_SetVector", 2, 1.0f, 0.0f, 0.0f);
    kwz.call("KWZ_NewtonUpVectorSetPin", up, 2);
    kwz.call("KWZ_NewtonUpVectorGetPin", up);
    pin = readRegister(kwz, 1);
    EXPECT_NEAR(pin.x, 1.0f, 1e-6f) << "from register 2, not register 1";
    EXPECT_NEAR(pin.z, 0.0f, 1e-6f);

    kwz.call("KWZ_SetVector", 1, 0.0f, 0.0f, 1.0f);
    // Without a register number the pin comes from register 1, here the z axis, which replaces the
    // x axis set before.
    kwz.call("KWZ_NewtonUpVectorSetPin", up);
    for (int outside : {0, 5, -1}) kwz.call("KWZ_NewtonUpVectorSetPin", up, outside);
    kwz.call("KWZ_NewtonUpVectorGetPin", up);
    pin = readRegister(kwz, 1);
    EXPECT_NEAR(pin.z, 1.0f, 1e-6f) << "register numbers outside 1..4 set nothing";
    EXPECT_TRUE(errorBoxes().empty());
}
