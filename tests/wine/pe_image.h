// Reading and patching a loaded module's PE image in memory.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace pe {

// Named exports and their addresses.
std::map<std::string, void*> exportedFunctions(HMODULE module);
// Entries of the export address table, named or not.
unsigned exportedFunctionCount(HMODULE module);
// Names of the libraries the module imports, as its import table spells them.
std::vector<std::string> importedLibraries(HMODULE module);
// Points the module's import of library!function at replacement; false when
// the module does not import it by name.
bool patchImport(HMODULE module, const char* library, const char* function, void* replacement);

}  // namespace pe
