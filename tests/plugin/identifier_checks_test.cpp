// Identifier checks, failure results and identifiers outside the tables.
#include <gtest/gtest.h>

#include "scene.h"

using namespace kwz_test;

// Calls plugin commands with identifiers that name nothing and checks the results, the error boxes
// and vector register 1 together. Checked commands must show one message each, return their
// failure value and leave the register alone. Unchecked queries must answer quietly for the same
// kind of identifier. The last test removes a host function instead, where only the first use may
// report.
TEST(IdentifierChecks, UndefinedIdentifiersShowTheirMessageAndDoNothing) {
    Plugin kwz;
    kwz.call("KWZ_NewtonCreate");
    struct Case {
        int id;
        const char* bodyText;
        const char* collisionText;
    };
    const Case cases[] = {{0, "Rigid Body 0 is not defined!", "Collision Data 0 is not defined!"},
                          {7, "Rigid Body 7 is not defined!", "Collision Data 7 is not defined!"},
                          {-1, "Rigid Body -1 is not defined!", "Collision Data -1 is not defined!"},
                          {4096, "Rigid Body 4096 is not defined!", "Collision Data 4096 is not defined!"},
                          {1 << 30, "Rigid Body 1073741824 is not defined!", "Collision Data 1073741824 is not defined!"}};
    for (const Case& c : cases) {
        // Known values go into the register first, so that a failing command that still wrote a
        // result would show up below.
        kwz.call("KWZ_SetVector", 1.0f, 2.0f, 3.0f, 4.0f);
        // Cleared for each identifier because the whole list of boxes is compared, in call order.
        clearErrorBoxes();
        kwz.call("KWZ_NewtonWorldFreezeBody", c.id);
        // The unsigned form of -1, the same failure value the next two calls are cast to.
        EXPECT_EQ(kwz.call("KWZ_NewtonBodyGetMassMatrix", c.id), 0xFFFFFFFFu);
        EXPECT_EQ(static_cast<int>(kwz.call("KWZ_NewtonBodyGetMaterialGroupID", c.id)), -1);
        EXPECT_EQ(static_cast<int>(kwz.call("KWZ_NewtonCreateBody", c.id)), -1);
        kwz.call("KWZ_NewtonReleaseCollision", c.id);
        // Creating a body takes a collision identifier, so the fourth message is about collision
        // data, not a rigid body.
        EXPECT_EQ(errorBoxes(), (std::vector<std::string>{c.bodyText, c.bodyText, c.bodyText, c.collisionText,
                                                           c.collisionText}));
        EXPECT_EQ(readRegister(kwz, 1).x, 1.0f);
        EXPECT_EQ(readRegister(kwz, 1).w, 4.0f);
    }
    kwz.call("KWZ_NewtonDestroy");
}

// No world is created here, so these answers do not depend on one.
TEST(IdentifierChecks, QueriesWithoutChecksAnswerForAnyIdentifier) {
    Plugin kwz;
    for (int id : {0, -5, 4096, 99999}) {
        EXPECT_EQ(kwz.call("KWZ_BodyExist", id), 0u) << id;
        EXPECT_EQ(static_cast<int>(kwz.call("KWZ_BodyActive", id)), -1) << id;
        EXPECT_EQ(kwz.call("KWZ_GetDBPro", id), 0u) << id;
    }
    kwz.call("KWZ_SetVector", 9.0f, 9.0f, 9.0f, 9.0f);
    kwz.call("KWZ_GetCollisionData", 1024);
    kwz.call("KWZ_GetCollisionData", -1);
    // Neither 1024 nor -1 wrote the register, while identifier 0 below does, giving x = 0 and w =
    // 1 although no collision was made.
    EXPECT_EQ(readRegister(kwz, 1).x, 9.0f);
    kwz.call("KWZ_GetCollisionData", 0);
    Vec4 position = readRegister(kwz, 1);
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.w, 1.0f);
    EXPECT_TRUE(errorBoxes().empty());
}

TEST(IdentifierChecks, HostFunctionMissingFromTheProgramIsReportedOnceAndDoesNothing) {
    hostInstall();
    // Zeroed before the plugin is loaded.
    hostSetModuleHandle(HOST_OBJECT_MODULE_OFFSET, 0);
    Plugin kwz(false);
    kwz.call("KWZ_NewtonCreate");
    int body = makeBox(kwz, 1, 1, 1, 1, 0, 5, 0);
    hostMakeObjectBox(3, 1, 1, 1);
    kwz.call("KWZ_BodySetDBProData", body, 3);
    kwz.call("KWZ_BodySetDBProData", body, 3);
    // Two calls but a single box: the second attempt fails silently.
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"Host function ?GetExist@@YAHH@Z not found!"});
    EXPECT_EQ(kwz.call("KWZ_GetDBPro", body), 0u);
    kwz.call("KWZ_NewtonDestroy");
    hostInstall();
}
