// The expression half of the parser: precedence climbing with types known
// as each node is made, so type errors are found before the program runs.
#include <algorithm>

#include "parser_internal.h"

namespace kwzrun {
namespace {

// Counts the parseExpression and parseUnary calls still open, through the shared depth_, so
// parentheses, arguments, indices and runs of signs draw on one budget. The 200th open level still
// parses and the 201st is refused, which keeps deeply nested source from using up the C++ stack.
constexpr int kMaxDepth = 200;
// Evaluating and freeing a tree recurse once per level; a long chain such as
// 1 + 1 + ... + 1 is as tall as it is long, so its height is bounded too.
constexpr int kMaxHeight = 1000;

// The text is compared exactly with a token's text, so a word operator has to be listed in the
// spelling the tokens carry.
struct BinarySymbol {
    const char* text;
    Operator op;
};

// Lowest precedence first, as DBPro binds them: "1 or 2 = 2" is 1 or (2 = 2),
// "1 + 1 << 2" is 8. Signs and "not" bind tightest of all, then "^", which
// groups to the left: -2^2 is 4 and 2^3^2 is 64.
const std::vector<std::vector<BinarySymbol>>& binaryLevels() {
    // The index of a row is the level number that parseBinaryLevel counts up, and the recursion
    // stops at the size of the table, so a new level needs just a new row in the right place.
    // Power and the signs are absent because parsePower and parseUnary handle them.
    static const std::vector<std::vector<BinarySymbol>> levels = {
        {{"or", Operator::Or}, {"||", Operator::Or}, {"xor", Operator::Xor}, {"~~", Operator::Xor}},
        {{"and", Operator::And}, {"&&", Operator::And}},
        {{"=", Operator::Equal}, {"<>", Operator::NotEqual}, {"<", Operator::Less}, {">", Operator::Greater},
         {"<=", Operator::LessEqual}, {">=", Operator::GreaterEqual}},
        {{"<<", Operator::ShiftLeft}, {">>", Operator::ShiftRight}},
        {{"+", Operator::Add}, {"-", Operator::Subtract}},
        {{"*", Operator::Multiply}, {"/", Operator::Divide}, {"mod", Operator::Modulo}},
    };
    return levels;
}

// These give an Int even when an operand is a Float, unlike the arithmetic operators; combine
// relies on this to type the node.
bool isBitwise(Operator op) {
    return op == Operator::And || op == Operator::Or || op == Operator::Xor || op == Operator::ShiftLeft ||
           op == Operator::ShiftRight;
}

// Used to name the operator in error messages. Subtract and Negate share "-", so the text cannot
// be turned back into an operator.
const char* operatorText(Operator op) {
    switch (op) {
        case Operator::Add: return "+";
        case Operator::Subtract: return "-";
        case Operator::Multiply: return "*";
        case Operator::Divide: return "/";
        case Operator::Power: return "^";
        case Operator::Modulo: return "mod";
        case Operator::Equal: return "=";
        case Operator::NotEqual: return "<>";
        case Operator::Less: return "<";
        case Operator::Greater: return ">";
        case Operator::LessEqual: return "<=";
        case Operator::GreaterEqual: return ">=";
        case Operator::And: return "and";
        case Operator::Or: return "or";
        case Operator::Xor: return "xor";
        case Operator::ShiftLeft: return "<<";
        case Operator::ShiftRight: return ">>";
        case Operator::Negate: return "-";
        case Operator::Not: return "not";
    }
    return "?";
}

// A range test on the enum: it holds as long as Equal to GreaterEqual stand together in Operator
// and nothing else is put between them.
bool isComparison(Operator op) { return op >= Operator::Equal && op <= Operator::GreaterEqual; }

// No arguments give "()", so a call without any still reads properly in the message.
std::string typeList(const std::vector<ValueType>& types) {
    std::string text = "(";
    for (size_t i = 0; i < types.size(); ++i) text += (i ? ", " : "") + std::string(valueTypeName(types[i]));
    return text + ")";
}

// "takes 3 or 4 arguments": the counts a name's rows accept.
std::string argumentCounts(const std::vector<CommandRow>& rows, bool wantValue) {
    std::vector<size_t> counts;
    for (const CommandRow& row : rows) {
        if (!wantValue || row.returnsValue) counts.push_back(row.params.size());
    }
    std::sort(counts.begin(), counts.end());
    // std::unique drops only neighbouring duplicates, so the sort has to come first. Rows with 4,
    // 3 and 3 parameters become 3, 3, 4 and then 3, 4.
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    std::string text;
    for (size_t i = 0; i < counts.size(); ++i) {
        // The last count is joined with "or" and the earlier ones with commas: 1, 2, 3 reads "1, 2
        // or 3".
        if (i > 0) text += i + 1 == counts.size() ? " or " : ", ";
        text += std::to_string(counts[i]);
    }
    return text + (counts.size() == 1 && counts[0] == 1 ? " argument" : " arguments");
}

}  // namespace

// The last character alone decides, so a# is a Float, a$ a String and anything else, the empty
// name included, an Int. A Dword cannot come from a name.
ValueType typeOfName(const std::string& name) {
    if (!name.empty() && name.back() == '#') return ValueType::Float;
    if (!name.empty() && name.back() == '$') return ValueType::String;
    return ValueType::Int;
}

// parsePrimary asks this after commands, "array count" and the program's own functions have been
// tried, so a keyword that is also one of those is not refused there.
bool Parser::isKeyword(const std::string& word) const {
    static const char* const keywords[] = {
        "if",     "then",      "else",     "endif",       "for",          "to",     "step",    "next",   "while",
        "endwhile", "repeat",  "until",    "do",          "loop",         "exit",   "goto",    "gosub",  "return",
        "end",    "dim",       "print",    "inc",         "dec",          "and",    "or",      "not",    "mod",
        "xor",    "function",  "endfunction", "exitfunction", "type",     "endtype", "global", "local",  "as",
        "select", "case",      "endcase",  "endselect",   "data",         "read",   "restore", "undim"};
    return std::find_if(std::begin(keywords), std::end(keywords), [&](const char* k) { return word == k; }) !=
           std::end(keywords);
}

// Finds the longest command name at the current token and returns how many tokens it spans, or 0
// with name left untouched. Nothing is consumed: the caller moves index_ on by the result.
// wantValue picks between commands that give a value and those that stand as statements.
int Parser::matchCommand(bool wantValue, std::string& name) const {
    std::vector<std::string> words;
    for (int i = 0; i < catalog_.longestName(); ++i) {
        const Token& t = peek(i);
        if (t.kind != TokenKind::Identifier) break;
        words.push_back(t.text);
        if (typeOfName(t.text) != ValueType::Int) break;  // a suffix ends a name
    }
    // Longest first, because one name can begin another: "object size x" must be tried before
    // "object size", or the x would be left over as a stray token.
    for (size_t count = words.size(); count > 0; --count) {
        std::string candidate = words[0];
        for (size_t i = 1; i < count; ++i) candidate += " " + words[i];
        if (wantValue ? catalog_.hasFunction(candidate) : catalog_.hasStatement(candidate)) {
            name = candidate;
            return static_cast<int>(count);
        }
    }
    return 0;
}

// A null result means the error has been reported already, so callers pass the null up without a
// second message. The same holds for the other functions here that return an ExprPtr.
ExprPtr Parser::parseExpression() {
    if (++depth_ > kMaxDepth) {
        failHere("expression is nested too deeply");
        return nullptr;
    }
    ExprPtr e = parseBinaryLevel(0);
    --depth_;
    return e;
}

// Accepts any expression that is not a string, so it also serves for file numbers and array
// indices. The position is taken before parsing so that the message points at the start of the
// expression.
ExprPtr Parser::parseCondition() {
    SourcePos pos = peek().pos;
    ExprPtr e = parseExpression();
    if (e && e->type == ValueType::String) {
        fail(pos, "a condition must be a number, not a string");
        return nullptr;
    }
    return e;
}

// Each level reads its operands from the next tighter one and loops over its own operators. In "1
// + 2 * 3" the level of + takes 1, then asks the level of * for its right side and gets 2 * 3
// whole. The right side is read one level tighter and the result becomes the new left, so equal
// operators group to the left: 8 - 3 - 2 is (8 - 3) - 2, which is 3.
ExprPtr Parser::parseBinaryLevel(int level) {
    const auto& levels = binaryLevels();
    if (level >= static_cast<int>(levels.size())) return parsePower();
    ExprPtr left = parseBinaryLevel(level + 1);
    while (left) {
        const Token& t = peek();
        auto found = std::find_if(levels[level].begin(), levels[level].end(), [&](const BinarySymbol& s) {
            // The kind is tested as well as the text, since a string literal can hold the text
            // "or" or "+" without being an operator.
            return (t.kind == TokenKind::Symbol || t.kind == TokenKind::Identifier) && t.text == s.text;
        });
        if (found == levels[level].end()) break;
        SourcePos pos = next().pos;
        ExprPtr right = parseBinaryLevel(level + 1);
        if (!right) return nullptr;
        left = combine(found->op, pos, std::move(left), std::move(right));
    }
    return left;
}

// A sign or "not" applies to the operand right after it, before any "^".
ExprPtr Parser::parseUnary() {
    bool sign = peek().isSymbol("-") || peek().isSymbol("+");
    if (!sign && !peek().isWord("not")) return parsePrimary();
    const Token& op = next();
    SourcePos pos = op.pos;
    // A plus is marked Negate here too, but it returns its operand before the operator is used;
    // until then the value just selects the wording of the error.
    Operator which = op.text == "not" ? Operator::Not : Operator::Negate;
    bool plus = op.text == "+";
    // A run such as "- - - 1" recurses without passing through parseExpression, so it has to be
    // counted here.
    if (++depth_ > kMaxDepth) {
        fail(pos, "expression is nested too deeply");
        return nullptr;
    }
    ExprPtr operand = parseUnary();
    --depth_;
    if (!operand) return nullptr;
    if (operand->type == ValueType::String) {
        fail(pos, which == Operator::Not ? "'not' needs a number, not a string" : "a sign needs a number, not a string");
        return nullptr;
    }
    // A plus makes no node, so "+3" stays a plain constant and is accepted where a literal is
    // required.
    if (plus) return operand;
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Unary;
    e->op = which;
    e->pos = pos;
    // "not" gives an Int whatever number it is applied to. Negating a Dword gives an Int, since
    // the result can be below zero; other numbers keep their type.
    e->type = which == Operator::Not ? ValueType::Int : operand->type == ValueType::Dword ? ValueType::Int : operand->type;
    e->height = operand->height + 1;
    e->children.push_back(std::move(operand));
    return e;
}

// Both sides come from parseUnary, so the exponent may carry its own sign, as in 2^-1. The loop,
// rather than a recursive call for the exponent, is what groups a chain to the left.
ExprPtr Parser::parsePower() {
    ExprPtr base = parseUnary();
    while (base && peek().isSymbol("^")) {
        SourcePos pos = next().pos;
        ExprPtr exponent = parseUnary();
        if (!exponent) return nullptr;
        base = combine(Operator::Power, pos, std::move(base), std::move(exponent));
    }
    return base;
}

// Checks the operand types and makes the binary node, taking ownership of both sides, neither of
// which may be null. Strings allow + and the comparisons, and only with another string. parseCase
// calls this too, to build its tests from nodes it makes itself.
ExprPtr Parser::combine(Operator op, SourcePos pos, ExprPtr left, ExprPtr right) {
    bool leftString = left->type == ValueType::String;
    bool rightString = right->type == ValueType::String;
    ValueType type;
    if (leftString || rightString) {
        if (leftString != rightString) {
            fail(pos, std::string("'") + operatorText(op) + "' cannot combine a string with a number");
            return nullptr;
        }
        if (op != Operator::Add && !isComparison(op)) {
            fail(pos, std::string("'") + operatorText(op) + "' does not work on strings");
            return nullptr;
        }
        type = op == Operator::Add ? ValueType::String : ValueType::Int;
    } else if (isComparison(op) || isBitwise(op)) {
        type = ValueType::Int;
    } else {
        // One Float makes the result a Float; otherwise it is an Int, so 7 / 2 is typed Int and 7
        // / 2.0 Float. Two Dwords also give an Int.
        bool bothInt = left->type != ValueType::Float && right->type != ValueType::Float;
        type = bothInt ? ValueType::Int : ValueType::Float;
    }
    int height = 1 + std::max(left->height, right->height);
    // The depth limit does not catch a long chain, because its operators are read in a loop, so
    // the height is checked as the tree grows. On failure both sides are freed on return.
    if (height > kMaxHeight) {
        fail(pos, "expression is too long");
        return nullptr;
    }
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Binary;
    e->op = op;
    e->pos = pos;
    e->type = type;
    e->height = height;
    e->children.push_back(std::move(left));
    e->children.push_back(std::move(right));
    return e;
}

// The order of the identifier tests decides what a name means: command, "array count", the
// program's own function, keyword, reserved word, array element, field, and last a plain variable.
// Moving a later test up would let it take names that belong to an earlier one.
ExprPtr Parser::parsePrimary() {
    const Token& t = peek();
    // Position and value are taken from the current token before next() consumes it, and the type
    // is read before the value is moved away.
    auto constant = [&](Value v) {
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Constant;
        e->pos = t.pos;
        e->type = v.type;
        e->constant = std::move(v);
        next();
        return e;
    };
    switch (t.kind) {
        case TokenKind::Integer: return constant(Value::ofInt(t.intValue));
        case TokenKind::Float: return constant(Value::ofFloat(t.floatValue));
        case TokenKind::String: return constant(Value::ofString(t.text));
        case TokenKind::Symbol:
            // Parentheses leave no node behind, so "(3)" yields the same constant as "3"; the
            // grouping lives on in the shape of the tree.
            if (t.isSymbol("(")) {
                next();
                ExprPtr inner = parseExpression();
                if (!inner || !expect(")", "to close the parenthesis")) return nullptr;
                return inner;
            }
            break;
        case TokenKind::Identifier: {
            std::string name;
            if (int words = matchCommand(true, name)) {
                SourcePos pos = t.pos;
                index_ += static_cast<size_t>(words);
                return parseCall(name, pos, true);
            }
            if (t.isWord("array") && peek(1).isWord("count")) {
                SourcePos pos = t.pos;
                index_ += 2;
                return parseArrayCount(pos);
            }
            // Without a "(" the name of a function falls through to the later tests and can end up
            // as a variable.
            if (functions_.count(t.text) && peek(1).isSymbol("(")) {
                const FunctionInfo& f = program_.functions[static_cast<size_t>(functions_.at(t.text).index)];
                // Tested before the name is consumed, so that failHere reports at the name itself.
                if (!f.returnsValue) {
                    failHere("function " + t.spelling + " gives no value, so it cannot be used in an expression");
                    return nullptr;
                }
                return parseFunctionCall(next());
            }
            if (isKeyword(t.text)) {
                failHere("expected an expression, found '" + t.text + "'");
                return nullptr;
            }
            if (isReserved(t.text)) {
                failHere(peek(1).isSymbol("(") ? "'" + t.spelling + "' is a DBPro command that kwzrun does not have"
                                               : "'" + t.spelling + "' is a reserved word of DBPro and cannot name a variable");
                return nullptr;
            }
            // A name that got this far and is followed by "(" can only be an array element.
            if (peek(1).isSymbol("(")) return parseArrayElement(next());
            const Token& word = next();
            if (peek().isSymbol(".")) return parseField(word.text, word.pos);
            return variableExpr(word.text, word.pos);
        }
        // For an Error token the text is the message itself, not source text.
        case TokenKind::Error: fail(t.pos, t.text); return nullptr;
        case TokenKind::Newline:
        case TokenKind::End: failHere("expected an expression before the end of the line"); return nullptr;
    }
    failHere("expected an expression, found '" + t.text + "'");
    return nullptr;
}

// "p.x": the field x of p, a variable of a type made by type.
ExprPtr Parser::parseField(const std::string& base, SourcePos pos) {
    if (recordOf(base) == nullptr) {
        failHere("'" + base + "' is not of a type with fields");
        return nullptr;
    }
    next();
    const Token& field = peek();
    if (field.kind != TokenKind::Identifier) {
        failHere("expected a field name after '.'");
        return nullptr;
    }
    next();
    std::string full = base + "." + field.text;
    if (scope().slots.count(full) == 0 && globals_.count(full) == 0) {
        fail(field.pos, "the type of " + base + " has no field " + field.spelling);
        return nullptr;
    }
    return variableExpr(full, pos);
}

// Reads what follows an array's name: the indices and an optional field. Empty parentheses set
// current, meaning the array's current element. Each field of a typed array is a separate array,
// so a(1).x gives the name "a.x" with index 1.
bool Parser::parseElementName(const Token& name, std::string& arrayName, std::vector<ExprPtr>& indices,
                              bool& current) {
    if (!parseArguments(indices, true)) return false;
    current = indices.empty();
    if (indices.size() > 2) return fail(name.pos, "array '" + name.text + "' takes one or two indices");
    auto found = arrays_.find(name.text);
    bool known = arrayRecords_.count(name.text) ||
                 (found != arrays_.end() && arrayUses_[static_cast<size_t>(found->second)].dimensioned);
    for (const ExprPtr& index : indices) {
        if (index->type != ValueType::String) continue;
        // A string between the parentheses of an unknown name suggests a call rather than an
        // element, so the message blames the name instead of the index.
        if (!known) return fail(name.pos, "'" + name.spelling + "' is not a command, a function or an array made by dim");
        return fail(index->pos, "an array index must be a number, not a string");
    }
    arrayName = name.text;
    if (peek().isSymbol(".")) {
        next();
        const Token& field = peek();
        if (field.kind != TokenKind::Identifier) return failHere("expected a field name after '.'");
        next();
        if (arrayRecords_.count(name.text) == 0) return fail(name.pos, "'" + name.spelling + "' is not an array of a type");
        arrayName += "." + field.text;
        if (arrays_.count(arrayName) == 0) return fail(field.pos, "the type of " + name.spelling + " has no field " + field.spelling);
    }
    return true;
}

ExprPtr Parser::parseArrayElement(const Token& name) {
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::ArrayElement;
    e->pos = name.pos;
    std::string arrayName;
    if (!parseElementName(name, arrayName, e->children, e->currentIndex)) return nullptr;
    e->slot = arraySlot(arrayName, name.pos);
    e->type = program_.arrays[static_cast<size_t>(e->slot)].type;
    // The element stands one level above its tallest index, and evaluating it recurses into the
    // indices, so they count towards the height.
    for (const ExprPtr& index : e->children) e->height = std::max(e->height, index->height + 1);
    return e;
}

// A deep copy, needed because each node owns its children and one tree cannot hang under two
// instructions. The row pointer is shared, not copied. A field added to Expr must be added here as
// well, or clones will carry its default.
ExprPtr cloneExpr(const Expr& e) {
    auto copy = std::make_unique<Expr>();
    copy->kind = e.kind;
    copy->type = e.type;
    copy->pos = e.pos;
    copy->constant = e.constant;
    copy->slot = e.slot;
    copy->local = e.local;
    copy->currentIndex = e.currentIndex;
    copy->op = e.op;
    copy->row = e.row;
    copy->height = e.height;
    for (const ExprPtr& child : e.children) copy->children.push_back(cloneExpr(*child));
    return copy;
}

// Appends to args, which may be partly filled when this fails. "()" and a bare command give no
// arguments and succeed, but after a comma another expression is required, so "(1,)" is an error.
bool Parser::parseArguments(std::vector<ExprPtr>& args, bool parenthesised) {
    if (parenthesised) {
        if (!expect("(", "before the arguments")) return false;
        if (accept(")")) return true;
    } else if (atStatementEnd()) {
        return true;
    }
    do {
        ExprPtr arg = parseExpression();
        if (!arg) return false;
        args.push_back(std::move(arg));
    } while (accept(","));
    return !parenthesised || expect(")", "after the arguments");
}

// Expects the name to be consumed and to be one that matchCommand found, since the catalog lookup
// is dereferenced without a test. A command used for its value takes arguments only in
// parentheses, and may leave them out altogether.
ExprPtr Parser::parseCall(const std::string& name, SourcePos pos, bool wantValue) {
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Call;
    e->pos = pos;
    if (wantValue) {
        if (peek().isSymbol("(") && !parseArguments(e->children, true)) return nullptr;
    } else {
        if (!parseArguments(e->children, parenthesesCloseStatement())) return nullptr;
    }
    const std::vector<CommandRow>& rows = *catalog_.find(name);
    std::vector<ValueType> types;
    for (const ExprPtr& arg : e->children) {
        types.push_back(arg->type);
        e->height = std::max(e->height, arg->height + 1);
    }
    e->row = chooseRow(rows, types, wantValue);
    if (e->row == nullptr) {
        const std::string& shown = rows.front().displayName;
        // Tells wrong types from a wrong number of arguments: if some usable row has this many
        // parameters, the types must be at fault and are listed; otherwise the accepted counts
        // are.
        bool countFits = std::any_of(rows.begin(), rows.end(), [&](const CommandRow& r) {
            return (!wantValue || r.returnsValue) && r.params.size() == types.size();
        });
        if (countFits) {
            fail(pos, "no form of " + shown + " takes " + typeList(types));
        } else {
            fail(pos, shown + " takes " + argumentCounts(rows, wantValue) + ", not " + std::to_string(types.size()));
        }
        return nullptr;
    }
    e->type = e->row->result;
    return e;
}

// A statement command written as "name(a, b)": the parentheses are the
// argument list when they close right before the end of the statement, and
// otherwise belong to the first argument, as in "print (1 + 2) * 3".
bool Parser::parenthesesCloseStatement() const {
    if (!peek().isSymbol("(")) return false;
    int depth = 0;
    // Only looks ahead and leaves index_ alone; the Newline or End token stops the loop. In "print
    // (1), (2)" the first ")" is followed by a comma, so the answer is false and both parentheses
    // are read as parts of arguments.
    for (int i = 0;; ++i) {
        const Token& t = peek(i);
        if (t.kind == TokenKind::Newline || t.kind == TokenKind::End) return false;
        if (t.isSymbol("(")) ++depth;
        if (t.isSymbol(")") && --depth == 0) {
            const Token& after = peek(i + 1);
            return after.kind == TokenKind::Newline || after.kind == TokenKind::End || after.isSymbol(":") ||
                   after.isWord("else");
        }
    }
}

}  // namespace kwzrun
