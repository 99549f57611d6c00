// Loads the native plug-in module the way DBPro loads KWZ.dll: the module
// is loaded (its start-up runs), rows are read by string id, split on "%",
// and each decorated name is resolved to its command.
#pragma once

#include <string>
#include <vector>

#include "command_row.h"

namespace kwz_native {

using kwz_rows::Row;
using kwz_rows::bitsOf;
using kwz_rows::floatOf;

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

    static uint32_t invoke(void* function, const uint32_t* words, int count) {
        return kwz_rows::invoke(function, words, count);
    }

private:
    void* module_ = nullptr;
    std::vector<Row> rows_;
    const char* (*loadString_)(int) = nullptr;
    std::string error_;
};

}  // namespace kwz_native
