// The words DBPro's compiler refuses as the name of a variable, an array, a
// function or a label: its keywords and every command whose name is a single
// word, whether the program uses it or not.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "parser_internal.h"

namespace kwzrun {
namespace {

// Sorted, lower case.
const char* const kReservedWords[] = {
    "3ds2x", "abs", "acos", "and", "appname$", "as", "asc", "asin", "atan", "atanfull", "bin$", "boolean",
    "box", "break", "byte", "case", "cd", "ceil", "chr$", "circle", "cl$", "clamp", "cls", "controlkey",
    "cos", "curveangle", "curvevalue", "data", "dec", "default", "dim", "dir", "do", "dot", "double",
    "downkey", "drivelist", "dword", "ellipse", "else", "end", "endcase", "endfunction", "endif", "endselect",
    "endtype", "endwhile", "entry$", "escapekey", "exit", "exitfunction", "exp", "fastsync", "float", "floor",
    "for", "function", "global", "gosub", "goto", "hcos", "hex$", "hsin", "htan", "if", "inc", "ink",
    "inkey$", "input", "int", "integer", "keystate", "left$", "leftkey", "len", "lerp", "line", "local",
    "loop", "lower$", "max", "mid$", "min", "mod", "mouseclick", "mousemovex", "mousemovey", "mousemovez",
    "mousex", "mousey", "mousez", "mydocdir$", "newxvalue", "newyvalue", "newzvalue", "next", "not", "or",
    "perffreq", "perftimer", "point", "print", "printc", "randomize", "read", "rem", "remend", "remstart",
    "repeat", "restore", "return", "returnkey", "reverse$", "rgb", "rgbb", "rgbg", "rgbr", "right$",
    "rightkey", "rnd", "scancode", "select", "shiftkey", "sign", "sin", "sleep", "space$", "spacekey",
    "sprite", "sqrt", "statistic", "step", "str$", "string", "sync", "tan", "text", "then", "timer", "to",
    "type", "undim", "until", "upkey", "upper$", "val", "wait", "while", "windir$", "word", "wrapvalue",
    "xor",
};

}  // namespace

bool isReservedWord(const std::string& word) {
    return std::binary_search(std::begin(kReservedWords), std::end(kReservedWords), word.c_str(),
                              [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
}

}  // namespace kwzrun
