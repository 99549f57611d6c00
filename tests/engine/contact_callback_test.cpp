// Contact callbacks: the order within an update, one pair at a time,
// dropping pairs and points, and the contact queries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine_test_support.h"

using namespace engine_test;

namespace {

// The callbacks are plain functions without access to the fixture, so they record into these
// file-level variables. SetUp clears them for every test.
std::vector<std::string> gEvents;
const NewtonBody* gGround = nullptr;
// What onBegin and onProcess return: nonzero keeps the pair or the point, zero drops it. A test
// may change them between steps.
int gBeginResult = 1;
int gProcessResult = 1;

// The answers of the contact queries for one point, copied out during the callback because the
// material can be asked about a contact only there.
struct Sample {
    float normalSpeed, tangent0, tangent1;
    float position[3], normal[3], dir0[3], dir1[3];
};
std::vector<Sample> gSamples;

// The user data holds a small number cast to a pointer, not an address, so it is turned back into
// an integer and never dereferenced. The ground has no number and is known by its handle.
std::string nameOf(const NewtonBody* body) {
    return body == gGround ? "ground" : "b" + std::to_string(reinterpret_cast<uintptr_t>(NewtonBodyGetUserData(body)));
}

int onBegin(const NewtonMaterial*, const NewtonBody* b0, const NewtonBody* b1) {
    gEvents.push_back("begin " + nameOf(b0) + " " + nameOf(b1));
    return gBeginResult;
}
int onProcess(const NewtonMaterial* material, const NewtonContact* contact) {
    gEvents.push_back("process");
    Sample s;
    s.normalSpeed = NewtonMaterialGetContactNormalSpeed(material, contact);
    s.tangent0 = NewtonMaterialGetContactTangentSpeed(material, contact, 0);
    s.tangent1 = NewtonMaterialGetContactTangentSpeed(material, contact, 1);
    NewtonMaterialGetContactPositionAndNormal(material, s.position, s.normal);
    NewtonMaterialGetContactTangentDirections(material, s.dir0, s.dir1);
    gSamples.push_back(s);
    return gProcessResult;
}
void onEnd(const NewtonMaterial*) { gEvents.push_back("end"); }
// Applies a weight of 10 per unit of mass, so every box accelerates at 10 whatever its mass. The
// force has to be set from inside this callback.
void onForce(const NewtonBody* body) {
    gEvents.push_back("force " + nameOf(body));
    float mass, ixx, iyy, izz;
    NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
    float f[3] = {0, -10.0f * mass, 0};
    NewtonBodySetForce(body, f);
}
void onTransform(const NewtonBody* body, const float*) { gEvents.push_back("transform " + nameOf(body)); }

class ContactCallbackTest : public WorldTest {
protected:
    // Hooks the recording callbacks to the default group paired with itself, which covers the
    // bodies made here. The ground is 1 high with its centre at -0.5, so its top is at y = 0, and
    // it is made before any box, which puts it first in each pair.
    void SetUp() override {
        WorldTest::SetUp();
        gEvents.clear();
        gSamples.clear();
        gBeginResult = gProcessResult = 1;
        int group = NewtonMaterialGetDefaultGroupID(world);
        NewtonMaterialSetCollisionCallback(world, group, group, nullptr, onBegin, onProcess, onEnd);
        gGround = makeStaticBox(20, 1, 20, 0, -0.5f, 0);
    }
    // Makes a unit box whose centre at 0.5 puts its underside exactly on the ground. Auto freeze
    // is off so that a box at rest keeps getting its callbacks.
    NewtonBody* restingBox(int id, float x) {
        NewtonBody* b = makeBox(1, 1, 1, 1, x, 0.5f, 0);
        NewtonBodySetUserData(b, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
        NewtonBodySetForceAndTorqueCallback(b, onForce);
        NewtonBodySetTransformCallback(b, onTransform);
        NewtonBodySetAutoFreeze(b, 0);
        return b;
    }
};

TEST_F(ContactCallbackTest, OneUpdateRunsForcesThenEachPairWholeThenTransforms) {
    restingBox(1, -3);
    restingBox(2, 3);
    step(3);
    gEvents.clear();
    gSamples.clear();
    // A step of 1/60 s is longer than the 1/120 s this rate allows, so the update is cut in two.
    NewtonSetMinimumFrameRate(world, 120.0f);
    step(1);  // two sub-steps
    std::vector<std::string> pair1 = {"begin ground b1", "process", "process", "process", "process", "end"};
    std::vector<std::string> pair2 = {"begin ground b2", "process", "process", "process", "process", "end"};
    std::vector<std::string> expected;
    for (int sub = 0; sub < 2; ++sub) {
        // The expected list grows along with the recorded one, so its size is where the next
        // events start. Each sub-step has 2 force events and 12 pair events: the pairs are read
        // from index 2 in the first and from index 16 in the second.
        expected.push_back("force b1");
        expected.push_back("force b2");
        // Pairs in any fixed order, but never interleaved.
        std::vector<std::string> got(gEvents.begin() + expected.size(), gEvents.begin() + expected.size() + 12);
        bool firstIs1 = got[0] == pair1[0];
        for (const std::string& e : firstIs1 ? pair1 : pair2) expected.push_back(e);
        for (const std::string& e : firstIs1 ? pair2 : pair1) expected.push_back(e);
    }
    // Transforms are reported once at the end of the update, not per sub-step, for 30 events in
    // all.
    expected.push_back("transform b1");
    expected.push_back("transform b2");
    EXPECT_EQ(gEvents, expected);
}

TEST_F(ContactCallbackTest, QueriesDescribeARestingContact) {
    restingBox(1, 0);
    step(30);
    // Samples from the settling steps are discarded, so those left belong to a single step.
    gSamples.clear();
    step(1);
    ASSERT_EQ(gSamples.size(), 4u) << "one face on the ground: four corners";
    const float dt = 1.0f / 60.0f;
    for (const Sample& s : gSamples) {
        // After the forces, before the solver: the box closes at g dt.
        EXPECT_NEAR(s.normalSpeed, 10.0f * dt, 0.02f);
        EXPECT_NEAR(s.tangent0, 0.0f, 1e-3f);
        EXPECT_NEAR(s.tangent1, 0.0f, 1e-3f);
        // The box is centred at x = 0 and z = 0, so its corners lie half a unit to either side.
        EXPECT_NEAR(std::fabs(s.position[0]), 0.5f, 1e-3f);
        EXPECT_NEAR(std::fabs(s.position[2]), 0.5f, 1e-3f);
        EXPECT_NEAR(s.position[1], 0.0f, 2e-3f);
        // From body0 (the ground, made first) towards body1.
        EXPECT_NEAR(s.normal[1], 1.0f, 1e-5f);
        float dots[3] = {s.dir0[0] * s.normal[0] + s.dir0[1] * s.normal[1] + s.dir0[2] * s.normal[2],
                         s.dir1[0] * s.normal[0] + s.dir1[1] * s.normal[1] + s.dir1[2] * s.normal[2],
                         s.dir0[0] * s.dir1[0] + s.dir0[1] * s.dir1[1] + s.dir0[2] * s.dir1[2]};
        for (float d : dots) EXPECT_NEAR(d, 0.0f, 1e-5f) << "orthonormal directions";
    }
}

TEST_F(ContactCallbackTest, TangentSpeedsOfASlidingBox) {
    NewtonBody* box = restingBox(1, 0);
    step(10);
    const float slide[3] = {4, 0, 0};
    NewtonBodySetVelocity(box, slide);
    gSamples.clear();
    step(1);
    ASSERT_FALSE(gSamples.empty());
    for (const Sample& s : gSamples) {
        // Velocity of body0's point relative to body1's along each direction.
        float along = -4.0f * s.dir0[0] * s.tangent0 - 4.0f * s.dir1[0] * s.tangent1;
        EXPECT_NEAR(along, 16.0f, 0.5f) << "the tangent speeds make up the slide";
    }
}

TEST_F(ContactCallbackTest, BeginZeroDropsThePairProcessZeroDropsThePoints) {
    NewtonBody* box = restingBox(1, 0);
    gBeginResult = 0;
    // Half a second of free fall at 10 is about 1.25 units, enough to take the centre from 0.5 to
    // well below zero.
    step(30);
    EXPECT_LT(positionY(box), 0.0f) << "no pair, no support";
    gBeginResult = 1;
    // A fresh box is needed because the first has already sunk. This time its pair is accepted, so
    // onProcess runs and refuses every point.
    NewtonBody* other = restingBox(2, 5);
    gProcessResult = 0;
    step(30);
    EXPECT_LT(positionY(other), 0.0f) << "no points, no support";
    gEvents.clear();
    gProcessResult = 1;
    step(1);
}

NewtonWorld* gWorld = nullptr;
// Starts at -1 so that a refused call, which gives 0, can be told from a callback that never ran.
int gCreatedGroup = -1;
// Tries to add and to drop groups while the update is running, then accepts the pair so that its
// remaining callbacks must follow. It uses gWorld because no world is passed in.
int beginThenChangeGroups(const NewtonMaterial*, const NewtonBody*, const NewtonBody*) {
    gEvents.push_back("begin");
    gCreatedGroup = NewtonMaterialCreateGroupID(gWorld);
    NewtonMaterialDestroyAllGroupID(gWorld);
    return 1;
}

// Creating or dropping groups moves the pair table the update is reading:
// refused inside the update; the pair's callbacks run on unchanged.
TEST_F(ContactCallbackTest, GroupsCannotChangeInsideAnUpdate) {
    int extra = NewtonMaterialCreateGroupID(world);
    ASSERT_EQ(extra, 1);
    restingBox(1, 0);
    step(20);
    int group = NewtonMaterialGetDefaultGroupID(world);
    // Only now is the begin callback replaced, so the settling steps above made no refused calls.
    NewtonMaterialSetCollisionCallback(world, group, group, nullptr, beginThenChangeGroups, onProcess, onEnd);
    gWorld = world;
    gEvents.clear();
    {
        ScopedViolationCapture capture;
        step(1);
        EXPECT_EQ(gCreatedGroup, 0);
        ASSERT_EQ(capture.count(), 2);
        EXPECT_EQ(capture.functions()[0], "NewtonMaterialCreateGroupID");
        EXPECT_EQ(capture.functions()[1], "NewtonMaterialDestroyAllGroupID");
    }
    std::vector<std::string> expected = {"force b1", "begin", "process", "process", "process", "process", "end",
                                         "transform b1"};
    EXPECT_EQ(gEvents, expected);
    // The first group made was 1. Getting 2 here shows that the refused creation used up no number
    // and the refused destruction removed nothing.
    EXPECT_EQ(NewtonMaterialCreateGroupID(world), 2) << "the table kept its groups";
}

}  // namespace
