// Parses and runs a program with the language's own functions (and any rows
// a test adds), collecting what it printed and how it ended.
#pragma once

#include <sstream>
#include <string>

#include "builtins.h"
#include "catalog.h"
#include "machine.h"
#include "parser.h"

namespace kwzrun_test {

struct Outcome {
    bool parsed = false;
    kwzrun::RunStatus status = kwzrun::RunStatus::Ended;
    kwzrun::Diagnostic error;  // the parse or runtime error
    std::string output;
    int frames = 0;
};

class ProgramHarness {
public:
    ProgramHarness() { kwzrun::addLanguageFunctions(catalog); }

    Outcome run(const std::string& source, kwzrun::MachineLimits limits = {}) {
        Outcome outcome;
        kwzrun::ParseResult parsed = kwzrun::parseProgram(source, catalog);
        outcome.parsed = parsed.ok;
        if (!parsed.ok) {
            outcome.error = parsed.error;
            return outcome;
        }
        std::ostringstream out;
        kwzrun::Machine machine(parsed.program, out, limits);
        outcome.status = machine.run();
        outcome.error = machine.error();
        outcome.output = out.str();
        outcome.frames = machine.frame();
        return outcome;
    }

    kwzrun::Catalog catalog;
};

}  // namespace kwzrun_test
