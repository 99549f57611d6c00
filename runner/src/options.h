// The command line: kwzrun [options] PROGRAM.dba
#pragma once

#include <cstdint>
#include <string>

namespace kwzrun {

struct Options {
    std::string program;
    int frames = 600;
    int64_t maxSteps = 200000000;
    std::string tracePath;
    std::string picturePath;
    std::string pluginPath;  // native only; empty for the default
    bool help = false;
};

extern const char* const kUsage;

// False with a reason for a command line that cannot run.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);

}  // namespace kwzrun
