// The --trace file: one CSV line per object per frame, with the object's
// position and angles as the host holds them after that frame's sync.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "scene.h"

namespace kwzrun {

class TraceWriter {
public:
    ~TraceWriter();
    bool open(const std::string& path);
    void write(int frame, const std::vector<ObjectState>& scene);
    bool close();  // false when a write failed

private:
    std::FILE* file_ = nullptr;
    bool ok_ = true;
};

// Four decimals, and never "-0.0000", so traces compare as text.
std::string formatCoordinate(float v);

}  // namespace kwzrun
