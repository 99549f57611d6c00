// The body table, binding objects, the life of a body and the world events
// that end it.
#include <gtest/gtest.h>

#include "scene.h"

using namespace kwz_test;

namespace {

// Drives the plug-in's body commands by name and checks what the body table, the host's objects
// and the error boxes show afterwards. Each fixture test starts with a new world and destroys it
// at the end, and the last test handles its worlds itself. The tests contrast the ways a body can
// end: by its own destroy command, by leaving the world, with all bodies at once, or with the
// world. Whether the entry is freed, and whether its settings survive, depends on that way and on
// the destructor callback.
class Bodies : public ::testing::Test {
protected:
    void SetUp() override { kwz.call("KWZ_NewtonCreate"); }
    void TearDown() override { kwz.call("KWZ_NewtonDestroy"); }

    // Each call makes its own sphere collision as well as the body. The body has no object bound
    // to it.
    int makeBody() {
        int collision = static_cast<int>(kwz.call("KWZ_NewtonCreateSphere", 0.5f));
        return static_cast<int>(kwz.call("KWZ_NewtonCreateBody", collision));
    }

    Plugin kwz;
};

}  // namespace

TEST_F(Bodies, IdentifiersAreReusedLowestFirst) {
    EXPECT_EQ(makeBody(), 1);
    EXPECT_EQ(makeBody(), 2);
    EXPECT_EQ(makeBody(), 3);
    EXPECT_EQ(kwz.call("KWZ_BodyExist", 2), 1u);
    kwz.call("KWZ_NewtonDestroyBody", 2);
    EXPECT_EQ(kwz.call("KWZ_BodyExist", 2), 0u);
    // With 1 and 3 still alive the new body takes the gap at 2, not 4.
    EXPECT_EQ(makeBody(), 2);
    EXPECT_EQ(static_cast<int>(kwz.call("KWZ_BodyActive", 2)), -1);
}

TEST_F(Bodies, BindingNeedsAnExistingObject) {
    int body = makeBody();
    // Object 12 does not exist yet, so the binding is ignored without an error box and the entry
    // keeps 0.
    kwz.call("KWZ_BodySetDBProData", body, 12);
    EXPECT_EQ(kwz.call("KWZ_GetDBPro", body), 0u);
    hostMakeObjectBox(12, 1, 1, 1);
    kwz.call("KWZ_BodySetDBProData", body, 12);
    EXPECT_EQ(kwz.call("KWZ_GetDBPro", body), 12u);
    EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(Bodies, GetBodyFindsTheLowestBoundEntry) {
    hostMakeObjectBox(7, 1, 1, 1);
    for (int i = 0; i < 5; ++i) makeBody();
    // Body 5 is bound before body 3, so the answer 3 shows that the search goes by identifier and
    // not by the order of binding.
    kwz.call("KWZ_BodySetDBProData", 5, 7);
    kwz.call("KWZ_BodySetDBProData", 3, 7);
    EXPECT_EQ(kwz.call("KWZ_GetBody", 7), 3u);
    // No match gives 4096, one past the highest identifier, 4095.
    EXPECT_EQ(kwz.call("KWZ_GetBody", 8), 4096u);
    // Unbound bodies hold object 0, so asking for 0 finds the first of them, body 1.
    EXPECT_EQ(kwz.call("KWZ_GetBody", 0), 1u);
}

TEST_F(Bodies, TheDestructorCallbackDeletesTheObject) {
    hostMakeObjectBox(1, 1, 1, 1);
    hostMakeObjectBox(2, 1, 1, 1);
    int kept = makeBody(), deleted = makeBody();
    kwz.call("KWZ_BodySetDBProData", kept, 1);
    kwz.call("KWZ_BodySetDBProData", deleted, 2);
    // Only one of the two bodies gets the callback. The object of the other must outlive its body.
    kwz.call("KWZ_NewtonBodySetDestructorCallback", deleted);
    kwz.call("KWZ_NewtonDestroyBody", kept);
    kwz.call("KWZ_NewtonDestroyBody", deleted);
    EXPECT_EQ(hostObjectExists(1), 1);
    EXPECT_EQ(hostObjectExists(2), 0);
}

TEST_F(Bodies, TheDestructorAsksToDeleteOnlyAnObjectThatExists) {
    hostMakeObjectBox(3, 1, 1, 1);
    int unbound = makeBody(), goneObject = makeBody();
    kwz.call("KWZ_BodySetDBProData", goneObject, 3);
    hostDeleteObject(3);
    for (int body : {unbound, goneObject}) {
        kwz.call("KWZ_NewtonBodySetDestructorCallback", body);
        kwz.call("KWZ_NewtonDestroyBody", body);
        EXPECT_EQ(kwz.call("KWZ_BodyExist", body), 0u);
    }
    // The host's call log is searched as well as the error count, so a delete request that raised
    // no error would still be found.
    for (int i = 0; i < hostCallCount(); ++i) EXPECT_STRNE(hostCallName(i), "?DeleteEx@@YAXH@Z");
    EXPECT_EQ(hostErrorCount(), 0);
}

TEST_F(Bodies, DestroyResetsTheEntryButKeepsItsOwnLiquid) {
    int body = makeBody();
    kwz.call("KWZ_SetVector", 0.0f, -5.0f, 0.0f, 0.0f);
    kwz.call("KWZ_BodySetGravity", body);
    kwz.call("KWZ_NewtonBodySetForceAndTorqueCallback", body, 3);
    kwz.call("KWZ_BodySetBuoyancy", body, 2);
    // The vector register is set again because the liquid takes its own gravity from it; these
    // four values come back in register 2 at the end.
    kwz.call("KWZ_SetVector", 1.0f, 2.0f, 3.0f, 4.0f);
    kwz.call("KWZ_BodySetLiquid", body, 7.0f, 0.25f, 0.75f);
    kwz.call("KWZ_NewtonDestroyBody", body);
    // The checks below mean something only if the new body sits in the entry just freed, so a
    // different identifier stops the test.
    ASSERT_EQ(makeBody(), body);
    EXPECT_EQ(kwz.call("KWZ_BodyGetBuoyancy", body), 0u);
    kwz.call("KWZ_BodyGetGravity", body);
    Vec4 g = readRegister(kwz, 1);
    // Gravity is back at its start values, y from -5 to 0 and w from 0 to 1, and buoyancy from 2
    // to 0. The liquid values 7, 0.25 and 0.75 are still those of the destroyed body.
    EXPECT_EQ(g.y, 0.0f);
    EXPECT_EQ(g.w, 1.0f);
    kwz.call("KWZ_BodyGetLiquid", body);
    Vec4 liquid = readRegister(kwz, 1), liquidGravity = readRegister(kwz, 2);
    EXPECT_EQ(liquid.x, 7.0f);
    EXPECT_EQ(liquid.y, 0.25f);
    EXPECT_EQ(liquid.z, 0.75f);
    EXPECT_EQ(liquidGravity.x, 1.0f);
    EXPECT_EQ(liquidGravity.w, 4.0f);
}

TEST_F(Bodies, AFullTableDestroysTheNewBodyAndFails) {
    // All bodies share one collision, so only the body table fills up. Identifiers run from 1 to
    // 4095, and the next request returns -1 with one error box.
    int collision = static_cast<int>(kwz.call("KWZ_NewtonCreateSphere", 0.5f));
    for (int id = 1; id <= 4095; ++id) ASSERT_EQ(kwz.call("KWZ_NewtonCreateBody", collision), static_cast<uint32_t>(id));
    EXPECT_EQ(static_cast<int>(kwz.call("KWZ_NewtonCreateBody", collision)), -1);
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"Rigid Body table is full!"});
}

TEST_F(Bodies, FreezeAndUnfreezeReportThroughTheActivationCallback) {
    makeFloor(kwz);
    int box = makeBox(kwz, 1, 1, 1, 1, 0, 3, 0);
    // The callback is set before the freeze, so that the change to 0 and later to 1 is recorded.
    kwz.call("KWZ_NewtonBodySetAutoactiveCallback", box);
    kwz.call("KWZ_NewtonWorldFreezeBody", box);
    EXPECT_EQ(kwz.call("KWZ_BodyActive", box), 0u);
    step(kwz, 10);
    // Ten updates without movement show that the body really is frozen; after the unfreeze the
    // same ten must make it fall.
    EXPECT_NEAR(bodyPosition(kwz, box).y, 3.0f, 1e-6f);
    kwz.call("KWZ_NewtonWorldUnfreezeBody", box);
    EXPECT_EQ(kwz.call("KWZ_BodyActive", box), 1u);
    step(kwz, 10);
    EXPECT_LT(bodyPosition(kwz, box).y, 3.0f);
}

TEST_F(Bodies, LeaveWorldWithTheDestructorFreesTheEntryAndDeletesTheObject) {
    // Registers 1 and 2 hold the lowest and highest corner that the world size command reads, so
    // they have to be filled first.
    kwz.call("KWZ_SetVector", 1, -10.0f, -10.0f, -10.0f);
    kwz.call("KWZ_SetVector", 2, 10.0f, 10.0f, 10.0f);
    kwz.call("KWZ_NewtonSetWorldSize");
    kwz.call("KWZ_NewtonSetBodyLeaveWorldEvent", 1);
    int body = makeBox(kwz, 1, 1, 1, 1, 0, 0, 0, 5);
    kwz.call("KWZ_NewtonBodySetDestructorCallback", body);
    step(kwz, 120);  // falls 10 units in under a second
    EXPECT_EQ(kwz.call("KWZ_BodyExist", body), 0u);
    EXPECT_EQ(hostObjectExists(5), 0);
    // Getting the same identifier again proves that the entry was freed, not just marked as gone.
    EXPECT_EQ(makeBox(kwz, 1, 1, 1, 1, 0, 0, 0), body);
}

TEST_F(Bodies, AnEntryFreedByTheDestructorAlonePassesItsSettingsOn) {
    kwz.call("KWZ_SetVector", 1, -10.0f, -10.0f, -10.0f);
    kwz.call("KWZ_SetVector", 2, 10.0f, 10.0f, 10.0f);
    kwz.call("KWZ_NewtonSetWorldSize");
    kwz.call("KWZ_NewtonSetBodyLeaveWorldEvent", 1);
    int body = makeBox(kwz, 1, 1, 1, 1, 0, 0, 0);
    kwz.call("KWZ_SetVector", 0.0f, -30.0f, 0.0f, 1.0f);
    kwz.call("KWZ_BodySetGravity", body);
    kwz.call("KWZ_NewtonBodySetForceAndTorqueCallback", body, 1);
    kwz.call("KWZ_BodySetBuoyancy", body, 7);
    kwz.call("KWZ_NewtonBodySetDestructorCallback", body);
    step(kwz, 60);
    ASSERT_EQ(kwz.call("KWZ_BodyExist", body), 0u);
    ASSERT_EQ(makeBody(), body);
    // Leaving the world frees the entry without resetting it, so the next body inherits buoyancy 7
    // and gravity -30. After KWZ_NewtonDestroyBody the same reads give 0.
    EXPECT_EQ(kwz.call("KWZ_BodyGetBuoyancy", body), 7u);
    kwz.call("KWZ_BodyGetGravity", body);
    EXPECT_EQ(readRegister(kwz, 1).y, -30.0f);
}

TEST_F(Bodies, LeaveWorldWithoutTheDestructorLeavesADeadEntryThatReachesNoEngine) {
    kwz.call("KWZ_SetVector", 1, -10.0f, -10.0f, -10.0f);
    kwz.call("KWZ_SetVector", 2, 10.0f, 10.0f, 10.0f);
    kwz.call("KWZ_NewtonSetWorldSize");
    kwz.call("KWZ_NewtonSetBodyLeaveWorldEvent", 1);
    int body = makeBox(kwz, 1, 1, 1, 1, 0, 0, 0, 5);
    step(kwz, 120);
    // The entry still counts as existing and the object stays, although the body itself is gone.
    // Commands on it must stop at the error box.
    EXPECT_EQ(kwz.call("KWZ_BodyExist", body), 1u);
    EXPECT_EQ(hostObjectExists(5), 1);
    clearErrorBoxes();
    kwz.call("KWZ_BodyGetPosition", body);
    kwz.call("KWZ_NewtonDestroyBody", body);
    EXPECT_EQ(kwz.call("KWZ_NewtonBodyGetLinearDamping", body), 0xFFFFFFFFu);
    // One box for each of the three commands above, the destroy command included. As that one does
    // not free the entry either, the next body gets the following identifier.
    EXPECT_EQ(errorBoxes(), std::vector<std::string>(3, "Rigid Body 1 is not defined!"));
    EXPECT_EQ(makeBox(kwz, 1, 1, 1, 1, 0, 0, 0), body + 1);
}

TEST_F(Bodies, LeaveWorldEventOnlyForOne) {
    kwz.call("KWZ_SetVector", 1, -10.0f, -10.0f, -10.0f);
    kwz.call("KWZ_SetVector", 2, 10.0f, 10.0f, 10.0f);
    kwz.call("KWZ_NewtonSetWorldSize");
    kwz.call("KWZ_NewtonSetBodyLeaveWorldEvent", 0);
    kwz.call("KWZ_NewtonSetBodyLeaveWorldEvent", 2);
    int body = makeBox(kwz, 1, 1, 1, 1, 0, 0, 0);
    kwz.call("KWZ_NewtonBodySetDestructorCallback", body);
    step(kwz, 120);
    // The destructor callback is set here too, so the entry would be freed if the body were
    // removed; it is alive, and reading its position raises no error.
    EXPECT_EQ(kwz.call("KWZ_BodyExist", body), 1u);
    kwz.call("KWZ_BodyGetPosition", body);
    EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(Bodies, DestroyAllBodiesFreesOnlyTheEntriesWithTheDestructor) {
    hostMakeObjectBox(9, 1, 1, 1);
    int plain = makeBody(), withDestructor = makeBody();
    kwz.call("KWZ_BodySetDBProData", withDestructor, 9);
    kwz.call("KWZ_NewtonBodySetDestructorCallback", withDestructor);
    // The compound collision is started and never ended, so the bodies are destroyed while one is
    // open.
    kwz.call("KWZ_StartCompoundCollision");
    kwz.call("KWZ_NewtonDestroyAllBodies");
    // The entry without the destructor remains but no longer has a usable body: both commands
    // below report it as undefined.
    EXPECT_EQ(kwz.call("KWZ_BodyExist", plain), 1u);
    EXPECT_EQ(kwz.call("KWZ_BodyExist", withDestructor), 0u);
    EXPECT_EQ(hostObjectExists(9), 0);
    kwz.call("KWZ_NewtonBodySetVelocity", plain);
    kwz.call("KWZ_NewtonWorldFreezeBody", plain);
    EXPECT_EQ(errorBoxes(), std::vector<std::string>(2, "Rigid Body 1 is not defined!"));
    // The world itself must still update once its bodies are gone.
    step(kwz, 2);
}

TEST(BodiesAndWorld, DestroyingTheWorldFreesEveryEntry) {
    Plugin kwz;
    kwz.call("KWZ_NewtonCreate");
    makeFloor(kwz);
    makeBox(kwz, 1, 1, 1, 1, 0, 2, 0);
    kwz.call("KWZ_NewtonDestroy");
    // Neither the floor, body 1, nor the box, body 2, has a destructor callback, yet both entries
    // are freed. KWZ_NewtonDestroyAllBodies would have kept them.
    EXPECT_EQ(kwz.call("KWZ_BodyExist", 1), 0u);
    EXPECT_EQ(kwz.call("KWZ_BodyExist", 2), 0u);
    kwz.call("KWZ_NewtonCreate");
    // In the second world collisions and bodies are both numbered from 1 again.
    EXPECT_EQ(kwz.call("KWZ_NewtonCreateSphere", 1.0f), 1u);
    EXPECT_EQ(kwz.call("KWZ_NewtonCreateBody", 1), 1u);
    kwz.call("KWZ_NewtonDestroy");
}
