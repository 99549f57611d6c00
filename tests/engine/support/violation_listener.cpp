// Turns every contract violation the engine reports into a failure of the
// test that caused it. Tests that provoke violations on purpose install
// their own hook with ScopedViolationCapture.
#include <gtest/gtest.h>

#include "newton_debug.h"

namespace {

void failOnViolation(const char* function, const char* message) {
    ADD_FAILURE() << "engine contract violation in " << function << ": " << message;
}

class ViolationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { NewtonSetViolationHook(failOnViolation); }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ViolationEnvironment);

}  // namespace
