// Writes the editor keywords and the help pages of the release from the
// command table and the help list:
//
//   generate_help <version> <examples dir> <out dir>
//
// into <out dir>/Editor/Keywords/KWZ.ini and <out dir>/Help/KWZ/. A command
// is a name of the table; its rows are its forms, each with its own help
// entry. A subsystem's index shows the picture Help/KWZ/pictures/<example>.svg
// of the example that uses most of its commands, when that picture exists.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "resources/command_help.h"
#include "resources/command_table.h"

namespace fs = std::filesystem;

namespace {

// The key has to equal the subsystem word of the help entries; it also names the page, so "math"
// becomes math.htm.
struct Subsystem {
    const char* key;
    const char* title;
};

// The index page lists the subsystems in this order.
constexpr Subsystem kSubsystems[] = {
    {"world", "World: creation, stepping and bounds"},
    {"math", "Vectors, matrices and inertia"},
    {"collision", "Collision shapes"},
    {"body", "Rigid bodies: life, transforms, forces and properties"},
    {"material", "Materials and contact reports"},
    {"joint", "Joints"},
    {"ragdoll", "Rag dolls"},
};

// The examples' project folder, seen from Help/KWZ.
const char* const kExamplesFolder = "../../Projects/KWZ/";

// Name and meaning come from the help entry, the type letter from the command table's row.
struct Parameter {
    std::string name;
    std::string meaning;
    char letter;
};

// One row of the table: a form of its command.
struct Form {
    int id;
    char resultLetter;  // 0 for none
    std::vector<Parameter> parameters;
    // Points into kCommandHelp, which lasts for the whole run, so forms can be copied freely.
    const kwz::CommandHelp* help;
};

struct Command {
    std::string name;
    std::vector<Form> forms;
    // A command is created together with its first form, so front() exists. The whole command is
    // filed under that form's subsystem.
    std::string subsystem() const { return forms.front().help->subsystem; }
};

struct Example {
    std::string file;   // name in the examples folder
    std::string stem;
    std::vector<std::string> lines;
};

// Keeps empty parts, so positions stay meaningful: "a||b" gives three parts and "a|" gives two.
// Empty text gives none, which is how a command without parameters is described.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    // getline reports no empty part after a final separator, so it is added here.
    if (text.back() == separator) parts.emplace_back();
    return parts;
}

// Strips spaces only; text made of nothing but spaces becomes empty.
std::string trim(const std::string& text) {
    std::size_t begin = text.find_first_not_of(' ');
    std::size_t end = text.find_last_not_of(' ');
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// Goes through the input once, character by character, so the ampersands it writes are not escaped
// again. Callers pass raw text, because escaping twice would show the entities on the page.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

const char* typeName(char letter) {
    switch (letter) {
        case 'L': return "integer";
        case 'F': return "float";
        case 'S': return "string";
        default: return "none";
    }
}

// A BASIC variable name for a value of the letter's type.
std::string variable(const std::string& name, char letter) {
    if (letter == 'F') return name + "#";
    if (letter == 'S') return name + "$";
    return name;
}

// Joins one table row with its help entry: types come from the row, names and meanings from the
// help. Returns false with a message in error when the help is absent or describes a different
// number of parameters, which ends the run before a page is written.
bool buildForm(const kwz::CommandEntry& entry, Form& form, std::string& error) {
    form.id = entry.id;
    form.help = kwz::findCommandHelp(entry.id);
    if (form.help == nullptr) {
        error = "row " + std::to_string(entry.id) + " (" + entry.name + ") has no entry in command_help.inc";
        return false;
    }
    // A row reads name, letters, decorated name. "NAME[%LFF%..." gives "NAME[" and "LFF": the
    // bracket says that L is the result, leaving FF for two float parameters.
    std::vector<std::string> fields = split(entry.row.text, '%');
    std::string letters = fields.size() > 1 ? fields[1] : "";
    bool returnsValue = !fields.empty() && !fields[0].empty() && fields[0].back() == '[';
    form.resultLetter = returnsValue ? letters.front() : 0;
    // A lone "0" stands for neither result nor parameters, so it must not be counted as a
    // parameter letter.
    std::string parameterLetters = returnsValue ? letters.substr(1) : (letters == "0" ? "" : letters);
    std::vector<std::string> described = split(form.help->parameters, '|');
    // The loop below pairs letters and descriptions by position, so the counts have to agree
    // before it indexes both.
    if (described.size() != parameterLetters.size()) {
        error = "row " + std::to_string(entry.id) + " (" + entry.name + ") takes " +
                std::to_string(parameterLetters.size()) + " parameters but its help describes " +
                std::to_string(described.size());
        return false;
    }
    for (std::size_t i = 0; i < described.size(); ++i) {
        std::size_t colon = described[i].find(':');
        Parameter parameter;
        // Only the first colon separates, so a meaning may contain others. Without a colon, find
        // returns npos and substr takes the whole text as the name.
        parameter.name = trim(described[i].substr(0, colon));
        parameter.meaning = colon == std::string::npos ? "" : trim(described[i].substr(colon + 1));
        parameter.letter = parameterLetters[i];
        form.parameters.push_back(parameter);
    }
    return true;
}

// The commands in table order, each with its forms in table order.
bool collectCommands(std::vector<Command>& commands, std::string& error) {
    // Maps a name to its position rather than to a pointer, since push_back may move the commands
    // already collected.
    std::map<std::string, std::size_t> byName;
    for (int i = 0; i < kwz::kCommandCount; ++i) {
        Form form;
        if (!buildForm(kwz::kCommandTable[i], form, error)) return false;
        std::string name = kwz::kCommandTable[i].name;
        auto found = byName.find(name);
        if (found == byName.end()) {
            // The size before push_back is the position the new command is about to take.
            byName[name] = commands.size();
            commands.push_back(Command{name, {form}});
        } else {
            commands[found->second].forms.push_back(form);
        }
    }
    for (Command& command : commands) {
        // Forms are ordered by rising parameter count. The front one, with the fewest, supplies
        // the summary in the tables and the subsystem.
        std::sort(command.forms.begin(), command.forms.end(),
                  [](const Form& a, const Form& b) { return a.parameters.size() < b.parameters.size(); });
    }
    return true;
}

std::vector<Example> readExamples(const fs::path& folder) {
    std::vector<Example> examples;
    for (const fs::directory_entry& file : fs::directory_iterator(folder)) {
        // Compared exactly, so only files ending in lower-case .dba are read.
        if (file.path().extension() != ".dba") continue;
        Example example{file.path().filename().string(), file.path().stem().string(), {}};
        std::ifstream in(file.path());
        for (std::string line; std::getline(in, line);) {
            // Files with CRLF line ends can leave a carriage return on the line, which would
            // otherwise be carried into the page.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            example.lines.push_back(line);
        }
        examples.push_back(example);
    }
    // The directory iterator promises no order. Sorting by file name fixes which example is found
    // first on a command page and which wins a tie in exampleOf.
    std::sort(examples.begin(), examples.end(), [](const Example& a, const Example& b) { return a.file < b.file; });
    return examples;
}

// The cast is needed because isalnum is undefined for negative values, which a plain char can hold
// for non-ASCII text.
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Whether the line calls the command: its name as a whole word, outside a rem.
bool callsCommand(const std::string& line, const std::string& name) {
    std::string code = trim(line);
    // rfind with position 0 looks only at the start of the line, so a "rem" later on does not hide
    // a call before it.
    if (code.rfind("rem", 0) == 0) return false;
    // A rejected match does not end the search, as a longer name may come first. In
    // "KWZ_SetVectortoRadians : KWZ_SetVector 1, 2, 3" the first hit for KWZ_SetVector is followed
    // by "t" and fails; the second one counts.
    for (std::size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1)) {
        bool startsWord = at == 0 || !isNameChar(code[at - 1]);
        bool endsWord = at + name.size() == code.size() || !isNameChar(code[at + name.size()]);
        if (startsWord && endsWord) return true;
    }
    return false;
}

// The form as a BASIC program writes it, with the parameters as variables.
std::string callText(const std::string& name, const Form& form) {
    std::string arguments;
    for (const Parameter& parameter : form.parameters) {
        if (!arguments.empty()) arguments += ", ";
        arguments += variable(parameter.name, parameter.letter);
    }
    // Without a result the arguments follow the name after a space, and a command with no
    // parameters is just its name.
    if (form.resultLetter == 0) return arguments.empty() ? name : name + " " + arguments;
    // A float result and a parameter i give "result# = NAME(i)"; the parentheses stay even when
    // there are no arguments.
    return variable("result", form.resultLetter) + " = " + name + "(" + arguments + ")";
}

// The hint the editor shows: one bracketed list per form, a returned value's
// parameters in parentheses, as the editor's own keyword files write them.
std::string keywordHint(const Command& command) {
    std::vector<std::string> forms;
    for (const Form& form : command.forms) {
        std::string list;
        for (const Parameter& parameter : form.parameters) {
            if (!list.empty()) list += ", ";
            list += variable(parameter.name, parameter.letter);
        }
        // Filled in before the parentheses are added, so a form that returns a value and takes
        // nothing reads "( *no parameters* )".
        if (list.empty()) list = "*no parameters*";
        if (form.resultLetter != 0) list = "( " + list + " )";
        forms.push_back(list);
    }
    // A single form is shown bare. Two forms returning a value, one without parameters and one
    // taking i, read "[( *no parameters* )][( i )]".
    if (forms.size() == 1) return forms.front();
    std::string hint;
    for (const std::string& form : forms) hint += "[" + form + "]";
    return hint;
}

const char* kStyle =
    "<style>body{font-family:Verdana,Arial,sans-serif;font-size:10pt;margin:16px}"
    "pre{background:#f4f4f4;border:1px solid #ccc;padding:6px}"
    "table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:3px 6px;text-align:left}</style>";

// Leaves body and html open; each page function closes them at its end. The title is escaped here,
// so it must be passed in raw.
std::string pageStart(const std::string& title) {
    // Standards mode: the editor's embedded browser shows SVG pictures only there.
    return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">\n<title>" + escape(title) + "</title>\n" + kStyle +
           "\n</head>\n<body>\n<h1>" + escape(title) + "</h1>\n";
}

// main refuses help entries with an unknown key before any page is built, so for those commands
// the loop finds a match.
const Subsystem& subsystemOf(const std::string& key) {
    for (const Subsystem& subsystem : kSubsystems) {
        if (key == subsystem.key) return subsystem;
    }
    return kSubsystems[0];
}

// Builds the page in order: summary, one section per form, an example, and links back. The example
// is the first calling line in file order; without one, the plain call texts stand in.
std::string commandPage(const Command& command, const std::vector<Example>& examples) {
    std::ostringstream page;
    page << pageStart(command.name);
    page << "<p>" << escape(command.forms.front().help->summary) << "</p>\n";
    for (const Form& form : command.forms) {
        page << "<h2>" << escape(callText(command.name, form)) << "</h2>\n";
        // With a single form its summary already stands at the top of the page, so it is not
        // repeated.
        if (command.forms.size() > 1) page << "<p>" << escape(form.help->summary) << "</p>\n";
        if (form.parameters.empty()) {
            page << "<p>Parameters: none.</p>\n";
        } else {
            page << "<table>\n<tr><th>Parameter</th><th>Type</th><th>Meaning</th></tr>\n";
            for (const Parameter& parameter : form.parameters) {
                page << "<tr><td>" << escape(parameter.name) << "</td><td>" << typeName(parameter.letter) << "</td><td>"
                     << escape(parameter.meaning) << "</td></tr>\n";
            }
            page << "</table>\n";
        }
        // An empty registers text means the command touches none, and the page says so.
        page << "<p>Registers: " << escape(*form.help->registers != '\0' ? form.help->registers : "none") << ".</p>\n";
        if (form.resultLetter != 0) {
            page << "<p>Result (" << typeName(form.resultLetter) << "): " << escape(form.help->result) << ".</p>\n";
        } else {
            page << "<p>Result: none.</p>\n";
        }
        page << "<p>On failure: " << escape(form.help->failure) << "</p>\n";
    }
    page << "<h2>Example</h2>\n";
    bool shown = false;
    for (const Example& example : examples) {
        // The test of shown ends the scan after the first call, so a page quotes one passage at
        // most.
        for (std::size_t i = 0; i < example.lines.size() && !shown; ++i) {
            if (!callsCommand(example.lines[i], command.name)) continue;
            // Shows up to two lines either side of the call, cut at the file's ends, with last
            // exclusive: a call at index 5 shows 3..7, one at index 0 shows 0..2 if the file is
            // that long.
            std::size_t first = i >= 2 ? i - 2 : 0;
            std::size_t last = std::min(example.lines.size(), i + 3);
            // kExamplesFolder is relative to Help/KWZ, while this page lies one folder deeper in
            // commands, hence the extra "../". The line number counts from 1.
            page << "<p>From <a href=\"../" << kExamplesFolder << escape(example.file) << "\">" << escape(example.file)
                 << "</a>, line " << i + 1 << ":</p>\n<pre>";
            for (std::size_t line = first; line < last; ++line) page << escape(example.lines[line]) << "\n";
            page << "</pre>\n";
            shown = true;
        }
        if (shown) break;
    }
    if (!shown) {
        page << "<pre>";
        for (const Form& form : command.forms) page << escape(callText(command.name, form)) << "\n";
        page << "</pre>\n";
    }
    const Subsystem& subsystem = subsystemOf(command.subsystem());
    page << "<p>See also: <a href=\"../" << subsystem.key << ".htm\">" << escape(subsystem.title)
         << "</a>, <a href=\"../index.htm\">all commands</a>.</p>\n</body>\n</html>\n";
    return page.str();
}

// The example that calls the most commands of the subsystem, or null.
const Example* exampleOf(const std::string& subsystem, const std::vector<Command>& commands,
                         const std::vector<Example>& examples) {
    // Counts how many different commands of the subsystem an example uses, not how often it calls
    // them.
    const Example* best = nullptr;
    int bestCount = 0;
    for (const Example& example : examples) {
        int count = 0;
        for (const Command& command : commands) {
            if (command.subsystem() != subsystem) continue;
            for (const std::string& line : example.lines) {
                if (callsCommand(line, command.name)) {
                    ++count;
                    // One call is enough; going on would count the same command again.
                    break;
                }
            }
        }
        // Strictly greater, so the earlier file name wins a tie and an example using none of the
        // commands is never chosen. The result points into examples and is valid only while that
        // vector is unchanged.
        if (count > bestCount) {
            best = &example;
            bestCount = count;
        }
    }
    return best;
}

// helpFolder serves only to look for the picture on disk; the links in the page are relative to
// that same folder, where the page is saved.
std::string subsystemPage(const Subsystem& subsystem, const std::vector<Command>& commands,
                          const std::vector<Example>& examples, const fs::path& helpFolder) {
    std::ostringstream page;
    page << pageStart(std::string("KWZ: ") + subsystem.title);
    const Example* example = exampleOf(subsystem.key, commands, examples);
    if (example != nullptr) {
        std::string picture = "pictures/" + example->stem + ".svg";
        page << "<p>Example: <a href=\"" << kExamplesFolder << escape(example->file) << "\">" << escape(example->file) << "</a></p>\n";
        // Pictures are not made by this program, so they must be in the output folder before it
        // runs, or the page goes out without one.
        if (fs::exists(helpFolder / picture)) {
            page << "<p><img src=\"" << escape(picture) << "\" alt=\"" << escape(example->file)
                 << " run by kwzrun\" width=\"480\"></p>\n";
        }
    }
    page << "<table>\n<tr><th>Command</th><th>What it does</th></tr>\n";
    for (const Command& command : commands) {
        // Compares a std::string with the key, so the characters are compared rather than two
        // pointers.
        if (command.subsystem() != subsystem.key) continue;
        page << "<tr><td><a href=\"commands/" << escape(command.name) << ".htm\">" << escape(command.name) << "</a></td><td>"
             << escape(command.forms.front().help->summary) << "</td></tr>\n";
    }
    page << "</table>\n<p><a href=\"index.htm\">All subsystems</a></p>\n</body>\n</html>\n";
    return page.str();
}

std::string indexPage(const std::string& version, const std::vector<Command>& commands) {
    std::ostringstream page;
    page << pageStart("KWZ " + version + ": physics for DBPro");
    page << "<p>Every command passes vectors through the four vector registers (KWZ_SetVector, KWZ_GetVector_X and "
            "its siblings) and matrices through the matrix register (KWZ_BuildMatrix). Angles are degrees where the "
            "plug-in converts them and radians where a command hands them straight to the engine; each page says "
            "which. A failed identifier check shows an error box and returns -1 (an integer result) or the word "
            "0xFFFFFFFF (a float result).</p>\n<ul>\n";
    for (const Subsystem& subsystem : kSubsystems) {
        int count = 0;
        // Counts names, not table rows: a command with two forms adds one.
        for (const Command& command : commands) count += command.subsystem() == subsystem.key ? 1 : 0;
        // main writes no page for a subsystem without commands, so a link to it would lead
        // nowhere.
        if (count == 0) continue;
        page << "<li><a href=\"" << subsystem.key << ".htm\">" << escape(subsystem.title) << "</a> (" << count
             << " commands)</li>\n";
    }
    page << "</ul>\n</body>\n</html>\n";
    return page.str();
}

bool writeFile(const fs::path& path, const std::string& text) {
    // Binary mode keeps the line ends as given; text mode on Windows would turn the "\r\n" of the
    // keyword file into "\r\r\n".
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

bool knownSubsystem(const char* key) {
    for (const Subsystem& subsystem : kSubsystems) {
        if (std::string(key) == subsystem.key) return true;
    }
    return false;
}

}  // namespace

// Checks all the help data first, then reads the examples, creates the folders and writes. Returns
// 2 for a wrong argument count, 1 for inconsistent data or a failed write, and 0 on success.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <version> <examples dir> <out dir>\n", argv[0]);
        return 2;
    }
    // Goes through the help list itself, so an entry whose id no command uses is checked as well.
    for (int i = 0; i < kwz::kCommandHelpCount; ++i) {
        if (!knownSubsystem(kwz::kCommandHelp[i].subsystem)) {
            std::fprintf(stderr, "%s: help entry %d names no subsystem\n", argv[0], kwz::kCommandHelp[i].id);
            return 1;
        }
    }
    std::vector<Command> commands;
    std::string error;
    if (!collectCommands(commands, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    std::vector<Example> examples = readExamples(argv[2]);
    fs::path out = argv[3];
    fs::path help = out / "Help" / "KWZ";
    // Also creates Help/KWZ on the way, which the subsystem pages and the index need.
    fs::create_directories(help / "commands");
    fs::create_directories(out / "Editor" / "Keywords");

    std::string keywords = "[LINKS]\r\n";
    bool written = true;
    for (const Command& command : commands) {
        // Each line has the form NAME=KWZ\commands\NAME.htm=hint, where the page path starts from
        // the Help folder.
        keywords += command.name + "=KWZ\\commands\\" + command.name + ".htm=" + keywordHint(command) + "\r\n";
        // The && skips building and writing once a write has failed, and written stays false to
        // the end, so a single message covers them all.
        written = written && writeFile(help / "commands" / (command.name + ".htm"), commandPage(command, examples));
    }
    written = written && writeFile(out / "Editor" / "Keywords" / "KWZ.ini", keywords);
    for (const Subsystem& subsystem : kSubsystems) {
        // The same condition as in indexPage, so pages and index links match.
        bool used = std::any_of(commands.begin(), commands.end(),
                                [&](const Command& command) { return command.subsystem() == subsystem.key; });
        if (used) written = written && writeFile(help / (std::string(subsystem.key) + ".htm"),
                                                 subsystemPage(subsystem, commands, examples, help));
    }
    written = written && writeFile(help / "index.htm", indexPage(argv[1], commands));
    if (!written) {
        std::fprintf(stderr, "%s: cannot write into %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
