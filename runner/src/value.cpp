#include "value.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kwzrun {

const char* valueTypeName(ValueType type) {
    switch (type) {
        case ValueType::Int: return "integer";
        case ValueType::Dword: return "dword";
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
    if (v.type == ValueType::Dword) return static_cast<float>(static_cast<uint32_t>(v.i));
    return v.type == ValueType::Float ? v.f : static_cast<float>(v.i);
}

std::string formatInt(int32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(v));
    return text;
}

namespace {

// The exact decimal digits of |v| (a float is m * 2^e, so its expansion is
// finite), rounded to count significant digits with halves away from zero
// as the Windows C runtime rounds them. Returns the decimal exponent of the
// first digit.
int roundedDigits(float v, int count, std::string& digits) {
    int binaryExponent = 0;
    double fraction = std::frexp(std::fabs(static_cast<double>(v)), &binaryExponent);
    uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 24));
    int shift = binaryExponent - 24;  // |v| = mantissa * 2^shift
    // A big number in base 10^9, least significant limb first.
    std::vector<uint32_t> limbs = {static_cast<uint32_t>(mantissa % 1000000000u),
                                   static_cast<uint32_t>(mantissa / 1000000000u)};
    auto multiply = [&](uint32_t by) {
        uint64_t carry = 0;
        for (uint32_t& limb : limbs) {
            uint64_t product = static_cast<uint64_t>(limb) * by + carry;
            limb = static_cast<uint32_t>(product % 1000000000u);
            carry = product / 1000000000u;
        }
        if (carry != 0) limbs.push_back(static_cast<uint32_t>(carry));
    };
    // mantissa * 2^shift = mantissa * 5^-shift / 10^-shift for a negative shift.
    for (int i = 0; i < (shift < 0 ? -shift : shift); ++i) multiply(shift < 0 ? 5u : 2u);
    int decimalShift = shift < 0 ? shift : 0;
    while (limbs.size() > 1 && limbs.back() == 0) limbs.pop_back();
    std::string all = std::to_string(limbs.back());
    for (size_t i = limbs.size() - 1; i-- > 0;) {
        char limb[16];
        std::snprintf(limb, sizeof limb, "%09u", static_cast<unsigned>(limbs[i]));
        all += limb;
    }
    int exponent = static_cast<int>(all.size()) - 1 + decimalShift;
    if (static_cast<int>(all.size()) > count) {
        bool up = all[static_cast<size_t>(count)] >= '5';
        all.resize(static_cast<size_t>(count));
        for (size_t i = all.size(); up && i-- > 0;) {
            up = all[i] == '9';
            all[i] = up ? '0' : static_cast<char>(all[i] + 1);
        }
        if (up) {
            all.insert(all.begin(), '1');
            all.pop_back();
            ++exponent;
        }
    }
    digits = all;
    return exponent;
}

}  // namespace

// DBPro prints a float as the Windows C runtime's "%.12g" of its double:
// twelve significant digits, a three-digit exponent, and the runtime's own
// spellings of infinity and NaN ("1.#INF", "-1.#IND" for the NaN that
// invalid operations make, "1.#QNAN" for the others).
std::string formatFloat(float v) {
    if (std::isnan(v)) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        if (bits == 0xFFC00000u) return "-1.#IND";
        return std::signbit(v) ? "-1.#QNAN" : "1.#QNAN";
    }
    if (std::isinf(v)) return v < 0 ? "-1.#INF" : "1.#INF";
    if (v == 0.0f) return std::signbit(v) ? "-0" : "0";
    std::string digits;
    int exponent = roundedDigits(v, 12, digits);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string shown = std::signbit(v) ? "-" : "";
    if (exponent < -4 || exponent >= 12) {
        shown += digits.substr(0, 1);
        if (digits.size() > 1) shown += "." + digits.substr(1);
        char tail[16];
        std::snprintf(tail, sizeof tail, "e%c%03d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
        return shown + tail;
    }
    if (exponent < 0) return shown + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    size_t whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= whole) return shown + digits + std::string(whole - digits.size(), '0');
    return shown + digits.substr(0, whole) + "." + digits.substr(whole);
}

// str$(v, decimals) as the Windows runtime's "%.*f": the value taken to 17
// significant digits (zeros after them), then rounded to the decimals, each
// time with halves away from zero.
std::string formatFixed(float v, int decimals) {
    if (std::isnan(v) || std::isinf(v)) return formatFloat(v);
    decimals = decimals < 0 ? 0 : decimals > 60 ? 60 : decimals;
    std::string digits;
    int exponent = roundedDigits(v, 17, digits);
    auto digitAt = [&](int power) {
        int index = exponent - power;
        return index >= 0 && index < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(index)] : '0';
    };
    std::string fixed;  // the digits from the highest power down to 10^-decimals
    int top = exponent > 0 ? exponent : 0;
    for (int power = top; power >= -decimals; --power) fixed += digitAt(power);
    bool up = digitAt(-decimals - 1) >= '5';
    for (size_t i = fixed.size(); up && i-- > 0;) {
        up = fixed[i] == '9';
        fixed[i] = up ? '0' : static_cast<char>(fixed[i] + 1);
    }
    if (up) fixed.insert(fixed.begin(), '1');
    size_t whole = fixed.size() - static_cast<size_t>(decimals);
    std::string shown = std::signbit(v) ? "-" : "";
    shown += fixed.substr(0, whole);
    if (decimals > 0) shown += "." + fixed.substr(whole);
    return shown;
}

std::string formatDword(int32_t v) { return std::to_string(static_cast<uint32_t>(v)); }

std::string formatValue(const Value& v) {
    switch (v.type) {
        case ValueType::Int: return formatInt(v.i);
        case ValueType::Dword: return formatDword(v.i);
        case ValueType::Float: return formatFloat(v.f);
        case ValueType::String: return v.s;
    }
    return {};
}

}  // namespace kwzrun
