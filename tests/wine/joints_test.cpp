// Joints through KWZ.dll and Newton.dll as DBPro calls them: a door on a
// hinge swings and stops at its limit, the limits come back in degrees with
// the native roundings, and a joint that died with its body is refused.
#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework.h"
#include "wine_plugin.h"

using kwz_wine::Plugin;
using kwz_wine::bitsOf;
using kwz_wine::errorTexts;

namespace {

constexpr float kDegree = 3.14159265f / 180.0f;

int makeBox(Plugin& kwz, float sx, float sy, float sz, float mass, float x, float y, float z) {
    int collision = static_cast<int>(kwz.call("KWZ_NewtonCreateBox", sx, sy, sz));
    int body = static_cast<int>(kwz.call("KWZ_NewtonCreateBody", collision));
    kwz.call("KWZ_NewtonReleaseCollision", collision);
    if (mass > 0) {
        kwz.call("KWZ_CalculateMIBoxSolid", mass, sx, sy, sz);
        kwz.call("KWZ_NewtonBodySetMassMatrix", body, mass);
        kwz.call("KWZ_NewtonBodySetForceAndTorqueCallback", body);
    }
    kwz.call("KWZ_BuildMatrix", 0.0f, 0.0f, 0.0f, x, y, z);
    kwz.call("KWZ_NewtonBodySetMatrix", body);
    return body;
}

}  // namespace

// A door 2 wide, hinged at its edge to a static post, pushed open at 3 rad/s:
// it swings freely, then its limit of 45 degrees holds it.
WINE_TEST(HingedDoorSwingsAndStopsAtItsLimit) {
    Plugin kwz;
    ASSERT_TRUE(kwz.ready());
    kwz.call("KWZ_NewtonCreate");
    int post = makeBox(kwz, 0.2f, 2.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f);
    int door = makeBox(kwz, 2.0f, 2.0f, 0.2f, 1.0f, 1.1f, 0.0f, 0.0f);
    kwz.call("KWZ_SetVector", 1, 0.1f, 0.0f, 0.0f);
    kwz.call("KWZ_SetVector", 2, 0.0f, 1.0f, 0.0f);
    int hinge = static_cast<int>(kwz.call("KWZ_NewtonConstraintCreateHinge", door, post));
    ASSERT_EQ(hinge, 1);
    kwz.call("KWZ_SetHingeLimits", hinge, -45.0f, 45.0f);
    kwz.call("KWZ_NewtonHingeSetUserCallback", hinge, 1);
    // Its centre, 1 from the pin, moves with the turn.
    kwz.call("KWZ_SetVector", 0.0f, 3.0f, 0.0f);
    kwz.call("KWZ_NewtonBodySetOmega", door);
    kwz.call("KWZ_SetVector", 0.0f, 0.0f, -3.0f);
    kwz.call("KWZ_NewtonBodySetVelocity", door);
    for (int frame = 0; frame < 5; ++frame) kwz.call("KWZ_NewtonUpdate", 1.0f / 60.0f);
    EXPECT_TRUE(std::fabs(std::fabs(kwz.callF("KWZ_NewtonHingeGetJointOmega", hinge)) - 3.0f) < 0.1f);
    for (int frame = 0; frame < 115; ++frame) kwz.call("KWZ_NewtonUpdate", 1.0f / 60.0f);
    float angle = std::fabs(kwz.callF("KWZ_NewtonHingeGetJointAngle", hinge));
    EXPECT_TRUE(std::fabs(angle - 45.0f * kDegree) < 1.0f * kDegree);
    EXPECT_TRUE(std::fabs(kwz.callF("KWZ_NewtonHingeGetJointOmega", hinge)) < 0.05f);
    EXPECT_EQ(kwz.call("KWZ_GetHingeMax", hinge), bitsOf(45.0f));
    EXPECT_EQ(kwz.call("KWZ_GetHingeMin", hinge), bitsOf(-45.0f));
    kwz.call("KWZ_NewtonDestroy");
    EXPECT_TRUE(errorTexts().empty());
}

WINE_TEST(JointLimitsAndChecksAnswerAsNatively) {
    Plugin kwz;
    ASSERT_TRUE(kwz.ready());
    kwz.call("KWZ_NewtonCreate");
    int anchor = makeBox(kwz, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    int bob = makeBox(kwz, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, -2.0f, 0.0f);
    kwz.call("KWZ_SetVector", 1, 0.0f, 0.0f, 0.0f);
    kwz.call("KWZ_SetVector", 2, 1.0f, 0.0f, 0.0f);
    int corkscrew = static_cast<int>(kwz.call("KWZ_NewtonConstraintCreateCorkscrew", bob, anchor));
    int slider = static_cast<int>(kwz.call("KWZ_NewtonConstraintCreateSlider", bob, anchor));
    kwz.call("KWZ_SetCorkscrewLimits", corkscrew, 30.0f, 90.0f, -0.5f, 0.5f);
    EXPECT_EQ(kwz.call("KWZ_GetCorkscrewMaxAngle", corkscrew), bitsOf(90.0f));
    EXPECT_EQ(kwz.call("KWZ_GetCorkscrewMinAngle", corkscrew), bitsOf((30.0f * 0.017452778f) * 57.29747f));
    EXPECT_EQ(kwz.call("KWZ_GetHingeMax", slider), 0u);
    EXPECT_EQ(kwz.call("KWZ_GetHingeMax", 9), 0xFFFFFFFFu);
    // Both joints die with the bob; their entries go with them.
    kwz.call("KWZ_NewtonDestroyBody", bob);
    EXPECT_EQ(kwz.call("KWZ_JointExist", corkscrew), 0u);
    kwz.call("KWZ_NewtonDestroyJoint", slider);
    kwz.call("KWZ_NewtonDestroy");
    EXPECT_EQ(errorTexts(), (std::vector<std::string>{"Joint 2 is not a hinge joint!", "Joint 9 is not defined!",
                                                      "Joint 2 is not defined!"}));
}
