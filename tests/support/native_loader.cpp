#include "native_loader.h"

#include <dlfcn.h>

namespace kwz_native {
namespace {

bool parseRow(int id, const std::string& s, void* (*resolve)(const char*), Row* row) {
    size_t first = s.find('%');
    if (first == std::string::npos) return false;
    size_t second = s.find('%', first + 1);
    if (second == std::string::npos) return false;
    size_t third = s.find('%', second + 1);
    row->id = id;
    row->name = s.substr(0, first);
    row->returnsValue = !row->name.empty() && row->name.back() == '[';
    if (row->returnsValue) row->name.pop_back();
    std::string letters = s.substr(first + 1, second - first - 1);
    if (letters == "0") letters.clear();
    if (row->returnsValue && !letters.empty()) letters.erase(0, 1);
    row->letters = letters;
    row->decorated = s.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
    row->function = resolve(row->decorated.c_str());
    return true;
}

}  // namespace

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
    for (int id = 1; id <= 1000; ++id) {
        Row row;
        if (parseRow(id, rowText(id), resolve, &row)) rows_.push_back(row);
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
        if (row.name == name && row.letters == letters && row.function != nullptr) return &row;
    }
    return nullptr;
}

uint32_t NativePlugin::invoke(void* f, const uint32_t* w, int count) {
    using W = uint32_t;
    switch (count) {
        case 0: return reinterpret_cast<W (*)()>(f)();
        case 1: return reinterpret_cast<W (*)(W)>(f)(w[0]);
        case 2: return reinterpret_cast<W (*)(W, W)>(f)(w[0], w[1]);
        case 3: return reinterpret_cast<W (*)(W, W, W)>(f)(w[0], w[1], w[2]);
        case 4: return reinterpret_cast<W (*)(W, W, W, W)>(f)(w[0], w[1], w[2], w[3]);
        case 5: return reinterpret_cast<W (*)(W, W, W, W, W)>(f)(w[0], w[1], w[2], w[3], w[4]);
        case 6: return reinterpret_cast<W (*)(W, W, W, W, W, W)>(f)(w[0], w[1], w[2], w[3], w[4], w[5]);
        case 7: return reinterpret_cast<W (*)(W, W, W, W, W, W, W)>(f)(w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
        default: return 0;
    }
}

}  // namespace kwz_native
