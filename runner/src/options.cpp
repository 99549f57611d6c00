/*
 * Turns the command line into an Options value in one pass from left to right, and holds the usage
 * text shown for help and for errors. Options and the program name may come in any order; a
 * repeated option keeps its last value, while a second program name is an error. Parsing stops at
 * the first fault with a reason in error, and what was set before it stays in options.
 */
#include "options.h"

#include <cerrno>
#include <cstdlib>

namespace kwzrun {

// The defaults 600 and 200000000 are written out by hand here and must change together with the
// initial values in Options. The exit statuses must likewise match the codes main returns.
const char* const kUsage =
    "usage: kwzrun [options] PROGRAM.dba\n"
    "Runs a DBPro BASIC program headless against the KWZ physics plug-in.\n"
    "  --frames N         stop after N syncs (default 600)\n"
    "  --trace FILE.csv   write every object's position and angles at every sync\n"
    "  --picture FILE.svg draw the objects at the last frame, with their paths\n"
    "  --max-steps N      stop a program that runs N statements (default 200000000)\n"
    "  --plugin PATH      the plug-in module to load (native build)\n"
    "The program's files (open to write, write string, read string) are in the\n"
    "current directory. timer() and KWZ_NewtonUpdate without a step run on the\n"
    "frame clock, which advances one frame period (sync rate, 60 by default) per\n"
    "sync, so runs repeat exactly.\n"
    "\n"
    "The language is DBPro's:\n"
    "  integers, floats (#), strings ($); x as integer|float|dword|string|boolean,\n"
    "  dim a(n[, m]) [as type], type ... endtype with p.x and a(i).x, #constant\n"
    "  if/then/else/endif, for/next/step, while/endwhile, repeat/until, do/loop,\n"
    "  exit, select/case/case default/endcase/endselect, goto, gosub/return, end\n"
    "  function name(params) ... exitfunction [v] ... endfunction [v], global, local\n"
    "  data, read, restore [label], inc, dec, print, rem, remstart/remend, ` and //\n"
    "  + - * / mod ^ (left to right, after signs: -2^2 is 4), = <> < > <= >=,\n"
    "  and or xor not && || ~~ on the bits, << >>, 0x hexadecimal, %binary\n"
    "  an integer divided by zero is Runtime Error 119, a float divided by zero 0\n"
    "  abs int sqrt exp sin cos tan asin acos atan atanfull floor ceil hsin hcos\n"
    "  htan wrapvalue curvevalue curveangle newxvalue newyvalue newzvalue rnd\n"
    "  randomize timer rgb rgbr rgbg rgbb; str$ (and str$(v, decimals)) val len\n"
    "  left$ right$ mid$ upper$ lower$ chr$ asc hex$ bin$ space$\n"
    "  open to write, open to read, write string, read string, close file,\n"
    "  file exist, file end, delete file; array insert at bottom|top|element,\n"
    "  array delete element, array count, a() for the current element, undim\n"
    "  make object box|cube|sphere, position/rotate/xrotate/yrotate/zrotate/move/\n"
    "  color/hide/show/scale/delete object, object exist/visible/size/size x|y|z,\n"
    "  object position x|y|z, object angle x|y|z, sync, sync on, sync rate, and\n"
    "  headless no-ops: set display mode, autocam, backdrop, cls, ink, text,\n"
    "  center text, position camera, point camera, wait, wait key\n"
    "  DBPro's single-word commands and keywords are reserved: no name can be one.\n"
    "  Runtime errors carry DBPro's numbers and names, such as Runtime Error 7008\n"
    "  - Object does not exist for a plug-in call that moves a deleted object.\n"
    "Exit status: 0 when the program ends or reaches its frames, 2 for a faulty\n"
    "program (file:line:column: message on stderr), 1 when the run cannot start.\n";

namespace {

// Accepts text only if the whole of it is a decimal number within low and high, both included.
// With a range from 1, "12" gives 12, while "12x" fails because parsing stops at the x, and "0"
// fails the range. On failure value keeps what it had.
bool parseCount(const std::string& text, int64_t low, int64_t high, int64_t& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old error would reject a good
    // number. The check matters when high is INT64_MAX: an overflowing number comes back as that
    // same maximum and would pass the range test.
    errno = 0;
    long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

}  // namespace

bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Captures i by reference, so taking the value also makes the loop skip it. The next
        // argument is taken whatever it looks like: "--trace --frames" names a trace file
        // "--frames". As the last argument an option has nothing to take and fails.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            // Returns at once, so later arguments go unchecked and no program is needed. A fault
            // earlier on the line is still reported instead.
            options.help = true;
            return true;
        } else if (arg == "--frames") {
            // Parsed into a wider local because options.frames is an int; the upper limit of
            // 100000000 fits one, so the cast below loses nothing.
            int64_t frames = 0;
            if (!value(text)) return false;
            if (!parseCount(text, 1, 100000000, frames)) {
                error = "--frames needs a whole number from 1 to 100000000, not '" + text + "'";
                return false;
            }
            options.frames = static_cast<int>(frames);
        } else if (arg == "--max-steps") {
            if (!value(text)) return false;
            if (!parseCount(text, 1, INT64_MAX, options.maxSteps)) {
                error = "--max-steps needs a positive whole number, not '" + text + "'";
                return false;
            }
        } else if (arg == "--trace") {
            // An empty value counts as no trace, since run tests the path for being empty. The
            // picture path works the same way, and an empty plug-in path selects the default.
            if (!value(options.tracePath)) return false;
        } else if (arg == "--picture") {
            if (!value(options.picturePath)) return false;
        } else if (arg == "--plugin") {
            if (!value(options.pluginPath)) return false;
        } else if (!arg.empty() && arg[0] == '-') {
            // Tested after the known options, so whatever still starts with a dash is refused, a
            // lone "-" included. A program whose name starts with one can be given as
            // "./-name.dba".
            error = "unknown option " + arg;
            return false;
        } else if (options.program.empty()) {
            options.program = arg;
        } else {
            error = "only one program can run at a time";
            return false;
        }
    }
    // Also catches an empty argument, which the loop stores as the program name without complaint.
    if (options.program.empty()) {
        error = "no program given";
        return false;
    }
    return true;
}

}  // namespace kwzrun
