// A deterministic fuzz of the parser and the machine: the examples, mutated
// byte by byte and line by line, must each parse or give an error at a real
// place, and every program that parses must run to an end within its limits.
// Plug-in rows come from the real command table but are carried out by a
// stub, so the fuzz exercises the runner alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "builtins.h"
#include "host/objects.h"
#include "host_commands.h"
#include "machine.h"
#include "parser.h"
#include "plugin_library.h"
#include "runner_process.h"

namespace {

using kwzrun::Catalog;

class Mutator {
public:
    explicit Mutator(uint32_t seed) : state_(seed) {}

    std::string mutate(std::string text) {
        int edits = 1 + static_cast<int>(next(3));
        for (int i = 0; i < edits && !text.empty(); ++i) edit(text);
        return text;
    }

    // A run of one nesting construct where an expression starts, long enough
    // to exhaust the stack of a parser or evaluator that recursed on it
    // without a bound.
    std::string insertRun(std::string text) {
        static const char* const units[] = {"2^", "- ", "not ", "(", "a(", "1+", "rnd("};
        const char* unit = units[next(sizeof units / sizeof units[0])];
        std::string run;
        for (uint32_t n = 40000 + next(20000); n > 0; --n) run += unit;
        size_t equals = text.find('=', next(static_cast<uint32_t>(text.size()) + 1));
        if (equals == std::string::npos) equals = text.find('=');
        text.insert(equals == std::string::npos ? 0 : equals + 1, run);
        return text;
    }

private:
    uint32_t next(uint32_t bound) {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ >> 8) % bound;
    }

    std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) out.push_back(line);
        return out;
    }

    static std::string join(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        return text;
    }

    void edit(std::string& text) {
        static const char alphabet[] = "()\":,;#$`=+-*/^<>.0123456789 \nabcxyzKWZ_\t\x01\xff";
        static const char* const words[] = {"if", "endif", "else", "for", "next", "do", "loop", "while", "endwhile",
                                            "repeat", "until", "gosub", "goto", "return", "exit", "then", "dim",
                                            "remstart", "end", "step", "to", "KWZ_SetVector", "sync", "mod", "not"};
        uint32_t at = next(static_cast<uint32_t>(text.size()));
        switch (next(7)) {
            case 0: text.erase(at, 1 + next(8)); break;
            case 1: text.insert(at, 1, alphabet[next(sizeof alphabet - 1)]); break;
            case 2: text[at] = alphabet[next(sizeof alphabet - 1)]; break;
            case 3: text.insert(at, std::string(" ") + words[next(sizeof words / sizeof words[0])] + " "); break;
            case 4: text.resize(at); break;
            case 5: {
                std::vector<std::string> l = lines(text);
                if (l.size() > 1) std::swap(l[next(static_cast<uint32_t>(l.size()))], l[next(static_cast<uint32_t>(l.size()))]);
                text = join(l);
                break;
            }
            default: {
                std::vector<std::string> l = lines(text);
                if (!l.empty()) {
                    size_t i = next(static_cast<uint32_t>(l.size()));
                    l.insert(l.begin() + static_cast<long>(i), l[i]);
                }
                text = join(l);
                break;
            }
        }
    }

    uint32_t state_;
};

bool stubCommand(kwzrun::Machine&, const std::vector<kwzrun::Value>&, kwzrun::Value&) { return true; }

// The language, the host's commands, and every row of the plug-in's table
// with the stub in place of its function.
void buildCatalog(Catalog& catalog) {
    kwzrun::addLanguageFunctions(catalog);
    kwzrun::addHostCommands(catalog);
    hostInstall();
    kwzrun::PluginLibrary plugin;
    std::string error;
    ASSERT_TRUE(plugin.open(kwzrun::defaultPluginPath(), error)) << error;
    for (int id = 1; id <= 1000; ++id) {
        kwzrun::PluginRow row;
        std::string reason;
        if (!kwzrun::parsePluginRow(plugin.rowText(id), row, reason)) continue;
        kwzrun::CommandRow command = kwzrun::catalogRow(row);
        command.handler = stubCommand;
        catalog.add(command);
    }
}

std::string readExample(const char* name) {
    std::ifstream in(kwzrun_test::examplePath(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int lineCount(const std::string& text) {
    int count = 1;
    for (char c : text) count += c == '\n';
    return count;
}

TEST(FuzzTest, MutatedExamplesParseOrFailAtARealPlaceAndNeverCrash) {
    // The examples write their results, under whatever names the mutations
    // give them, into the current directory: a scratch one here.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    std::string scratch = kwzrun_test::scratchDirectory() + "/fuzz";
    mkdir(scratch.c_str(), 0755);
    ASSERT_EQ(chdir(scratch.c_str()), 0);
    Catalog catalog;
    buildCatalog(catalog);
    const char* examples[] = {"falling_boxes.dba", "force_modes.dba", "floating_boxes.dba", "material_groups.dba",
                              "contact_report.dba"};
    int parsed = 0, rejected = 0, failedRunning = 0;
    Mutator mutator(20260101u);
    for (const char* name : examples) {
        std::string original = readExample(name);
        ASSERT_FALSE(original.empty()) << name;
        ASSERT_TRUE(kwzrun::parseProgram(original, catalog).ok) << name << " must parse as it stands";
        for (int i = 0; i < 300; ++i) {
            std::string source = mutator.mutate(original);
            if (i % 10 == 0) source = mutator.insertRun(source);
            kwzrun::ParseResult result = kwzrun::parseProgram(source, catalog);
            if (!result.ok) {
                ++rejected;
                EXPECT_GE(result.error.pos.line, 1);
                EXPECT_LE(result.error.pos.line, lineCount(source));
                EXPECT_GE(result.error.pos.column, 1);
                EXPECT_FALSE(result.error.message.empty());
                continue;
            }
            ++parsed;
            hostReset();
            std::ostringstream out;
            kwzrun::MachineLimits limits;
            limits.frames = 20;
            limits.steps = 50000;
            kwzrun::Machine machine(result.program, out, limits);
            if (machine.run() == kwzrun::RunStatus::Failed) {
                ++failedRunning;
                EXPECT_GE(machine.error().pos.line, 1);
                EXPECT_LE(machine.error().pos.line, lineCount(source));
                EXPECT_FALSE(machine.error().message.empty());
            }
        }
    }
    EXPECT_EQ(chdir(previous), 0);
    // The mutations must reach both the parser's error paths and the
    // machine; a fuzz that only ever hits one of them tests little.
    EXPECT_GT(parsed, 100);
    EXPECT_GT(rejected, 100);
    EXPECT_GT(failedRunning, 0);
}

}  // namespace
