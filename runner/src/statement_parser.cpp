// The statement half of the parser: statements become instructions (the
// blocks and jumps are in block_parser.cpp).
#include <algorithm>

#include "parser_internal.h"

namespace kwzrun {

// A look past the end gives the last token again: with 10 tokens and index_ at 9, peek(1) is still
// token 9. tokens_ must hold at least one token, or size() - 1 would wrap.
const Token& Parser::peek(int ahead) const {
    size_t i = std::min(index_ + static_cast<size_t>(ahead), tokens_.size() - 1);
    return tokens_[i];
}

// Stays on the last token once there, so repeated calls keep returning it and index_ remains in
// range.
const Token& Parser::next() {
    const Token& t = tokens_[index_];
    if (index_ + 1 < tokens_.size()) ++index_;
    return t;
}

// An else ends the statement before it; parseStatements then either stops there or hands the else
// to parseKeyword.
bool Parser::atStatementEnd() const {
    const Token& t = peek();
    return t.kind == TokenKind::Newline || t.kind == TokenKind::End || t.isSymbol(":") || t.isWord("else");
}

bool Parser::accept(const char* symbol) {
    if (!peek().isSymbol(symbol)) return false;
    next();
    return true;
}

bool Parser::expect(const char* symbol, const char* what) {
    if (accept(symbol)) return true;
    const Token& t = peek();
    std::string found = t.kind == TokenKind::Newline || t.kind == TokenKind::End ? "the end of the line" : "'" + t.text + "'";
    return failHere(std::string("expected '") + symbol + "' " + what + ", found " + found);
}

// The first fault in the text wins: the parser stops at the lexer's Error
// token, so any fault it reports before reaching it lies earlier.
bool Parser::fail(SourcePos pos, std::string message) {
    if (!failed_) {
        failed_ = true;
        bool lexFirst = lexFailed_ && (lexError_.pos.line < pos.line ||
                                       (lexError_.pos.line == pos.line && lexError_.pos.column <= pos.column));
        result_.error = lexFirst ? lexError_ : Diagnostic{pos, std::move(message)};
    }
    // The result is false even when an earlier error was kept, so a caller can report and give up
    // in one return.
    return false;
}

ValueType Parser::arrayType(const std::string& name) const {
    auto found = arrayTypes_.find(name);
    return found != arrayTypes_.end() ? found->second : typeOfName(name);
}

// An array gets its slot at first mention, be it a use or its dim, so code may name an array above
// the line that dims it. program_.arrays and arrayUses_ grow together, which lets one slot index
// both.
int Parser::arraySlot(const std::string& name, SourcePos use) {
    auto found = arrays_.find(name);
    if (found != arrays_.end()) return found->second;
    int slot = static_cast<int>(program_.arrays.size());
    program_.arrays.push_back(VariableInfo{name, arrayType(name)});
    arrayUses_.push_back(ArrayUse{false, use});
    arrays_[name] = slot;
    return slot;
}

// Callers fill in the operands through the returned index; a reference into program_.code would
// not survive a later push_back that reallocates.
int Parser::emit(OpCode op, SourcePos pos) {
    Instruction in;
    in.op = op;
    in.pos = pos;
    program_.code.push_back(std::move(in));
    return here() - 1;
}

// Parses all statements, then makes the checks that need the whole program. Each check is skipped
// once failed_ is set, so the first error found is the one reported. result_ is moved out at the
// end, so a Parser serves for one run.
ParseResult Parser::run() {
    scanFunctions();
    parseStatements(false);
    if (!failed_ && peek().kind != TokenKind::End) failHere("'" + peek().text + "' has no matching block");
    // A block still on the stack was never closed; the last one is reported at the position where
    // it was opened.
    if (!failed_ && !blocks_.empty()) {
        const Block& open = blocks_.back();
        int kind = static_cast<int>(open.kind);
        fail(open.pos, std::string(blockOpener(kind)) + " has no " + blockCloser(kind));
    }
    // Catches a lexer error that parsing got past without a fault, so such a program cannot come
    // out as ok.
    if (!failed_ && lexFailed_) fail(lexError_.pos, lexError_.message);
    if (!failed_) {
        // Running off the last statement meets this End. A label after the last statement also
        // needs it, since its target is the index of the next instruction.
        emit(OpCode::End, peek().pos);
        resolveLabels();
    }
    // An entry of 0 is read as undeclared, so a declared function must start at some other index.
    for (const FunctionInfo& f : program_.functions) {
        if (!failed_ && f.entry == 0) fail(peek().pos, "function " + f.name + " is not declared");
    }
    // Only now is it certain that no later dim covers an early use, so the error points back to
    // the first use.
    for (size_t i = 0; i < arrayUses_.size() && !failed_; ++i) {
        if (!arrayUses_[i].dimensioned) {
            fail(arrayUses_[i].firstUse,
                 "'" + program_.arrays[i].name + "' is not a command, a function or an array made by dim");
        }
    }
    result_.ok = !failed_;
    return std::move(result_);
}

// Parses up to the end of the text or, with stopAtElse, only up to a line break or an else, which
// stays unread for the caller. Returns false once an error is recorded.
bool Parser::parseStatements(bool stopAtElse) {
    while (!failed_) {
        const Token& t = peek();
        if (t.kind == TokenKind::End) return true;
        if (t.isSymbol(":")) {
            next();
            continue;
        }
        if (t.kind == TokenKind::Newline) {
            if (stopAtElse) return true;
            next();
            continue;
        }
        if (stopAtElse && t.isWord("else")) return true;
        if (!parseStatement()) return false;
        if (!atStatementEnd()) return failHere("expected the end of the statement, found '" + peek().text + "'");
    }
    return false;
}

// Tries the possible forms in a fixed order, and that order settles names that fit several: a
// command followed by ':' is taken as the command before the label test is reached. Whatever fits
// nothing else goes to parseAssignment, which also words the error for an unknown command.
bool Parser::parseStatement() {
    const Token& t = peek();
    // The text of an Error token is itself the message to report.
    if (t.kind == TokenKind::Error) return fail(t.pos, t.text);
    if (t.kind != TokenKind::Identifier) return failHere("expected a statement, found '" + t.text + "'");
    bool handled = false;
    // Parsing goes on below only when the word was no keyword; a keyword finishes the statement
    // here, whether it parsed or failed.
    if (!parseKeyword(t, handled) || handled) return !failed_;
    std::string name;
    if (int words = matchCommand(false, name)) {
        SourcePos pos = t.pos;
        // A command name can span several tokens, so index_ moves by the number of words matched.
        index_ += static_cast<size_t>(words);
        return parseCommandStatement(name, pos);
    }
    if (int words = matchCommand(true, name)) {
        // A single word before '=' or '(' looks like a variable or array, so checkName judges the
        // name; in other places the command is refused for giving a value.
        if (words == 1 && (peek(1).isSymbol("=") || peek(1).isSymbol("("))) return checkName(t, "a variable");
        return refuseValueCommand(name, t.pos);
    }
    if (t.isWord("array") && (peek(1).isWord("insert") || peek(1).isWord("delete"))) return parseArrayCommand();
    if (functions_.count(t.text) && peek(1).isSymbol("(")) {
        ExprPtr call = parseFunctionCall(next());
        if (!call) return false;
        // The call must still run although nothing takes its result, so it is wrapped in an
        // Evaluate instruction.
        program_.code[static_cast<size_t>(emit(OpCode::Evaluate, t.pos))].exprs.push_back(std::move(call));
        return true;
    }
    // A name of another type is no label; unless it is reserved, parseAssignment then reports it
    // as an unknown command.
    if (peek(1).isSymbol(":") && typeOfName(t.text) == ValueType::Int) {
        if (!checkName(t, "a label")) return false;
        if (labels_.count(t.text)) return failHere("label '" + t.text + "' is defined twice");
        // A label marks the next instruction and the next data value: after 12 instructions and 3
        // data values it records 12 and 3.
        labels_[t.text] = here();
        labelData_[t.text] = static_cast<int>(program_.data.size());
        // Only the name is consumed. The ':' stays, because parseStatements wants to see a
        // statement end next.
        next();
        return true;
    }
    if (peek(1).isWord("as")) {
        const Token& name = next();
        return checkName(name, "a variable") && parseDeclaration(name, false);
    }
    return parseAssignment();
}

// A command that gives a value cannot stand as a statement: DBPro does not
// understand it there.
bool Parser::refuseValueCommand(const std::string& name, SourcePos pos) {
    // The name must be one that matchCommand found, since its catalog entry is read directly.
    const std::string& shown = catalog_.find(name)->front().displayName;
    return fail(pos, "could not understand command: " + shown + " gives a value, so it is used in an expression");
}

// The words of an unknown statement, up to its first symbol.
bool Parser::unknownCommand(SourcePos pos) {
    std::string words;
    // For "foo bar 3" this collects "foo bar". It stops at the End token at the latest, which peek
    // keeps returning.
    for (int i = 0; peek(i).kind == TokenKind::Identifier; ++i) words += (i ? " " : "") + peek(i).spelling;
    return fail(pos, "unknown command '" + words + "'");
}

// The result says whether parsing went well, while handled says whether the word was a keyword at
// all. For other words nothing is consumed, so the caller can try the remaining forms from the
// same token.
bool Parser::parseKeyword(const Token& word, bool& handled) {
    handled = true;
    SourcePos pos = word.pos;
    const std::string& w = word.text;
    if (!isKeyword(w)) {
        handled = false;
        return true;
    }
    next();
    if (w == "if") return parseIf(pos);
    if (w == "else") return parseElse(pos);
    if (w == "endif") return parseEndif(pos);
    if (w == "for") return parseFor(pos);
    if (w == "next") return parseNext(pos);
    if (w == "while") return parseLoopStart(BlockKind::While, pos);
    if (w == "repeat") return parseLoopStart(BlockKind::Repeat, pos);
    if (w == "do") return parseLoopStart(BlockKind::Do, pos);
    if (w == "endwhile") return parseLoopEnd(BlockKind::While, pos);
    if (w == "until") return parseLoopEnd(BlockKind::Repeat, pos);
    if (w == "loop") return parseLoopEnd(BlockKind::Do, pos);
    if (w == "exit") return parseExit(pos);
    if (w == "goto") return parseJump(OpCode::Jump, pos);
    if (w == "gosub") return parseJump(OpCode::Gosub, pos);
    if (w == "return" || w == "end") {
        emit(w == "end" ? OpCode::End : OpCode::Return, pos);
        return true;
    }
    if (w == "dim") return parseDim(pos);
    if (w == "function") return parseFunction(pos);
    if (w == "endfunction") return parseFunctionEnd(pos, false);
    if (w == "exitfunction") return parseFunctionEnd(pos, true);
    if (w == "type") return parseType(pos);
    if (w == "global") return parseScoped(pos, true);
    if (w == "local") return parseScoped(pos, false);
    if (w == "select") return parseSelect(pos);
    if (w == "case") return parseCase(pos);
    if (w == "endcase") return parseEndcase(pos);
    if (w == "endselect") return parseEndselect(pos);
    if (w == "data") return parseData(pos);
    if (w == "read") return parseRead(pos);
    if (w == "restore") return parseRestore(pos);
    if (w == "undim") return parseWholeArray(OpCode::Undim, pos, nullptr, IndexForm::None);
    if (w == "print") return parsePrint(pos);
    if (w == "inc") return parseIncrement(pos, true);
    if (w == "dec") return parseIncrement(pos, false);
    return fail(pos, "'" + w + "' cannot start a statement");
}

// dim name(sizes) [as type]; "dim name()" makes an empty array. An array of
// a type made by type is one array per field, named "name.field".
bool Parser::parseDim(SourcePos pos) {
    const Token& name = peek();
    if (!checkName(name, "an array")) return false;
    if (!peek(1).isSymbol("(")) return failHere("expected an array name and its sizes after dim");
    next();
    std::vector<ExprPtr> sizes;
    // Starts at the '(' and, with true, accepts an empty list, as "dim name()" needs.
    if (!parseArguments(sizes, true)) return false;
    if (sizes.size() > 2) return fail(name.pos, "an array has one or two dimensions");
    for (const ExprPtr& size : sizes) {
        if (size->type == ValueType::String) return fail(size->pos, "an array size must be a number, not a string");
    }
    // This type holds unless an as clause below replaces it.
    ValueType type = arrayType(name.text);
    std::string record;
    if (peek().isWord("as")) {
        next();
        if (!parseTypeName(type, record)) return false;
    }
    std::vector<std::pair<std::string, ValueType>> arrays;
    if (record.empty()) {
        arrays.emplace_back(name.text, type);
    } else {
        arrayRecords_[name.text] = record;
        // With fields x and y, "dim p(10) as spot" yields the arrays p.x and p.y, each with its
        // own slot and its own Dim of size 10.
        for (const Field& f : records_[record]) arrays.emplace_back(name.text + "." + f.name, f.type);
    }
    for (const auto& [arrayName, arrayOf] : arrays) {
        arrayTypes_[arrayName] = arrayOf;
        int slot = arraySlot(arrayName, name.pos);
        // The slot may date from a use above this dim, when only the name gave the type, so the
        // type is set again.
        program_.arrays[static_cast<size_t>(slot)].type = arrayOf;
        arrayUses_[static_cast<size_t>(slot)].dimensioned = true;
        int dim = emit(OpCode::Dim, pos);
        program_.code[dim].target.isArray = true;
        program_.code[dim].target.slot = slot;
        // Each Dim owns its size expressions; moving them would leave none for the next field's
        // array.
        for (const ExprPtr& size : sizes) program_.code[dim].exprs.push_back(cloneExpr(*size));
    }
    return true;
}

bool Parser::parsePrint(SourcePos pos) {
    int print = emit(OpCode::Print, pos);
    std::vector<ExprPtr> items;
    bool newline = true;
    while (!atStatementEnd()) {
        ExprPtr item = parseExpression();
        if (!item) return false;
        items.push_back(std::move(item));
        newline = true;
        // A trailing separator holds back the line break: "print a;" leaves newline false, "print
        // a; b" sets it true again with b, and a bare print keeps it true.
        if (!accept(";") && !accept(",")) break;
        newline = false;
    }
    program_.code[print].exprs = std::move(items);
    program_.code[print].newline = newline;
    return true;
}

// Reads the left side of an assignment: an array element, a plain variable or a field. It stops
// before the '=' so that parseIncrement can share it.
bool Parser::parseTarget(Target& target) {
    const Token& name = peek();
    if (!checkName(name, "a variable")) return false;
    next();
    if (peek().isSymbol("(")) {
        std::string arrayName;
        if (!parseElementName(name, arrayName, target.indices, target.currentIndex)) return false;
        target.isArray = true;
        target.slot = arraySlot(arrayName, name.pos);
        target.type = program_.arrays[static_cast<size_t>(target.slot)].type;
        return true;
    }
    std::string full = name.text;
    if (peek().isSymbol(".")) {
        if (recordOf(name.text) == nullptr) return fail(name.pos, "'" + name.spelling + "' is not of a type with fields");
        next();
        const Token& field = peek();
        if (field.kind != TokenKind::Identifier) return failHere("expected a field name after '.'");
        next();
        full += "." + field.text;
        // A field has a slot of its own under its full name, such as p.x. If neither the current
        // scope nor the globals know that name, the type has no such field.
        if (scope().slots.count(full) == 0 && globals_.count(full) == 0) {
            return fail(field.pos, "type of " + name.spelling + " has no field " + field.spelling);
        }
    }
    VariableRef ref = variable(full);
    target.slot = ref.slot;
    target.local = ref.local;
    target.type = ref.type;
    return true;
}

bool Parser::parseAssignment() {
    SourcePos pos = peek().pos;
    std::string name = peek().spelling;
    // Checked before parseTarget, so a mistyped command is reported as such and never reaches the
    // variable lookup. Reserved words are let through for checkName to refuse.
    if (peek().kind == TokenKind::Identifier && !isReserved(peek().text) && !peek(1).isSymbol("=") &&
        !peek(1).isSymbol("(") && !peek(1).isSymbol(".")) {
        return unknownCommand(pos);
    }
    Target target;
    if (!parseTarget(target)) return false;
    if (!peek().isSymbol("=")) {
        // "foo(3)" at the end of a line reads as a command nobody knows, whereas "foo(3) + 1"
        // reads as an assignment that lacks its '='.
        if (atStatementEnd() || peek().kind != TokenKind::Symbol) return unknownCommand(pos);
        return failHere("expected '=' after " + name);
    }
    SourcePos equals = next().pos;
    ExprPtr value = parseExpression();
    if (!value) return false;
    // Only the divide between strings and numbers matters here; a number of one type may go to a
    // target of another.
    if ((value->type == ValueType::String) != (target.type == ValueType::String)) {
        return fail(equals, std::string("cannot assign a ") + valueTypeName(value->type) + " to the " +
                                valueTypeName(target.type) + " " + name);
    }
    int assign = emit(OpCode::Assign, pos);
    program_.code[assign].target = std::move(target);
    program_.code[assign].exprs.push_back(std::move(value));
    return true;
}

// "inc x, n" is "x = x + n" (n defaults to 1); the target is parsed twice so
// that the read and the write each have their own index expressions.
bool Parser::parseIncrement(SourcePos pos, bool up) {
    size_t start = index_;
    Target target;
    if (!parseTarget(target)) return false;
    if (target.type == ValueType::String) return fail(pos, "inc and dec need a number variable");
    size_t afterTarget = index_;
    // For "inc a(i), 2" start is at a and afterTarget at the comma. Going back lets parsePrimary
    // read a(i) as a value, and index_ then returns to the comma for the amount.
    index_ = start;
    ExprPtr current = parsePrimary();
    if (!current) return false;
    index_ = afterTarget;
    ExprPtr amount;
    if (accept(",")) {
        amount = parseCondition();
        if (!amount) return false;
    } else {
        // No token stands for the implied 1, so it takes the position of the keyword.
        amount = std::make_unique<Expr>();
        amount->pos = pos;
        amount->constant = Value::ofInt(1);
    }
    ExprPtr sum = combine(up ? Operator::Add : Operator::Subtract, pos, std::move(current), std::move(amount));
    if (!sum) return false;
    int assign = emit(OpCode::Assign, pos);
    program_.code[assign].target = std::move(target);
    program_.code[assign].exprs.push_back(std::move(sum));
    return true;
}

// Expects index_ to be past the command's words. The expression from parseCall serves only as a
// carrier: its row and arguments move into the Call instruction.
bool Parser::parseCommandStatement(const std::string& name, SourcePos pos) {
    ExprPtr call = parseCall(name, pos, false);
    if (!call) return false;
    int in = emit(OpCode::Call, pos);
    program_.code[in].row = call->row;
    program_.code[in].exprs = std::move(call->children);
    return true;
}

// A lexer error does not stop the work at once, because a constant or parse fault earlier in the
// text must be reported instead.
ParseResult parseProgram(const std::string& source, const Catalog& catalog) {
    LexResult lexed = tokenize(source);
    Diagnostic constantError;
    if (!expandConstants(lexed.tokens, constantError)) {
        ParseResult failed;
        failed.error = lexed.ok || constantError.pos.line < lexed.error.pos.line ? constantError : lexed.error;
        return failed;
    }
    Parser parser(lexed.tokens, catalog);
    // Must come before run, since fail weighs the first fault against this position.
    if (!lexed.ok) parser.setLexError(lexed.error);
    return parser.run();
}

}  // namespace kwzrun
