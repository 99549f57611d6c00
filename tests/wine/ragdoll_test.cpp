// Rag dolls through the real DLLs: a figure of three bones built in
// Newton.dll from KWZ.dll's commands, posing a DBPro object and one of its
// limbs through DBProBasic3DDebug.dll, and the rag-doll errors as boxes.
#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework.h"
#include "host/objects.h"
#include "wine_plugin.h"

using kwz_wine::Plugin;
using kwz_wine::errorTexts;

WINE_TEST(RagDollFallsOntoTheFloorPosingItsObjectAndLimb) {
    Plugin kwz;
    ASSERT_TRUE(kwz.ready());
    kwz.call("KWZ_NewtonCreate");
    // The first body made, so it gets number 1. Its box is 1 high and centred at y = -0.5, which
    // puts the top at y = 0.
    int floorBody = static_cast<int>(kwz.call("KWZ_NewtonCreateBody", static_cast<int>(kwz.call("KWZ_NewtonCreateBox", 20.0f, 1.0f, 20.0f))));
    kwz.call("KWZ_BuildMatrix", 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f);
    kwz.call("KWZ_NewtonBodySetMatrix", floorBody);

    hostMakeObjectBox(3, 1.0f, 0.2f, 0.2f);
    int limb = hostAddLimb(3);
    int ragDoll = static_cast<int>(kwz.call("KWZ_NewtonCreateRagDoll"));
    kwz.call("KWZ_NewtonRagDollBegin", ragDoll);
    int bones[3] = {0, 0, 0};
    // Bones are chained: the root has parent 0 and each later bone hangs from the one before. The
    // matrix and the size vector must be set before KWZ_NewtonRagDollAddBone, which takes neither
    // as an argument.
    for (int i = 0; i < 3; ++i) {
        // The root lies along x at y = 2; each child turns 20 degrees.
        if (i == 0) kwz.call("KWZ_BuildMatrix", 0.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f);
        else kwz.call("KWZ_BuildMatrix", 0.0f, 0.0f, 20.0f, 1.0f, 0.0f, 0.0f);
        kwz.call("KWZ_SetVector", 1.0f, 0.2f, 0.2f);
        bones[i] = static_cast<int>(kwz.call("KWZ_NewtonRagDollAddBone", ragDoll, i == 0 ? 0 : bones[i - 1], 1.0f));
    }
    kwz.call("KWZ_NewtonRagDollEnd", ragDoll);
    EXPECT_EQ(bones[0], 1);
    EXPECT_EQ(bones[2], 3);
    // Bone and body numbers differ by one, because the floor holds body 1 and the bones follow
    // with 2, 3 and 4.
    EXPECT_EQ(kwz.call("KWZ_RagDollBoneGetBody", bones[2]), 4u);
    kwz.call("KWZ_SetVector", 1, 1.0f, 0.0f, 0.0f);
    kwz.call("KWZ_SetVector", 2, 0.0f, 1.0f, 0.0f);
    // Starts at 1, since the root has no parent to be limited against.
    for (int i = 1; i < 3; ++i) kwz.call("KWZ_NewtonRagDollBoneSetLimits", bones[i], 0.0f, 45.0f, 10.0f);
    // The root poses object 3 itself and the second bone poses its limb; the third bone drives
    // nothing in the host.
    kwz.call("KWZ_RagDollBoneSetDBProData", bones[0], 3, 0);
    // An identity offset adds no turn of its own, so the limb's z angle can be compared directly
    // with the 20 degrees between the bones.
    kwz.call("KWZ_SetMatrixIdentityMatrix");
    kwz.call("KWZ_RagDollBoneSetOffset", bones[1]);
    kwz.call("KWZ_RagDollBoneSetDBProData", bones[1], 3, limb);
    kwz.call("KWZ_NewtonRagDollSetTransformCallback", ragDoll);
    kwz.call("KWZ_NewtonRagDollSetForceAndTorqueCallback", ragDoll);
    float limbAngles[3];
    // Only one step is taken first: the figure is still in the air near y = 2 and its joints have
    // hardly moved from the angles they were built with.
    kwz.call("KWZ_NewtonUpdate", 1.0f / 60.0f);
    hostLimbAngles(3, limb, limbAngles);
    EXPECT_TRUE(std::fabs(limbAngles[2] - 20.0f) < 0.5f);
    // With the step above this makes 180 frames, or 3 seconds, time to fall and settle.
    for (int frame = 0; frame < 179; ++frame) kwz.call("KWZ_NewtonUpdate", 1.0f / 60.0f);

    // On the floor: the root's origin at half its thickness above y = 0.
    float position[3];
    hostObjectPosition(3, position);
    EXPECT_TRUE(std::fabs(position[1] - 0.1f) < 0.02f);
    // The same height is read from the body, so the object's pose and the simulation are checked
    // separately.
    kwz.call("KWZ_BodyGetPosition", static_cast<int>(kwz.call("KWZ_RagDollBoneGetBody", bones[0])));
    EXPECT_TRUE(std::fabs(kwz.callF("KWZ_GetVector_Y", 1) - 0.1f) < 0.02f);
    EXPECT_EQ(hostErrorCount(), 0);
    EXPECT_TRUE(errorTexts().empty());

    // Body 2 is the root bone's. The request is refused with an error box, and the body goes only
    // when its rag doll is destroyed below.
    kwz.call("KWZ_NewtonDestroyBody", 2);
    EXPECT_EQ(kwz.call("KWZ_NewtonRagDollAddBone", 9, 0, 1.0f), 0xFFFFFFFFu);
    kwz.call("KWZ_NewtonDestroyRagDoll", ragDoll);
    EXPECT_EQ(kwz.call("KWZ_RagDollBoneExist", bones[0]), 0u);
    EXPECT_EQ(kwz.call("KWZ_BodyExist", 2), 0u);
    kwz.call("KWZ_NewtonDestroy");
    // The list was empty before the two refused calls, so it must hold exactly their messages, in
    // call order.
    EXPECT_EQ(errorTexts(), (std::vector<std::string>{"Rigid Body 2 belongs to a RagDoll!", "RagDoll 9 is not defined!"}));
}
