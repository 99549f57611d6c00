#include "plugin_harness.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "host/objects.h"
#include "newton_debug.h"
#include "platform/linux_support.h"

namespace kwz_test {
namespace {

// Every engine contract violation fails the running test.
void failOnViolation(const char* function, const char* message) {
    ADD_FAILURE() << "engine contract violation in " << function << ": " << message;
}

bool parseRow(int id, const char* text, void* (*resolve)(const char*), Row* row) {
    std::string s(text);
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

Plugin::Plugin() {
    NewtonSetViolationHook(failOnViolation);
    platform::setErrorBoxEcho(false);
    hostInstall();
    hostReset();
    platform::clearErrorBoxTexts();
    module_ = dlopen(KWZ_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    if (module_ == nullptr) {
        ADD_FAILURE() << "cannot load " << KWZ_PLUGIN_PATH << ": " << dlerror();
        return;
    }
    loadString_ = reinterpret_cast<const char* (*)(int)>(dlsym(module_, "KwzLoadString"));
    auto resolve = reinterpret_cast<void* (*)(const char*)>(dlsym(module_, "KwzGetProcAddress"));
    if (loadString_ == nullptr || resolve == nullptr) {
        ADD_FAILURE() << "the plug-in lacks its native registry";
        return;
    }
    for (int id = 1; id <= 1000; ++id) {
        const char* text = loadString_(id);
        Row row;
        if (text != nullptr && parseRow(id, text, resolve, &row)) rows_.push_back(row);
    }
}

Plugin::~Plugin() {
    if (module_ != nullptr) dlclose(module_);
}

std::string Plugin::rowText(int id) const {
    const char* text = loadString_ != nullptr ? loadString_(id) : nullptr;
    return text != nullptr ? text : "";
}

uint32_t Plugin::invoke(const char* name, const char* letters, const uint32_t* w, int count) {
    for (const Row& row : rows_) {
        if (row.name != name || row.letters != letters || row.function == nullptr) continue;
        // cdecl with 32-bit arguments: every row is callable as N words.
        void* f = row.function;
        switch (count) {
            case 0: return reinterpret_cast<uint32_t (*)()>(f)();
            case 1: return reinterpret_cast<uint32_t (*)(uint32_t)>(f)(w[0]);
            case 2: return reinterpret_cast<uint32_t (*)(uint32_t, uint32_t)>(f)(w[0], w[1]);
            case 3: return reinterpret_cast<uint32_t (*)(uint32_t, uint32_t, uint32_t)>(f)(w[0], w[1], w[2]);
            case 4:
                return reinterpret_cast<uint32_t (*)(uint32_t, uint32_t, uint32_t, uint32_t)>(f)(w[0], w[1], w[2], w[3]);
            case 5:
                return reinterpret_cast<uint32_t (*)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(f)(
                    w[0], w[1], w[2], w[3], w[4]);
            case 6:
                return reinterpret_cast<uint32_t (*)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(f)(
                    w[0], w[1], w[2], w[3], w[4], w[5]);
            default: break;
        }
    }
    ADD_FAILURE() << "no row " << name << " with parameters \"" << letters << "\"";
    return 0;
}

std::vector<std::string> errorBoxes() { return platform::errorBoxTexts(); }
void clearErrorBoxes() { platform::clearErrorBoxTexts(); }

}  // namespace kwz_test
