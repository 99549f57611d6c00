#include "value.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace kwzrun {

const char* valueTypeName(ValueType type) {
    switch (type) {
        case ValueType::Int: return "integer";
        case ValueType::Float: return "float";
        case ValueType::String: return "string";
    }
    return "?";
}

int32_t truncateToInt(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int32_t asInt(const Value& v) {
    return v.type == ValueType::Float ? truncateToInt(v.f) : v.i;
}

float asFloat(const Value& v) {
    return v.type == ValueType::Float ? v.f : static_cast<float>(v.i);
}

std::string formatInt(int32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(v));
    return text;
}

std::string formatFloat(float v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(v));
    if (std::strpbrk(text, ".e") == nullptr) std::strcat(text, ".0");
    return text;
}

std::string formatValue(const Value& v) {
    switch (v.type) {
        case ValueType::Int: return formatInt(v.i);
        case ValueType::Float: return formatFloat(v.f);
        case ValueType::String: return v.s;
    }
    return {};
}

}  // namespace kwzrun
