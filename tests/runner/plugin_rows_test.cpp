// Reading command-table rows and calling commands by address with 32-bit
// words, as DBPro does.
#include <gtest/gtest.h>

#include <cstring>

#include "cdecl_call.h"
#include "command_row.h"

namespace {

using kwzrun::PluginRow;

// A row is fields parted by %: name, parameter letters, decorated name and, in some rows, a fourth
// field that is not checked here. A [ after the name means the first letter is the result, not a
// parameter: [%LFL% gives result L and parameters FL. The letter 0 stands for no parameters and
// leaves an empty list.
TEST(PluginRowTest, ReadsTheFieldsOfARow) {
    struct Case {
        const char* text;
        const char* name;
        bool returnsValue;
        char result;
        const char* params;
        const char* decorated;
    };
    const Case cases[] = {
        {"KWZ_NewtonCreateSphere[%LFL%?KWZ_NewtonCreateSphere@@YAHMH@Z", "KWZ_NewtonCreateSphere", true, 'L', "FL",
         "?KWZ_NewtonCreateSphere@@YAHMH@Z"},
        {"KWZ_NewtonCreate%0%?KWZ_NewtonCreate@@YAXXZ", "KWZ_NewtonCreate", false, 0, "", "?KWZ_NewtonCreate@@YAXXZ"},
        {"KWZ_SetVector%FFFF%?KWZ_SetVector@@YAXMMMM@Z%x, y, z, w", "KWZ_SetVector", false, 0, "FFFF",
         "?KWZ_SetVector@@YAXMMMM@Z"},
        {"KWZ_GetVersion[%F%?KWZ_GetVersion@@YAKXZ", "KWZ_GetVersion", true, 'F', "", "?KWZ_GetVersion@@YAKXZ"},
        {"KWZ_NewtonTreeCollisionSerialize%LS%?KWZ_NewtonTreeCollisionSerialize@@YAXHPAD@Z",
         "KWZ_NewtonTreeCollisionSerialize", false, 0, "LS", "?KWZ_NewtonTreeCollisionSerialize@@YAXHPAD@Z"},
    };
    for (const Case& c : cases) {
        // Made anew for each row, so a field the parser left unset cannot pass on the value from
        // the row before.
        PluginRow row;
        std::string reason;
        ASSERT_TRUE(kwzrun::parsePluginRow(c.text, row, reason)) << c.text << ": " << reason;
        EXPECT_EQ(row.name, c.name);
        EXPECT_EQ(row.returnsValue, c.returnsValue) << c.text;
        EXPECT_EQ(row.resultLetter, c.result) << c.text;
        EXPECT_EQ(row.paramLetters, c.params) << c.text;
        EXPECT_EQ(row.decoratedName, c.decorated) << c.text;
    }
}

// Each row here must give both false and a reason; the fields of the row are not looked at after a
// refusal.
TEST(PluginRowTest, RefusesRowsItCannotCall) {
    const char* bad[] = {
        "KWZ_A",                   // one field
        "KWZ_A%L",                 // two fields
        "KWZ_A%L%?a%b%c",          // five fields
        "%L%?a",                   // no name
        "KWZ_A[%%?a",              // a result without its letter
        "KWZ_A[%SL%?a",            // a string result
        "KWZ_A%LQ%?a",             // an unknown letter
        "KWZ_A%L%",                // no function name
    };
    for (const char* text : bad) {
        PluginRow row;
        std::string reason;
        EXPECT_FALSE(kwzrun::parsePluginRow(text, row, reason)) << text;
        EXPECT_FALSE(reason.empty()) << text;
    }
}

extern "C" {
uint32_t noArguments() { return 77; }
// Returns the bits of the half as an integer, because callCdecl hands back the integer result
// register; under 32-bit cdecl a float result would come back in a floating-point register.
uint32_t halfOf(float f) {
    float half = f / 2.0f;
    uint32_t bits;
    std::memcpy(&bits, &half, sizeof bits);
    return bits;
}
// The arguments from d to p have weights of their own, 2 to 14, and the string length counts by
// the thousand, so a lost or misread word shows in the sum.
uint32_t weightedSum(int a, float b, const char* c, int d, int e, int f, int g, int h, int i, int j, int k, int l, int m,
                     int n, int o, int p) {
    return static_cast<uint32_t>(a + static_cast<int>(b) + static_cast<int>(std::strlen(c)) * 1000 + d * 2 + e * 3 +
                                 f * 4 + g * 5 + h * 6 + i * 7 + j * 8 + k * 9 + l * 10 + m * 11 + n * 12 + o * 13 +
                                 p * 14);
}
}

TEST(CdeclCallTest, PassesWordsAndReturnsTheResultRegister) {
    EXPECT_EQ(kwzrun::callCdecl(reinterpret_cast<void*>(&noArguments), nullptr, 0), 77u);

    float three = 3.0f;
    uint32_t word;
    // A float travels as its bit pattern: 3.0f is the word 0x40400000, where a plain cast would
    // pass 3.
    std::memcpy(&word, &three, sizeof word);
    uint32_t result = kwzrun::callCdecl(reinterpret_cast<void*>(&halfOf), &word, 1);
    float half;
    std::memcpy(&half, &result, sizeof half);
    EXPECT_EQ(half, 1.5f);

    const char* text = "abcd";
    float two = 2.0f;
    uint32_t words[16];
    words[0] = 1;
    std::memcpy(&words[1], &two, 4);
    // A pointer fits in one word only in a 32-bit build.
    words[2] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text));
    for (int i = 3; i < 16; ++i) words[i] = 1;
    // 1 + 2 + 4 * 1000 + (2 + 3 + ... + 14)
    EXPECT_EQ(kwzrun::callCdecl(reinterpret_cast<void*>(&weightedSum), words, 16), 1u + 2u + 4000u + 104u);
}

}  // namespace
