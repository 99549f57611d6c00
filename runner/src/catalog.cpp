/*
 * Stores command rows under their names, with several rows per name as overloads, and picks the
 * one that suits a call. Rows are added first; a caller then looks up a name with find and hands
 * the rows and argument types to chooseRow. Both return pointers into the stored rows, which a
 * later add under the same name may invalidate.
 */
#include "catalog.h"

#include <algorithm>

namespace kwzrun {

void Catalog::add(CommandRow row) {
    row.order = nextOrder_++;
    // Length is counted in words, so "open to write" counts as 3.
    int words = 1 + static_cast<int>(std::count(row.name.begin(), row.name.end(), ' '));
    longestName_ = std::max(longestName_, words);
    rows_[row.name].push_back(std::move(row));
}

const std::vector<CommandRow>* Catalog::find(const std::string& name) const {
    auto it = rows_.find(name);
    return it == rows_.end() ? nullptr : &it->second;
}

// One name may have both kinds of rows, so this and hasStatement can both be true.
bool Catalog::hasFunction(const std::string& name) const {
    const std::vector<CommandRow>* rows = find(name);
    if (rows == nullptr) return false;
    return std::any_of(rows->begin(), rows->end(), [](const CommandRow& r) { return r.returnsValue; });
}

bool Catalog::hasStatement(const std::string& name) const {
    const std::vector<CommandRow>* rows = find(name);
    if (rows == nullptr) return false;
    return std::any_of(rows->begin(), rows->end(), [](const CommandRow& r) { return !r.returnsValue; });
}

// A score of 0 rules the row out: strings and numbers never convert into each other.
int argumentScore(ValueType given, ValueType wanted) {
    if (given == wanted) return 10;
    if (given == ValueType::String || wanted == ValueType::String) return 0;
    if (given != ValueType::Float && wanted != ValueType::Float) return 9;  // integer and dword
    return 8;
}

// Returns null when no row fits. Without wantValue, rows that return a value qualify too. For an
// integer and a dword, two integer parameters total 19 and two floats 16; on equal totals the row
// added last wins.
const CommandRow* chooseRow(const std::vector<CommandRow>& rows, const std::vector<ValueType>& args, bool wantValue) {
    const CommandRow* best = nullptr;
    // Compared as totals: every candidate has the same number of arguments,
    // so the total orders them as the average does, without rounding.
    int bestTotal = -1;
    for (const CommandRow& row : rows) {
        if (wantValue && !row.returnsValue) continue;
        if (row.params.size() != args.size()) continue;
        int total = 0;
        bool fits = true;
        for (size_t i = 0; i < args.size() && fits; ++i) {
            int score = argumentScore(args[i], row.params[i]);
            fits = score > 0;
            total += score;
        }
        if (!fits) continue;
        if (best == nullptr || total > bestTotal || (total == bestTotal && row.order > best->order)) {
            best = &row;
            bestTotal = total;
        }
    }
    return best;
}

}  // namespace kwzrun
