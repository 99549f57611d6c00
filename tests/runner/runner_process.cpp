/*
 * Runs the runner as a child process and gathers what it leaves behind into a RunResult. Program
 * text is first saved to a file, a run without a given directory gets a numbered one, and both
 * ways end in runProgramFileIn, which forks, waits and reads the output, error, trace and result
 * files back. One scratch folder and one counter serve the whole test process. The counter is a
 * plain int, so runs have to be started from one thread at a time.
 */
#include "runner_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kwzrun_test {
namespace {

// A file that cannot be opened reads as empty text, so a program that writes no results.txt simply
// has empty results.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::map<std::pair<int, int>, TraceRow> parseTrace(const std::string& text) {
    std::map<std::pair<int, int>, TraceRow> rows;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);  // header
    while (std::getline(lines, line)) {
        int frame = 0, object = 0;
        TraceRow row{};
        // A line without all eight fields is dropped, and a later at() for it then fails the test.
        if (std::sscanf(line.c_str(), "%d,%d,%f,%f,%f,%f,%f,%f", &frame, &object, &row.position[0], &row.position[1],
                        &row.position[2], &row.angles[0], &row.angles[1], &row.angles[2]) == 8) {
            rows[{frame, object}] = row;
        }
    }
    return rows;
}

int counter = 0;

}  // namespace

const TraceRow& RunResult::at(int frame, int object) const {
    // EXPECT_NE does not leave the function, so a missing row still needs something to refer to; a
    // static one outlives the call.
    static const TraceRow missing{};
    auto found = trace.find({frame, object});
    EXPECT_NE(found, trace.end()) << "no trace row for object " << object << " at frame " << frame;
    return found == trace.end() ? missing : found->second;
}

int RunResult::errorBoxes() const {
    size_t last = err.rfind("kwzrun: ");
    int frames = 0, boxes = -1;
    // The starred conversion is not counted, so a full match gives 2.
    if (last == std::string::npos || std::sscanf(err.c_str() + last, "kwzrun: %d frame%*[s], %d error", &frames, &boxes) != 2) {
        ADD_FAILURE() << "no summary line in: " << err;
    }
    return boxes;
}

std::string scratchDirectory() {
    // A fresh folder per test process: programs leave files behind (results,
    // saved trees) that a later process with the same number must not find.
    static std::string dir = [] {
        mkdir(KWZRUN_SCRATCH_DIR, 0755);
        std::string pattern = std::string(KWZRUN_SCRATCH_DIR) + "/run-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no scratch folder in " << KWZRUN_SCRATCH_DIR;
        return pattern;
    }();
    return dir;
}

std::string examplePath(const std::string& name) { return std::string(KWZRUN_EXAMPLES_DIR) + "/" + name; }

RunResult runProgramFile(const std::string& path, const std::vector<std::string>& args,
                         const std::vector<std::string>& runner) {
    // runProgramFileIn increments the counter itself, so counter + 1 gives the directory the same
    // number as the run's files.
    std::string workDirectory = scratchDirectory() + "/" + std::to_string(counter + 1) + ".dir";
    mkdir(workDirectory.c_str(), 0755);
    return runProgramFileIn(path, workDirectory, args, runner);
}

RunResult runProgramFileIn(const std::string& path, const std::string& workDirectory,
                           const std::vector<std::string>& args, const std::vector<std::string>& runner) {
    std::string base = scratchDirectory() + "/" + std::to_string(++counter);
    std::string outPath = base + ".out", errPath = base + ".err", tracePath = base + ".csv";
    std::vector<std::string> command = runner;
    command.insert(command.end(), {"--trace", tracePath});
    command.insert(command.end(), args.begin(), args.end());
    command.push_back(path);

    RunResult result;
    pid_t child = fork();
    if (child == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        if (chdir(workDirectory.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        for (std::string& a : command) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stream buffers copied
        // from the test process, and 127 reaches the parent as the exit status.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readAll(outPath);
    result.err = readAll(errPath);
    result.traceText = readAll(tracePath);
    result.trace = parseTrace(result.traceText);
    for (char c : readAll(workDirectory + "/results.txt")) {
        if (c != '\r') result.results += c;
    }
    result.directory = workDirectory;
    return result;
}

RunResult runProgramText(const std::string& name, const std::string& source, const std::vector<std::string>& args) {
    std::string path = scratchDirectory() + "/" + name;
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the runner opens the file.
    std::ofstream(path, std::ios::binary) << source;
    return runProgramFile(path, args);
}

}  // namespace kwzrun_test
