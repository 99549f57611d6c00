// The native build's stand-in for the string-table resource and the export
// table: the two lookups a host makes with LoadStringA and GetProcAddress.
#include <cstring>

#include "resources/command_table.h"

#define KWZ_NATIVE_EXPORT extern "C" __attribute__((visibility("default")))

// The row text of string id, or null when the table has no such row.
KWZ_NATIVE_EXPORT const char* KwzLoadString(int id) {
    for (int i = 0; i < kwz::kCommandCount; ++i) {
        if (kwz::kCommandTable[i].id == id) return kwz::kCommandTable[i].row.text;
    }
    return nullptr;
}

// The command exported under decoratedName, or null.
KWZ_NATIVE_EXPORT void* KwzGetProcAddress(const char* decoratedName) {
    for (int i = 0; i < kwz::kCommandCount; ++i) {
        if (std::strcmp(kwz::kCommandTable[i].decoratedName.text, decoratedName) == 0) {
            return kwz::kCommandTable[i].function;
        }
    }
    return nullptr;
}
