/*
 * Sets up the hooks and the host, then loads the plug-in, so that its start-up already runs under
 * them; commands are then looked up by name and letters, and a failed load or lookup fails the
 * running test.
 */
#include "plugin_harness.h"

#include <gtest/gtest.h>

#include "host/objects.h"
#include "newton_debug.h"
#include "platform/linux_support.h"

namespace kwz_test {
namespace {

// Every engine contract violation fails the running test.
void failOnViolation(const char* function, const char* message) {
    ADD_FAILURE() << "engine contract violation in " << function << ": " << message;
}

}  // namespace

Plugin::Plugin(bool installHost) {
    NewtonSetViolationHook(failOnViolation);
    platform::setErrorBoxEcho(false);
    if (installHost) hostInstall();
    hostReset();
    // Cleared before the load, so that a box shown by the plug-in's start-up is still in the list
    // for the test.
    platform::clearErrorBoxTexts();
    if (!plugin_.load(KWZ_PLUGIN_PATH)) ADD_FAILURE() << "cannot load " << KWZ_PLUGIN_PATH << ": " << plugin_.error();
}

uint32_t Plugin::invoke(const char* name, const char* letters, const uint32_t* words, int count) {
    const Row* row = plugin_.find(name, letters);
    if (row == nullptr) {
        ADD_FAILURE() << "no row " << name << " with parameters \"" << letters << "\"";
        return 0;
    }
    return kwz_native::NativePlugin::invoke(row->function, words, count);
}

std::vector<std::string> errorBoxes() { return platform::errorBoxTexts(); }
void clearErrorBoxes() { platform::clearErrorBoxTexts(); }

}  // namespace kwz_test
