// Commands called through KWZ.dll's exports as DBPro calls them: cdecl,
// 32-bit words in, the result word out, error boxes captured.
#include <windows.h>

#include <cfloat>
#include <string>
#include <vector>

#include "framework.h"
#include "host/objects.h"
#include "reference_scenes.h"
#include "reference_words.h"
#include "wine_plugin.h"

using kwz_wine::Plugin;
using kwz_wine::bitsOf;
using kwz_wine::errorBoxes;
using kwz_wine::errorTexts;

WINE_TEST(VersionIsTheWordOfOnePointTwoThree) {
    Plugin kwz;
    ASSERT_TRUE(kwz.ready());
    EXPECT_EQ(kwz.call("KWZ_GetVersion"), 0x3F9D70A4u);
}

// Float arguments and float results pass as words: every bit comes back,
// negative zero, a subnormal and the largest float included.
WINE_TEST(VectorRegistersReturnTheBitsSet) {
    Plugin kwz;
    ASSERT_TRUE(kwz.ready());
    const float values[4][4] = {
        {1.5f, -0.0f, 1e-40f, FLT_MAX},
        {-3.25f, FLT_MIN, 1e30f, -7.0f},
        {0.1f, -FLT_MAX, -1e-45f, 2.0f},
        {123456.789f, 0.0f, -FLT_MIN, 0.333333343f},
    };
    for (int r = 1; r <= 4; ++r) {
        const float* v = values[r - 1];
        kwz.call("KWZ_SetVector", r, v[0], v[1], v[2], v[3]);
    }
    std::vector<uint32_t> expected;
    for (const auto& v : values) {
        for (float f : v) expected.push_back(bitsOf(f));
    }
    EXPECT_EQ(reference::vectorRegisters(kwz), expected);

    kwz.call("KWZ_SetVector", 2.5f, -0.0f, 1e-40f, -FLT_MAX);
    EXPECT_EQ(kwz.call("KWZ_GetVector_X"), bitsOf(2.5f));
    EXPECT_EQ(kwz.call("KWZ_GetVector_Y"), bitsOf(-0.0f));
    EXPECT_EQ(kwz.call("KWZ_GetVector_Z"), bitsOf(1e-40f));
    EXPECT_EQ(kwz.call("KWZ_GetVector_W"), bitsOf(-FLT_MAX));
}

WINE_TEST(BuildMatrixGivesTheNativeBits) {
    Plugin kwz;
    ASSERT_TRUE(kwz.ready());
    for (int c = 0; c < reference::kMatrixCaseCount; ++c) {
        EXPECT_EQ(reference::builtMatrix(kwz, reference::kMatrixCases[c]),
                  reference::wordList(reference::kMatrixWords[c]));
    }
}

// The whole chain, engine and host included: the box falls, lands and comes
// to rest exactly as in the native build, and its DBPro object, moved through
// DBProBasic3DDebug.dll, stands where the body is.
WINE_TEST(FallingBoxGivesTheNativeBits) {
    Plugin kwz;
    ASSERT_TRUE(kwz.ready());
    reference::SceneWords words = reference::fallingBox(kwz);
    EXPECT_EQ(words.positions, reference::wordList(reference::kScenePositionWords));
    EXPECT_EQ(words.rotation, reference::wordList(reference::kSceneRotationWords));
    EXPECT_EQ(words.objectPlace, reference::wordList(reference::kSceneObjectWords));
    EXPECT_TRUE(errorBoxes().empty());
}

// The error box reaches MessageBoxA with no owner, the caption, the error
// icon and the OK button.
WINE_TEST(CommandWithoutWorldShowsTheErrorBox) {
    Plugin kwz;
    ASSERT_TRUE(kwz.ready());
    kwz.call("KWZ_NewtonUpdate", 0.016f);
    ASSERT_EQ(errorBoxes().size(), 1u);
    const kwz_wine::ErrorBox& box = errorBoxes()[0];
    EXPECT_EQ(box.text, std::string("Newton world does not exist!"));
    EXPECT_EQ(box.caption, std::string("KVQ Newton Wrapper"));
    EXPECT_EQ(box.type, static_cast<unsigned>(MB_ICONERROR | MB_OK));
    EXPECT_TRUE(!box.hasOwner);
}

// A failed check answers the all-ones word, for F results as for L results.
WINE_TEST(BodyCommandsWithIdentifierZeroFailTheBodyCheck) {
    Plugin kwz;
    ASSERT_TRUE(kwz.ready());
    kwz.call("KWZ_NewtonCreate");
    kwz.call("KWZ_NewtonBodySetMassMatrix", 0, 1.0f);
    EXPECT_EQ(kwz.call("KWZ_NewtonBodyGetLinearDamping", 0), 0xFFFFFFFFu);
    EXPECT_EQ(kwz.call("KWZ_NewtonBodyGetMaterialGroupID", 0), 0xFFFFFFFFu);
    kwz.call("KWZ_NewtonDestroy");
    EXPECT_EQ(errorTexts(), std::vector<std::string>(3, "Rigid Body 0 is not defined!"));
}

// A program that bundles no 3D-object library has 0 at that offset of the
// globals: the first call that needs the library names the missing function
// once, and no call reaches address 0.
WINE_TEST(MissingObjectLibraryIsReportedOnce) {
    unsigned objectLibrary = hostGetModuleHandle(HOST_OBJECT_MODULE_OFFSET);
    ASSERT_TRUE(objectLibrary != 0);
    hostSetModuleHandle(HOST_OBJECT_MODULE_OFFSET, 0);
    {
        Plugin kwz;
        if (kwz.ready()) {
            hostMakeObjectBox(7, 1.0f, 1.0f, 1.0f);
            kwz.call("KWZ_NewtonCreate");
            int box = static_cast<int>(kwz.call("KWZ_NewtonCreateBox", 1.0f, 1.0f, 1.0f));
            int body = static_cast<int>(kwz.call("KWZ_NewtonCreateBody", box));
            kwz.call("KWZ_BodySetDBProData", body, 7);
            kwz.call("KWZ_BodySetDBProData", body, 7);
            EXPECT_EQ(kwz.call("KWZ_GetDBPro", body), 0u);
            kwz.call("KWZ_NewtonDestroy");
            EXPECT_EQ(errorTexts(), std::vector<std::string>{"Host function ?GetExist@@YAHH@Z not found!"});
        }
    }
    hostSetModuleHandle(HOST_OBJECT_MODULE_OFFSET, objectLibrary);
    EXPECT_EQ(hostCallCount(), 0);
}

// Unloading runs the shut-down and releases KWZ.dll; the next load starts
// from the start-up state, as every case here relies on.
WINE_TEST(EveryLoadStartsFresh) {
    {
        Plugin first;
        ASSERT_TRUE(first.ready());
        first.call("KWZ_SetVector", 1.0f, 2.0f, 3.0f, 4.0f);
        first.call("KWZ_NewtonCreate");
    }
    EXPECT_TRUE(GetModuleHandleA("KWZ.dll") == nullptr);
    Plugin second;
    ASSERT_TRUE(second.ready());
    EXPECT_EQ(second.call("KWZ_GetVector_X"), 0u);
    second.call("KWZ_NewtonDestroy");
    EXPECT_EQ(errorTexts(), std::vector<std::string>{"Newton world does not exist!"});
}
