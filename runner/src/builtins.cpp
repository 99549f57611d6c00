#include "builtins.h"

#include <cmath>

#include "machine.h"

namespace kwzrun {
namespace {

using Args = const std::vector<Value>&;

// Double precision inside, one rounding to float at the end: the result is
// then the same on every C library.
constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerDegree = kPi / 180.0;

bool give(Value& result, Value v) {
    result = std::move(v);
    return true;
}

float degreesIn(double (*f)(double), float degrees) { return static_cast<float>(f(degrees * kRadiansPerDegree)); }

bool sinOf(Machine&, Args a, Value& r) { return give(r, Value::ofFloat(degreesIn(std::sin, a[0].f))); }
bool cosOf(Machine&, Args a, Value& r) { return give(r, Value::ofFloat(degreesIn(std::cos, a[0].f))); }
bool tanOf(Machine&, Args a, Value& r) { return give(r, Value::ofFloat(degreesIn(std::tan, a[0].f))); }

bool atan2Of(Machine&, Args a, Value& r) {
    r = Value::ofFloat(static_cast<float>(std::atan2(double(a[0].f), double(a[1].f)) / kRadiansPerDegree));
    return true;
}

bool sqrtOf(Machine&, Args a, Value& r) { return give(r, Value::ofFloat(static_cast<float>(std::sqrt(double(a[0].f))))); }

bool absInt(Machine&, Args a, Value& r) {
    r = Value::ofInt(a[0].i < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a[0].i)) : a[0].i);
    return true;
}
bool absFloat(Machine&, Args a, Value& r) { return give(r, Value::ofFloat(std::fabs(a[0].f))); }
bool intOf(Machine&, Args a, Value& r) { return give(r, Value::ofInt(truncateToInt(a[0].f))); }
bool strInt(Machine&, Args a, Value& r) { return give(r, Value::ofString(formatInt(a[0].i))); }
bool strFloat(Machine&, Args a, Value& r) { return give(r, Value::ofString(formatFloat(a[0].f))); }

// rnd(n) is a whole number from 0 to n.
bool rndOf(Machine& m, Args a, Value& r) {
    uint32_t draw = m.nextRandom();
    r = Value::ofInt(a[0].i <= 0 ? 0 : static_cast<int32_t>(draw % (static_cast<uint32_t>(a[0].i) + 1u)));
    return true;
}

bool randomize(Machine& m, Args a, Value&) {
    m.seedRandom(static_cast<uint32_t>(a[0].i));
    return true;
}

bool timerOf(Machine& m, Args, Value& r) { return give(r, Value::ofInt(m.timerMilliseconds())); }

// DBPro colours are 0xAARRGGBB with an opaque alpha.
bool rgbOf(Machine&, Args a, Value& r) {
    uint32_t colour = 0xFF000000u | (static_cast<uint32_t>(a[0].i) & 0xFF) << 16 |
                      (static_cast<uint32_t>(a[1].i) & 0xFF) << 8 | (static_cast<uint32_t>(a[2].i) & 0xFF);
    r = Value::ofInt(static_cast<int32_t>(colour));
    return true;
}

}  // namespace

void addLanguageFunctions(Catalog& catalog) {
    catalog.add(nativeRow("sin[", "FF", sinOf));
    catalog.add(nativeRow("cos[", "FF", cosOf));
    catalog.add(nativeRow("tan[", "FF", tanOf));
    catalog.add(nativeRow("atan2[", "FFF", atan2Of));
    catalog.add(nativeRow("sqrt[", "FF", sqrtOf));
    catalog.add(nativeRow("abs[", "FF", absFloat));
    catalog.add(nativeRow("abs[", "LL", absInt));
    catalog.add(nativeRow("int[", "LF", intOf));
    catalog.add(nativeRow("str$[", "SF", strFloat));
    catalog.add(nativeRow("str$[", "SL", strInt));
    catalog.add(nativeRow("rnd[", "LL", rndOf));
    catalog.add(nativeRow("randomize", "L", randomize));
    catalog.add(nativeRow("timer[", "L", timerOf));
    catalog.add(nativeRow("rgb[", "LLLL", rgbOf));
}

}  // namespace kwzrun
