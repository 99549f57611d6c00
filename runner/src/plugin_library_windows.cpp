/*
 * Loads the plug-in and redirects two of its imports, so that message boxes become lines on stderr
 * and the performance counter reads the frame clock. Only the plug-in's own import table is
 * changed; other modules still call the real functions. The replacements are plain functions with
 * no object to refer to, so the box count and the clock are file-level variables shared by every
 * PluginLibrary. open must succeed before rows and addresses are looked up.
 */
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "plugin_library.h"

namespace kwzrun {
namespace {

constexpr const char* kErrorCaption = "KVQ Newton Wrapper";
int errorBoxes = 0;

// Stands in for MessageBoxA inside KWZ.dll: headless, so the box becomes a
// line on stderr and the run goes on as if the user had pressed OK.
int WINAPI headlessMessageBox(HWND, LPCSTR text, LPCSTR caption, UINT) {
    ++errorBoxes;
    std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : kErrorCaption, text != nullptr ? text : "");
    std::fflush(stderr);
    return IDOK;
}

int64_t clockCount = 0;

BOOL WINAPI frameCounter(LARGE_INTEGER* count) {
    count->QuadPart = clockCount;
    return TRUE;
}

int64_t realFrequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

// Points the module's import of library!name at replacement by rewriting its
// entry in the import address table.
bool hookImport(HMODULE module, const char* library, const char* name, ULONG_PTR replacement) {
    // A module handle is the address the module is loaded at; the offsets in its headers count
    // from there.
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return false;
    bool hooked = false;
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name != 0;
         ++entry) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), library) != 0) continue;
        // The loader has overwritten the slots with function addresses, so the names come from the
        // parallel OriginalFirstThunk table where there is one; both are walked in step.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + (entry->OriginalFirstThunk != 0 ? entry->OriginalFirstThunk
                                                                                                 : entry->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // An import by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0) continue;
            DWORD previous = 0;
            // The slot's page may be read-only, so it is made writable for the one write and then
            // given its previous protection back.
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &previous)) continue;
            slots->u1.Function = replacement;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, previous, &previous);
            hooked = true;
        }
    }
    return hooked;
}

}  // namespace

std::string defaultPluginPath() { return "KWZ.dll"; }

PluginLibrary::~PluginLibrary() {
    if (module_ != nullptr) FreeLibrary(static_cast<HMODULE>(module_));
}

bool PluginLibrary::open(const std::string& path, std::string& error) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // Stored before the hooks are tried, so the destructor frees the library even if one of them
    // fails.
    module_ = module;
    if (!hookImport(module, "user32.dll", "MessageBoxA", reinterpret_cast<ULONG_PTR>(&headlessMessageBox))) {
        error = path + " does not import MessageBoxA, so its error boxes cannot be shown headless";
        return false;
    }
    if (!hookImport(module, "kernel32.dll", "QueryPerformanceCounter", reinterpret_cast<ULONG_PTR>(&frameCounter))) {
        error = path + " does not import QueryPerformanceCounter, so it cannot run on the frame clock";
        return false;
    }
    return true;
}

// As DBPro's compiler reads the table: a 255-byte buffer per row.
std::string PluginLibrary::rowText(int id) const {
    char buffer[256] = {};
    // The 255 includes the terminating zero, so a longer row is cut to 254 characters.
    int length = LoadStringA(static_cast<HMODULE>(module_), static_cast<UINT>(id), buffer, 255);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

void* PluginLibrary::procAddress(const std::string& decoratedName) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module_), decoratedName.c_str()));
}

int PluginLibrary::errorBoxCount() const { return errorBoxes; }

void PluginLibrary::setFrameClock(double seconds) {
    // The frequency query is not redirected, so the plug-in sees the real one and the count must
    // use it too: at 10000000 per second, 0.5 s becomes 5000000.
    static const int64_t frequency = realFrequency();
    clockCount = static_cast<int64_t>(std::llround(seconds * static_cast<double>(frequency)));
}

void* PluginLibrary::engineFunction(const char* name) {
    // GetModuleHandleA takes no reference, so there is nothing to release afterwards.
    HMODULE engine = GetModuleHandleA("Newton.dll");
    return engine != nullptr ? reinterpret_cast<void*>(GetProcAddress(engine, name)) : nullptr;
}

}  // namespace kwzrun
