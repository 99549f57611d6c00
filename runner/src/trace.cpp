/*
 * Writes scenes as CSV text: open puts down the header, write adds a row per object, and close
 * reports the outcome. A failed write or close clears ok_, and later successes do not set it
 * again, so close answers for the whole trace.
 */
#include "trace.h"

#include <cmath>

namespace kwzrun {

std::string formatCoordinate(float v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(v));
    std::string s = text;
    // Tested on the text because -0.00001 is not zero yet still prints as "-0.0000".
    if (s == "-0.0000") s = "0.0000";
    return s;
}

TraceWriter::~TraceWriter() { close(); }

bool TraceWriter::open(const std::string& path) {
    // Binary, so the Windows runner writes the same bytes as the native one.
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) return false;
    ok_ = std::fputs("frame,object,x,y,z,angle_x,angle_y,angle_z\n", file_) >= 0;
    return ok_;
}

void TraceWriter::write(int frame, const std::vector<ObjectState>& scene) {
    if (file_ == nullptr) return;
    for (const ObjectState& o : scene) {
        std::string line = std::to_string(frame) + "," + std::to_string(o.id);
        for (float v : o.position) line += "," + formatCoordinate(v);
        for (float v : o.angles) line += "," + formatCoordinate(v);
        line += "\n";
        if (std::fputs(line.c_str(), file_) < 0) ok_ = false;
    }
}

bool TraceWriter::close() {
    if (file_ != nullptr) {
        if (std::fclose(file_) != 0) ok_ = false;
        file_ = nullptr;
    }
    return ok_;
}

}  // namespace kwzrun
