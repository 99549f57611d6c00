// Loads the plug-in module the way DBPro loads KWZ.dll: the host is
// installed first, the module is loaded (its start-up runs), the rows are
// read by id, and commands are called through the addresses the rows name,
// with 32-bit arguments. Every Plugin is a fresh load.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kwz_test {

struct Row {
    int id;
    std::string name;        // without "["
    bool returnsValue;
    std::string letters;     // parameter letters only ("" for none)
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

class Plugin {
public:
    Plugin();
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    const std::vector<Row>& rows() const { return rows_; }
    // The row text of an id, as LoadStringA gives it ("" when none).
    std::string rowText(int id) const;

    // Calls the command whose name and parameter letters match the C++
    // argument types (int -> L, float -> F, const char* -> S); fails the
    // test when there is no such row. Returns the raw 32-bit result.
    template <typename... Args>
    uint32_t call(const char* name, Args... args) {
        const char letters[] = {letterOf(args)..., '\0'};
        uint32_t words[] = {wordOf(args)..., 0u};
        return invoke(name, letters, words, sizeof...(Args));
    }
    // The same, reading the result as a float.
    template <typename... Args>
    float callF(const char* name, Args... args) {
        return floatOf(call(name, args...));
    }

private:
    static char letterOf(int) { return 'L'; }
    static char letterOf(float) { return 'F'; }
    static char letterOf(const char*) { return 'S'; }
    static uint32_t wordOf(int v) { return static_cast<uint32_t>(v); }
    static uint32_t wordOf(float v) { return bitsOf(v); }
    static uint32_t wordOf(const char* v) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v)); }

    uint32_t invoke(const char* name, const char* letters, const uint32_t* words, int count);

    void* module_ = nullptr;
    std::vector<Row> rows_;
    const char* (*loadString_)(int) = nullptr;
};

// Error box texts shown since the last clear.
std::vector<std::string> errorBoxes();
void clearErrorBoxes();

}  // namespace kwz_test
