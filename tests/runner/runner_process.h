// Runs the kwzrun binary on a program, as a user would from a shell, and
// reads back what it printed, its exit status and its trace.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kwzrun_test {

struct TraceRow {
    float position[3];
    float angles[3];
};

struct RunResult {
    int exitStatus = -1;  // -1 when the runner did not exit normally
    std::string out;
    std::string err;
    std::string traceText;
    std::string results;  // results.txt as the program wrote it, line ends as "\n"
    std::map<std::pair<int, int>, TraceRow> trace;  // by (frame, object)
    std::string directory;  // where the program ran and wrote its files

    // The row of an object at a frame; fails the test when there is none.
    const TraceRow& at(int frame, int object) const;
    // The count in the runner's last line, "kwzrun: N frames, M error boxes".
    int errorBoxes() const;
};

// The runner under test: the native binary, or the Windows one under Wine
// when the tests are built for it.
std::vector<std::string> runnerCommand();

// Runs the runner on the program file with the given extra arguments, in a
// directory of its own where the program writes its files, with the trace
// in a temporary file.
RunResult runProgramFile(const std::string& path, const std::vector<std::string>& args,
                         const std::vector<std::string>& runner = runnerCommand());
// The same in a given directory: a second run finds the files of the first.
RunResult runProgramFileIn(const std::string& path, const std::string& directory, const std::vector<std::string>& args,
                           const std::vector<std::string>& runner = runnerCommand());
// The same for a program given as text.
RunResult runProgramText(const std::string& name, const std::string& source, const std::vector<std::string>& args);

std::string examplePath(const std::string& name);
std::string scratchDirectory();

}  // namespace kwzrun_test
