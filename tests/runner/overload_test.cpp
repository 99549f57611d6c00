// Choosing among the rows of one name: counts must match, each argument
// scores 10 for its own type and 8 across integer and float, strings never
// convert, the best total wins and a tie goes to the row registered later.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog.h"
#include "program_harness.h"

namespace {

using kwzrun::Catalog;
using kwzrun::CommandRow;
using kwzrun::ValueType;
constexpr ValueType I = ValueType::Int, F = ValueType::Float, S = ValueType::String;

CommandRow row(const char* name, const char* letters) { return kwzrun::nativeRow(name, letters, nullptr); }

// The rows of a name, registered in the order given; the answer is the
// index of the chosen row, or -1 for none.
struct ChoiceCase {
    std::vector<const char*> letters;
    std::vector<ValueType> args;
    bool wantValue;
    int chosen;
};

class ChooseRowTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseRowTest, PicksTheBestFit) {
    const ChoiceCase& c = GetParam();
    Catalog catalog;
    for (const char* letters : c.letters) {
        bool value = letters[0] == '[';
        catalog.add(row(value ? "cmd[" : "cmd", value ? letters + 1 : letters));
    }
    const std::vector<CommandRow>& rows = *catalog.find("cmd");
    const CommandRow* chosen = kwzrun::chooseRow(rows, c.args, c.wantValue);
    EXPECT_EQ(chosen == nullptr ? -1 : static_cast<int>(chosen - rows.data()), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Overloads, ChooseRowTest,
    testing::Values(
        // The four forms of a vector setter: register and components.
        ChoiceCase{{"FFFF", "LFFFF", "LFFF", "FFF"}, {I, F, F, F}, false, 2},
        ChoiceCase{{"FFFF", "LFFFF", "LFFF", "FFF"}, {F, F, F, F}, false, 0},
        ChoiceCase{{"FFFF", "LFFFF", "LFFF", "FFF"}, {I, I, I}, false, 3},
        ChoiceCase{{"FFFF", "LFFFF", "LFFF", "FFF"}, {I, I}, false, -1},
        // Equal totals: the later row wins, whichever order they came in.
        ChoiceCase{{"LF", "FL"}, {I, I}, false, 1},
        ChoiceCase{{"FL", "LF"}, {I, I}, false, 1},
        // An exact fit beats a later converted one.
        ChoiceCase{{"L", "F"}, {I}, false, 0},
        // Strings fit only string parameters.
        ChoiceCase{{"L", "F"}, {S}, false, -1},
        ChoiceCase{{"L", "S"}, {S}, false, 1},
        ChoiceCase{{"S"}, {I}, false, -1},
        // In an expression only rows with a result count.
        ChoiceCase{{"[LL", "L"}, {I}, true, 0},
        ChoiceCase{{"L"}, {I}, true, -1},
        ChoiceCase{{"0", "[F"}, {}, true, 1}));

// The chosen row is called with its own types: an integer argument reaches
// a float parameter as a float, and the result comes back typed.
TEST(OverloadCallTest, ArgumentsArriveConvertedToTheChosenRow) {
    kwzrun_test::ProgramHarness harness;
    harness.catalog.add(kwzrun::nativeRow("describe$[", "SFF", [](kwzrun::Machine&, const std::vector<kwzrun::Value>& a,
                                                                  kwzrun::Value& r) {
        r = kwzrun::Value::ofString("floats " + kwzrun::formatFloat(a[0].f) + " " + kwzrun::formatFloat(a[1].f));
        return true;
    }));
    harness.catalog.add(kwzrun::nativeRow("describe$[", "SLL", [](kwzrun::Machine&, const std::vector<kwzrun::Value>& a,
                                                                  kwzrun::Value& r) {
        r = kwzrun::Value::ofString("integers " + kwzrun::formatInt(a[0].i) + " " + kwzrun::formatInt(a[1].i));
        return true;
    }));
    auto outcome = harness.run("print describe$(1, 2)\nprint describe$(1.5, 2)\nprint describe$(2.7, 3.5)");
    ASSERT_TRUE(outcome.parsed) << outcome.error.message;
    // (1.5, 2) scores 18 on both rows; the later (integer) row wins and
    // 1.5 is truncated on the way in.
    EXPECT_EQ(outcome.output, "integers 1 2\nintegers 1 2\nfloats 2.70000004768 3.5\n");
}

TEST(CatalogTest, MultiWordNamesMatchLongestFirst) {
    kwzrun_test::ProgramHarness harness;
    harness.catalog.add(kwzrun::nativeRow("sync", "0", [](kwzrun::Machine& m, const std::vector<kwzrun::Value>&,
                                                          kwzrun::Value&) {
        m.out() << "sync ";
        return true;
    }));
    harness.catalog.add(kwzrun::nativeRow("sync rate", "L", [](kwzrun::Machine& m, const std::vector<kwzrun::Value>& a,
                                                               kwzrun::Value&) {
        m.out() << "rate " << a[0].i << " ";
        return true;
    }));
    harness.catalog.add(kwzrun::nativeRow("object position x[", "FL", [](kwzrun::Machine&,
                                                                         const std::vector<kwzrun::Value>& a,
                                                                         kwzrun::Value& r) {
        r = kwzrun::Value::ofFloat(static_cast<float>(a[0].i) * 10.0f);
        return true;
    }));
    auto outcome = harness.run("rate = 5\nsync rate 30 : sync\nSYNC   RATE rate\nprint object position x(2) + rate");
    ASSERT_TRUE(outcome.parsed) << outcome.error.message;
    EXPECT_EQ(outcome.output, "rate 30 sync rate 5 25\n");
}

}  // namespace
