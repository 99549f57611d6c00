// A message about a place in a program, printed as "file:line:column: text".
#pragma once

#include <string>

namespace kwzrun {

struct SourcePos {
    int line = 1;
    int column = 1;
};

struct Diagnostic {
    SourcePos pos;
    std::string message;
};

std::string formatDiagnostic(const std::string& file, const Diagnostic& diagnostic);

}  // namespace kwzrun
