// Loads KWZ.dll as DBPro does: LoadLibraryA, the rows 1..1000 read with
// LoadStringA into a 255-byte buffer and split on "%", every decorated name
// resolved with GetProcAddress, and commands called cdecl with 32-bit words.
// KWZ.dll's import of MessageBoxA is patched so that error boxes are recorded
// instead of shown. Every Plugin is a fresh load with a fresh host.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kwz_wine {

struct Row {
    int id;
    std::string text;
    std::string name;     // without "["
    bool returnsValue;
    std::string letters;  // parameter letters only ("" for none)
    std::string decorated;
    void* function;
};

struct ErrorBox {
    bool hasOwner;
    std::string text;
    std::string caption;
    unsigned type;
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

    // Loaded, with the error box captured.
    bool ready() const { return module_ != nullptr && boxPatched_; }
    HMODULE module() const { return module_; }
    const std::vector<Row>& rows() const { return rows_; }

    // Calls the command whose name and parameter letters match the C++
    // argument types (int -> L, float -> F, const char* -> S); a missing
    // row fails the case. Returns the raw 32-bit result.
    template <typename... Args>
    uint32_t call(const char* name, Args... args) {
        const char letters[] = {letterOf(args)..., '\0'};
        uint32_t words[] = {wordOf(args)..., 0u};
        return invoke(name, letters, words, sizeof...(Args));
    }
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

    HMODULE module_ = nullptr;
    bool boxPatched_ = false;
    std::vector<Row> rows_;
};

// Points module's import of MessageBoxA at the recorder; false when the
// module does not import it.
bool captureErrorBoxes(HMODULE module);
// Error boxes recorded since the last clear (a new Plugin clears).
const std::vector<ErrorBox>& errorBoxes();
std::vector<std::string> errorTexts();
void clearErrorBoxes();

}  // namespace kwz_wine
