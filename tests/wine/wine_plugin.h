// Loads KWZ.dll as DBPro does: LoadLibraryA, the rows 1..1000 read with
// LoadStringA into a 255-byte buffer and split on "%", every decorated name
// resolved with GetProcAddress, and commands called cdecl with 32-bit words.
// KWZ.dll's import of MessageBoxA is patched so that error boxes are recorded
// instead of shown. Every Plugin is a fresh load with a fresh host.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "command_row.h"

namespace kwz_wine {

using kwz_rows::Row;
using kwz_rows::bitsOf;
using kwz_rows::floatOf;

struct ErrorBox {
    bool hasOwner;
    std::string text;
    std::string caption;
    unsigned type;
};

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
        const char letters[] = {kwz_rows::letterOf(args)..., '\0'};
        uint32_t words[] = {kwz_rows::wordOf(args)..., 0u};
        return invoke(name, letters, words, sizeof...(Args));
    }
    template <typename... Args>
    float callF(const char* name, Args... args) {
        return floatOf(call(name, args...));
    }

private:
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
