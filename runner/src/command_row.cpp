/*
 * Turns the text form of a command into the typed row the catalog holds. A plug-in row goes
 * through parsePluginRow, which checks it, and then catalogRow, which lowers the name and maps
 * letters to types; a built-in row goes through nativeRow, which splits its own name and letters
 * without those checks and shares catalogRow. The callee's address is not set here, while
 * nativeRow does set its handler.
 */
#include "command_row.h"

#include <cctype>

namespace kwzrun {

bool letterType(char letter, ValueType& type) {
    switch (letter) {
        case 'L': type = ValueType::Int; return true;
        case 'F': type = ValueType::Float; return true;
        case 'S': type = ValueType::String; return true;
        case 'D': type = ValueType::Dword; return true;
        default: return false;
    }
}

bool parsePluginRow(const std::string& text, PluginRow& row, std::string& reason) {
    std::vector<std::string> fields(1);
    // Empty fields are kept: "name%%f" splits into three, the middle one empty, and so describes a
    // command without parameters.
    for (char c : text) {
        if (c == '%') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    if (fields.size() < 3 || fields.size() > 4) {
        reason = "a row needs three or four fields separated by %";
        return false;
    }
    row = PluginRow{};
    row.name = fields[0];
    if (!row.name.empty() && row.name.back() == '[') {
        row.returnsValue = true;
        row.name.pop_back();
    }
    if (row.name.empty()) {
        reason = "the row has no command name";
        return false;
    }
    std::string letters = fields[1];
    if (letters == "0") letters.clear();
    if (row.returnsValue) {
        // The result's letter comes first and is then cut off: "[" with "LFS" means an integer
        // result and the parameters F and S.
        if (letters.empty() || (letters[0] != 'L' && letters[0] != 'F')) {
            reason = "a command with a result needs L or F as its first letter";
            return false;
        }
        row.resultLetter = letters[0];
        letters.erase(0, 1);
    }
    for (char c : letters) {
        ValueType ignored;
        if (!letterType(c, ignored)) {
            reason = std::string("unknown type letter '") + c + "'";
            return false;
        }
    }
    row.paramLetters = letters;
    row.decoratedName = fields[2];
    if (row.decoratedName.empty()) {
        reason = "the row has no function name";
        return false;
    }
    return true;
}

}  // namespace kwzrun

namespace kwzrun {

CommandRow catalogRow(const PluginRow& row) {
    CommandRow result;
    result.displayName = row.name;
    for (char c : row.name) result.name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    result.returnsValue = row.returnsValue;
    if (row.returnsValue) letterType(row.resultLetter, result.result);
    for (char c : row.paramLetters) {
        ValueType type = ValueType::Int;
        letterType(c, type);
        result.params.push_back(type);
    }
    return result;
}

CommandRow nativeRow(const char* name, const char* letters, NativeHandler handler) {
    PluginRow parsed;
    parsed.name = name;
    parsed.returnsValue = !parsed.name.empty() && parsed.name.back() == '[';
    if (parsed.returnsValue) parsed.name.pop_back();
    std::string types = std::string(letters) == "0" ? "" : letters;
    if (parsed.returnsValue) {
        // Unlike a plug-in row, a built-in one may have S here and so give a string.
        parsed.resultLetter = types[0];
        types.erase(0, 1);
    }
    parsed.paramLetters = types;
    CommandRow row = catalogRow(parsed);
    row.handler = handler;
    return row;
}

}  // namespace kwzrun
