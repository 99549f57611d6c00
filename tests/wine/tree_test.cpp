// Tree collisions through the real DLLs: a tree made from a host object
// through DBProBasic3DDebug.dll, DBProMemblocksDebug.dll and
// DBProSystemDebug.dll, saved with the C run-time's files, loaded, and a
// box resting on the loaded tree as on the built one.
#include <windows.h>

#include <cstdio>
#include <string>

#include "framework.h"
#include "host/objects.h"
#include "wine_plugin.h"

using kwz_wine::Plugin;
using kwz_wine::errorBoxes;

namespace {

// Height a 1 m box comes to rest at on a static body of the tree.
float restingHeight(Plugin& kwz, int tree) {
    int floor = static_cast<int>(kwz.call("KWZ_NewtonCreateBody", tree));
    kwz.call("KWZ_BuildMatrix", 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f);
    kwz.call("KWZ_NewtonBodySetMatrix", floor);
    int box = static_cast<int>(kwz.call("KWZ_NewtonCreateBody", static_cast<int>(kwz.call("KWZ_NewtonCreateBox", 1.0f, 1.0f, 1.0f))));
    kwz.call("KWZ_CalculateMIBoxSolid", 1.0f, 1.0f, 1.0f, 1.0f);
    kwz.call("KWZ_NewtonBodySetMassMatrix", box, 1.0f);
    kwz.call("KWZ_NewtonBodySetForceAndTorqueCallback", box);
    kwz.call("KWZ_BuildMatrix", 0.0f, 0.0f, 0.0f, 0.3f, 2.0f, 0.2f);
    kwz.call("KWZ_NewtonBodySetMatrix", box);
    for (int frame = 0; frame < 240; ++frame) kwz.call("KWZ_NewtonUpdate", 1.0f / 60.0f);
    kwz.call("KWZ_BodyGetPosition", box);
    return kwz.callF("KWZ_GetVector_Y", 1);
}

}  // namespace

WINE_TEST(TreeFromHostObjectSavedLoadedAndRestedOn) {
    Plugin kwz;
    ASSERT_TRUE(kwz.ready());
    hostMakeObjectBox(1, 20.0f, 1.0f, 20.0f);
    kwz.call("KWZ_NewtonCreate");
    int built = static_cast<int>(kwz.call("KWZ_NewtonCreateTreeCollision", 1));
    EXPECT_EQ(built, 1);
    EXPECT_EQ(hostObjectCount(), 1);
    EXPECT_EQ(hostMeshCount(), 0);
    EXPECT_EQ(hostMemblockCount(), 0);
    EXPECT_EQ(hostFloatReadCount(), 108);

    const char* file = "wine_tree.bin";
    kwz.call("KWZ_NewtonTreeCollisionSerialize", built, file);
    int loaded = static_cast<int>(kwz.call("KWZ_NewtonCreateTreeCollisionFromSerialization", file));
    EXPECT_EQ(loaded, 2);
    EXPECT_TRUE(std::remove(file) == 0);

    float onBuilt = restingHeight(kwz, built);
    kwz.call("KWZ_NewtonDestroy");
    kwz.call("KWZ_NewtonCreate");
    hostClearCalls();
    int limbs = static_cast<int>(kwz.call("KWZ_NewtonCreateTreeCollision", 1, 0));
    EXPECT_EQ(limbs, 1);
    kwz.call("KWZ_NewtonTreeCollisionSerialize", limbs, file);
    int reloaded = static_cast<int>(kwz.call("KWZ_NewtonCreateTreeCollisionFromSerialization", file));
    std::remove(file);
    float onLoaded = restingHeight(kwz, reloaded);
    EXPECT_TRUE(onBuilt > 0.49f && onBuilt < 0.51f);
    EXPECT_EQ(kwz_wine::bitsOf(onLoaded), kwz_wine::bitsOf(onBuilt));
    EXPECT_EQ(kwz.call("KWZ_NewtonCreateTreeCollisionFromSerialization", "no_such_tree.bin"), 0u);
    ASSERT_EQ(errorBoxes().size(), 1u);
    EXPECT_EQ(errorBoxes()[0].text, std::string("File no_such_tree.bin not found!"));
    kwz.call("KWZ_NewtonDestroy");
}
