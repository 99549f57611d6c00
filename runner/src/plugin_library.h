// The plug-in as DBPro sees it: a library with a string table of command
// rows and exported functions, plus the error boxes it has shown. Natively
// the library is libKWZ.so and its two lookup functions; on Windows it is
// KWZ.dll with LoadStringA and GetProcAddress.
#pragma once

#include <string>

namespace kwzrun {

// Natively libKWZ.so beside the runner, else the one of the build tree;
// on Windows "KWZ.dll", found by the usual search (the runner's folder first).
std::string defaultPluginPath();

class PluginLibrary {
public:
    PluginLibrary() = default;
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Loads the library (its start-up runs). path is a file natively and a
    // library name on Windows. False with a reason in error.
    bool open(const std::string& path, std::string& error);

    // The row text of a string id, or "" when there is none.
    std::string rowText(int id) const;
    void* procAddress(const std::string& decoratedName) const;

    // A function of the engine library the plug-in loaded (Newton), or null
    // when it is not loaded or has no such function.
    static void* engineFunction(const char* name);

    // Error boxes shown so far. Each is printed to stderr as
    // "KVQ Newton Wrapper: <text>" when it is shown.
    int errorBoxCount() const;

    // The plug-in's performance counter reads the program's frame clock, so
    // that a step timed by the clock is the same on every run. Set it before
    // open (the plug-in reads the counter's frequency as it loads) and at
    // every frame.
    static void setFrameClock(double seconds);

private:
    void* module_ = nullptr;
    void* loadString_ = nullptr;
    void* getProcAddress_ = nullptr;
};

}  // namespace kwzrun
