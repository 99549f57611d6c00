/*
 * Collects the cases while static objects are constructed, then runs the chosen ones from main.
 * Each case is judged by the shared failure count: it passes if its run leaves the count
 * unchanged. A run of cases returns 0 when none failed, 1 when one did and 2 when fewer cases ran
 * than names were given.
 */
#include "framework.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace wine_test {
namespace {

struct Case {
    const char* name;
    TestFunction function;
};

// A function-local static, since a Registrar in another source file may be constructed before this
// file's globals.
std::vector<Case>& cases() {
    static std::vector<Case> list;
    return list;
}

int failures = 0;

}  // namespace

Registrar::Registrar(const char* name, TestFunction function) { cases().push_back({name, function}); }

void fail(const char* file, int line, const std::string& message) {
    ++failures;
    std::printf("%s:%d: failure\n  %s\n", file, line, message.c_str());
}

}  // namespace wine_test

// kwz_wine_host --list        prints the case names
// kwz_wine_host [name...]     runs the named cases, or all of them
int main(int argc, char** argv) {
    using wine_test::cases;
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const auto& c : cases()) std::printf("%s\n", c.name);
        return 0;
    }
    int failedCases = 0;
    int run = 0;
    for (const auto& c : cases()) {
        bool selected = argc == 1;
        for (int i = 1; i < argc && !selected; ++i) selected = std::strcmp(argv[i], c.name) == 0;
        if (!selected) continue;
        ++run;
        int before = wine_test::failures;
        std::printf("[ RUN      ] %s\n", c.name);
        // Flushed first, so the name is out even if the case crashes.
        std::fflush(stdout);
        c.function();
        bool passed = wine_test::failures == before;
        if (!passed) ++failedCases;
        std::printf("%s %s\n", passed ? "[       OK ]" : "[  FAILED  ]", c.name);
        std::fflush(stdout);
    }
    // Naming one case twice also ends here: run is 1 and argc - 1 is 2.
    if (run < argc - 1) {
        std::printf("unknown case name among the arguments\n");
        return 2;
    }
    std::printf("%d case(s) run, %d failed\n", run, failedCases);
    return failedCases == 0 ? 0 : 1;
}
