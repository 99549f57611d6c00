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
        if (address_ == nullptr && !failed_) lookUp();
        if (address_ == nullptr) return Result();
        return address_(params...);
    }

    // Whether the function can be called. A command that must not run half
    // way asks this of every function it needs before its first call; a
    // missing function shows its error box at every such refusal.
    bool resolve() {
        if (address_ == nullptr && !failed_) return lookUp();
        if (address_ == nullptr) platform::showErrorBox("Host function %s not found!", name_);
        return address_ != nullptr;
    }

private:
    bool lookUp() {
        address_ = reinterpret_cast<Result (*)(Params...)>(resolveHostFunction(name_, offset_, failed_));
        return address_ != nullptr;
    }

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
extern HostFunction<int(int)> hostGetMeshExist;                      // ?GetMeshExist@@YAHH@Z
extern HostFunction<void(int, unsigned long)> hostCloneMeshToNewFormat;  // ?CloneMeshToNewFormat@@YAXHK@Z
extern HostFunction<void(int)> hostPerformCheckListForLimbs;         // ?PerformCheckListForLimbs@@YAXH@Z
extern HostFunction<void(int, int, int)> hostMakeObjectFromLimb;     // ?MakeObjectFromLimb@@YAXHHH@Z
extern HostFunction<void(int, int)> hostMakeMeshFromObject;          // ?MakeMeshFromObject@@YAXHH@Z
extern HostFunction<void(int)> hostDeleteMesh;                       // ?DeleteMesh@@YAXH@Z
extern HostFunction<int(int)> hostMemblockExist;                     // ?MemblockExist@@YAHH@Z
extern HostFunction<void(int, int)> hostCreateMemblockFromMesh;      // ?CreateMemblockFromMesh@@YAXHH@Z
extern HostFunction<unsigned long(int, int)> hostReadMemblockDWord;  // ?ReadMemblockDWord@@YAKHH@Z
// The result register carries the float's 32-bit pattern.
extern HostFunction<unsigned long(int, int)> hostReadMemblockFloat;  // ?ReadMemblockFloat@@YAKHH@Z
extern HostFunction<void(int)> hostDeleteMemblock;                   // ?DeleteMemblock@@YAXH@Z
extern HostFunction<int()> hostChecklistQuantity;                    // ?ChecklistQuantity@@YAHXZ

}  // namespace kwz
