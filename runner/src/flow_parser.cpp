// select and case, data and read, and the commands on whole arrays.
#include "parser_internal.h"

namespace kwzrun {

// The selected value goes to a hidden variable (its name has a space, so no
// program can name it); each case compares it and jumps to the next case
// when no value matches.
bool Parser::parseSelect(SourcePos pos) {
    // The expression is evaluated once, when the Assign runs, and not again for each case, so a
    // call inside it has its effects once.
    ExprPtr value = parseExpression();
    if (!value) return false;
    // Read before the value is moved into the instruction. A number that is not a Float is held as
    // an Int.
    ValueType type = value->type == ValueType::String ? ValueType::String
                     : value->type == ValueType::Float ? ValueType::Float
                                                        : ValueType::Int;
    VariableRef hidden = declareVariable("select " + std::to_string(++hiddenCount_), type, false);
    int assign = emit(OpCode::Assign, pos);
    Target& target = program_.code[static_cast<size_t>(assign)].target;
    target.slot = hidden.slot;
    target.local = hidden.local;
    target.type = type;
    program_.code[static_cast<size_t>(assign)].exprs.push_back(std::move(value));
    Block block{BlockKind::Select, pos, 0, -1, -1, {}};
    // The block carries the hidden variable's place and type, from which parseCase builds a read
    // of it for each value.
    block.selectSlot = hidden.slot;
    block.selectLocal = hidden.local;
    block.selectType = type;
    blocks_.push_back(std::move(block));
    return true;
}

// Turns the listed values into one test followed by a jump that parseEndcase aims later. The
// default case has no test, and because it would catch everything, no case may follow it.
bool Parser::parseCase(SourcePos pos) {
    Block* select = innermost(BlockKind::Select);
    if (select == nullptr) {
        if (innermost(BlockKind::Case) != nullptr) return fail(pos, "case before the endcase of the case above");
        return fail(pos, "case outside a select");
    }
    if (select->sawDefault) return fail(pos, "case default must be the last case of its select");
    if (peek().isWord("default")) {
        next();
        select->sawDefault = true;
        // The -1 in place of a jump tells parseEndcase that there is no failed test to send
        // onwards.
        blocks_.push_back(Block{BlockKind::Case, pos, 0, -1, -1, {}});
        return true;
    }
    int slot = select->selectSlot;
    bool local = select->selectLocal;
    ValueType type = select->selectType;
    ExprPtr condition;
    do {
        SourcePos at = peek().pos;
        ExprPtr value = parseExpression();
        if (!value) return false;
        // A negative number is parsed as a Negate over a constant, so that shape is allowed
        // besides a bare constant. "case 1 + 2" is a Binary node and is refused.
        bool literal = value->kind == ExprKind::Constant ||
                       (value->kind == ExprKind::Unary && value->op == Operator::Negate &&
                        value->children[0]->kind == ExprKind::Constant);
        if (!literal) return fail(at, "a case needs a number or a string written out (or a #constant)");
        // Numbers of different types may be compared with each other; only a string against a
        // number is refused, here with a message that speaks of the case.
        if ((value->type == ValueType::String) != (type == ValueType::String)) {
            return fail(at, "a case of a " + std::string(valueTypeName(type)) + " select cannot be a " +
                                valueTypeName(value->type));
        }
        auto selected = std::make_unique<Expr>();
        selected->kind = ExprKind::Variable;
        selected->pos = at;
        selected->type = type;
        selected->slot = slot;
        selected->local = local;
        ExprPtr match = combine(Operator::Equal, at, std::move(selected), std::move(value));
        if (!match) return false;
        // "case 1, 2, 3" becomes ((s = 1) or (s = 2)) or (s = 3), with s the hidden variable. Each
        // value adds a level, so a very long list can hit the height limit in combine, which gives
        // null.
        condition = condition ? combine(Operator::Or, at, std::move(condition), std::move(match)) : std::move(match);
        if (!condition) return false;
    } while (accept(","));
    int jump = emit(OpCode::JumpIfFalse, pos);
    program_.code[static_cast<size_t>(jump)].exprs.push_back(std::move(condition));
    blocks_.push_back(Block{BlockKind::Case, pos, 0, jump, -1, {}});
    return true;
}

// The jump out of the select has to be emitted before the failed test is patched. With the test at
// 5, the body at 6 and 7 and the jump at 8, a failed test goes to 9, where the next case begins;
// patched first, it would land on 8 and leave the select.
bool Parser::parseEndcase(SourcePos pos) {
    if (!closeBlock(BlockKind::Case, pos, "endcase")) return false;
    int skip = emit(OpCode::Jump, pos);
    int nextCase = blocks_.back().pendingJump;
    blocks_.pop_back();
    // With the case popped, the block on top is its select, since parseCase pushes a case only
    // onto a select. The select collects these jumps until its end is known.
    blocks_.back().exits.push_back(skip);
    if (nextCase >= 0) patch(nextCase);
    return true;
}

bool Parser::parseEndselect(SourcePos pos) {
    if (!closeBlock(BlockKind::Select, pos, "endselect")) return false;
    // The jumps of all its cases land at the same place, just after the select. A select without
    // cases has none to patch.
    for (int exit : blocks_.back().exits) patch(exit);
    blocks_.pop_back();
    return true;
}

// data items are constants: numbers (with a sign) and strings.
bool Parser::parseData(SourcePos) {
    // Items are stored while parsing, in source order, and no instruction is emitted for them.
    do {
        SourcePos at = peek().pos;
        ExprPtr item = parseExpression();
        if (!item) return false;
        bool negated = item->kind == ExprKind::Unary && item->op == Operator::Negate &&
                       item->children[0]->kind == ExprKind::Constant;
        if (item->kind != ExprKind::Constant && !negated) return fail(at, "a data item must be a number or a string");
        // The sign is folded into the stored value here, because data holds plain values and not
        // expressions. A string cannot get this far with a sign, since parseUnary refuses it.
        Value value = negated ? item->children[0]->constant : item->constant;
        if (negated && value.type == ValueType::Float) value.f = -value.f;
        // Subtracting as unsigned wraps where negating the lowest int32_t would overflow, which is
        // undefined in C++. For 5 it gives 4294967291, which as an int32_t is -5.
        if (negated && value.type != ValueType::Float) value.i = static_cast<int32_t>(0u - static_cast<uint32_t>(value.i));
        program_.data.push_back(std::move(value));
    } while (accept(","));
    return true;
}

// "read a, b$" takes data items; "read string file, a$" reads a line of a file.
bool Parser::parseRead(SourcePos pos) {
    // The word "string" right after read selects the file form, so it is not taken as the name of
    // a variable here.
    bool fromFile = peek().isWord("string");
    if (fromFile) {
        next();
        ExprPtr file = parseCondition();
        if (!file || !expect(",", "after the file number")) return false;
        int read = emit(OpCode::ReadString, pos);
        program_.code[static_cast<size_t>(read)].exprs.push_back(std::move(file));
        Target& target = program_.code[static_cast<size_t>(read)].target;
        if (!parseTarget(target)) return false;
        if (target.type != ValueType::String) return fail(pos, "read string needs a string variable");
        return true;
    }
    do {
        // One Read per target, so "read a, b$" becomes two instructions that run in the order
        // written.
        int read = emit(OpCode::Read, pos);
        if (!parseTarget(program_.code[static_cast<size_t>(read)].target)) return false;
    } while (accept(","));
    return true;
}

bool Parser::parseRestore(SourcePos pos) {
    int restore = emit(OpCode::Restore, pos);
    program_.code[static_cast<size_t>(restore)].jumpTo = 0;
    if (atStatementEnd()) return true;
    const Token& label = peek();
    if (label.kind != TokenKind::Identifier) return failHere("expected a label after restore");
    next();
    // The label may stand further down the source, so its name is noted together with the index of
    // the instruction that needs it.
    labelUses_.push_back(LabelUse{label.text, label.pos, restore});
    return true;
}

// "name()": every array it stands for (one per field for an array of a type).
bool Parser::parseArrayName(int& slot, std::vector<int>& fieldSlots) {
    const Token& name = peek();
    if (!checkName(name, "an array")) return false;
    next();
    if (!expect("(", "after the array's name") || !expect(")", "after '('")) return false;
    auto record = arrayRecords_.find(name.text);
    if (record == arrayRecords_.end()) {
        fieldSlots.push_back(arraySlot(name.text, name.pos));
    } else {
        for (const Field& f : records_[record->second]) fieldSlots.push_back(arraySlot(name.text + "." + f.name, name.pos));
    }
    slot = fieldSlots.front();
    return true;
}

// After "name()": an index (", i") that the command needs, may have or does
// not take; each field array of a typed array gets its own copy of it.
bool Parser::parseWholeArray(OpCode op, SourcePos pos, ExprPtr index, IndexForm form) {
    int slot = 0;
    std::vector<int> slots;
    if (!parseArrayName(slot, slots)) return false;
    if (form == IndexForm::Needed && !expect(",", "before the element's index")) return false;
    if (form == IndexForm::Needed || (form == IndexForm::Optional && accept(","))) {
        index = parseCondition();
        if (!index) return false;
    }
    // The same operation is applied to every field's array so that they keep equal lengths and a
    // given index still means one record.
    for (int each : slots) {
        int in = emit(op, pos);
        program_.code[static_cast<size_t>(in)].target.isArray = true;
        program_.code[static_cast<size_t>(in)].target.slot = each;
        if (index) program_.code[static_cast<size_t>(in)].exprs.push_back(cloneExpr(*index));
    }
    return true;
}

// array insert at bottom|top a(), array insert at element a(), i, and
// array delete element a()[, i].
bool Parser::parseArrayCommand() {
    SourcePos pos = next().pos;
    bool insert = next().isWord("insert");
    if (!insert) {
        if (!peek().isWord("element")) return failHere("expected 'element' after array delete");
        next();
        return parseWholeArray(OpCode::ArrayDelete, pos, nullptr, IndexForm::Optional);
    }
    if (!peek().isWord("at")) return failHere("expected 'at' after array insert");
    next();
    const Token& place = peek();
    if (place.isWord("bottom") || place.isWord("element")) {
        next();
        return parseWholeArray(OpCode::ArrayInsert, pos, nullptr,
                               place.isWord("element") ? IndexForm::Needed : IndexForm::None);
    }
    if (!place.isWord("top")) return failHere("expected bottom, top or element after array insert at");
    next();
    // Inserting at the top is inserting at index 0. The three insert forms share one opcode, and
    // the bottom form is told apart by having no index.
    auto top = std::make_unique<Expr>();
    top->pos = place.pos;
    top->constant = Value::ofInt(0);
    return parseWholeArray(OpCode::ArrayInsert, pos, std::move(top), IndexForm::None);
}

// Called once "array count" is consumed, for the rest of "array count(a())". For a typed array the
// node refers to the first field's array, since the whole-array commands change all of its fields
// alike.
ExprPtr Parser::parseArrayCount(SourcePos pos) {
    if (!expect("(", "after array count")) return nullptr;
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::ArrayCount;
    e->pos = pos;
    e->type = ValueType::Int;
    std::vector<int> slots;
    if (!parseArrayName(e->slot, slots) || !expect(")", "after the array")) return nullptr;
    return e;
}

}  // namespace kwzrun
