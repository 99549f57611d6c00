// The plug-in as a test drives it: a fresh load per Plugin (host installed
// first, engine violations turned into failures), and commands called by
// name with C++ arguments that pick the row (int -> L, float -> F,
// const char* -> S), as a BASIC program's call would.
#pragma once

#include <string>
#include <vector>

#include "native_loader.h"

namespace kwz_test {

using kwz_native::Row;
using kwz_native::bitsOf;
using kwz_native::floatOf;

class Plugin {
public:
    // installHost false loads the plug-in against the host as the caller
    // left it (for tests of a missing or renamed core library).
    explicit Plugin(bool installHost = true);

    const std::vector<Row>& rows() const { return plugin_.rows(); }
    std::string rowText(int id) const { return plugin_.rowText(id); }

    // Fails the test when no row matches. Returns the raw 32-bit result.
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

    kwz_native::NativePlugin plugin_;
};

// Error box texts shown since the last clear.
std::vector<std::string> errorBoxes();
void clearErrorBoxes();

}  // namespace kwz_test
