// Native form of the host: its libraries are modules of the in-process
// registry, under the names a DBPro program's folder holds.
#include <cstdint>

#include "host/objects.h"
#include "../src/host_functions.h"
#include "platform/linux_support.h"

namespace {

template <typename Function>
void* address(Function function) {
    return reinterpret_cast<void*>(function);
}

const platform::ModuleExport coreExports[] = {
    {"?GetGlobPtr@@YAKXZ", address(&host::GetGlobPtr)},
};

const platform::ModuleExport objectExports[] = {
    {"?GetExist@@YAHH@Z", address(&host::GetExist)},
    {"?Clone@@YAXHH@Z", address(&host::Clone)},
    {"?DeleteEx@@YAXH@Z", address(&host::DeleteEx)},
    {"?Position@@YAXHMMM@Z", address(&host::Position)},
    {"?Rotate@@YAXHMMM@Z", address(&host::Rotate)},
    {"?RotateLimb@@YAXHHMMM@Z", address(&host::RotateLimb)},
};

unsigned handleValue(platform::ModuleHandle handle) {
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle));
}

}  // namespace

extern "C" void hostInstall(void) { hostInstallAs("DBProCore.dll"); }

extern "C" void hostInstallAs(const char* coreName) {
    platform::unregisterModule("DBProCore.dll");
    platform::registerModule(coreName, coreExports, 1);
    platform::registerModule("DBProBasic3DDebug.dll", objectExports, sizeof objectExports / sizeof objectExports[0]);
    platform::registerModule("DBProMemblocksDebug.dll", nullptr, 0);
    platform::registerModule("DBProSystemDebug.dll", nullptr, 0);
    hostSetModuleHandle(HOST_SYSTEM_MODULE_OFFSET, handleValue(platform::loadLibrary("DBProSystemDebug.dll")));
    hostSetModuleHandle(HOST_MEMBLOCK_MODULE_OFFSET, handleValue(platform::loadLibrary("DBProMemblocksDebug.dll")));
    hostSetModuleHandle(HOST_OBJECT_MODULE_OFFSET, handleValue(platform::loadLibrary("DBProBasic3DDebug.dll")));
}
