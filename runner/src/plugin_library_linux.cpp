/*
 * Finds, loads and queries the native plug-in through the dynamic loader. open fetches the
 * library's two lookup functions, and rowText and procAddress call through those pointers, so open
 * must have returned true before either is used. The frame clock and the error boxes are kept by
 * the platform layer, not in the object.
 */
#include <dlfcn.h>

#include <cmath>
#include <unistd.h>

#include "platform/linux_support.h"
#include "plugin_library.h"

namespace kwzrun {
namespace {

using LoadStringFunction = const char* (*)(int);
using GetProcFunction = void* (*)(const char*);

}  // namespace

std::string defaultPluginPath() {
    char self[4096];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        std::string beside(self, static_cast<size_t>(length));
        beside = beside.substr(0, beside.rfind('/') + 1) + "libKWZ.so";
        if (access(beside.c_str(), R_OK) == 0) return beside;
    }
    return KWZ_PLUGIN_PATH;
}

PluginLibrary::~PluginLibrary() {
    if (module_ != nullptr) dlclose(module_);
}

bool PluginLibrary::open(const std::string& path, std::string& error) {
    // RTLD_NOW makes an unresolved function fail here, with a reason, instead of in the middle of
    // a run.
    module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module_ == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "cannot load " + path;
        return false;
    }
    loadString_ = dlsym(module_, "KwzLoadString");
    getProcAddress_ = dlsym(module_, "KwzGetProcAddress");
    if (loadString_ == nullptr || getProcAddress_ == nullptr) {
        error = path + " has no command table (KwzLoadString, KwzGetProcAddress)";
        return false;
    }
    return true;
}

std::string PluginLibrary::rowText(int id) const {
    const char* text = reinterpret_cast<LoadStringFunction>(loadString_)(id);
    return text != nullptr ? text : "";
}

void* PluginLibrary::procAddress(const std::string& decoratedName) const {
    return reinterpret_cast<GetProcFunction>(getProcAddress_)(decoratedName.c_str());
}

// The frequency the Windows build sees under Wine, so both builds time the
// same steps.
constexpr int64_t kClockFrequency = 10000000;

void PluginLibrary::setFrameClock(double seconds) {
    platform::setFakeCounter(kClockFrequency, static_cast<int64_t>(std::llround(seconds * kClockFrequency)));
}

// The platform layer prints each box to stderr itself and keeps its text.
int PluginLibrary::errorBoxCount() const { return static_cast<int>(platform::errorBoxTexts().size()); }

void* PluginLibrary::engineFunction(const char* name) {
    // RTLD_NOLOAD finds the engine only if it is already loaded. The dlclose below gives back just
    // the reference taken here, so the address holds while the plug-in keeps the engine loaded.
    void* engine = dlopen("libNewton.so", RTLD_NOW | RTLD_NOLOAD);
    if (engine == nullptr) return nullptr;
    void* address = dlsym(engine, name);
    dlclose(engine);
    return address;
}

}  // namespace kwzrun
