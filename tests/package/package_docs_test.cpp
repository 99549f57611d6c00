// The release's editor keywords and help pages against the command table:
// every row has its help entry, every command its keyword line and its page,
// and no page or keyword names a command the table lacks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "resources/command_help.h"
#include "resources/command_table.h"

namespace fs = std::filesystem;

namespace {

// Compares the command table with the help entries compiled in beside it, then with the files a
// generator program writes from them. The first tests need only the tables. The fixture runs the
// generator once into a scratch folder, and its tests read the keyword file and pages found there.
// Names are compared as whole sets, so a missing command fails as surely as an extra one.
std::set<std::string> tableNames() {
    std::set<std::string> names;
    for (int i = 0; i < kwz::kCommandCount; ++i) names.insert(kwz::kCommandTable[i].name);
    return names;
}

// Several rows may share one name, as one command can have several forms; the count is the number
// of forms its keyword hint has to show.
std::map<std::string, int> rowsPerName() {
    std::map<std::string, int> rows;
    for (int i = 0; i < kwz::kCommandCount; ++i) ++rows[kwz::kCommandTable[i].name];
    return rows;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Parameters a row takes: its letters without the result's.
std::size_t parameterCount(const kwz::CommandEntry& entry) {
    // The letters stand between the first two percent signs, and a bracket before the first one
    // means that the first letter is the result. So X[%LFF% takes two parameters and X%LFF% three.
    // The single character 0 means no parameters. The row needs at least one character before its
    // first percent sign.
    std::string row = entry.row.text;
    std::size_t first = row.find('%');
    std::string letters = row.substr(first + 1, row.find('%', first + 1) - first - 1);
    if (letters == "0") return 0;
    return row[first - 1] == '[' ? letters.size() - 1 : letters.size();
}

// Descriptions are separated by bars, so "a|b" counts as two. An empty text has to be handled
// first, as counting bars plus one would give it one parameter.
std::size_t describedCount(const char* parameters) {
    std::string text = parameters;
    if (text.empty()) return 0;
    std::size_t count = 1;
    for (char c : text) count += c == '|' ? 1 : 0;
    return count;
}

TEST(HelpList, EveryRowHasItsEntryDescribingEachParameter) {
    std::vector<int> missing;
    for (int i = 0; i < kwz::kCommandCount; ++i) {
        const kwz::CommandEntry& entry = kwz::kCommandTable[i];
        const kwz::CommandHelp* help = kwz::findCommandHelp(entry.id);
        if (help == nullptr) {
            // Missing entries are collected rather than reported one by one, so a single failure
            // lists them all. Skipping the rest of the loop also keeps the null pointer from being
            // used.
            missing.push_back(entry.id);
            continue;
        }
        EXPECT_EQ(describedCount(help->parameters), parameterCount(entry)) << "row " << entry.id << " " << entry.name;
        EXPECT_STRNE(help->summary, "") << "row " << entry.id;
        EXPECT_STRNE(help->failure, "") << "row " << entry.id;
        bool returnsValue = std::string(entry.row.text).find("[%") != std::string::npos;
        // Fails in both directions: a row that returns a value without a result text, and a result
        // text on a row that returns nothing.
        EXPECT_EQ(returnsValue, *help->result != '\0') << "row " << entry.id << ": a result text exactly when it returns one";
    }
    std::ostringstream list;
    for (int id : missing) list << " " << id;
    EXPECT_TRUE(missing.empty()) << "rows without an entry in plugin/resources/command_help.inc:" << list.str();
}

TEST(HelpList, EachIdHasOneEntryInAKnownSubsystem) {
    const std::set<std::string> subsystems = {"world", "math", "collision", "body", "material", "joint", "ragdoll"};
    std::set<int> seen;
    for (int i = 0; i < kwz::kCommandHelpCount; ++i) {
        // The insertion reports false when the id was already there, which is how a second entry
        // for an id shows up.
        EXPECT_TRUE(seen.insert(kwz::kCommandHelp[i].id).second) << "id " << kwz::kCommandHelp[i].id << " twice";
        EXPECT_EQ(subsystems.count(kwz::kCommandHelp[i].subsystem), 1u) << "id " << kwz::kCommandHelp[i].id;
        EXPECT_TRUE(kwz::kCommandHelp[i].id >= 101 && kwz::kCommandHelp[i].id <= 293) << kwz::kCommandHelp[i].id;
    }
}

class GeneratedDocs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // ctest runs each test in its own process, possibly at the same time.
        out_ = fs::path(KWZ_PACKAGE_SCRATCH_DIR) / ("docs-" + std::to_string(getpid()));
        // Process ids are reused, so a folder left by an earlier run could lend old pages to this
        // one.
        fs::remove_all(out_);
        fs::create_directories(out_);
        // The arguments are the version, the examples folder and the output folder. The paths are
        // quoted because the command goes through a shell.
        std::string command = std::string("\"") + KWZ_GENERATE_HELP + "\" 1.23 \"" + KWZ_EXAMPLES_DIR + "\" \"" +
                              out_.string() + "\"";
        status_ = std::system(command.c_str());
    }

    static void TearDownTestSuite() { fs::remove_all(out_); }

    // A fatal failure in SetUp keeps the test body from running, so a failed generator gives this
    // message instead of many about absent files. The starting value -1 of the status counts as a
    // failure too.
    void SetUp() override { ASSERT_EQ(status_, 0) << "generate_help failed"; }

    static fs::path help() { return out_ / "Help" / "KWZ"; }

    static inline fs::path out_;
    static inline int status_ = -1;
};

TEST_F(GeneratedDocs, EveryCommandHasOneKeywordLineLinkingItsPage) {
    std::ifstream in(out_ / "Editor" / "Keywords" / "KWZ.ini");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // getline removes only the line feed, so the carriage return is still part of the line.
    EXPECT_EQ(line, "[LINKS]\r");
    const std::map<std::string, int> rows = rowsPerName();
    std::set<std::string> keywords;
    while (std::getline(in, line)) {
        ASSERT_FALSE(line.empty() || line.back() != '\r') << "lines end in CR LF: " << line;
        line.pop_back();
        std::size_t first = line.find('=');
        // A line without any equals sign is caught as well: the first search gives npos, adding
        // one wraps to 0, and the second search also fails. Everything after the second sign is
        // the hint, further equals signs included.
        std::size_t second = line.find('=', first + 1);
        ASSERT_NE(second, std::string::npos) << "NAME=page=hint: " << line;
        std::string name = line.substr(0, first);
        std::string page = line.substr(first + 1, second - first - 1);
        std::string hint = line.substr(second + 1);
        EXPECT_TRUE(keywords.insert(name).second) << name << " has two keyword lines";
        // This must be fatal, since rows.at below throws for a name the table lacks.
        ASSERT_EQ(rows.count(name), 1u) << "keyword " << name << " is not a command of the table";
        EXPECT_EQ(page, "KWZ\\commands\\" + name + ".htm");
        std::string pagePath = page;
        // The keyword file uses backslashes, which are ordinary characters in a Linux file name.
        for (char& c : pagePath) c = c == '\\' ? '/' : c;
        EXPECT_TRUE(fs::exists(out_ / "Help" / pagePath)) << page;
        std::size_t forms = 0;
        for (char c : hint) forms += c == '[' ? 1 : 0;
        // Each opening bracket in the hint marks one form. A command with a single form may have a
        // hint without brackets, so zero counts as one, while a name with two rows needs two
        // brackets.
        EXPECT_EQ(std::max<std::size_t>(forms, 1), static_cast<std::size_t>(rows.at(name))) << "hint of " << name << ": " << hint;
    }
    // The loop only sees names that have a line; this comparison finds the commands without one.
    EXPECT_EQ(keywords, tableNames());
}

TEST_F(GeneratedDocs, OnePagePerCommandAndNoPageNamesAnotherCommand) {
    std::set<std::string> pages;
    for (const fs::directory_entry& file : fs::directory_iterator(help() / "commands")) {
        pages.insert(file.path().stem().string());
    }
    EXPECT_EQ(pages, tableNames());

    const std::set<std::string> names = tableNames();
    // Matches letters and underscores only, so the name in a link such as KWZ_BuildMatrix.htm ends
    // at the dot. The search covers the index pages as well as the command pages.
    const std::regex commandName("KWZ_[A-Za-z_]+");
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(help())) {
        if (file.path().extension() != ".htm") continue;
        std::string text = readText(file.path());
        for (std::sregex_iterator it(text.begin(), text.end(), commandName), end; it != end; ++it) {
            EXPECT_EQ(names.count(it->str()), 1u) << file.path().filename() << " names " << it->str();
        }
    }
}

// Checks the wording on sample pages: a command with two forms, one with described float
// parameters and one whose failure text must give the returned value.
TEST_F(GeneratedDocs, EachPageGivesEveryFormWithTypesResultAndFailure) {
    std::string page = readText(help() / "commands" / "KWZ_NewtonCreateBox.htm");
    EXPECT_NE(page.find("result = KWZ_NewtonCreateBox()"), std::string::npos);
    EXPECT_NE(page.find("result = KWZ_NewtonCreateBox(x#, y#, z#, useMatrix)"), std::string::npos);
    EXPECT_NE(page.find("<td>useMatrix</td><td>integer</td>"), std::string::npos);
    EXPECT_NE(page.find("Result (integer): the new collision identifier"), std::string::npos);
    EXPECT_NE(page.find("<h2>Example</h2>"), std::string::npos);

    std::string angles = readText(help() / "commands" / "KWZ_BuildMatrix.htm");
    EXPECT_NE(angles.find("<td>rx</td><td>float</td><td>rotation about x, in degrees</td>"), std::string::npos);
    std::string failure = readText(help() / "commands" / "KWZ_NewtonBodyGetLinearDamping.htm");
    EXPECT_NE(failure.find("0xFFFFFFFF"), std::string::npos);
}

TEST_F(GeneratedDocs, EveryCommandIsListedInExactlyOneSubsystemIndex) {
    std::map<std::string, int> listings;
    const std::regex link("href=\"commands/(KWZ_[A-Za-z_]+)\\.htm\"");
    // Does not descend into the commands folder, so only the subsystem pages are counted. The main
    // index is left out by name.
    for (const fs::directory_entry& file : fs::directory_iterator(help())) {
        if (file.path().extension() != ".htm" || file.path().stem() == "index") continue;
        std::string text = readText(file.path());
        for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) ++listings[(*it)[1]];
    }
    // A command listed nowhere reads as 0 from the map, and one linked twice as 2, even if both
    // links are on the same page.
    for (const std::string& name : tableNames()) EXPECT_EQ(listings[name], 1) << name;
    std::string index = readText(help() / "index.htm");
    // The version is the one passed to the generator in SetUpTestSuite.
    EXPECT_NE(index.find("KWZ 1.23"), std::string::npos);
}

}  // namespace
