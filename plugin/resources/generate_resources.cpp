// Writes the string-table resource script and the export list of KWZ.dll
// from the command table:  generate_resources <out.rc> <out.def>
#include <cstdio>

#include "resources/command_table.h"

namespace {

// The row text goes between the quotes unchanged, so it must not need escaping there.
bool writeResourceScript(const char* path) {
    FILE* out = std::fopen(path, "w");
    if (out == nullptr) return false;
    // Language 0x0411: LANG_JAPANESE, SUBLANG_DEFAULT.
    std::fprintf(out, "LANGUAGE 0x11, 0x1\nSTRINGTABLE\nBEGIN\n");
    for (int i = 0; i < kwz::kCommandCount; ++i) {
        std::fprintf(out, "  %d, \"%s\"\n", kwz::kCommandTable[i].id, kwz::kCommandTable[i].row.text);
    }
    std::fprintf(out, "END\n");
    // Output is buffered, so a full disk may show only when fclose flushes it; its result
    // therefore decides success.
    return std::fclose(out) == 0;
}

bool writeExportList(const char* path) {
    FILE* out = std::fopen(path, "w");
    if (out == nullptr) return false;
    std::fprintf(out, "LIBRARY KWZ.dll\nEXPORTS\n");
    for (int i = 0; i < kwz::kCommandCount; ++i) {
        // Exported name first, internal name second: the host looks up the decorated one, and the
        // linker binds it to the Itanium-mangled symbol.
        std::fprintf(out, "  %s=%s\n", kwz::kCommandTable[i].decoratedName.text, kwz::kCommandTable[i].itaniumName.text);
    }
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <out.rc> <out.def>\n", argv[0]);
        return 2;
    }
    // The export list is not attempted once the script has failed. Exit code 1 means a failed
    // write, 2 a wrong argument count.
    if (!writeResourceScript(argv[1]) || !writeExportList(argv[2])) {
        std::fprintf(stderr, "%s: cannot write the resources\n", argv[0]);
        return 1;
    }
    return 0;
}
