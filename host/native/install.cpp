// Native form of the host: its libraries are modules of the in-process
// registry, under the names a DBPro program's folder holds.
#include <cstdint>

#include "host/objects.h"
#include "../src/host_functions.h"
#include "platform/linux_support.h"

namespace {

// Gives functions of every signature the one pointer type the export tables hold. C++ supports
// this cast only conditionally; POSIX systems do support it.
template <typename Function>
void* address(Function function) {
    return reinterpret_cast<void*>(function);
}

const platform::ModuleExport coreExports[] = {
    {"?GetGlobPtr@@YAKXZ", address(&host::GetGlobPtr)},
};

// Each key must match the signature of its function: in the Position row, YAXHMMM means a cdecl
// void taking an int and three floats.
const platform::ModuleExport objectExports[] = {
    {"?GetExist@@YAHH@Z", address(&host::GetExist)},
    {"?Clone@@YAXHH@Z", address(&host::Clone)},
    {"?DeleteEx@@YAXH@Z", address(&host::DeleteEx)},
    {"?Position@@YAXHMMM@Z", address(&host::Position)},
    {"?Rotate@@YAXHMMM@Z", address(&host::Rotate)},
    {"?RotateLimb@@YAXHHMMM@Z", address(&host::RotateLimb)},
    {"?GetMeshExist@@YAHH@Z", address(&host::GetMeshExist)},
    {"?CloneMeshToNewFormat@@YAXHK@Z", address(&host::CloneMeshToNewFormat)},
    {"?PerformCheckListForLimbs@@YAXH@Z", address(&host::PerformCheckListForLimbs)},
    {"?MakeObjectFromLimb@@YAXHHH@Z", address(&host::MakeObjectFromLimb)},
    {"?MakeMeshFromObject@@YAXHH@Z", address(&host::MakeMeshFromObject)},
    {"?DeleteMesh@@YAXH@Z", address(&host::DeleteMesh)},
};

// ReadMemblockFloat is exported with K, unsigned long, as its result, because it returns the
// float's bit pattern and not a float.
const platform::ModuleExport memblockExports[] = {
    {"?MemblockExist@@YAHH@Z", address(&host::MemblockExist)},
    {"?CreateMemblockFromMesh@@YAXHH@Z", address(&host::CreateMemblockFromMesh)},
    {"?ReadMemblockDWord@@YAKHH@Z", address(&host::ReadMemblockDWord)},
    {"?ReadMemblockFloat@@YAKHH@Z", address(&host::ReadMemblockFloat)},
    {"?DeleteMemblock@@YAXH@Z", address(&host::DeleteMemblock)},
};

const platform::ModuleExport systemExports[] = {
    {"?ChecklistQuantity@@YAHXZ", address(&host::ChecklistQuantity)},
};

// Takes the array by reference so that N is deduced, 5 for memblockExports. A pointer would not
// compile, and an added row is counted without further edits.
template <typename Export, int N>
constexpr int countOf(const Export (&)[N]) {
    return N;
}

// Keeps the low 32 bits, the width of a handle slot in the globals.
unsigned handleValue(platform::ModuleHandle handle) {
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle));
}

}  // namespace

extern "C" void hostInstall(void) { hostInstallAs("DBProCore.dll"); }

extern "C" void hostInstallAs(const char* coreName) {
    // Drops the default name first, so that after an earlier hostInstall the core library is not
    // still registered under it when coreName differs.
    platform::unregisterModule("DBProCore.dll");
    platform::registerModule(coreName, coreExports, 1);
    platform::registerModule("DBProBasic3DDebug.dll", objectExports, countOf(objectExports));
    platform::registerModule("DBProMemblocksDebug.dll", memblockExports, countOf(memblockExports));
    platform::registerModule("DBProSystemDebug.dll", systemExports, countOf(systemExports));
    // Loading has to follow the registrations above, which supply these names. This handle fills
    // bytes 72 to 75 of the globals.
    hostSetModuleHandle(HOST_SYSTEM_MODULE_OFFSET, handleValue(platform::loadLibrary("DBProSystemDebug.dll")));
    hostSetModuleHandle(HOST_MEMBLOCK_MODULE_OFFSET, handleValue(platform::loadLibrary("DBProMemblocksDebug.dll")));
    hostSetModuleHandle(HOST_OBJECT_MODULE_OFFSET, handleValue(platform::loadLibrary("DBProBasic3DDebug.dll")));
}
