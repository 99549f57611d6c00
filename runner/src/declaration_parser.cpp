// Declarations: functions, types, "as" types, global and local names, and
// the scopes they make. A function sees its parameters, its own names and the
// names declared global; the main program sees its names and the globals.
#include <algorithm>

#include "parser_internal.h"

namespace kwzrun {
namespace {

// Only the token before i is examined, so the first token has to be accepted before i - 1 is read.
bool isStatementStart(const std::vector<Token>& tokens, size_t i) {
    return i == 0 || tokens[i - 1].kind == TokenKind::Newline || tokens[i - 1].isSymbol(":");
}

// The built-in types "as" can name.
bool plainType(const std::string& w, ValueType& type) {
    // Boolean, byte and word become full 32-bit integers, with no narrowing to their own size. For
    // an unknown word type is left untouched, which scanFunctions relies on to keep the type it
    // got from the name.
    if (w == "integer" || w == "boolean" || w == "byte" || w == "word") {
        type = ValueType::Int;
    } else if (w == "dword") {
        type = ValueType::Dword;
    } else if (w == "float") {
        type = ValueType::Float;
    } else if (w == "string") {
        type = ValueType::String;
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Both word lists count here. A type's name is held to the keywords alone, so parseType does not
// use this test.
bool Parser::isReserved(const std::string& word) const { return isKeyword(word) || isReservedWord(word); }

// Checks the token without consuming it; the caller moves on with next() afterwards.
bool Parser::checkName(const Token& name, const char* what) {
    if (name.kind != TokenKind::Identifier) return fail(name.pos, std::string("expected ") + what);
    if (isReserved(name.text)) {
        return fail(name.pos, "'" + name.spelling + "' is a reserved word of DBPro and cannot name " + what);
    }
    return true;
}

// Looks in the current scope first, then among the globals, and last falls back on the name
// itself. Unlike variable(), it creates nothing, so asking for a type does not use up a slot.
ValueType Parser::typeOf(const std::string& name) const {
    auto declared = scope().declared.find(name);
    if (declared != scope().declared.end()) return declared->second;
    auto global = globals_.find(name);
    if (global != globals_.end()) return program_.variables[static_cast<size_t>(global->second)].type;
    return typeOfName(name);
}

// Gives the fields of a variable declared with a type made by type, or null for other names. The
// pointer leads into records_, not to a copy.
const std::vector<Parser::Field>* Parser::recordOf(const std::string& name) const {
    auto found = scope().records.find(name);
    if (found == scope().records.end()) {
        // A function may use a record of the main program only if its name was declared global;
        // otherwise the name counts as unknown here.
        if (function_ < 0 || globals_.count(name) == 0) return nullptr;
        found = mainScope_.records.find(name);
        if (found == mainScope_.records.end()) return nullptr;
    }
    return &records_.at(found->second);
}

// Gives name a slot in the table it belongs to: the current function's locals, or the program's
// variables for the main program and for globals. The scope's slots map and that table must agree,
// since compiled expressions carry only the slot number and the local flag.
Parser::VariableRef Parser::declareVariable(const std::string& name, ValueType type, bool global) {
    Scope& into = global ? mainScope_ : scope();
    into.declared[name] = type;
    auto found = into.slots.find(name);
    int slot;
    bool inFunction = function_ >= 0 && !global;
    // A name declared again keeps its slot and only changes type, so code already compiled still
    // reaches the same variable.
    if (found != into.slots.end()) {
        slot = found->second;
        (inFunction ? program_.functions[static_cast<size_t>(function_)].locals : program_.variables)
            [static_cast<size_t>(slot)].type = type;
    } else {
        std::vector<VariableInfo>& table =
            inFunction ? program_.functions[static_cast<size_t>(function_)].locals : program_.variables;
        // Taken before the push, so it is the index the new entry gets: with two entries in the
        // table, the next name has slot 2.
        slot = static_cast<int>(table.size());
        table.push_back(VariableInfo{name, type});
        into.slots[name] = slot;
    }
    // This entry is what lets functions find the variable; names of the main program without one
    // stay invisible to them.
    if (global) globals_[name] = slot;
    return VariableRef{slot, inFunction, type};
}

// Resolves a name for use, and does not fail: a name seen for the first time is declared on the
// spot. A local name is found before a global one of the same spelling and so hides it.
Parser::VariableRef Parser::variable(const std::string& name) {
    Scope& here = scope();
    auto found = here.slots.find(name);
    if (found != here.slots.end()) {
        bool local = function_ >= 0;
        const std::vector<VariableInfo>& table =
            local ? program_.functions[static_cast<size_t>(function_)].locals : program_.variables;
        return VariableRef{found->second, local, table[static_cast<size_t>(found->second)].type};
    }
    // The main program needs no such step, because its globals are already in the slots of its own
    // scope.
    if (function_ >= 0) {
        auto global = globals_.find(name);
        if (global != globals_.end()) {
            return VariableRef{global->second, false, program_.variables[static_cast<size_t>(global->second)].type};
        }
    }
    return declareVariable(name, typeOfName(name), false);
}

// The slot, the local flag and the type are fixed at this moment, so evaluation needs no name
// lookup. A name not met before is declared as a side effect.
ExprPtr Parser::variableExpr(const std::string& name, SourcePos pos) {
    VariableRef ref = variable(name);
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Variable;
    e->pos = pos;
    e->type = ref.type;
    e->slot = ref.slot;
    e->local = ref.local;
    return e;
}

// Finds every "function name(params)" before parsing, so that a call may come
// before its function. The result type is the type of what endfunction gives.
void Parser::scanFunctions() {
    // Fills functions_ and program_.functions with parameter and result types only; parseFunction
    // later adds the entry and the locals. The look-ahead relies on the token list closing with an
    // End token.
    const std::vector<Token>& t = tokens_;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (!t[i].isWord("function") || !isStatementStart(t, i) || t[i + 1].kind != TokenKind::Identifier) continue;
        const std::string& name = t[i + 1].text;
        // Declarations that do not qualify are passed over without a message, because
        // parseFunction meets them again and reports them with their position. Of two functions
        // with one name, the first supplies the signature.
        if (functions_.count(name) || isReserved(name) || !t[i + 2].isSymbol("(")) continue;
        FunctionInfo info;
        info.name = name;
        FunctionSignature signature;
        signature.index = static_cast<int>(program_.functions.size());
        std::map<std::string, ValueType> declared;
        size_t j = i + 3;
        // For "(a as float, b)" j starts at a, moves by two to float, then by one to the comma and
        // by one more to b, which takes its type from its name.
        while (t[j].kind == TokenKind::Identifier) {
            std::string param = t[j].text;
            ValueType type = typeOfName(param);
            if (t[j + 1].isWord("as")) {
                // The answer is ignored: an unknown type word leaves type as it was, and
                // parseFunction refuses the parameter when it reads the same tokens.
                plainType(t[j + 2].text, type);
                j += 2;
            }
            signature.paramNames.push_back(param);
            declared[param] = type;
            info.params.push_back(type);
            if (!t[++j].isSymbol(",")) break;
            ++j;
        }
        // Walks the body for "name as type", since the variable after endfunction may have been
        // declared that way. With "total as float" in the body, "endfunction total" makes the
        // function's result a float.
        for (size_t k = j; k + 1 < t.size(); ++k) {
            // Stopping at the next function keeps a body without endfunction from taking its
            // neighbour's result type.
            if (t[k].isWord("function") && isStatementStart(t, k)) break;
            ValueType type;
            if (t[k].kind == TokenKind::Identifier && t[k + 1].isWord("as") && plainType(t[k + 2].text, type)) {
                declared[t[k].text] = type;
            }
            if (!t[k].isWord("endfunction")) continue;
            const Token& value = t[k + 1];
            // A bare endfunction leaves returnsValue unset, so the function counts as giving
            // nothing.
            if (value.kind == TokenKind::Newline || value.kind == TokenKind::End || value.isSymbol(":")) break;
            info.returnsValue = true;
            if (value.kind == TokenKind::Identifier) {
                auto d = declared.find(value.text);
                info.result = d != declared.end() ? d->second : typeOfName(value.text);
            } else {
                info.result = value.kind == TokenKind::Float    ? ValueType::Float
                              : value.kind == TokenKind::String ? ValueType::String
                                                                : ValueType::Int;
            }
            break;
        }
        // The signature's index was the size of program_.functions before this push, so the two
        // tables must grow together.
        functions_[name] = std::move(signature);
        program_.functions.push_back(std::move(info));
    }
}

// Handles the head of a function whose signature scanFunctions has already stored. It emits the
// jump around the body, opens the block and the function's scope, and declares the parameters; the
// body is parsed as ordinary statements until parseFunctionEnd closes it.
bool Parser::parseFunction(SourcePos pos) {
    if (function_ >= 0 || blocks_.size() > blockFloor_) return fail(pos, "a function cannot be declared inside a block");
    const Token& name = peek();
    if (!checkName(name, "a function")) return false;
    auto found = functions_.find(name.text);
    if (name.text.back() == '#') return fail(name.pos, "a function's name cannot end in # (DBPro refuses it)");
    if (found == functions_.end()) return failHere("expected the function's name and its parameters in brackets");
    FunctionSignature& signature = found->second;
    FunctionInfo& info = program_.functions[static_cast<size_t>(signature.index)];
    // An entry above 0 marks a function already parsed. The jump emitted below precedes the body,
    // so even a function at the very start of the program gets such an entry.
    if (info.entry > 0) return fail(name.pos, "function " + name.spelling + " is declared twice");
    next();
    // Running into a function from the code above it skips its body.
    int skip = emit(OpCode::Jump, pos);
    // The block keeps the index of the skipping jump, whose destination is unknown until
    // endfunction patches it.
    blocks_.push_back(Block{BlockKind::Function, pos, here(), skip, -1, {}});
    function_ = signature.index;
    // Emptied before the parameters are read, so that no name from a function parsed earlier leaks
    // into this one.
    functionScope_ = Scope{};
    info.entry = here();
    if (!expect("(", "after the function's name")) return false;
    size_t p = 0;
    while (!peek().isSymbol(")")) {
        const Token& param = peek();
        if (!checkName(param, "a parameter")) return false;
        next();
        // The type is read here only to check it and step past it; the one used below comes from
        // the signature, which calls parsed earlier have already relied on.
        if (peek().isWord("as")) {
            next();
            ValueType type;
            std::string record;
            if (!parseTypeName(type, record)) return false;
            if (!record.empty()) return fail(param.pos, "a parameter cannot be of a type made by type");
        }
        // The list was read once before by the scan; this keeps p within info.params should the
        // two readings differ.
        if (p >= info.params.size()) return fail(param.pos, "unexpected parameter");
        // Parameters are declared before any other local, so distinct names take slots 0, 1, 2 in
        // the order of the call's arguments.
        declareVariable(param.text, info.params[p++], false);
        if (!accept(",")) break;
    }
    return expect(")", "after the parameters");
}

// endfunction and exitfunction: the value, converted to the function's type.
bool Parser::parseFunctionEnd(SourcePos pos, bool exitOnly) {
    if (function_ < 0) return fail(pos, std::string(exitOnly ? "exitfunction" : "endfunction") + " outside a function");
    // With another block still open inside the function, the mismatch is left to closeBlock and no
    // return is emitted.
    if (!exitOnly && (blocks_.empty() || blocks_.back().kind != BlockKind::Function)) {
        return closeBlock(BlockKind::Function, pos, "endfunction");
    }
    FunctionInfo& info = program_.functions[static_cast<size_t>(function_)];
    // The instruction comes first and its value is attached by index once the checks have passed.
    // A return without a value keeps an empty expression list.
    int ret = emit(OpCode::FunctionReturn, pos);
    if (!atStatementEnd()) {
        SourcePos at = peek().pos;
        ExprPtr value = parseExpression();
        if (!value) return false;
        // DBPro's endfunction takes one variable or one constant; exitfunction
        // takes any expression.
        bool single = value->kind == ExprKind::Variable || value->kind == ExprKind::Constant ||
                      (value->kind == ExprKind::Unary && value->op == Operator::Negate &&
                       value->children[0]->kind == ExprKind::Constant);
        // A negative constant such as -5 is a Negate over a Constant and so passes as single; "a +
        // 1" is refused after endfunction but allowed after exitfunction.
        if (!exitOnly && !single) {
            return fail(at, "endfunction gives a single variable or constant (exitfunction takes an expression)");
        }
        // Only a string against a number is an error. An integer given by a function whose result
        // is a float passes.
        if ((value->type == ValueType::String) != (info.result == ValueType::String)) {
            return fail(value->pos, "function " + info.name + " gives a " + valueTypeName(info.result) +
                                        " at its end, not a " + valueTypeName(value->type));
        }
        program_.code[static_cast<size_t>(ret)].exprs.push_back(std::move(value));
    } else if (info.returnsValue) {
        return fail(pos, "function " + info.name + " must give a value here as at its end");
    }
    // exitfunction may stand in the middle of the body, so the block and the scope stay open until
    // endfunction.
    if (exitOnly) return true;
    // Done after the return has been emitted, so that the jump lands behind the whole body.
    // Setting function_ to -1 then makes the main program's names current again.
    patch(blocks_.back().pendingJump);
    blocks_.pop_back();
    function_ = -1;
    return true;
}

// The caller tells the two outcomes apart by record: empty for a built-in type, otherwise the name
// of the type made by type, with type set to Int merely to hold something. Built-in names are
// tried first and so win over a record of the same name.
bool Parser::parseTypeName(ValueType& type, std::string& record) {
    const Token& name = peek();
    if (name.kind != TokenKind::Identifier) return failHere("expected a type after 'as'");
    const std::string& w = name.text;
    next();
    if (plainType(w, type)) {
        record.clear();
    } else if (records_.count(w)) {
        type = ValueType::Int;
        record = w;
    } else {
        return fail(name.pos, "'" + name.spelling + "' is not a type");
    }
    return true;
}

// type name / field as type ... / endtype. Fields are numbers or strings.
// DBPro takes any word but its keywords as a type's name ("type point").
bool Parser::parseType(SourcePos pos) {
    const Token& name = peek();
    if (name.kind != TokenKind::Identifier || isKeyword(name.text)) return failHere("expected the type's name");
    if (records_.count(name.text)) return fail(name.pos, "type " + name.spelling + " is declared twice");
    next();
    std::vector<Field> fields;
    while (!failed_) {
        while (peek().kind == TokenKind::Newline || peek().isSymbol(":")) next();
        if (peek().isWord("endtype")) {
            next();
            break;
        }
        const Token& field = peek();
        if (field.kind == TokenKind::End) return fail(pos, "type has no endtype");
        if (field.kind != TokenKind::Identifier) return failHere("expected a field of the type");
        next();
        // A field without "as" takes its type from its name, as a variable does.
        ValueType type = typeOfName(field.text);
        if (peek().isWord("as")) {
            next();
            std::string record;
            if (!parseTypeName(type, record)) return false;
            // Keeping fields to plain types means a record is one level deep, which lets
            // parseDeclaration turn it into simple variables without recursion.
            if (!record.empty()) return fail(field.pos, "a field cannot be of a type made by type");
        }
        fields.push_back(Field{field.text, type});
    }
    if (fields.empty()) return fail(pos, "type " + name.spelling + " has no fields");
    // Stored only once complete, so a field naming the type being declared is told that it is not
    // a type.
    records_[name.text] = std::move(fields);
    return !failed_;
}

// "global name [as type] [= value]" and "local ...", several with commas;
// "global dim" and "local dim" are dim.
bool Parser::parseScoped(SourcePos pos, bool global) {
    if (peek().isWord("dim")) {
        next();
        return parseDim(pos);
    }
    if (global && function_ >= 0) return fail(pos, "global names are declared outside functions");
    // A type belongs to its own name and does not carry over the comma: in "local a as float, b"
    // the type of b comes from its name.
    do {
        const Token& name = peek();
        if (!checkName(name, "a variable")) return false;
        next();
        if (!parseDeclaration(name, global)) return false;
    } while (accept(","));
    return true;
}

// The rest of "name as type [= value]" once the name is read, or a plain
// "name [= value]" after global or local.
bool Parser::parseDeclaration(const Token& name, bool global) {
    ValueType type = typeOfName(name.text);
    std::string record;
    if (peek().isWord("as")) {
        next();
        if (!parseTypeName(type, record)) return false;
    }
    // A record has no storage as a whole. With fields x and y, "p as point" declares two separate
    // variables called "p.x" and "p.y".
    if (!record.empty()) {
        Scope& into = global ? mainScope_ : scope();
        into.records[name.text] = record;
        for (const Field& f : records_[record]) declareVariable(name.text + "." + f.name, f.type, global);
        // Lets recordOf accept the name from inside a function; it tests only whether the entry is
        // present.
        if (global) globals_[name.text] = 0;
        return true;
    }
    // Declared before the value is parsed, so in a function "local a = a" reads the new local on
    // the right, even when a global a exists.
    VariableRef ref = declareVariable(name.text, type, global);
    // Without a value no instruction is emitted; the declaration has its effect during parsing
    // alone.
    if (!accept("=")) return true;
    SourcePos equals = tokens_[index_ - 1].pos;
    ExprPtr value = parseExpression();
    if (!value) return false;
    // Integers, dwords and floats may be mixed here; the target's type is recorded in the
    // instruction below.
    if ((value->type == ValueType::String) != (type == ValueType::String)) {
        return fail(equals, std::string("cannot assign a ") + valueTypeName(value->type) + " to the " +
                                valueTypeName(type) + " " + name.spelling);
    }
    int assign = emit(OpCode::Assign, name.pos);
    // This reference points into program_.code, so nothing may be emitted while it is in use.
    Target& target = program_.code[static_cast<size_t>(assign)].target;
    target.slot = ref.slot;
    target.local = ref.local;
    target.type = type;
    program_.code[static_cast<size_t>(assign)].exprs.push_back(std::move(value));
    return true;
}

// The name must already be known as a function, since at() throws for any other. The result and
// parameter types come from scanFunctions, so the call can be checked even though the function's
// body has not been parsed yet.
ExprPtr Parser::parseFunctionCall(const Token& name) {
    const FunctionSignature& signature = functions_.at(name.text);
    const FunctionInfo& info = program_.functions[static_cast<size_t>(signature.index)];
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::FunctionCall;
    e->pos = name.pos;
    e->slot = signature.index;
    e->type = info.result;
    if (!parseArguments(e->children, true)) return nullptr;
    if (e->children.size() != info.params.size()) {
        fail(name.pos, "function " + name.spelling + " takes " + std::to_string(info.params.size()) +
                           (info.params.size() == 1 ? " parameter" : " parameters") + ", not " +
                           std::to_string(e->children.size()));
        return nullptr;
    }
    for (size_t i = 0; i < e->children.size(); ++i) {
        const Expr& arg = *e->children[i];
        // Numbers of different types are let through; only a string against a number stops the
        // call.
        if ((arg.type == ValueType::String) != (info.params[i] == ValueType::String)) {
            fail(arg.pos, "parameter " + std::to_string(i + 1) + " of " + name.spelling + " is a " +
                              valueTypeName(info.params[i]) + ", not a " + valueTypeName(arg.type));
            return nullptr;
        }
        // A call stands one higher than its tallest argument: arguments of heights 1 and 3 make it
        // 4.
        e->height = std::max(e->height, arg.height + 1);
    }
    return e;
}

// "#constant NAME value": every later NAME is the value's tokens, as DBPro
// substitutes its constants into the text before compiling it.
bool expandConstants(std::vector<Token>& tokens, Diagnostic& error) {
    // Works in one pass into a second list, so a constant takes effect only after its own line. On
    // an error the function returns before the final move and tokens keeps its old content.
    std::map<std::string, std::vector<Token>> constants;
    std::vector<Token> out;
    out.reserve(tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.isWord("#constant")) {
            const Token& name = tokens[i + 1];
            if (name.kind != TokenKind::Identifier || name.text.back() == '$' || name.text.back() == '#') {
                error = Diagnostic{name.pos, "a constant's name is a plain word, without # or $"};
                return false;
            }
            if (isReservedWord(name.text)) {
                error = Diagnostic{name.pos, "'" + name.spelling + "' is a reserved word of DBPro and cannot name a constant"};
                return false;
            }
            size_t j = i + 2;
            // The equals sign is optional: "#constant N 5" and "#constant N = 5" store the same
            // value.
            if (tokens[j].isSymbol("=")) ++j;
            std::vector<Token> value;
            // The value runs to the end of the line; a colon does not end it.
            for (; tokens[j].kind != TokenKind::Newline && tokens[j].kind != TokenKind::End; ++j) value.push_back(tokens[j]);
            if (value.empty()) {
                error = Diagnostic{name.pos, "constant " + name.spelling + " has no value"};
                return false;
            }
            // Defining a name again replaces its value for the uses that follow; those before it
            // have already been written out.
            constants[name.text] = std::move(value);
            // The loop's own increment then lands on the line end at j, which is copied, so the
            // lines around the directive stay separate statements.
            i = j - 1;
            continue;
        }
        auto found = t.kind == TokenKind::Identifier ? constants.find(t.text) : constants.end();
        if (found == constants.end()) {
            out.push_back(t);
            continue;
        }
        // A value of several tokens is put in brackets to stay one operand: with N as 2+3, "N*4"
        // becomes (2+3)*4, which is 20, where bare tokens would give 14. A single token needs
        // none.
        bool group = found->second.size() > 1;
        Token open = t, close = t;
        open.kind = close.kind = TokenKind::Symbol;
        open.text = open.spelling = "(";
        close.text = close.spelling = ")";
        if (group) out.push_back(open);
        for (Token v : found->second) {
            // Errors in the replaced text then point at the place of use, not at the #constant
            // line.
            v.pos = t.pos;
            out.push_back(v);
        }
        if (group) out.push_back(close);
    }
    tokens = std::move(out);
    return true;
}

}  // namespace kwzrun
