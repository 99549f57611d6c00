// Loads the native plug-in module the way DBPro loads KWZ.dll: the module
// is loaded (its start-up runs), rows are read by string id, split on "%",
// and each decorated name is resolved to its command. Commands are called
// with 32-bit argument words (cdecl); the result is the raw 32-bit word.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kwz_native {

struct Row {
    int id;
    std::string name;     // without "["
    bool returnsValue;
    std::string letters;  // parameter letters only ("" for none)
    std::string decorated;
    void* function;
};

inline uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

inline float floatOf(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

class NativePlugin {
public:
    NativePlugin() = default;
    ~NativePlugin() { unload(); }
    NativePlugin(const NativePlugin&) = delete;
    NativePlugin& operator=(const NativePlugin&) = delete;

    // False with a reason in error() when the module or its registry is missing.
    bool load(const char* path);
    void unload();
    const std::string& error() const { return error_; }

    const std::vector<Row>& rows() const { return rows_; }
    // The row text of an id, as LoadStringA gives it ("" when none).
    std::string rowText(int id) const;
    // The row with this name and these parameter letters, or null.
    const Row* find(const char* name, const char* letters) const;

    static uint32_t invoke(void* function, const uint32_t* words, int count);

private:
    void* module_ = nullptr;
    std::vector<Row> rows_;
    const char* (*loadString_)(int) = nullptr;
    std::string error_;
};

}  // namespace kwz_native
