// The binding to the host: its core library, the globals structure with the
// module handles of its libraries, and one lazily resolved stub per host
// function the plug-in calls.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace kwz {

// Byte offsets of the module handles in the host's globals.
enum HostModuleOffset { kSystemModule = 72, kMemblockModule = 84, kObjectModule = 100 };

class HostCoreBinding {
public:
    // Loads the core library, trying its three names in order, and reads
    // the globals address from ?GetGlobPtr@@YAKXZ.
    HostCoreBinding();
    // Releases the core library, if one was loaded.
    ~HostCoreBinding();
    HostCoreBinding(const HostCoreBinding&) = delete;
    HostCoreBinding& operator=(const HostCoreBinding&) = delete;

    // The module handle at the offset, or 0 when the host has none there.
    platform::ModuleHandle module(HostModuleOffset offset) const;

private:
    platform::ModuleHandle library_ = nullptr;
    uint32_t globals_ = 0;
};

extern HostCoreBinding hostCore;

// Looks a host function up once; a failed lookup shows one error box.
void* resolveHostFunction(const char* name, HostModuleOffset offset, bool& failed);

// A stub for one host function. The first call resolves the decorated name;
// when it cannot be found, every call does nothing and returns 0.
template <typename Signature>
class HostFunction;

template <typename Result, typename... Params>
class HostFunction<Result(Params...)> {
public:
    constexpr HostFunction(const char* name, HostModuleOffset offset) : name_(name), offset_(offset) {}

    Result operator()(Params... params) {
        if (address_ == nullptr) {
            if (failed_) return Result();
            address_ = reinterpret_cast<Result (*)(Params...)>(resolveHostFunction(name_, offset_, failed_));
            if (address_ == nullptr) return Result();
        }
        return address_(params...);
    }

private:
    const char* name_;
    HostModuleOffset offset_;
    Result (*address_)(Params...) = nullptr;
    bool failed_ = false;
};

// The host functions, by library.
extern HostFunction<int(int)> hostGetExist;                         // ?GetExist@@YAHH@Z
extern HostFunction<void(int, int)> hostClone;                      // ?Clone@@YAXHH@Z
extern HostFunction<void(int)> hostDeleteEx;                        // ?DeleteEx@@YAXH@Z
extern HostFunction<void(int, float, float, float)> hostPosition;   // ?Position@@YAXHMMM@Z
extern HostFunction<void(int, float, float, float)> hostRotate;     // ?Rotate@@YAXHMMM@Z
extern HostFunction<void(int, int, float, float, float)> hostRotateLimb;  // ?RotateLimb@@YAXHHMMM@Z

}  // namespace kwz
