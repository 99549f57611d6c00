/*
 * Opens the module, finds its two registry functions and builds the list of rows once; find then
 * searches that list, and the rows' function pointers hold only until unload closes the module.
 */
#include "native_loader.h"

#include <dlfcn.h>

namespace kwz_native {

bool NativePlugin::load(const char* path) {
    unload();
    module_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module_ == nullptr) {
        error_ = dlerror();
        return false;
    }
    loadString_ = reinterpret_cast<const char* (*)(int)>(dlsym(module_, "KwzLoadString"));
    auto resolve = reinterpret_cast<void* (*)(const char*)>(dlsym(module_, "KwzGetProcAddress"));
    if (loadString_ == nullptr || resolve == nullptr) {
        error_ = "the module has no command registry";
        return false;
    }
    // Ids may have gaps: one without text gives "", which parseRow rejects, so the scan goes on to
    // 1000.
    for (int id = 1; id <= 1000; ++id) {
        Row row;
        if (!kwz_rows::parseRow(id, rowText(id), &row)) continue;
        row.function = resolve(row.decorated.c_str());
        rows_.push_back(row);
    }
    return true;
}

void NativePlugin::unload() {
    if (module_ != nullptr) dlclose(module_);
    module_ = nullptr;
    loadString_ = nullptr;
    rows_.clear();
}

std::string NativePlugin::rowText(int id) const {
    const char* text = loadString_ != nullptr ? loadString_(id) : nullptr;
    return text != nullptr ? text : "";
}

const Row* NativePlugin::find(const char* name, const char* letters) const {
    for (const Row& row : rows_) {
        // A row whose decorated name did not resolve is kept in rows_ but never returned here.
        if (row.name == name && row.letters == letters && row.function != nullptr) return &row;
    }
    return nullptr;
}

}  // namespace kwz_native
