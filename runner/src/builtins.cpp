/*
 * Implements the language's built-in functions as small native handlers and registers them in the
 * catalog under their names and type letters. A handler receives the machine, the arguments and a
 * result slot, and returns false when the call failed. It reads .f, .i or .s without checking the
 * type, so the letters in addLanguageFunctions must agree with the fields it uses. The handlers
 * keep no state: random numbers, the timer and open files belong to the Machine.
 */
#include "builtins.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/trig.h"
#include "machine.h"

namespace kwzrun {
namespace {

using Args = const std::vector<Value>&;

// DBPro turns degrees into radians in single precision, so cos(60) is
// 0.49999997 there; the sine and cosine themselves are the engine's, the
// same on every platform.
constexpr double kPi = 3.14159265358979323846;
constexpr float kRadiansPerDegree = static_cast<float>(kPi / 180.0);
constexpr double kDegreesPerRadian = 180.0 / kPi;

float radians(float degrees) { return degrees * kRadiansPerDegree; }
// The product is formed in double and rounded once, unlike the way in, where the rounding to
// single precision is wanted.
float degreesOf(double radiansValue) { return static_cast<float>(radiansValue * kDegreesPerRadian); }

bool give(Value& result, Value v) {
    result = std::move(v);
    return true;
}
// An invalid operation gives the processor's default NaN, which DBPro prints
// as -1.#IND, whatever NaN the C library made.
bool giveFloat(Value& result, double v) {
    // The minus sets the sign bit of the NaN, which is what tells the two printed forms apart.
    return give(result, Value::ofFloat(std::isnan(v) ? -std::numeric_limits<float>::quiet_NaN() : static_cast<float>(v)));
}

bool sinOf(Machine&, Args a, Value& r) { return give(r, Value::ofFloat(engine::trig::sin(radians(a[0].f)))); }
bool cosOf(Machine&, Args a, Value& r) { return give(r, Value::ofFloat(engine::trig::cos(radians(a[0].f)))); }
// The angle is converted in single precision like that of sin and cos, but the tangent itself is
// computed in double.
bool tanOf(Machine&, Args a, Value& r) { return giveFloat(r, std::tan(double(radians(a[0].f)))); }
// An argument outside -1 to 1 makes asin and acos return NaN, which is why these go through
// giveFloat. sqrt of a negative number takes the same path.
bool asinOf(Machine&, Args a, Value& r) { return giveFloat(r, std::asin(double(a[0].f)) * kDegreesPerRadian); }
bool acosOf(Machine&, Args a, Value& r) { return giveFloat(r, std::acos(double(a[0].f)) * kDegreesPerRadian); }
bool atanOf(Machine&, Args a, Value& r) { return giveFloat(r, std::atan(double(a[0].f)) * kDegreesPerRadian); }
// atanfull(x, y): the angle of the direction (x, y) from the y axis, as
// newxvalue and newzvalue turn angles into x and z.
bool atanfullOf(Machine&, Args a, Value& r) {
    // x is passed first, so the angle counts from the y axis: (0, 1) gives 0 and (1, 0) gives
    // about 90.
    return give(r, Value::ofFloat(degreesOf(engine::trig::atan2(a[0].f, a[1].f))));
}
bool expOf(Machine&, Args a, Value& r) { return giveFloat(r, std::exp(double(a[0].f))); }
bool sqrtOf(Machine&, Args a, Value& r) { return giveFloat(r, std::sqrt(double(a[0].f))); }
bool floorOf(Machine&, Args a, Value& r) { return give(r, Value::ofFloat(std::floor(a[0].f))); }
bool ceilOf(Machine&, Args a, Value& r) { return give(r, Value::ofFloat(std::ceil(a[0].f))); }
bool hcosOf(Machine&, Args a, Value& r) { return giveFloat(r, std::cosh(double(a[0].f))); }
bool hsinOf(Machine&, Args a, Value& r) { return giveFloat(r, std::sinh(double(a[0].f))); }
bool htanOf(Machine&, Args a, Value& r) { return giveFloat(r, std::tanh(double(a[0].f))); }

// An angle in [0, 360).
float wrapped(float degrees) {
    // fmod keeps the sign of its first argument, hence the correction: 725 gives 5, while -90
    // stays -90 and becomes 270.
    float w = std::fmod(degrees, 360.0f);
    return w < 0.0f ? w + 360.0f : w;
}
bool wrapvalueOf(Machine&, Args a, Value& r) { return give(r, Value::ofFloat(wrapped(a[0].f))); }
// curvevalue(destination, current, speed): a step of 1/speed of the way.
bool curvevalueOf(Machine&, Args a, Value& r) {
    // A speed below 1 counts as 1, which avoids a division by zero and a step past the
    // destination. curvevalue(100, 0, 4) gives 25.
    float speed = a[2].f < 1.0f ? 1.0f : a[2].f;
    return give(r, Value::ofFloat(a[1].f + (a[0].f - a[1].f) / speed));
}
// curveangle: the same along the shorter way round, wrapped.
bool curveangleOf(Machine&, Args a, Value& r) {
    float speed = a[2].f < 1.0f ? 1.0f : a[2].f;
    // Both angles are wrapped first, so the difference lies between -360 and 360 and one
    // correction is enough. From 350 to 10 it is -340, which becomes 20; at speed 4 the step is 5
    // and the result 355. At speed 1 the sum is 370, so the outer wrap is needed to give 10.
    float difference = wrapped(a[0].f) - wrapped(a[1].f);
    if (difference > 180.0f) difference -= 360.0f;
    if (difference < -180.0f) difference += 360.0f;
    return give(r, Value::ofFloat(wrapped(wrapped(a[1].f) + difference / speed)));
}
// Arguments are the old coordinate, the angle and the distance. An angle of 90 moves the whole
// distance along x: (10, 90, 5) gives about 15.
bool newxvalueOf(Machine&, Args a, Value& r) {
    return give(r, Value::ofFloat(a[0].f + engine::trig::sin(radians(a[1].f)) * a[2].f));
}
bool newyvalueOf(Machine&, Args a, Value& r) {
    // The sine is subtracted, so a positive angle lowers y: (10, 90, 5) gives about 5.
    return give(r, Value::ofFloat(a[0].f - engine::trig::sin(radians(a[1].f)) * a[2].f));
}
bool newzvalueOf(Machine&, Args a, Value& r) {
    // z uses the cosine, so at angle 0 the whole distance goes into z and none into x.
    return give(r, Value::ofFloat(a[0].f + engine::trig::cos(radians(a[1].f)) * a[2].f));
}

bool absInt(Machine&, Args a, Value& r) {
    // Negated as unsigned because -2147483648 has no positive counterpart and signed negation
    // would overflow; that value comes back unchanged.
    r = Value::ofInt(a[0].i < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a[0].i)) : a[0].i);
    return true;
}
bool absFloat(Machine&, Args a, Value& r) { return give(r, Value::ofFloat(std::fabs(a[0].f))); }
bool intOf(Machine&, Args a, Value& r) { return give(r, Value::ofInt(truncateToInt(a[0].f))); }
bool strInt(Machine&, Args a, Value& r) { return give(r, Value::ofString(formatInt(a[0].i))); }
bool strDword(Machine&, Args a, Value& r) { return give(r, Value::ofString(formatDword(a[0].i))); }
bool strFloat(Machine&, Args a, Value& r) { return give(r, Value::ofString(formatFloat(a[0].f))); }
bool strFixed(Machine&, Args a, Value& r) { return give(r, Value::ofString(formatFixed(a[0].f, a[1].i))); }

// val reads the longest number at the start of the text; 0 when there is none.
bool valOf(Machine&, Args a, Value& r) {
    float v = 0.0f;
    // sscanf returns 1 only when it converted a number, so "12.5km" gives 12.5, and both "km" and
    // an empty text give 0.
    if (std::sscanf(a[0].s.c_str(), "%f", &v) != 1) v = 0.0f;
    return give(r, Value::ofFloat(v));
}
bool lenOf(Machine&, Args a, Value& r) { return give(r, Value::ofInt(static_cast<int32_t>(a[0].s.size()))); }

// Limits a count to 0 through size. The sign is tested before the cast, since a negative count
// would turn into a huge size_t.
size_t clampCount(int32_t n, size_t size) { return n <= 0 ? 0 : static_cast<size_t>(n) > size ? size : static_cast<size_t>(n); }
bool leftOf(Machine&, Args a, Value& r) { return give(r, Value::ofString(a[0].s.substr(0, clampCount(a[1].i, a[0].s.size())))); }
bool rightOf(Machine&, Args a, Value& r) {
    size_t n = clampCount(a[1].i, a[0].s.size());
    // The clamped n is at most the length, so the subtraction cannot wrap; right$("abc", 5) starts
    // at 0 and returns the whole text.
    return give(r, Value::ofString(a[0].s.substr(a[0].s.size() - n)));
}
// mid$(text, n) is the one character at position n, counted from 1.
bool midOf(Machine&, Args a, Value& r) {
    // The lower bound is tested first, so the cast sees positive numbers only. Position 0 or one
    // past the end gives an empty string.
    bool inside = a[1].i >= 1 && static_cast<size_t>(a[1].i) <= a[0].s.size();
    return give(r, Value::ofString(inside ? a[0].s.substr(static_cast<size_t>(a[1].i) - 1, 1) : ""));
}
std::string mapped(std::string s, int (*f)(int)) {
    // toupper and tolower accept only unsigned char values and EOF; a byte above 127 could
    // otherwise reach them as a negative number.
    for (char& c : s) c = static_cast<char>(f(static_cast<unsigned char>(c)));
    return s;
}
bool upperOf(Machine&, Args a, Value& r) { return give(r, Value::ofString(mapped(a[0].s, ::toupper))); }
bool lowerOf(Machine&, Args a, Value& r) { return give(r, Value::ofString(mapped(a[0].s, ::tolower))); }
bool chrOf(Machine&, Args a, Value& r) {
    // Only the low byte counts, so 321 gives the same "A" as 65. A zero byte gives an empty
    // string, not a string holding a null character.
    char c = static_cast<char>(a[0].i & 0xFF);
    return give(r, Value::ofString(c == '\0' ? std::string() : std::string(1, c)));
}
bool ascOf(Machine&, Args a, Value& r) {
    // Read as unsigned, so the code lies between 0 and 255 even where char is signed. An empty
    // text gives 0.
    return give(r, Value::ofInt(a[0].s.empty() ? 0 : static_cast<unsigned char>(a[0].s[0])));
}
bool hexOf(Machine&, Args a, Value& r) {
    char text[16];
    // Negative numbers show their 32-bit pattern, so -1 gives FFFFFFFF. That is the longest
    // result, eight digits, and fits the buffer.
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(a[0].i));
    return give(r, Value::ofString(text));
}
bool binOf(Machine&, Args a, Value& r) {
    // The result is a percent sign and then 32 digits, highest bit first, with leading zeros kept.
    std::string text = "%";
    for (int bit = 31; bit >= 0; --bit) text += (static_cast<uint32_t>(a[0].i) >> bit) & 1u ? '1' : '0';
    return give(r, Value::ofString(text));
}
bool spaceOf(Machine& m, Args a, Value& r) {
    // The limit is checked before the string is built, so an oversized request fails without
    // allocating. Zero or a negative count gives an empty string.
    if (a[0].i > 1000000) return m.failNumbered(107, "a string would be longer than 1000000 characters");
    return give(r, Value::ofString(std::string(a[0].i > 0 ? static_cast<size_t>(a[0].i) : 0, ' ')));
}

// rnd(n) is a whole number from 0 to n.
bool rndOf(Machine& m, Args a, Value& r) {
    // A number is drawn even when n is 0 or less, so each call uses up one draw. For n = 5 a draw
    // of 17 gives 17 % 6 = 5; the addition is unsigned, so the largest n does not overflow.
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
    // Each part is cut to its low eight bits, so 256 counts as 0. rgb(255, 128, 0) gives
    // 0xFFFF8000, which is negative as a signed integer because of the alpha.
    uint32_t colour = 0xFF000000u | (static_cast<uint32_t>(a[0].i) & 0xFF) << 16 |
                      (static_cast<uint32_t>(a[1].i) & 0xFF) << 8 | (static_cast<uint32_t>(a[2].i) & 0xFF);
    r = Value::ofInt(static_cast<int32_t>(colour));
    return true;
}
// Shift is the position of the part in the colour: 16 for red, 8 for green, 0 for blue. From
// 0xFFFF8000 the green part is 0x80, or 128.
template <int Shift>
bool rgbPart(Machine&, Args a, Value& r) {
    return give(r, Value::ofInt(static_cast<int32_t>((static_cast<uint32_t>(a[0].i) >> Shift) & 0xFF)));
}

bool openToWrite(Machine& m, Args a, Value&) { return m.openFile(a[0].i, a[1].s, true); }
bool openToRead(Machine& m, Args a, Value&) { return m.openFile(a[0].i, a[1].s, false); }
bool writeString(Machine& m, Args a, Value&) { return m.writeLine(a[0].i, a[1].s); }
bool closeFile(Machine& m, Args a, Value&) { return m.closeFile(a[0].i); }
bool fileEnd(Machine& m, Args a, Value& r) {
    int32_t atEnd = 0;
    // On failure the result is left untouched and false is passed on to the caller.
    if (!m.fileAtEnd(a[0].i, atEnd)) return false;
    return give(r, Value::ofInt(atEnd));
}
bool fileExist(Machine&, Args a, Value& r) {
    // Existence is tested by opening the file for reading, so one that cannot be opened also
    // counts as missing.
    std::FILE* file = std::fopen(a[0].s.c_str(), "rb");
    if (file != nullptr) std::fclose(file);
    return give(r, Value::ofInt(file != nullptr ? 1 : 0));
}
// As in DBPro, deleting a file that is not there is no error.
bool deleteFile(Machine&, Args a, Value&) {
    // The result of remove is ignored, so other failures, such as a file in use, pass silently as
    // well.
    std::remove(a[0].s.c_str());
    return true;
}

}  // namespace

// A name ending in "[" is a function: its first letter is the result type and the rest are the
// parameters. Without the bracket all letters are parameters. F is read from .f, L and D from .i,
// S from .s. Order matters among rows of one name, since chooseRow lets the later one win a tie.
void addLanguageFunctions(Catalog& catalog) {
    catalog.add(nativeRow("sin[", "FF", sinOf));
    catalog.add(nativeRow("cos[", "FF", cosOf));
    catalog.add(nativeRow("tan[", "FF", tanOf));
    catalog.add(nativeRow("asin[", "FF", asinOf));
    catalog.add(nativeRow("acos[", "FF", acosOf));
    catalog.add(nativeRow("atan[", "FF", atanOf));
    catalog.add(nativeRow("atanfull[", "FFF", atanfullOf));
    catalog.add(nativeRow("exp[", "FF", expOf));
    catalog.add(nativeRow("sqrt[", "FF", sqrtOf));
    catalog.add(nativeRow("floor[", "FF", floorOf));
    catalog.add(nativeRow("ceil[", "FF", ceilOf));
    catalog.add(nativeRow("hcos[", "FF", hcosOf));
    catalog.add(nativeRow("hsin[", "FF", hsinOf));
    catalog.add(nativeRow("htan[", "FF", htanOf));
    catalog.add(nativeRow("wrapvalue[", "FF", wrapvalueOf));
    catalog.add(nativeRow("curvevalue[", "FFFF", curvevalueOf));
    catalog.add(nativeRow("curveangle[", "FFFF", curveangleOf));
    catalog.add(nativeRow("newxvalue[", "FFFF", newxvalueOf));
    catalog.add(nativeRow("newyvalue[", "FFFF", newyvalueOf));
    catalog.add(nativeRow("newzvalue[", "FFFF", newzvalueOf));
    // An integer matches the second row exactly. A dword has no row of its own and scores 9 there
    // against 8 here, so it also takes the integer version.
    catalog.add(nativeRow("abs[", "FF", absFloat));
    catalog.add(nativeRow("abs[", "LL", absInt));
    catalog.add(nativeRow("int[", "LF", intOf));
    catalog.add(nativeRow("str$[", "SF", strFloat));
    catalog.add(nativeRow("str$[", "SL", strInt));
    catalog.add(nativeRow("str$[", "SD", strDword));
    // Told apart from the other str$ rows by its second argument, the one passed on to
    // formatFixed.
    catalog.add(nativeRow("str$[", "SFL", strFixed));
    catalog.add(nativeRow("val[", "FS", valOf));
    catalog.add(nativeRow("len[", "LS", lenOf));
    catalog.add(nativeRow("left$[", "SSL", leftOf));
    catalog.add(nativeRow("right$[", "SSL", rightOf));
    catalog.add(nativeRow("mid$[", "SSL", midOf));
    catalog.add(nativeRow("upper$[", "SS", upperOf));
    catalog.add(nativeRow("lower$[", "SS", lowerOf));
    catalog.add(nativeRow("chr$[", "SL", chrOf));
    catalog.add(nativeRow("asc[", "LS", ascOf));
    catalog.add(nativeRow("hex$[", "SL", hexOf));
    catalog.add(nativeRow("bin$[", "SL", binOf));
    catalog.add(nativeRow("space$[", "SL", spaceOf));
    catalog.add(nativeRow("rnd[", "LL", rndOf));
    catalog.add(nativeRow("randomize", "L", randomize));
    catalog.add(nativeRow("timer[", "L", timerOf));
    catalog.add(nativeRow("rgb[", "LLLL", rgbOf));
    catalog.add(nativeRow("rgbr[", "LL", rgbPart<16>));
    catalog.add(nativeRow("rgbg[", "LL", rgbPart<8>));
    catalog.add(nativeRow("rgbb[", "LL", rgbPart<0>));
    catalog.add(nativeRow("open to write", "LS", openToWrite));
    catalog.add(nativeRow("open to read", "LS", openToRead));
    catalog.add(nativeRow("write string", "LS", writeString));
    catalog.add(nativeRow("close file", "L", closeFile));
    catalog.add(nativeRow("file end[", "LL", fileEnd));
    catalog.add(nativeRow("file exist[", "LS", fileExist));
    catalog.add(nativeRow("delete file", "S", deleteFile));
}

}  // namespace kwzrun
