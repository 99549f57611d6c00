// A small test framework for the Wine test host: cases register themselves
// by name, ctest runs one case per process, and a failed check reports its
// file, line and both values without stopping the case.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace wine_test {

using TestFunction = void (*)();

struct Registrar {
    Registrar(const char* name, TestFunction function);
};

void fail(const char* file, int line, const std::string& message);

// Words print in hex as well, since most checks here compare bit patterns.
inline std::string show(uint32_t value) {
    std::ostringstream s;
    s << "0x" << std::hex << std::uppercase << value << std::dec << " (" << value << ")";
    return s.str();
}
inline std::string show(const std::string& value) { return "\"" + value + "\""; }
inline std::string show(const char* value) { return value != nullptr ? show(std::string(value)) : "null"; }
template <typename T>
std::string show(const T& value) {
    std::ostringstream s;
    s << value;
    return s.str();
}
template <typename T>
std::string show(const std::vector<T>& values) {
    std::string s = "{";
    for (const T& v : values) s += (s.size() > 1 ? ", " : "") + show(v);
    return s + "}";
}

template <typename A, typename B>
bool checkEqual(const A& actual, const B& expected, const char* actualText, const char* expectedText,
                const char* file, int line) {
    if (actual == expected) return true;
    fail(file, line,
         std::string(actualText) + " == " + expectedText + "\n    actual:   " + show(actual) +
             "\n    expected: " + show(expected));
    return false;
}

}  // namespace wine_test

#define WINE_TEST(name)                                                         \
    static void name();                                                         \
    static const wine_test::Registrar name##Registrar(#name, &name);            \
    static void name()

#define FAIL(message) wine_test::fail(__FILE__, __LINE__, (message))
#define EXPECT_TRUE(condition) \
    ((condition) ? true : (wine_test::fail(__FILE__, __LINE__, "expected: " #condition), false))
#define EXPECT_EQ(actual, expected) \
    wine_test::checkEqual((actual), (expected), #actual, #expected, __FILE__, __LINE__)
// The ASSERT forms end the case: what follows would only report the same fault again.
#define ASSERT_TRUE(condition) \
    do {                       \
        if (!EXPECT_TRUE(condition)) return; \
    } while (0)
#define ASSERT_EQ(actual, expected) \
    do {                            \
        if (!EXPECT_EQ(actual, expected)) return; \
    } while (0)
