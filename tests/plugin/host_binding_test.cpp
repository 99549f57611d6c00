// Start-up and shut-down against the host: the core library's names and its
// release at unload.
#include <gtest/gtest.h>

#include "host/objects.h"
#include "platform/linux_support.h"
#include "plugin_harness.h"

using kwz_test::Plugin;

// Checks how loading the plugin takes a reference on the core library and how leaving the inner
// scope, which destroys the plugin, gives it back. The load count is compared with its earlier
// value, so loads held elsewhere do not matter.
TEST(HostBinding, LoadsTheCoreLibraryAtLoadAndReleasesItAtUnload) {
    hostInstall();
    int before = platform::moduleLoadCount("DBProCore.dll");
    {
        Plugin kwz;
        EXPECT_EQ(platform::moduleLoadCount("DBProCore.dll"), before + 1);
    }
    EXPECT_EQ(platform::moduleLoadCount("DBProCore.dll"), before);
}

TEST(HostBinding, TriesTheThreeCoreNamesInOrder) {
    hostInstallAs("DBProDBProCore.dllDebug");
    // The request log keeps growing across loads, so this test's own three entries are found from
    // the size noted here.
    size_t first = platform::loadLibraryRequests().size();
    {
        Plugin kwz(false);
        EXPECT_EQ(platform::moduleLoadCount("DBProDBProCore.dllDebug"), 1);
    }
    const std::vector<std::string>& requests = platform::loadLibraryRequests();
    // An assertion rather than an expectation, since the lines below index up to first + 2.
    ASSERT_EQ(requests.size(), first + 3);
    EXPECT_EQ(requests[first], "DBProCore.dll");
    EXPECT_EQ(requests[first + 1], "DBProDBProCore.dll");
    EXPECT_EQ(requests[first + 2], "DBProDBProCore.dllDebug");
    EXPECT_EQ(platform::moduleLoadCount("DBProDBProCore.dllDebug"), 0);
    platform::unregisterModule("DBProDBProCore.dllDebug");
    hostInstall();
}
