#include "options.h"

#include <cerrno>
#include <cstdlib>

namespace kwzrun {

const char* const kUsage =
    "usage: kwzrun [options] PROGRAM.dba\n"
    "Runs a DBPro BASIC program headless against the KWZ physics plug-in.\n"
    "  --frames N         stop after N syncs (default 600)\n"
    "  --trace FILE.csv   write every object's position and angles at every sync\n"
    "  --picture FILE.svg draw the objects at the last frame, with their paths\n"
    "  --max-steps N      stop a program that runs N statements (default 200000000)\n"
    "  --plugin PATH      the plug-in module to load (native build)\n"
    "timer() runs on a headless clock that advances one frame period (sync rate,\n"
    "60 by default) per sync, so runs repeat exactly.\n"
    "Exit status: 0 when the program ends or reaches its frames, 2 for a faulty\n"
    "program (file:line:column: message on stderr), 1 when the run cannot start.\n";

namespace {

bool parseCount(const std::string& text, int64_t low, int64_t high, int64_t& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

}  // namespace

bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return true;
        } else if (arg == "--frames") {
            int64_t frames = 0;
            if (!value(text)) return false;
            if (!parseCount(text, 1, 100000000, frames)) {
                error = "--frames needs a whole number from 1 to 100000000, not '" + text + "'";
                return false;
            }
            options.frames = static_cast<int>(frames);
        } else if (arg == "--max-steps") {
            if (!value(text)) return false;
            if (!parseCount(text, 1, INT64_MAX, options.maxSteps)) {
                error = "--max-steps needs a positive whole number, not '" + text + "'";
                return false;
            }
        } else if (arg == "--trace") {
            if (!value(options.tracePath)) return false;
        } else if (arg == "--picture") {
            if (!value(options.picturePath)) return false;
        } else if (arg == "--plugin") {
            if (!value(options.pluginPath)) return false;
        } else if (!arg.empty() && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        } else if (options.program.empty()) {
            options.program = arg;
        } else {
            error = "only one program can run at a time";
            return false;
        }
    }
    if (options.program.empty()) {
        error = "no program given";
        return false;
    }
    return true;
}

}  // namespace kwzrun
