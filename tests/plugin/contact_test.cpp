// Contact records: what a landing reports, when records are freed, material
// groups that do not collide, and a full contact table.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/linux_support.h"
#include "scene.h"

using namespace kwz_test;

namespace {

// Drives boxes onto a floor and reads back the contact records the plugin keeps for pairs of
// bodies. Recording is switched on per pair of material groups, then the world is stepped, a
// record is looked up by its two bodies, and its data is copied into the vector registers. An
// update replaces what the previous one recorded, so a test must look up its record before
// stepping again. A lookup returns 0 when the pair has no record.
class Contacts : public ::testing::Test {
protected:
    void SetUp() override {
        kwz.call("KWZ_NewtonCreate");
        group = static_cast<int>(kwz.call("KWZ_NewtonMaterialGetDefaultGroupID"));
    }
    void TearDown() override { kwz.call("KWZ_NewtonDestroy"); }

    Plugin kwz;
    int group = 0;
};

}  // namespace

TEST_F(Contacts, ALandingIsReportedWithPointNormalAndImpactSpeed) {
    kwz.call("KWZ_NewtonMaterialSetCollisionCallback", group, group);
    int floor = makeFloor(kwz);
    int box = makeBox(kwz, 1, 1, 1, 1, 0, 1.5f, 0);  // 1 above the floor
    int landing = 0;
    int record = 0;
    // Stops at the first frame with a record, because a later step would replace the landing's
    // data with that of a resting contact.
    for (int frame = 1; frame <= 60 && record == 0; ++frame) {
        step(kwz, 1);
        record = static_cast<int>(kwz.call("KWZ_GetCollision", floor, box));
        landing = frame;
    }
    ASSERT_NE(record, 0);
    // The order of the two bodies does not matter: both lookups give the same record.
    EXPECT_EQ(kwz.call("KWZ_GetCollision", box, floor), static_cast<uint32_t>(record));
    // Free fall over 1 unit at 20 units/s^2 takes sqrt(0.1) s, 19 frames.
    EXPECT_NEAR(landing, 19, 1);
    kwz.call("KWZ_GetCollisionData", record);
    Vec4 position = readRegister(kwz, 1), normal = readRegister(kwz, 2);
    EXPECT_NEAR(position.y, 0.0f, 0.05f);
    EXPECT_LE(std::fabs(position.x), 0.5f);
    EXPECT_LE(std::fabs(position.z), 0.5f);
    // Only the axis is checked, so the normal may point up or down.
    EXPECT_NEAR(std::fabs(normal.y), 1.0f, 1e-3f);
    // Speed is gravity times time: 20 * 19 / 60 is about 6.3, allowed to be off by a tenth.
    float impactSpeed = 20.0f * landing * kStep;
    EXPECT_NEAR(normal.w, impactSpeed, 0.1f * impactSpeed);
}

TEST_F(Contacts, RecordsDescribeOnlyTheLastUpdate) {
    kwz.call("KWZ_NewtonMaterialSetCollisionCallback", group, group);
    int floor = makeFloor(kwz);
    int box = makeBox(kwz, 1, 1, 1, 1, 0, 0.5f, 0);
    // Keeps the resting box from being frozen, so it goes on being simulated and pressing on the
    // floor in each step.
    kwz.call("KWZ_NewtonBodySetAutoFreeze", box, 0);
    step(kwz, 30);
    EXPECT_NE(kwz.call("KWZ_GetCollision", floor, box), 0u);  // resting: about g*dt each step
    // At 30 units per second the box rises about half a unit in one step, clear of the floor.
    kwz.call("KWZ_SetVector", 0.0f, 30.0f, 0.0f);
    kwz.call("KWZ_NewtonBodySetVelocity", box);
    step(kwz, 1);
    EXPECT_EQ(kwz.call("KWZ_GetCollision", floor, box), 0u);
    step(kwz, 5);
    EXPECT_EQ(kwz.call("KWZ_GetCollision", floor, box), 0u);
}

TEST_F(Contacts, NothingIsRecordedWithoutTheCallback) {
    int floor = makeFloor(kwz);
    int box = makeBox(kwz, 1, 1, 1, 1, 0, 0.6f, 0);
    step(kwz, 30);
    EXPECT_EQ(kwz.call("KWZ_GetCollision", floor, box), 0u);
    EXPECT_NEAR(bodyPosition(kwz, box).y, 0.5f, 0.02f);  // but it did land
}

TEST_F(Contacts, GroupsThatDoNotCollidePassThrough) {
    int ground = static_cast<int>(kwz.call("KWZ_NewtonMaterialCreateGroupID"));
    int ghosts = static_cast<int>(kwz.call("KWZ_NewtonMaterialCreateGroupID"));
    kwz.call("KWZ_NewtonMaterialSetDefaultCollidable", ground, ghosts, 0);
    kwz.call("KWZ_NewtonMaterialSetCollisionCallback", ground, ghosts);
    int floor = makeFloor(kwz);
    int ghost = makeBox(kwz, 1, 1, 1, 1, 0, 1, 0);
    // This box stays in the default group, so it still lands and shows that only the chosen pair
    // of groups passes through.
    int solid = makeBox(kwz, 1, 1, 1, 1, 3, 1, 0);
    kwz.call("KWZ_NewtonBodySetMaterialGroupID", floor, ground);
    kwz.call("KWZ_NewtonBodySetMaterialGroupID", ghost, ghosts);
    EXPECT_EQ(kwz.call("KWZ_NewtonBodyGetMaterialGroupID", ghost), static_cast<uint32_t>(ghosts));
    step(kwz, 60);
    // One second of fall at 20 units/s^2 covers about 10 units, so the ghost ends far below the
    // floor.
    EXPECT_LT(bodyPosition(kwz, ghost).y, -5.0f);
    EXPECT_NEAR(bodyPosition(kwz, solid).y, 0.5f, 0.02f);
    EXPECT_EQ(kwz.call("KWZ_GetCollision", floor, ghost), 0u);
}

TEST_F(Contacts, APairBeyondAFullTableIsNotRecordedAndDisturbsNoOther) {
    kwz.call("KWZ_NewtonMaterialSetCollisionCallback", group, group);
    int floor = makeBox(kwz, 80, 1, 80, 0, 0, -0.5f, 0);
    std::vector<int> boxes;
    for (int i = 0; i < 32; ++i) {
        // The grid makes 32 * 32 = 1024 pairs with the floor, one more than the 1023 records.
        // Centres lie 2 apart from -31 to 31, leaving a gap of 1, so the boxes do not touch each
        // other and use up records.
        for (int j = 0; j < 32; ++j) boxes.push_back(makeBox(kwz, 1, 1, 1, 1, i * 2.0f - 31, 0.5f, j * 2.0f - 31));
    }
    step(kwz, 2);
    std::set<int> recorded;
    for (int box : boxes) {
        int record = static_cast<int>(kwz.call("KWZ_GetCollision", floor, box));
        if (record == 0) continue;
        EXPECT_TRUE(recorded.insert(record).second) << "record " << record << " shared";
        // Each record holds its own pair's contact, under its own box: the
        // unrecorded pair wrote into none of them.
        kwz.call("KWZ_GetCollisionData", record);
        EXPECT_GT(readRegister(kwz, 2).w, 0.001f);
        Vec4 position = readRegister(kwz, 1), centre = bodyPosition(kwz, box);
        // A contact lies within half a box width, 0.5, of its own centre. A neighbour's would be
        // at least 1.5 away along one axis.
        EXPECT_LE(std::fabs(position.x - centre.x), 0.51f) << "record " << record;
        EXPECT_LE(std::fabs(position.z - centre.z), 0.51f) << "record " << record;
    }
    EXPECT_EQ(recorded.size(), 1023u);
}

TEST_F(Contacts, ATouchThatDoesNotCloseLeavesNoRecord) {
    // Without the force callback nothing pushes the box into the floor:
    // its contacts have no approach speed, below the recording threshold.
    kwz.call("KWZ_NewtonMaterialSetCollisionCallback", group, group);
    int floor = makeFloor(kwz);
    int box = static_cast<int>(kwz.call("KWZ_NewtonCreateBody", static_cast<int>(kwz.call("KWZ_NewtonCreateBox", 1.0f, 1.0f, 1.0f))));
    kwz.call("KWZ_BuildMatrix", 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f);
    kwz.call("KWZ_NewtonBodySetMatrix", box);
    kwz.call("KWZ_CalculateMIBoxSolid", 1.0f, 1.0f, 1.0f, 1.0f);
    // The mass command takes only the mass here, so the box's inertia has to be calculated just
    // before it.
    kwz.call("KWZ_NewtonBodySetMassMatrix", box, 1.0f);
    step(kwz, 2);
    EXPECT_EQ(kwz.call("KWZ_GetCollision", floor, box), 0u);
}

TEST_F(Contacts, SlidingFillsTheTangentSample) {
    kwz.call("KWZ_NewtonMaterialSetCollisionCallback", group, group);
    int floor = makeFloor(kwz);
    int box = makeBox(kwz, 1, 1, 1, 1, 0, 0.5f, 0);
    kwz.call("KWZ_NewtonBodySetAutoFreeze", box, 0);
    step(kwz, 5);
    kwz.call("KWZ_SetVector", 4.0f, 0.0f, 0.0f);
    kwz.call("KWZ_NewtonBodySetVelocity", box);
    step(kwz, 1);
    int record = static_cast<int>(kwz.call("KWZ_GetCollision", floor, box));
    ASSERT_NE(record, 0);
    kwz.call("KWZ_GetCollisionData", record);
    Vec4 normal = readRegister(kwz, 2), dir0 = readRegister(kwz, 3), dir1 = readRegister(kwz, 4);
    // The two tangent directions span the floor's plane; the slide along x
    // shows in the speeds along them.
    auto dot = [](const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    EXPECT_NEAR(dot(dir0, dir0), 1.0f, 1e-4f);
    EXPECT_NEAR(dot(dir1, dir1), 1.0f, 1e-4f);
    EXPECT_NEAR(dot(dir0, dir1), 0.0f, 1e-4f);
    EXPECT_NEAR(dot(dir0, normal), 0.0f, 1e-4f);
    EXPECT_NEAR(dot(dir1, normal), 0.0f, 1e-4f);
    // Either tangent may carry the slide. They are perpendicular, so before friction one of them
    // has at least 4 / sqrt(2), about 2.8, in size.
    EXPECT_GT(std::fmax(dir0.w, dir1.w), 1.0f);
}

TEST(ContactsAcrossUpdates, MeasuredUpdatesClearTheRecordsToo) {
    // The fake clock runs at 60 ticks per second, so one tick is one frame. It is set before the
    // plugin exists.
    platform::setFakeCounter(60, 0);
    Plugin kwz;
    kwz.call("KWZ_NewtonCreate");
    int group = static_cast<int>(kwz.call("KWZ_NewtonMaterialGetDefaultGroupID"));
    kwz.call("KWZ_NewtonMaterialSetCollisionCallback", group, group);
    int floor = makeFloor(kwz);
    int box = makeBox(kwz, 1, 1, 1, 1, 0, 0.5f, 0);
    kwz.call("KWZ_NewtonBodySetAutoFreeze", box, 0);
    // The clock is read at tick 0, so the first update finds it one tick, 1/60 s, further on.
    kwz.call("KWZ_GetElapsedTimeInSec");
    for (int frame = 1; frame <= 10; ++frame) {
        platform::setFakeCounter(60, frame);
        kwz.call("KWZ_NewtonUpdate");
    }
    EXPECT_NE(kwz.call("KWZ_GetCollision", floor, box), 0u);
    kwz.call("KWZ_SetVector", 0.0f, 30.0f, 0.0f);
    kwz.call("KWZ_NewtonBodySetVelocity", box);
    platform::setFakeCounter(60, 11);
    kwz.call("KWZ_NewtonUpdate");
    EXPECT_EQ(kwz.call("KWZ_GetCollision", floor, box), 0u);
    kwz.call("KWZ_SetVector", 0.0f, 0.0f, 0.0f);
    kwz.call("KWZ_NewtonBodySetVelocity", box);
    kwz.call("KWZ_NewtonDestroy");
    // Looking up a pair after its world is gone gives 0.
    EXPECT_EQ(kwz.call("KWZ_GetCollision", floor, box), 0u);
    // The fake clock is not part of the plugin object and would stay in place for later tests.
    platform::restoreCounter();
}

TEST_F(Contacts, ARecordFreedAtItsPairsEndIsTakenByTheNextPair) {
    kwz.call("KWZ_NewtonMaterialSetCollisionCallback", group, group);
    int floor = makeFloor(kwz);
    // Resting without gravity: its pair closes at no speed and frees its record.
    int resting = static_cast<int>(kwz.call("KWZ_NewtonCreateBody", static_cast<int>(kwz.call("KWZ_NewtonCreateBox", 1.0f, 1.0f, 1.0f))));
    kwz.call("KWZ_BuildMatrix", 0.0f, 0.0f, 0.0f, -3.0f, 0.5f, 0.0f);
    kwz.call("KWZ_NewtonBodySetMatrix", resting);
    kwz.call("KWZ_CalculateMIBoxSolid", 1.0f, 1.0f, 1.0f, 1.0f);
    kwz.call("KWZ_NewtonBodySetMassMatrix", resting, 1.0f);
    kwz.call("KWZ_NewtonBodySetAutoFreeze", resting, 0);
    int falling = makeBox(kwz, 1, 1, 1, 1, 3, 0.5f, 0);
    kwz.call("KWZ_NewtonBodySetAutoFreeze", falling, 0);
    step(kwz, 3);
    EXPECT_EQ(kwz.call("KWZ_GetCollision", floor, resting), 0u);
    // The falling box gets record 1, which shows that the resting pair does not hold on to it.
    EXPECT_EQ(kwz.call("KWZ_GetCollision", floor, falling), 1u);
}
