/*
 * Walks the headers of a module the loader has already mapped, to list its exports and imports or
 * redirect one import. The directories and name tables hold offsets from the module's base, so
 * base(module) is added before each is followed. A module without the wanted directory yields a
 * null pointer, which the public functions turn into an empty result, 0 or false. The 32-bit
 * header types are used throughout, so the module must be a 32-bit image.
 */
#include "pe_image.h"

#include <cstring>

namespace pe {
namespace {

BYTE* base(HMODULE module) { return reinterpret_cast<BYTE*>(module); }

const IMAGE_DATA_DIRECTORY& directory(HMODULE module, int entry) {
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base(module));
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS32*>(base(module) + dos->e_lfanew);
    return nt->OptionalHeader.DataDirectory[entry];
}

const IMAGE_EXPORT_DIRECTORY* exportDirectory(HMODULE module) {
    const IMAGE_DATA_DIRECTORY& exports = directory(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
    if (exports.VirtualAddress == 0) return nullptr;
    return reinterpret_cast<IMAGE_EXPORT_DIRECTORY*>(base(module) + exports.VirtualAddress);
}

IMAGE_IMPORT_DESCRIPTOR* firstImport(HMODULE module) {
    const IMAGE_DATA_DIRECTORY& imports = directory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (imports.VirtualAddress == 0) return nullptr;
    return reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base(module) + imports.VirtualAddress);
}

}  // namespace

std::map<std::string, void*> exportedFunctions(HMODULE module) {
    std::map<std::string, void*> functions;
    const IMAGE_EXPORT_DIRECTORY* exports = exportDirectory(module);
    if (exports == nullptr) return functions;
    auto* names = reinterpret_cast<const DWORD*>(base(module) + exports->AddressOfNames);
    auto* ordinals = reinterpret_cast<const WORD*>(base(module) + exports->AddressOfNameOrdinals);
    auto* addresses = reinterpret_cast<const DWORD*>(base(module) + exports->AddressOfFunctions);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        // names[i] pairs with ordinals[i], which is already an index into addresses: the
        // directory's ordinal base must not be added. If ordinals[0] is 5, the first name belongs
        // to addresses[5].
        functions[reinterpret_cast<const char*>(base(module) + names[i])] = base(module) + addresses[ordinals[i]];
    }
    return functions;
}

unsigned exportedFunctionCount(HMODULE module) {
    const IMAGE_EXPORT_DIRECTORY* exports = exportDirectory(module);
    return exports != nullptr ? exports->NumberOfFunctions : 0u;
}

std::vector<std::string> importedLibraries(HMODULE module) {
    std::vector<std::string> libraries;
    // The descriptors carry no count; one with a zero Name ends the list.
    for (auto* d = firstImport(module); d != nullptr && d->Name != 0; ++d) {
        libraries.emplace_back(reinterpret_cast<const char*>(base(module) + d->Name));
    }
    return libraries;
}

bool patchImport(HMODULE module, const char* library, const char* function, void* replacement) {
    for (auto* d = firstImport(module); d != nullptr && d->Name != 0; ++d) {
        // Library names compare without case, as Windows treats them, while function names below
        // must match exactly.
        if (lstrcmpiA(reinterpret_cast<const char*>(base(module) + d->Name), library) != 0) continue;
        // The name table stays unbound; calls go through the address table.
        if (d->OriginalFirstThunk == 0) continue;
        // The two tables run in parallel: names[i] still tells which function slots[i] was
        // resolved to, since loading overwrites the slots with addresses.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA32*>(base(module) + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA32*>(base(module) + d->FirstThunk);
        for (int i = 0; names[i].u1.AddressOfData != 0; ++i) {
            // With the top bit set the entry holds an ordinal, not an offset to a name, and must
            // not be followed.
            if ((names[i].u1.Ordinal & IMAGE_ORDINAL_FLAG32) != 0) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base(module) + names[i].u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
            DWORD previous;
            // The address table may lie in a read-only page, so it is made writable just for the
            // store.
            if (!VirtualProtect(&slots[i], sizeof slots[i], PAGE_READWRITE, &previous)) return false;
            slots[i].u1.Function = static_cast<DWORD>(reinterpret_cast<uintptr_t>(replacement));
            // The last argument may not be null, or the call fails and the page stays writable;
            // previous is reused for it.
            VirtualProtect(&slots[i], sizeof slots[i], previous, &previous);
            return true;
        }
    }
    return false;
}

}  // namespace pe
