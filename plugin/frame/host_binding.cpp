/*
 * Reaches the host's functions at run time. The constructor loads the core library and asks it for
 * the address of the globals; module() reads a library handle out of them, and resolveHostFunction
 * looks an exported name up in that library. The HostFunction objects at the end only carry names
 * and offsets until their first use, when they come back here through resolveHostFunction.
 */
#include "frame/host_binding.h"

#include <cstring>

namespace kwz {
namespace {

// A DBPro program folder holds the core library under one of these names.
const char* const kCoreLibraryNames[] = {"DBProCore.dll", "DBProDBProCore.dll", "DBProDBProCore.dllDebug"};

}  // namespace

HostCoreBinding::HostCoreBinding() {
    for (const char* name : kCoreLibraryNames) {
        library_ = platform::loadLibrary(name);
        if (library_ != nullptr) break;
    }
    if (library_ == nullptr) return;
    // The decorated name stands for a function without parameters that returns an unsigned long,
    // which the cast has to match.
    auto getGlobPtr = reinterpret_cast<unsigned long (*)()>(platform::getProcAddress(library_, "?GetGlobPtr@@YAKXZ"));
    if (getGlobPtr != nullptr) globals_ = static_cast<uint32_t>(getGlobPtr());
}

HostCoreBinding::~HostCoreBinding() {
    if (library_ != nullptr) platform::freeLibrary(library_);
}

platform::ModuleHandle HostCoreBinding::module(HostModuleOffset offset) const {
    // Zero when no core library was loaded or it lacks the export; the null result then surfaces
    // as the "not found" box in resolveHostFunction.
    if (globals_ == 0) return nullptr;
    uint32_t handle;
    // Handles are 32-bit words at byte offsets, so exactly four bytes are copied, then widened to
    // pointer size for the cast. They are read afresh at each lookup, not cached.
    std::memcpy(&handle, reinterpret_cast<const unsigned char*>(static_cast<uintptr_t>(globals_)) + offset, sizeof handle);
    return reinterpret_cast<platform::ModuleHandle>(static_cast<uintptr_t>(handle));
}

void* resolveHostFunction(const char* name, HostModuleOffset offset, bool& failed) {
    platform::ModuleHandle module = hostCore.module(offset);
    void* address = module != nullptr ? platform::getProcAddress(module, name) : nullptr;
    // A missing module and a missing export end alike. Setting failed stops the stub from looking
    // the name up again; it is never set back here.
    if (address == nullptr) {
        failed = true;
        platform::showErrorBox("Host function %s not found!", name);
    }
    return address;
}

// Each template signature must agree with its decorated name, because the address is cast without
// a check. In ?Clone@@YAXHH@Z, X is a void result and HH two int parameters; M stands for float
// and K for unsigned long. The offset must name the library that exports the function.
HostFunction<int(int)> hostGetExist("?GetExist@@YAHH@Z", kObjectModule);
HostFunction<void(int, int)> hostClone("?Clone@@YAXHH@Z", kObjectModule);
HostFunction<void(int)> hostDeleteEx("?DeleteEx@@YAXH@Z", kObjectModule);
HostFunction<void(int, float, float, float)> hostPosition("?Position@@YAXHMMM@Z", kObjectModule);
HostFunction<void(int, float, float, float)> hostRotate("?Rotate@@YAXHMMM@Z", kObjectModule);
HostFunction<void(int, int, float, float, float)> hostRotateLimb("?RotateLimb@@YAXHHMMM@Z", kObjectModule);
HostFunction<int(int)> hostGetMeshExist("?GetMeshExist@@YAHH@Z", kObjectModule);
HostFunction<void(int, unsigned long)> hostCloneMeshToNewFormat("?CloneMeshToNewFormat@@YAXHK@Z", kObjectModule);
HostFunction<void(int)> hostPerformCheckListForLimbs("?PerformCheckListForLimbs@@YAXH@Z", kObjectModule);
HostFunction<void(int, int, int)> hostMakeObjectFromLimb("?MakeObjectFromLimb@@YAXHHH@Z", kObjectModule);
HostFunction<void(int, int)> hostMakeMeshFromObject("?MakeMeshFromObject@@YAXHH@Z", kObjectModule);
HostFunction<void(int)> hostDeleteMesh("?DeleteMesh@@YAXH@Z", kObjectModule);
HostFunction<int(int)> hostMemblockExist("?MemblockExist@@YAHH@Z", kMemblockModule);
HostFunction<void(int, int)> hostCreateMemblockFromMesh("?CreateMemblockFromMesh@@YAXHH@Z", kMemblockModule);
HostFunction<unsigned long(int, int)> hostReadMemblockDWord("?ReadMemblockDWord@@YAKHH@Z", kMemblockModule);
HostFunction<unsigned long(int, int)> hostReadMemblockFloat("?ReadMemblockFloat@@YAKHH@Z", kMemblockModule);
HostFunction<void(int)> hostDeleteMemblock("?DeleteMemblock@@YAXH@Z", kMemblockModule);
HostFunction<int()> hostChecklistQuantity("?ChecklistQuantity@@YAHXZ", kSystemModule);

}  // namespace kwz
