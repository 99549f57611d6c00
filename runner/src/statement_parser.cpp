// The statement half of the parser: statements become instructions, blocks
// become jumps patched when the block closes, labels are resolved at the end.
#include <algorithm>

#include "parser_internal.h"

namespace kwzrun {
namespace {

constexpr int kMaxDepth = 200;

const char* blockOpener(int kind) {
    static const char* const names[] = {"if", "else", "for", "while", "repeat", "do"};
    return names[kind];
}
const char* blockCloser(int kind) {
    static const char* const names[] = {"endif", "endif", "next", "endwhile", "until", "loop"};
    return names[kind];
}

}  // namespace

const Token& Parser::peek(int ahead) const {
    size_t i = std::min(index_ + static_cast<size_t>(ahead), tokens_.size() - 1);
    return tokens_[i];
}

const Token& Parser::next() {
    const Token& t = tokens_[index_];
    if (index_ + 1 < tokens_.size()) ++index_;
    return t;
}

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

bool Parser::fail(SourcePos pos, std::string message) {
    if (!failed_) {
        failed_ = true;
        result_.error = Diagnostic{pos, std::move(message)};
    }
    return false;
}

int Parser::variableSlot(const std::string& name) {
    auto found = variables_.find(name);
    if (found != variables_.end()) return found->second;
    int slot = static_cast<int>(program_.variables.size());
    program_.variables.push_back(VariableInfo{name, typeOfName(name)});
    variables_[name] = slot;
    return slot;
}

int Parser::arraySlot(const std::string& name, SourcePos use) {
    auto found = arrays_.find(name);
    if (found != arrays_.end()) return found->second;
    int slot = static_cast<int>(program_.arrays.size());
    program_.arrays.push_back(VariableInfo{name, typeOfName(name)});
    arrayUses_.push_back(ArrayUse{false, use});
    arrays_[name] = slot;
    return slot;
}

int Parser::emit(OpCode op, SourcePos pos) {
    Instruction in;
    in.op = op;
    in.pos = pos;
    program_.code.push_back(std::move(in));
    return here() - 1;
}

ParseResult Parser::run() {
    parseStatements(false);
    if (!failed_ && peek().kind != TokenKind::End) failHere("'" + peek().text + "' has no matching block");
    if (!failed_ && !blocks_.empty()) {
        const Block& open = blocks_.back();
        int kind = static_cast<int>(open.kind);
        fail(open.pos, std::string(blockOpener(kind)) + " has no " + blockCloser(kind));
    }
    if (!failed_) {
        emit(OpCode::End, peek().pos);
        resolveLabels();
    }
    for (size_t i = 0; i < arrayUses_.size() && !failed_; ++i) {
        if (!arrayUses_[i].dimensioned) {
            fail(arrayUses_[i].firstUse,
                 "'" + program_.arrays[i].name + "' is neither a command nor an array made by dim");
        }
    }
    result_.ok = !failed_;
    return std::move(result_);
}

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

bool Parser::parseStatement() {
    const Token& t = peek();
    if (t.kind != TokenKind::Identifier) return failHere("expected a statement, found '" + t.text + "'");
    bool handled = false;
    if (!parseKeyword(t, handled) || handled) return !failed_;
    std::string name;
    if (int words = matchCommand(false, name)) {
        SourcePos pos = t.pos;
        index_ += static_cast<size_t>(words);
        return parseCommandStatement(name, pos);
    }
    if (peek(1).isSymbol(":") && typeOfName(t.text) == ValueType::Int) {
        if (labels_.count(t.text)) return failHere("label '" + t.text + "' is defined twice");
        labels_[t.text] = here();
        next();
        return true;
    }
    return parseAssignment();
}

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
    if (w == "print") return parsePrint(pos);
    if (w == "inc") return parseIncrement(pos, true);
    if (w == "dec") return parseIncrement(pos, false);
    return fail(pos, "'" + w + "' cannot start a statement");
}

Parser::Block* Parser::innermost(BlockKind kind) {
    if (blocks_.size() <= blockFloor_ || blocks_.back().kind != kind) return nullptr;
    return &blocks_.back();
}

Parser::Block* Parser::innermostLoop() {
    for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it) {
        if (it->kind == BlockKind::For || it->kind == BlockKind::While || it->kind == BlockKind::Repeat ||
            it->kind == BlockKind::Do) {
            return &*it;
        }
    }
    return nullptr;
}

// A closer must match the innermost open block; anything else is reported
// against that block so the message points at the real mistake.
bool Parser::closeBlock(BlockKind kind, SourcePos pos, const char* closer) {
    if (innermost(kind) != nullptr || (kind == BlockKind::If && innermost(BlockKind::Else) != nullptr)) return true;
    if (blocks_.size() > blockFloor_) {
        int open = static_cast<int>(blocks_.back().kind);
        return fail(pos, std::string(closer) + " does not match the open " + blockOpener(open) + " (expected " +
                             blockCloser(open) + ")");
    }
    return fail(pos, std::string(closer) + " without " + blockOpener(static_cast<int>(kind)));
}

bool Parser::parseIf(SourcePos pos) {
    ExprPtr condition = parseCondition();
    if (!condition) return false;
    int jump = emit(OpCode::JumpIfFalse, pos);
    program_.code[jump].exprs.push_back(std::move(condition));
    bool then = peek().isWord("then");
    if (then) next();
    if (peek().kind == TokenKind::Newline || peek().kind == TokenKind::End || peek().isSymbol(":")) {
        blocks_.push_back(Block{BlockKind::If, pos, 0, jump, -1, {}});
        return true;
    }
    if (!then) return failHere("expected 'then' or the end of the line after the condition");
    // One line: the rest of the line up to "else" runs when the condition
    // holds; blocks opened here must close on this line.
    if (++depth_ > kMaxDepth) return fail(pos, "if statements are nested too deeply");
    size_t savedFloor = blockFloor_;
    blockFloor_ = blocks_.size();
    bool ok = parseStatements(true);
    if (ok && peek().isWord("else")) {
        next();
        int skip = emit(OpCode::Jump, peek().pos);
        patch(jump);
        jump = skip;
        ok = parseStatements(true);
    }
    if (ok && blocks_.size() != blockFloor_) {
        int open = static_cast<int>(blocks_.back().kind);
        ok = fail(blocks_.back().pos, std::string(blockOpener(open)) + " inside a one-line if must close on that line");
    }
    blockFloor_ = savedFloor;
    --depth_;
    if (!ok) return false;
    patch(jump);
    return true;
}

bool Parser::parseElse(SourcePos pos) {
    if (innermost(BlockKind::If) == nullptr) {
        if (innermost(BlockKind::Else) != nullptr) return fail(pos, "if has two else parts");
        return closeBlock(BlockKind::If, pos, "else");
    }
    Block block = blocks_.back();
    blocks_.pop_back();
    int skip = emit(OpCode::Jump, pos);
    patch(block.pendingJump);
    blocks_.push_back(Block{BlockKind::Else, block.pos, 0, skip, -1, {}});
    return true;
}

bool Parser::parseEndif(SourcePos pos) {
    if (!closeBlock(BlockKind::If, pos, "endif")) return false;
    patch(blocks_.back().pendingJump);
    blocks_.pop_back();
    return true;
}

bool Parser::parseFor(SourcePos pos) {
    const Token& var = peek();
    if (var.kind != TokenKind::Identifier || isKeyword(var.text) || typeOfName(var.text) == ValueType::String) {
        return failHere("for needs an integer or float variable");
    }
    next();
    Target target;
    target.slot = variableSlot(var.text);
    target.type = typeOfName(var.text);
    if (!expect("=", "after the for variable")) return false;
    ExprPtr start = parseCondition();
    if (!start) return false;
    if (!peek().isWord("to")) return failHere("expected 'to' in the for statement");
    next();
    ExprPtr end = parseCondition();
    if (!end) return false;
    ExprPtr step;
    if (peek().isWord("step")) {
        next();
        step = parseCondition();
        if (!step) return false;
    } else {
        step = std::make_unique<Expr>();
        step->pos = pos;
        step->constant = Value::ofInt(1);
    }
    int init = emit(OpCode::ForInit, pos);
    Instruction& in = program_.code[init];
    in.target = std::move(target);
    in.exprs.push_back(std::move(start));
    in.exprs.push_back(std::move(end));
    in.exprs.push_back(std::move(step));
    in.loopSlot = program_.loopCount++;
    Block block{BlockKind::For, pos, here(), init, in.target.slot, {}};
    blocks_.push_back(std::move(block));
    return true;
}

bool Parser::parseNext(SourcePos pos) {
    if (!closeBlock(BlockKind::For, pos, "next")) return false;
    Block block = std::move(blocks_.back());
    blocks_.pop_back();
    int variable = program_.code[block.pendingJump].target.slot;
    ValueType type = program_.code[block.pendingJump].target.type;
    int loopSlot = program_.code[block.pendingJump].loopSlot;
    if (peek().kind == TokenKind::Identifier && !isKeyword(peek().text)) {
        const Token& var = next();
        if (variables_.count(var.text) == 0 || variables_[var.text] != block.forSlot) {
            return fail(var.pos, "next " + var.text + " does not match for " +
                                     program_.variables[static_cast<size_t>(block.forSlot)].name);
        }
    }
    int loop = emit(OpCode::ForNext, pos);
    Instruction& in = program_.code[loop];
    in.target.slot = variable;
    in.target.type = type;
    in.loopSlot = loopSlot;
    in.jumpTo = block.start;
    patch(block.pendingJump);
    for (int exitJump : block.exits) patch(exitJump);
    return true;
}

bool Parser::parseLoopStart(BlockKind kind, SourcePos pos) {
    Block block{kind, pos, here(), -1, -1, {}};
    if (kind == BlockKind::While) {
        ExprPtr condition = parseCondition();
        if (!condition) return false;
        block.pendingJump = emit(OpCode::JumpIfFalse, pos);
        program_.code[block.pendingJump].exprs.push_back(std::move(condition));
    }
    blocks_.push_back(std::move(block));
    return true;
}

bool Parser::parseLoopEnd(BlockKind kind, SourcePos pos) {
    if (!closeBlock(kind, pos, blockCloser(static_cast<int>(kind)))) return false;
    Block block = std::move(blocks_.back());
    blocks_.pop_back();
    if (kind == BlockKind::Repeat) {
        ExprPtr condition = parseCondition();
        if (!condition) return false;
        int jump = emit(OpCode::JumpIfFalse, pos);
        program_.code[jump].exprs.push_back(std::move(condition));
        program_.code[jump].jumpTo = block.start;
    } else {
        program_.code[emit(OpCode::Jump, pos)].jumpTo = block.start;
    }
    if (block.pendingJump >= 0) patch(block.pendingJump);
    for (int exitJump : block.exits) patch(exitJump);
    return true;
}

bool Parser::parseExit(SourcePos pos) {
    Block* loop = innermostLoop();
    if (loop == nullptr) return fail(pos, "exit outside a loop");
    loop->exits.push_back(emit(OpCode::Jump, pos));
    return true;
}

bool Parser::parseJump(OpCode op, SourcePos pos) {
    const Token& label = peek();
    if (label.kind != TokenKind::Identifier || typeOfName(label.text) != ValueType::Int || isKeyword(label.text)) {
        return failHere("expected a label name");
    }
    next();
    labelUses_.push_back(LabelUse{label.text, label.pos, emit(op, pos)});
    return true;
}

bool Parser::resolveLabels() {
    for (const LabelUse& use : labelUses_) {
        auto found = labels_.find(use.name);
        if (found == labels_.end()) return fail(use.pos, "label '" + use.name + "' is not defined");
        program_.code[use.instruction].jumpTo = found->second;
    }
    return true;
}

bool Parser::parseDim(SourcePos pos) {
    const Token& name = peek();
    if (name.kind != TokenKind::Identifier || isKeyword(name.text) || !peek(1).isSymbol("(")) {
        return failHere("expected an array name and its sizes after dim");
    }
    next();
    int dim = emit(OpCode::Dim, pos);
    int slot = arraySlot(name.text, name.pos);
    arrayUses_[static_cast<size_t>(slot)].dimensioned = true;
    std::vector<ExprPtr> sizes;
    if (!parseArguments(sizes, true)) return false;
    if (sizes.empty() || sizes.size() > 2) return fail(name.pos, "an array has one or two dimensions");
    for (const ExprPtr& size : sizes) {
        if (size->type == ValueType::String) return fail(size->pos, "an array size must be a number, not a string");
    }
    program_.code[dim].target.isArray = true;
    program_.code[dim].target.slot = slot;
    program_.code[dim].exprs = std::move(sizes);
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
        if (!accept(";") && !accept(",")) break;
        newline = false;
    }
    program_.code[print].exprs = std::move(items);
    program_.code[print].newline = newline;
    return true;
}

bool Parser::parseTarget(Target& target) {
    const Token& name = peek();
    if (name.kind != TokenKind::Identifier || isKeyword(name.text)) return failHere("expected a variable");
    next();
    target.type = typeOfName(name.text);
    if (peek().isSymbol("(")) {
        target.isArray = true;
        target.slot = arraySlot(name.text, name.pos);
        if (!parseArguments(target.indices, true)) return false;
        if (target.indices.empty() || target.indices.size() > 2) {
            return fail(name.pos, "array '" + name.text + "' takes one or two indices");
        }
        for (const ExprPtr& index : target.indices) {
            if (index->type == ValueType::String) return fail(index->pos, "an array index must be a number, not a string");
        }
    } else {
        target.slot = variableSlot(name.text);
    }
    return true;
}

bool Parser::parseAssignment() {
    SourcePos pos = peek().pos;
    std::string name = peek().spelling;
    Target target;
    if (!parseTarget(target)) return false;
    if (!peek().isSymbol("=")) {
        if (atStatementEnd() || peek().kind != TokenKind::Symbol) return fail(pos, "unknown command '" + name + "'");
        return failHere("expected '=' after " + name);
    }
    SourcePos equals = next().pos;
    ExprPtr value = parseExpression();
    if (!value) return false;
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
    ExprPtr current;
    if (target.isArray) {
        size_t afterTarget = index_;
        index_ = start;
        current = parseArrayElement(next());
        if (!current) return false;
        index_ = afterTarget;
    } else {
        current = std::make_unique<Expr>();
        current->kind = ExprKind::Variable;
        current->pos = tokens_[start].pos;
        current->type = target.type;
        current->slot = target.slot;
    }
    ExprPtr amount;
    if (accept(",")) {
        amount = parseCondition();
        if (!amount) return false;
    } else {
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

bool Parser::parseCommandStatement(const std::string& name, SourcePos pos) {
    ExprPtr call = parseCall(name, pos, false);
    if (!call) return false;
    int in = emit(OpCode::Call, pos);
    program_.code[in].row = call->row;
    program_.code[in].exprs = std::move(call->children);
    return true;
}

ParseResult parseProgram(const std::string& source, const Catalog& catalog) {
    LexResult lexed = tokenize(source);
    if (!lexed.ok) {
        ParseResult failed;
        failed.error = lexed.error;
        return failed;
    }
    return Parser(lexed.tokens, catalog).run();
}

}  // namespace kwzrun
