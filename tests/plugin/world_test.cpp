// World lifecycle, stepping and time measurement.
#include <gtest/gtest.h>

#include "host/objects.h"
#include "platform/linux_support.h"
#include "plugin_harness.h"

using kwz_test::Plugin;
using kwz_test::errorBoxes;

namespace {

// A fake counter of 1000 counts per second that the test moves by hand.
class MeasuredWorld : public ::testing::Test {
protected:
    // At 1000 counts per second a count of 5000 reads as 5 s. setCount keeps that frequency, so a
    // test only has to subtract counts and divide by 1000.
    void SetUp() override { platform::setFakeCounter(1000, 5000); }
    // The fake counter belongs to the platform layer and not to the fixture, so it would otherwise
    // stay in place for tests that run later.
    void TearDown() override { platform::restoreCounter(); }
    void setCount(int64_t count) { platform::setFakeCounter(1000, count); }
};

}  // namespace

TEST(World, VersionIsTheFixedWordWithOrWithoutWorld) {
    Plugin kwz;
    EXPECT_EQ(kwz.call("KWZ_GetVersion"), 0x3F9D70A4u);
    kwz.call("KWZ_NewtonCreate");
    EXPECT_EQ(kwz.call("KWZ_GetVersion"), 0x3F9D70A4u);
    kwz.call("KWZ_NewtonDestroy");
}

TEST(World, CommandsWithoutWorldShowTheErrorBoxAndReachNoEngine) {
    Plugin kwz;
    kwz.call("KWZ_NewtonUpdate", 0.016f);
    kwz.call("KWZ_NewtonUpdate");
    kwz.call("KWZ_NewtonSetMinimumFrameRate", 120.0f);
    kwz.call("KWZ_NewtonDestroy");
    EXPECT_EQ(errorBoxes(), std::vector<std::string>(4, "Newton world does not exist!"));
    kwz.call("KWZ_NewtonCreate");
    kwz.call("KWZ_NewtonDestroy");
    kwz.call("KWZ_NewtonUpdate", 0.016f);
    // The list keeps its earlier entries: four boxes from the first calls and one for the update
    // after the destroy. The create and destroy in between add none.
    EXPECT_EQ(errorBoxes().size(), 5u);
}

TEST(World, CreateTwiceDestroysTheFirstWorld) {
    Plugin kwz;
    kwz.call("KWZ_NewtonCreate");
    hostMakeObjectBox(4, 1, 1, 1);
    kwz.call("KWZ_NewtonCreateSphere", 1.0f);
    kwz.call("KWZ_NewtonCreateBody", 1);
    kwz.call("KWZ_BodySetDBProData", 1, 4);
    kwz.call("KWZ_NewtonBodySetDestructorCallback", 1);
    // Body 1 carries object 4 and a destructor callback, so the object's disappearance shows that
    // the old world's bodies were torn down. Handles start over as well: the next sphere and body
    // are both 1 again.
    kwz.call("KWZ_NewtonCreate");
    EXPECT_EQ(hostObjectExists(4), 0);
    EXPECT_EQ(kwz.call("KWZ_BodyExist", 1), 0u);
    EXPECT_EQ(kwz.call("KWZ_NewtonCreateSphere", 1.0f), 1u);
    EXPECT_EQ(kwz.call("KWZ_NewtonCreateBody", 1), 1u);
    kwz.call("KWZ_NewtonUpdate", 0.016f);
    kwz.call("KWZ_NewtonDestroy");
    EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(MeasuredWorld, FirstMeasurementIsTheWholeCounterReading) {
    Plugin kwz;
    // The first call measures from zero, 5000 / 1000 = 5 s, and remembers 5000; the next gives
    // (5250 - 5000) / 1000 = 0.25 s.
    EXPECT_FLOAT_EQ(kwz.callF("KWZ_GetElapsedTimeInSec"), 5.0f);
    setCount(5250);
    EXPECT_FLOAT_EQ(kwz.callF("KWZ_GetElapsedTimeInSec"), 0.25f);
}

TEST_F(MeasuredWorld, EachLoadStartsFromZero) {
    { Plugin first; first.call("KWZ_GetElapsedTimeInSec"); }
    // The braces end the first Plugin before this one is made. Had its reading of 5000 survived,
    // this measurement would be 0 and not 5.
    Plugin second;
    EXPECT_FLOAT_EQ(second.callF("KWZ_GetElapsedTimeInSec"), 5.0f);
}

TEST_F(MeasuredWorld, ElapsedTimeBetweenUpdatesShortensTheNextStep) {
    Plugin kwz;
    kwz.call("KWZ_NewtonCreate");
    kwz.call("KWZ_NewtonUpdate");  // measures 5 s
    setCount(5100);
    // An update without a step shares the stored reading with this command. Reading at 5100 leaves
    // the update at 5130 only 0.03 s, and the last call gets (5200 - 5130) / 1000 = 0.07 s.
    kwz.call("KWZ_GetElapsedTimeInSec");
    setCount(5130);
    kwz.call("KWZ_NewtonUpdate");  // measures 0.03 s
    setCount(5200);
    EXPECT_FLOAT_EQ(kwz.callF("KWZ_GetElapsedTimeInSec"), 0.07f);
    kwz.call("KWZ_NewtonDestroy");
}

TEST_F(MeasuredWorld, GivenStepsLeaveTheMeasurementAlone) {
    Plugin kwz;
    kwz.call("KWZ_NewtonCreate");
    kwz.call("KWZ_GetElapsedTimeInSec");
    setCount(5400);
    // With a step given, the update does not touch the stored reading of 5000, so 0.4 s remain to
    // be measured. Had one of these updates taken a reading, the result would be 0.
    for (int i = 0; i < 3; ++i) kwz.call("KWZ_NewtonUpdate", 0.01f);
    EXPECT_FLOAT_EQ(kwz.callF("KWZ_GetElapsedTimeInSec"), 0.4f);
    kwz.call("KWZ_NewtonDestroy");
}

TEST(WorldTimer, ZeroFrequencyMeasuresZero) {
    platform::setFakeCounter(0, 12345);
    Plugin kwz;
    EXPECT_EQ(kwz.call("KWZ_GetElapsedTimeInSec"), 0u);
    platform::restoreCounter();
}

TEST(WorldTimer, MeasuresInDoublePrecisionBeforeRounding) {
    // 2^40 + 1 counts at 3 counts per second: a float division would differ.
    platform::setFakeCounter(3, (int64_t{1} << 40) + 1);
    Plugin kwz;
    EXPECT_EQ(kwz.callF("KWZ_GetElapsedTimeInSec"), static_cast<float>(((int64_t{1} << 40) + 1) / 3.0));
    platform::restoreCounter();
}
