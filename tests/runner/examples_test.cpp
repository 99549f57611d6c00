// The example programs, run by the runner binary: each shows what it must
// within the stated tolerances. Times are frames of 1/60 s; g is 20.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "runner_process.h"

namespace {

using kwzrun_test::examplePath;
using kwzrun_test::RunResult;
using kwzrun_test::runProgramFile;
using kwzrun_test::runProgramFileIn;

// Each example ends by itself after its frames and writes its results to
// results.txt, as a DBPro program reports through a file.
RunResult runExample(const char* name, int frames) {
    RunResult run = runProgramFile(examplePath(name), {"--frames", std::to_string(frames + 1)});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.errorBoxes(), 0) << run.err;
    return run;
}

// The lines of the program's output that start with prefix.
std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
}

// Free fall from rest for n frames: the engine steps semi-implicitly, which
// puts the drop at (1 + 1/n) times 1/2 g t^2; 2% covers it from n = 60 on.
double freeFallDrop(double g, int frames) {
    double t = frames / 60.0;
    return 0.5 * g * t * t;
}

TEST(FallingBoxesExample, BoxesAndSpheresComeToRestOnTheFloor) {
    RunResult run = runExample("falling_boxes.dba", 300);
    // Box 3 starts at y = 8 and does not reach the floor before t = 0.84 s.
    // The default linear damping of 0.1/s slows the fall a little: 4%.
    EXPECT_NEAR(run.at(30, 3).position[1], 8.0 - freeFallDrop(20, 30), 0.04 * freeFallDrop(20, 30));
    const float startX[] = {-4, 0, 4, -4, 0, 4};
    const float startZ[] = {-3, -3, -3, 3, 3, 3};
    for (int object = 2; object <= 7; ++object) {
        const auto& rest = run.at(300, object);
        // Boxes and spheres are two units high and rest on the floor's top
        // face at y = 0, so their centres are at y = 1.
        EXPECT_NEAR(rest.position[1], 1.0, 0.02) << "object " << object;
        EXPECT_NEAR(rest.position[0], startX[object - 2], 0.05) << "object " << object;
        EXPECT_NEAR(rest.position[2], startZ[object - 2], 0.05) << "object " << object;
    }
    EXPECT_EQ(run.at(300, 1).position[1], -0.5f) << "the static floor does not move";
    EXPECT_EQ(linesStarting(run.results, "frame ").size(), 5u) << run.results;
    EXPECT_EQ(linesStarting(run.results, "  object ").size(), 35u) << run.results;
    // Each falling object reports its landing once, at the floor's top face;
    // the contact lies midway between the surfaces, which at up to 20 units/s
    // overlap by at most a frame's travel on the step they meet.
    std::vector<std::string> landings = linesStarting(run.results, "landed: object ");
    ASSERT_EQ(landings.size(), 6u) << run.results;
    for (const std::string& line : landings) {
        double contactY = std::atof(line.substr(line.rfind('=') + 1).c_str());
        EXPECT_NEAR(contactY, 0.0, 0.5 * 20.0 / 60.0) << line;
    }
}

TEST(ForceModesExample, EachModeMovesItsBodyAsTheFormulaSays) {
    RunResult run = runExample("force_modes.dba", 120);
    const double t = 1.0;
    // Mode 0: standard gravity, 20 down; mode 1: own gravity, 5 up per unit
    // of mass, so the mass of 2 does not change the acceleration.
    EXPECT_NEAR(run.at(60, 1).position[1], 20.0 - freeFallDrop(20, 60), 0.02 * freeFallDrop(20, 60));
    EXPECT_NEAR(run.at(60, 2).position[1], 20.0 + freeFallDrop(5, 60), 0.02 * freeFallDrop(5, 60));
    // Mode 2 applies torque and no gravity at all: the sphere stays put.
    EXPECT_NEAR(run.at(60, 3).position[0], 3.0, 1e-3);
    EXPECT_NEAR(run.at(60, 3).position[1], 20.0, 1e-3);
    // Mode 3 with w = 0: a plain force of 4 on a mass of 2, 2 to the right.
    EXPECT_NEAR(run.at(60, 4).position[0], 9.0 + 0.5 * 2.0 * t * t, 0.02 * 1.0);
    EXPECT_NEAR(run.at(60, 4).position[1], 20.0, 1e-3);

    // Angular speeds: mode 2's torque is 3 per unit of mass, 6 in all, on a
    // solid sphere of inertia 2/5 m r^2 = 0.8: 7.5 rad/s^2. Mode 3's torque
    // of 1.6 gives 2 rad/s^2.
    std::vector<std::string> report = linesStarting(run.results, "frame 60:");
    ASSERT_EQ(report.size(), 1u) << run.results;
    float falling, rising, spin, drift, roll;
    ASSERT_EQ(std::sscanf(report[0].c_str(),
                          "frame 60: falling y = %f, rising y = %f, spin = %f rad/s, drifting x = %f rolling at %f",
                          &falling, &rising, &spin, &drift, &roll),
              5)
        << report[0];
    EXPECT_NEAR(spin, 7.5 * t, 1e-3 * 7.5);
    EXPECT_NEAR(roll, 2.0 * t, 1e-3 * 2.0);
}

TEST(FloatingBoxesExample, BodiesFloatWhereTheirWeightEqualsTheLiquidTheyDisplace) {
    RunResult run = runExample("floating_boxes.dba", 3600);
    // Rafts 4 x 1 x 4 of mass m float flat with their centres at 0.5 - m/160.
    const double masses[] = {40, 80, 120};
    for (int raft = 1; raft <= 3; ++raft) {
        const auto& rest = run.at(3600, raft);
        EXPECT_NEAR(rest.position[1], 0.5 - masses[raft - 1] / 160.0, 0.01) << "raft " << raft;
        EXPECT_NEAR(rest.angles[0], 0.0, 0.5) << "raft " << raft;
        EXPECT_NEAR(rest.angles[2], 0.0, 0.5) << "raft " << raft;
    }
    // The cube tips onto an edge: its centre rests at sqrt(2) - sqrt(1.2).
    EXPECT_NEAR(run.at(3600, 4).position[1], std::sqrt(2.0) - std::sqrt(1.2), 0.01);
    float tilt = std::fabs(std::fmod(std::fabs(run.at(3600, 4).angles[0]), 90.0f));
    EXPECT_NEAR(tilt, 45.0, 1.0) << "edge down, the cube is turned 45 degrees";
}

TEST(MaterialGroupsExample, BoxesOfGroupsThatDoNotCollidePassThroughEachOther) {
    RunResult run = runExample("material_groups.dba", 120);
    EXPECT_NEAR(run.at(120, 2).position[1], 1.0, 0.02) << "the red box rests on the floor";
    // The blue box falls freely from y = 5, through the floor.
    EXPECT_NEAR(run.at(60, 3).position[1], 5.0 - freeFallDrop(20, 60), 0.02 * freeFallDrop(20, 60));
    EXPECT_NEAR(run.at(120, 3).position[1], 5.0 - freeFallDrop(20, 120), 0.02 * freeFallDrop(20, 120));
    // Its centre passes y = -1 after a drop of 6, at sqrt(2 * 6 / 20) s.
    std::vector<std::string> through = linesStarting(run.results, "frame ");
    int frame = 0;
    for (const std::string& line : through) {
        if (line.find("below the floor") != std::string::npos) std::sscanf(line.c_str(), "frame %d", &frame);
    }
    EXPECT_NEAR(frame, std::sqrt(2.0 * 6.0 / 20.0) * 60.0, 1.0) << run.results;
}

TEST(ContactReportExample, TheLandingIsReportedOnceWithItsSpeed) {
    RunResult run = runExample("contact_report.dba", 120);
    std::vector<std::string> contacts = linesStarting(run.results, "contact at frame ");
    ASSERT_EQ(contacts.size(), 1u) << run.results;
    int frame = 0;
    float px, py, pz, nx, ny, nz, speed;
    ASSERT_EQ(std::sscanf(contacts[0].c_str(), "contact at frame %d: point (%f, %f, %f), normal (%f, %f, %f), speed %f",
                          &frame, &px, &py, &pz, &nx, &ny, &nz, &speed),
              8)
        << contacts[0];
    // Lowest face 4 above the floor: it lands at sqrt(2 * 4 / 20) s, frame
    // 37.9; the contact is found in the step after the one that reaches it.
    const double landing = std::sqrt(2.0 * 4.0 / 20.0);
    EXPECT_NEAR(frame, landing * 60.0, 1.5);
    EXPECT_NEAR(speed, 20.0 * landing, 0.05 * 20.0 * landing);
    EXPECT_NEAR(std::fabs(ny), 1.0, 1e-3);
    EXPECT_NEAR(nx, 0.0, 1e-3);
    EXPECT_NEAR(nz, 0.0, 1e-3);
    EXPECT_NEAR(py, 0.0, 0.15) << "at the floor's top face";
    EXPECT_LE(std::fabs(px), 1.001f);
    EXPECT_LE(std::fabs(pz), 1.001f);
    EXPECT_NEAR(run.at(120, 2).position[1], 1.0, 0.02);
}

// The figure leaves the platform (top y = 3, edge x = 0.5) and comes to
// rest stairs lower; the sphere that the root bone places is at its hip,
// and no joint ever opened by 1% of its bone.
TEST(RagDollStairsExample, TheFigureTumblesDownTheStairsInOnePiece) {
    RunResult run = runExample("ragdoll_stairs.dba", 360);
    std::vector<std::string> seconds = linesStarting(run.results, "frame ");
    ASSERT_EQ(seconds.size(), 6u) << run.results;
    std::vector<std::string> end = linesStarting(run.results, "figure came down to x = ");
    ASSERT_EQ(end.size(), 1u) << run.results;
    float x = 0, y = 0;
    ASSERT_EQ(std::sscanf(end[0].c_str(), "figure came down to x = %f, y = %f", &x, &y), 2) << end[0];
    EXPECT_GT(x, 1.5f) << "down at least a stair from the platform";
    EXPECT_LT(y, 2.5f);
    EXPECT_GT(y, 0.0f) << "above the ground";
    EXPECT_NEAR(run.at(360, 30).position[0], x, 1e-3);
    EXPECT_NEAR(run.at(360, 30).position[1], y, 1e-3);
    // At rest: the hip stands where it stood a second before.
    EXPECT_EQ(seconds[4].substr(seconds[4].find('(')), seconds[5].substr(seconds[5].find('(')));
    std::vector<std::string> gap = linesStarting(run.results, "widest joint gap ");
    ASSERT_EQ(gap.size(), 1u) << run.results;
    EXPECT_LT(std::atof(gap[0].substr(17).c_str()), 1.0) << gap[0];
}

// The chain, the door and the wheel, read from the trace, the results and
// the picture.
TEST(JointsExample, TheChainHoldsTheDoorStopsAtItsLimitAndTheMotorTurnsTheWheel) {
    const std::string picture = kwzrun_test::scratchDirectory() + "/joints.svg";
    RunResult run = runProgramFile(examplePath("joints.dba"), {"--frames", "301", "--picture", picture});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.errorBoxes(), 0) << run.err;
    auto distance = [](const float* a, const float* b) {
        return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
    };
    // Links 3..8 hang from the hook's pivot (-6, 7.7, 0): the first link's
    // centre stays half a pitch from it and each next one at most a pitch on.
    const float hookPivot[3] = {-6.0f, 7.7f, 0.0f};
    for (int frame : {60, 180, 300}) {
        EXPECT_NEAR(distance(run.at(frame, 3).position, hookPivot), 0.5, 0.01) << frame;
        for (int link = 3; link < 8; ++link) {
            float pitch = distance(run.at(frame, link).position, run.at(frame, link + 1).position);
            EXPECT_LT(pitch, 1.01f) << "links " << link << " and " << link + 1 << " at frame " << frame;
            EXPECT_GT(pitch, 0.8f) << "links " << link << " and " << link + 1 << " at frame " << frame;
        }
    }
    EXPECT_GT(std::fabs(run.at(60, 8).position[0] + 6.0f), 0.2f) << "the pushed chain swings";
    // The door (object 10) turns about the vertical pin at x = 0.2, its
    // centre 1.05 from it, and rests against its 60 degree limit.
    const auto& door = run.at(300, 10);
    double dx = door.position[0] - 0.2, dz = door.position[2];
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 1.05, 0.01);
    EXPECT_NEAR(door.position[1], 2.0, 0.01);
    EXPECT_NEAR(std::fabs(std::atan2(dz, dx)) * 180.0 / 3.14159265, 60.0, 1.0);
    // The wheel (object 11) stays on its axle and turns at 6 rad/s, 0.1 rad a frame.
    EXPECT_NEAR(run.at(300, 11).position[0], 6.0, 1e-3);
    EXPECT_NEAR(run.at(300, 11).position[1], 3.0, 1e-3);
    double turn = std::fmod(run.at(300, 11).angles[2] - run.at(299, 11).angles[2] + 540.0, 360.0) - 180.0;
    EXPECT_NEAR(std::fabs(turn), 0.1 * 180.0 / 3.14159265, 0.06);
    // The report, once a second: the door at its limit, read back in degrees,
    // and the wheel brought to 6 rad/s by its motor.
    std::vector<std::string> doors = linesStarting(run.results, "  door at ");
    std::vector<std::string> wheels = linesStarting(run.results, "  wheel at ");
    ASSERT_EQ(doors.size(), 5u) << run.results;
    ASSERT_EQ(wheels.size(), 5u) << run.results;
    float angle = 0, limit = 0, speed = 0;
    ASSERT_EQ(std::sscanf(doors[4].c_str(), "  door at %f degrees, limit %f", &angle, &limit), 2) << doors[4];
    EXPECT_NEAR(angle, 60.0, 1.0);
    EXPECT_NEAR(limit, 60.0, 1e-3);
    ASSERT_EQ(std::sscanf(wheels[4].c_str(), "  wheel at %f rad/s", &speed), 1) << wheels[4];
    EXPECT_NEAR(speed, 6.0, 0.01);
    // Six ball joints and two hinges, each with its pivot; the hinges with pins.
    std::ifstream in(picture);
    std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto count = [&](const std::string& part) {
        size_t n = 0;
        for (size_t at = svg.find(part); at != std::string::npos; at = svg.find(part, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("class=\"pivot\""), 8u);
    EXPECT_EQ(count("class=\"pin\""), 2u);
    EXPECT_NE(svg.find("11 objects, 8 joints"), std::string::npos);
}

}  // namespace

// The first run builds the bowl and saves it; the second loads it and the
// ball moves through the same frames to the same rest.
TEST(SlopeAndBowlExample, TheBallSettlesInTheBowlBuiltOrLoaded) {
    RunResult first = runExample("slope_and_bowl.dba", 600);
    RunResult second = runProgramFileIn(examplePath("slope_and_bowl.dba"), first.directory, {"--frames", "601"});
    EXPECT_EQ(second.exitStatus, 0) << second.err;
    EXPECT_EQ(second.errorBoxes(), 0) << second.err;
    EXPECT_EQ(linesStarting(first.results, "bowl: built").size(), 1u) << first.results;
    EXPECT_EQ(linesStarting(second.results, "bowl: loaded").size(), 1u) << second.results;
    EXPECT_EQ(linesStarting(first.results, "frame "), linesStarting(second.results, "frame "));
    EXPECT_EQ(linesStarting(first.results, "the ball has settled").size(), 1u) << first.results;
    // At the end it lies in the bowl's bottom: its centre 0.5 above y = -2.
    const auto& rest = first.at(600, 2);
    EXPECT_NEAR(rest.position[0], 6.0, 0.3);
    EXPECT_NEAR(rest.position[1], -1.5, 0.05);
}
