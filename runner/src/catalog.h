// Every command a program can call, by name: the language's functions, the
// host commands and the plug-in's rows. Names are matched case-insensitively
// and may be several words long ("make object box").
#pragma once

#include <map>
#include <string>
#include <vector>

#include "command_row.h"

namespace kwzrun {

class Catalog {
public:
    void add(CommandRow row);

    // Rows registered under name (lower case), oldest first; null for none.
    const std::vector<CommandRow>* find(const std::string& name) const;
    bool contains(const std::string& name) const { return find(name) != nullptr; }
    // Whether some row of name returns a value.
    bool hasFunction(const std::string& name) const;
    // Whether some row of name is a statement (gives no value).
    bool hasStatement(const std::string& name) const;

    // Most words a name has; bounds the longest-match search.
    int longestName() const { return longestName_; }

private:
    std::map<std::string, std::vector<CommandRow>> rows_;
    int longestName_ = 1;
    int nextOrder_ = 0;
};

// How an argument of one type fits a parameter of another: 10 for the same
// type, 9 for a cast within its family, 8 between integer and float, and 0
// (no fit) for strings against numbers. Integers and dwords are one family.
int argumentScore(ValueType given, ValueType wanted);

// DBPro's choice among the rows of one name: the argument count must match,
// every argument must fit, the best average score wins, and a tie goes to
// the row registered later. wantValue limits the choice to rows that return
// a value. Null when no row fits.
const CommandRow* chooseRow(const std::vector<CommandRow>& rows, const std::vector<ValueType>& args, bool wantValue);

}  // namespace kwzrun
