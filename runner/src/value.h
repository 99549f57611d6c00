// Values of the BASIC language: 32-bit integers, 32-bit floats and strings,
// as DBPro keeps them.
#pragma once

#include <cstdint>
#include <string>

namespace kwzrun {

// Dword is an integer kept in the same 32 bits and printed unsigned.
enum class ValueType { Int, Float, String, Dword };

const char* valueTypeName(ValueType type);

struct Value {
    ValueType type = ValueType::Int;
    int32_t i = 0;
    float f = 0.0f;
    std::string s;

    static Value ofInt(int32_t v) { Value r; r.type = ValueType::Int; r.i = v; return r; }
    static Value ofFloat(float v) { Value r; r.type = ValueType::Float; r.f = v; return r; }
    static Value ofString(std::string v) { Value r; r.type = ValueType::String; r.s = std::move(v); return r; }
};

// Float to integer as the x86 truncating conversion does it: toward zero,
// and the "integer indefinite" 0x80000000 for NaN and out-of-range values
// (a plain C++ cast would be undefined there).
int32_t truncateToInt(double v);

// Numeric conversions between the two number types; strings never convert.
int32_t asInt(const Value& v);
float asFloat(const Value& v);

// DBPro's text for a number: integers in decimal, floats with twelve
// significant digits as its str$ writes them.
std::string formatInt(int32_t v);
std::string formatDword(int32_t v);
std::string formatFloat(float v);
// str$(v, decimals): a fixed number of decimals.
std::string formatFixed(float v, int decimals);
std::string formatValue(const Value& v);

}  // namespace kwzrun
