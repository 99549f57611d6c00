// kwzrun: runs a DBPro BASIC program headless against the KWZ plug-in.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "builtins.h"
#include "host/objects.h"
#include "host_commands.h"
#include "joints.h"
#include "machine.h"
#include "options.h"
#include "parser.h"
#include "picture.h"
#include "tree_faces.h"
#include "plugin_binding.h"
#include "plugin_library.h"
#include "scene.h"
#include "trace.h"

namespace kwzrun {
namespace {

// A run that stops at its frame limit counts as success like one that ends by itself. A parse
// error, a runtime error and running out of memory share code 2.
constexpr int kExitOk = 0;
constexpr int kExitCannotRun = 1;
constexpr int kExitBadProgram = 2;

// Reads the host's objects at every sync for the trace and the paths.
class Recorder : public FrameListener {
public:
    Recorder(TraceWriter* trace, PictureRecorder* picture) : trace_(trace), picture_(picture) {}
    // Set after construction because the machine is built later than the recorder. Until then
    // onFrame leaves the plug-in's clock alone.
    void setMachine(const Machine* machine) { machine_ = machine; }
    void onFrame(int frame) override {
        // This stands before the early return so that the plug-in's time advances the same with or
        // without a trace or picture.
        if (machine_ != nullptr) PluginLibrary::setFrameClock(machine_->clockSeconds());
        if (trace_ == nullptr && picture_ == nullptr) return;
        std::vector<ObjectState> scene = readScene();
        if (trace_ != nullptr) trace_->write(frame, scene);
        if (picture_ != nullptr) {
            picture_->addFrame(scene);
            picture_->setTreeFaces(readTreeFaces());
        }
    }

private:
    // Both outputs are borrowed and may be null, which turns that output off.
    TraceWriter* trace_;
    PictureRecorder* picture_;
    const Machine* machine_ = nullptr;
};

// Binary mode keeps the bytes as they are on disk, so line endings reach the parser unconverted on
// Windows too. An empty file gives an empty text and still succeeds.
bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return !in.bad();
}

int run(const Options& options) {
    std::string source;
    if (!readFile(options.program, source)) {
        std::cerr << "kwzrun: cannot read " << options.program << "\n";
        return kExitCannotRun;
    }
    // Declared before the parse result so that it is destroyed after it, since parsed calls point
    // at its rows.
    Catalog catalog;
    addLanguageFunctions(catalog);
    addHostCommands(catalog);
#ifndef _WIN32
    hostInstall();  // the host's libraries must be registered before the plug-in binds to them
#endif
    PluginLibrary plugin;
    PluginLibrary::setFrameClock(0.0);
    std::string pluginPath = options.pluginPath.empty() ? defaultPluginPath() : options.pluginPath;
    std::string error;
    if (!plugin.open(pluginPath, error)) {
        std::cerr << "kwzrun: " << error << "\n";
        return kExitCannotRun;
    }
    // The plug-in's commands can join the catalog only once the module is open, and must be there
    // before the program is parsed against it.
    addPluginCommands(catalog, plugin, std::cerr);

    ParseResult parsed = parseProgram(source, catalog);
    if (!parsed.ok) {
        std::cerr << formatDiagnostic(options.program, parsed.error) << "\n";
        return kExitBadProgram;
    }

    TraceWriter trace;
    // Opened before the run, so a trace path that cannot be written ends with code 1 before any
    // statement is carried out.
    if (!options.tracePath.empty() && !trace.open(options.tracePath)) {
        std::cerr << "kwzrun: cannot write " << options.tracePath << "\n";
        return kExitCannotRun;
    }
    PictureRecorder picture;
    Recorder recorder(options.tracePath.empty() ? nullptr : &trace, options.picturePath.empty() ? nullptr : &picture);
    MachineLimits limits;
    limits.frames = options.frames;
    limits.steps = options.maxSteps;
    Machine machine(parsed.program, std::cout, limits);
    recorder.setMachine(&machine);
    machine.setFrameListener(&recorder);
    machine.setHostErrorCount(hostErrorCount);
    JointTracker joints(catalog);
    // The joint marks go only into the picture, so plug-in calls are not followed without one.
    if (!options.picturePath.empty()) machine.setPluginCallListener(&joints);
    RunStatus status = machine.run();

    int exitCode = status == RunStatus::Failed ? kExitBadProgram : kExitOk;
    // Called even when no trace was opened, so close must return true then. A failed write
    // replaces the program's own exit code, turning 2 into 1.
    if (!trace.close()) {
        std::cerr << "kwzrun: writing " << options.tracePath << " failed\n";
        exitCode = kExitCannotRun;
    }
    // The picture is drawn after a failed run too. The scene is read afresh, so objects moved
    // after the last sync appear where they ended up.
    if (!options.picturePath.empty() &&
        !writeTextFile(options.picturePath, picture.render(readScene(), machine.frame(), joints.marks()))) {
        std::cerr << "kwzrun: cannot write " << options.picturePath << "\n";
        exitCode = kExitCannotRun;
    }
    if (status == RunStatus::Failed) std::cerr << formatDiagnostic(options.program, machine.error()) << "\n";
    std::cerr << "kwzrun: " << machine.frame() << (machine.frame() == 1 ? " frame, " : " frames, ")
              << plugin.errorBoxCount() << (plugin.errorBoxCount() == 1 ? " error box\n" : " error boxes\n");
    return exitCode;
}

}  // namespace
}  // namespace kwzrun

int main(int argc, char** argv) {
#ifdef _WIN32
    // The same bytes as the native runner: no CR before LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    kwzrun::Options options;
    std::string error;
    if (!kwzrun::parseOptions(argc, argv, options, error)) {
        std::cerr << "kwzrun: " << error << "\n" << kwzrun::kUsage;
        return 1;
    }
    if (options.help) {
        std::cout << kwzrun::kUsage;
        return 0;
    }
    try {
        return kwzrun::run(options);
    } catch (const std::bad_alloc&) {
        // The machine's bounds on strings and arrays should stop a program
        // long before this; it is the last resort for what they miss.
        std::cerr << "kwzrun: " << options.program << ": out of memory\n";
        // The exception skips the rest of run, so neither the picture nor the closing summary is
        // written.
        return kwzrun::kExitBadProgram;
    }
}
