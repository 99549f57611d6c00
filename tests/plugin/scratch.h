// Files the plug-in tests save go to this build's own scratch folder: a
// shared temporary folder is also written by the runs of other builds.
#pragma once

#include <sys/stat.h>

#include <string>

namespace kwz_test {

inline std::string scratchPath(const std::string& name) {
    mkdir(KWZ_PLUGIN_SCRATCH_DIR, 0755);
    return std::string(KWZ_PLUGIN_SCRATCH_DIR) + "/" + name;
}

}  // namespace kwz_test
