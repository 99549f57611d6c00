// The command table as DBPro reads it: every row letter for letter, every
// row resolving to its command, and the rules of the released compiler.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "plugin_harness.h"

using kwz_test::Plugin;

namespace {

// The expected rows, by string id.
const std::map<int, std::string> kExpectedRows = {
    {101, "KWZ_SetMatrixIdentityMatrix%0%?KWZ_SetMatrixIdentityMatrix@@YAXXZ"},
    {102, "KWZ_SetMatrixMidRow%0%?KWZ_SetMatrixMidRow@@YAXXZ"},
    {103, "KWZ_SetMatrixZeroMatrix%0%?KWZ_SetMatrixZeroMatrix@@YAXXZ"},
    {104, "KWZ_SetVector%FFFF%?KWZ_SetVector@@YAXMMMM@Z%x, y, z, w"},
    {105, "KWZ_GetVector_X[%F%?KWZ_GetVector_X@@YAKXZ"},
    {106, "KWZ_GetVector_Y[%F%?KWZ_GetVector_Y@@YAKXZ"},
    {107, "KWZ_GetVector_Z[%F%?KWZ_GetVector_Z@@YAKXZ"},
    {108, "KWZ_GetVector_W[%F%?KWZ_GetVector_W@@YAKXZ"},
    {109, "KWZ_NewtonCreate%0%?KWZ_NewtonCreate@@YAXXZ"},
    {110, "KWZ_NewtonDestroy%0%?KWZ_NewtonDestroy@@YAXXZ"},
    {112, "KWZ_NewtonSetMinimumFrameRate%F%?KWZ_NewtonSetMinimumFrameRate@@YAXM@Z"},
    {126, "KWZ_GetMatrix%0%?KWZ_GetMatrix@@YAXXZ"},
    {140, "KWZ_SetMatrixPosRow%0%?KWZ_SetMatrixPosRow@@YAXXZ"},
    {141, "KWZ_SetMatrixTopRow%0%?KWZ_SetMatrixTopRow@@YAXXZ"},
    {142, "KWZ_SetMatrixBotRow%0%?KWZ_SetMatrixBotRow@@YAXXZ"},
    {143, "KWZ_NewtonSetEulerAngle%0%?KWZ_NewtonSetEulerAngle@@YAXXZ"},
    {144, "KWZ_SetVectortoRadians%0%?KWZ_SetVectortoRadians@@YAXXZ"},
    {145, "KWZ_SetVector%LFFFF%?KWZ_SetVector@@YAXHMMMM@Z"},
    {146, "KWZ_GetVector_W[%FL%?KWZ_GetVector_W@@YAKH@Z"},
    {147, "KWZ_GetVector_X[%FL%?KWZ_GetVector_X@@YAKH@Z"},
    {148, "KWZ_GetVector_Y[%FL%?KWZ_GetVector_Y@@YAKH@Z"},
    {149, "KWZ_NewtonUpdate%F%?KWZ_NewtonUpdate@@YAXM@Z"},
    {150, "KWZ_SetVectortoRadians%L%?KWZ_SetVectortoRadians@@YAXH@Z"},
    {151, "KWZ_NewtonUpdate%0%?KWZ_NewtonUpdate@@YAXXZ"},
    {152, "KWZ_GetElapsedTimeInSec[%F%?KWZ_GetElapsedTimeInSec@@YAKXZ"},
    {153, "KWZ_GetVersion[%F%?KWZ_GetVersion@@YAKXZ"},
    {157, "KWZ_GetVector_Z[%FL%?KWZ_GetVector_Z@@YAKH@Z"},
    {158, "KWZ_SetVector%LFFF%?KWZ_SetVector@@YAXHMMM@Z"},
    {159, "KWZ_SetVector%FFF%?KWZ_SetVector@@YAXMMM@Z"},
    {178, "KWZ_CalculateMISphereHollow%FF%?KWZ_CalculateMISphereHollow@@YAXMM@Z"},
    {179, "KWZ_CalculateMISphereSolid%FF%?KWZ_CalculateMISphereSolid@@YAXMM@Z"},
    {184, "KWZ_CalculateMIBoxSolid%F%?KWZ_CalculateMIBoxSolid@@YAXM@Z"},
    {185, "KWZ_CalculateMIBoxSolid%FFFF%?KWZ_CalculateMIBoxSolid@@YAXMMMM@Z"},
    {190, "KWZ_CalculateMICubeSolid%FF%?KWZ_CalculateMICubeSolid@@YAXMM@Z"},
    {191, "KWZ_CalculateMICylinderSolid%FFF%?KWZ_CalculateMICylinderSolid@@YAXMMM@Z"},
    {209, "KWZ_SetVectortoDegrees%0%?KWZ_SetVectortoDegrees@@YAXXZ"},
    {210, "KWZ_SetVectortoDegrees%L%?KWZ_SetVectortoDegrees@@YAXH@Z"},
    {211, "KWZ_NewtonGetEulerAngle%0%?KWZ_NewtonGetEulerAngle@@YAXXZ"},
    {265, "KWZ_BuildMatrix%FFFFFF%?KWZ_BuildMatrix@@YAXMMMMMM@Z"},
    {267, "KWZ_NormalizeVector%0%?KWZ_NormalizeVector@@YAXXZ"},
    {268, "KWZ_NormalizeVector%L%?KWZ_NormalizeVector@@YAXH@Z"},
    {272, "KWZ_SetMatrix%0%?KWZ_SetMatrix@@YAXXZ"},
};

}  // namespace

TEST(CommandTable, EveryRowIsExpectedLetterForLetter) {
    Plugin kwz;
    std::map<int, std::string> actual;
    for (int id = 1; id <= 1000; ++id) {
        std::string text = kwz.rowText(id);
        if (!text.empty()) actual[id] = text;
    }
    EXPECT_EQ(actual, kExpectedRows);
}

TEST(CommandTable, EveryRowResolvesToItsOwnCommand) {
    Plugin kwz;
    std::set<void*> functions;
    std::set<std::string> decorated;
    for (const kwz_test::Row& row : kwz.rows()) {
        EXPECT_NE(row.function, nullptr) << row.decorated;
        functions.insert(row.function);
        decorated.insert(row.decorated);
    }
    EXPECT_EQ(functions.size(), kwz.rows().size());
    EXPECT_EQ(decorated.size(), kwz.rows().size());
}

// The released compiler reads ids 1 to 1000 into a 255-byte buffer, stops at
// a row with no "%", an empty name or empty letters, and takes a DLL whose
// lowest string block begins with a 32-character string for a licensed one.
TEST(CommandTable, SatisfiesTheReleasedCompilersReader) {
    Plugin kwz;
    int lowest = 0;
    for (int id = 1; id <= 1000; ++id) {
        std::string text = kwz.rowText(id);
        if (text.empty()) continue;
        if (lowest == 0) lowest = id;
        EXPECT_LT(text.size(), 255u) << id;
        size_t first = text.find('%');
        ASSERT_NE(first, std::string::npos) << id;
        size_t second = text.find('%', first + 1);
        ASSERT_NE(second, std::string::npos) << id;
        EXPECT_GT(first, 0u) << id;
        EXPECT_GT(second, first + 1) << id;
        EXPECT_EQ(text.find('%', second + 1) != std::string::npos, id == 104) << id;
    }
    ASSERT_EQ(lowest, 101);
    // String block 7 holds ids 96..111; its first string is id 96.
    EXPECT_TRUE(kwz.rowText(96).empty());
    EXPECT_NE(kwz.rowText(lowest).size(), 32u);
}
