// The Win32 platform layer as the plug-in links it, exercised in the test
// host itself: its import of MessageBoxA is captured like KWZ.dll's.
#include <windows.h>

#include <string>

#include "framework.h"
#include "platform/platform.h"
#include "wine_plugin.h"

using kwz_wine::errorBoxes;

WINE_TEST(ErrorBoxFormatsAndCutsTheTextAt1023Characters) {
    ASSERT_TRUE(kwz_wine::captureErrorBoxes(GetModuleHandleA(nullptr)));
    kwz_wine::clearErrorBoxes();
    std::string name(2000, 'n');
    platform::showErrorBox("File %s not found!", name.c_str());
    platform::showErrorBox("Joint %d is not a slider joint!", -12);
    ASSERT_EQ(errorBoxes().size(), 2u);
    EXPECT_EQ(errorBoxes()[0].text, "File " + std::string(1018, 'n'));
    EXPECT_EQ(errorBoxes()[1].text, std::string("Joint -12 is not a slider joint!"));
    EXPECT_EQ(errorBoxes()[1].caption, std::string("KVQ Newton Wrapper"));
    EXPECT_EQ(errorBoxes()[1].type, static_cast<unsigned>(MB_ICONERROR | MB_OK));
}
