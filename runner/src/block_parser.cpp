// The blocks of the statement parser: if, for and the loops become jumps
// patched when the block closes; goto and gosub labels are resolved at the end.
#include "parser_internal.h"

namespace kwzrun {
namespace {

// Bounds the recursion of parseIf through parseStatements, so a long chain of one-line ifs ends in
// an error message instead of exhausting the native stack.
constexpr int kMaxDepth = 200;

}  // namespace

// Indexed by the numeric value of BlockKind, so the order of the names here and in blockCloser
// must follow that enum.
const char* blockOpener(int kind) {
    static const char* const names[] = {"if", "else", "for", "while", "repeat", "do", "select", "case", "function"};
    return names[kind];
}

// If and else share endif, because an else block replaces its if block on the stack.
const char* blockCloser(int kind) {
    static const char* const names[] = {"endif", "endif", "next", "endwhile", "until", "loop", "endselect", "endcase",
                                        "endfunction"};
    return names[kind];
}

// Blocks below blockFloor_ count as absent, which keeps a one-line if from closing a block opened
// before it. The pointer goes into blocks_ and must not be kept across a push or pop.
Parser::Block* Parser::innermost(BlockKind kind) {
    if (blocks_.size() <= blockFloor_ || blocks_.back().kind != kind) return nullptr;
    return &blocks_.back();
}

// Walks outward past if, else, select and case blocks, and stops at a function so that exit cannot
// leave its body. It ignores blockFloor_ on purpose of use: "if x then exit" has to reach the loop
// around the line.
Parser::Block* Parser::innermostLoop() {
    for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it) {
        if (it->kind == BlockKind::Function) return nullptr;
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
    // An endif is also accepted when the innermost block is the else part. On success the block
    // stays on the stack; the caller reads its jumps and pops it.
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
    // The jump has no target yet. Its index is kept rather than a reference, since later
    // instructions are added to the same program_.code.
    int jump = emit(OpCode::JumpIfFalse, pos);
    program_.code[jump].exprs.push_back(std::move(condition));
    bool then = peek().isWord("then");
    if (then) next();
    // With nothing more on the line this is the block form, with or without "then". The jump waits
    // in the block until parseElse or parseEndif patches it.
    if (peek().kind == TokenKind::Newline || peek().kind == TokenKind::End || peek().isSymbol(":")) {
        blocks_.push_back(Block{BlockKind::If, pos, 0, jump, -1, {}});
        return true;
    }
    if (!then) return failHere("expected 'then' or the end of the line after the condition");
    // One line: the rest of the line up to "else" runs when the condition
    // holds; blocks opened here must close on this line.
    if (++depth_ > kMaxDepth) return fail(pos, "if statements are nested too deeply");
    // Raising the floor to the current stack size hides the outer blocks while the line is parsed;
    // the old value is restored below, also after an error, so nested one-line ifs each get their
    // own floor.
    size_t savedFloor = blockFloor_;
    blockFloor_ = blocks_.size();
    bool ok = parseStatements(true);
    if (ok && peek().isWord("else")) {
        next();
        // The skip over the else part is emitted before the condition's jump is patched, so a
        // false condition lands behind it. With the condition at 10 and a body at 11 and 12, the
        // skip is 13 and the false jump goes to 14.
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
        // Neither an if nor an else is innermost here, so closeBlock cannot succeed; it is called
        // for its error message.
        return closeBlock(BlockKind::If, pos, "else");
    }
    Block block = blocks_.back();
    blocks_.pop_back();
    // Same order as in the one-line form: first the jump that ends the true part, then the patch
    // that starts the else part. The new block keeps the position of the if, so later errors point
    // there.
    int skip = emit(OpCode::Jump, pos);
    patch(block.pendingJump);
    blocks_.push_back(Block{BlockKind::Else, block.pos, 0, skip, -1, {}});
    return true;
}

bool Parser::parseEndif(SourcePos pos) {
    if (!closeBlock(BlockKind::If, pos, "endif")) return false;
    // This is the condition's jump when there was no else, and otherwise the jump that skips the
    // else part.
    patch(blocks_.back().pendingJump);
    blocks_.pop_back();
    return true;
}

bool Parser::parseFor(SourcePos pos) {
    const Token& var = peek();
    if (!checkName(var, "a variable")) return false;
    if (typeOf(var.text) == ValueType::String) return failHere("for needs an integer or float variable");
    next();
    Target target;
    VariableRef ref = variable(var.text);
    target.slot = ref.slot;
    target.local = ref.local;
    target.type = ref.type;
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
        // Without "step" a constant integer 1 takes its place, so ForInit has three expressions in
        // every case: start, end, step.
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
    // Each for statement gets its own loop number, which its ForNext repeats so that the two
    // instructions share one loop state.
    in.loopSlot = program_.loopCount++;
    // here() is taken after ForInit, so the loop returns to the body without running the
    // initialisation again. ForInit itself is the pending jump, patched by parseNext to the place
    // behind the loop.
    Block block{BlockKind::For, pos, here(), init, in.target.slot, {}};
    blocks_.push_back(std::move(block));
    return true;
}

bool Parser::parseNext(SourcePos pos) {
    if (!closeBlock(BlockKind::For, pos, "next")) return false;
    Block block = std::move(blocks_.back());
    blocks_.pop_back();
    // The fields are copied out before emit below, because adding an instruction may move the one
    // that forTarget refers to.
    const Target& forTarget = program_.code[block.pendingJump].target;
    Target loopVariable;
    loopVariable.slot = forTarget.slot;
    loopVariable.local = forTarget.local;
    loopVariable.type = forTarget.type;
    int loopSlot = program_.code[block.pendingJump].loopSlot;
    // The name after next is optional. When given, it must resolve to the same slot and the same
    // scope as the for variable.
    if (peek().kind == TokenKind::Identifier && !isKeyword(peek().text)) {
        const Token& var = next();
        VariableRef ref = variable(var.text);
        if (ref.slot != loopVariable.slot || ref.local != loopVariable.local) {
            return fail(var.pos, "next " + var.text + " does not match its for");
        }
    }
    int loop = emit(OpCode::ForNext, pos);
    Instruction& in = program_.code[loop];
    in.target = std::move(loopVariable);
    in.loopSlot = loopSlot;
    // With ForInit at 5 and a body from 6 to 8, ForNext is 9 and jumps back to 6, while ForInit
    // and every exit are patched to 10.
    in.jumpTo = block.start;
    patch(block.pendingJump);
    for (int exitJump : block.exits) patch(exitJump);
    return true;
}

bool Parser::parseLoopStart(BlockKind kind, SourcePos pos) {
    // The start is recorded before the condition's jump is emitted, so each round of a while loop
    // tests the condition again. Repeat and do have no pending jump and keep -1.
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
    // Until jumps back while its condition is false, so the body runs at least once. The other
    // loops go back unconditionally.
    if (kind == BlockKind::Repeat) {
        ExprPtr condition = parseCondition();
        if (!condition) return false;
        int jump = emit(OpCode::JumpIfFalse, pos);
        program_.code[jump].exprs.push_back(std::move(condition));
        program_.code[jump].jumpTo = block.start;
    } else {
        program_.code[emit(OpCode::Jump, pos)].jumpTo = block.start;
    }
    // Patched only after the backward jump has been emitted, so a failed while condition and all
    // exits land behind it.
    if (block.pendingJump >= 0) patch(block.pendingJump);
    for (int exitJump : block.exits) patch(exitJump);
    return true;
}

bool Parser::parseExit(SourcePos pos) {
    Block* loop = innermostLoop();
    if (loop == nullptr) return fail(pos, "exit outside a loop");
    // The target is not known yet; the closing statement of the loop patches each jump collected
    // here.
    loop->exits.push_back(emit(OpCode::Jump, pos));
    return true;
}

bool Parser::parseJump(OpCode op, SourcePos pos) {
    const Token& label = peek();
    if (label.kind != TokenKind::Identifier || typeOfName(label.text) != ValueType::Int || isKeyword(label.text)) {
        return failHere("expected a label name");
    }
    next();
    // Labels may be defined further down, so only the name and the instruction index are stored
    // until resolveLabels runs.
    labelUses_.push_back(LabelUse{label.text, label.pos, emit(op, pos)});
    return true;
}

// Must run after the last statement has been parsed, when labels_ is complete. Restore takes its
// number from labelData_, while the other label instructions take theirs from labels_.
bool Parser::resolveLabels() {
    for (const LabelUse& use : labelUses_) {
        auto found = labels_.find(use.name);
        if (found == labels_.end()) return fail(use.pos, "label '" + use.name + "' is not defined");
        Instruction& in = program_.code[static_cast<size_t>(use.instruction)];
        in.jumpTo = in.op == OpCode::Restore ? labelData_[use.name] : found->second;
    }
    return true;
}

}  // namespace kwzrun
