// The parser's state, shared by its statement half and its expression half.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "catalog.h"
#include "lexer.h"
#include "parser.h"

namespace kwzrun {

class Parser {
public:
    Parser(const std::vector<Token>& tokens, const Catalog& catalog) : tokens_(tokens), catalog_(catalog) {}
    // A fault the lexer found: reported unless the parser meets one earlier.
    void setLexError(const Diagnostic& error) {
        lexFailed_ = true;
        lexError_ = error;
    }
    ParseResult run();

private:
    enum class BlockKind { If, Else, For, While, Repeat, Do, Select, Case, Function };
    struct Block {
        BlockKind kind;
        SourcePos pos;
        int start = 0;            // first instruction of a loop body
        int pendingJump = -1;     // the jump to patch at the closer: if/else's skip, for's ForInit, while's test
        int forSlot = -1;         // for: the loop variable
        std::vector<int> exits;   // loops: exit jumps to patch at the end; select: the case ends
        int selectSlot = -1;      // select: the hidden variable holding the selected value
        bool selectLocal = false;
        ValueType selectType = ValueType::Int;
        bool sawDefault = false;
    };
    // What a name stands for in the scope being parsed.
    struct VariableRef {
        int slot = 0;
        bool local = false;
        ValueType type = ValueType::Int;
    };
    struct Scope {
        std::map<std::string, int> slots;
        std::map<std::string, ValueType> declared;  // names given a type with "as"
        std::map<std::string, std::string> records; // names of a type made by "type"
    };
    struct Field {
        std::string name;
        ValueType type;
    };
    struct FunctionSignature {
        int index = 0;
        std::vector<std::string> paramNames;
    };
    struct LabelUse {
        std::string name;
        SourcePos pos;
        int instruction;
    };
    struct ArrayUse {
        bool dimensioned = false;
        SourcePos firstUse;
    };

    // Tokens.
    const Token& peek(int ahead = 0) const;
    const Token& next();
    bool atStatementEnd() const;
    bool accept(const char* symbol);
    bool expect(const char* symbol, const char* what);
    bool fail(SourcePos pos, std::string message);
    bool failHere(std::string message) { return fail(peek().pos, std::move(message)); }

    // Statements (statement_parser.cpp).
    bool parseStatements(bool stopAtElse);
    bool parseStatement();
    bool parseKeyword(const Token& word, bool& handled);
    bool parseDim(SourcePos pos);
    bool parsePrint(SourcePos pos);
    bool parseIncrement(SourcePos pos, bool up);
    bool parseCommandStatement(const std::string& name, SourcePos pos);
    bool refuseValueCommand(const std::string& name, SourcePos pos);
    bool unknownCommand(SourcePos pos);

    // Blocks and jumps (block_parser.cpp).
    bool parseIf(SourcePos pos);
    bool parseElse(SourcePos pos);
    bool parseEndif(SourcePos pos);
    bool parseFor(SourcePos pos);
    bool parseNext(SourcePos pos);
    bool parseLoopStart(BlockKind kind, SourcePos pos);
    bool parseLoopEnd(BlockKind kind, SourcePos pos);
    bool parseExit(SourcePos pos);
    bool parseJump(OpCode op, SourcePos pos);
    Block* innermost(BlockKind kind);
    Block* innermostLoop();
    bool closeBlock(BlockKind kind, SourcePos pos, const char* closer);
    bool resolveLabels();

    // Declarations (declaration_parser.cpp).
    void scanFunctions();
    bool parseFunction(SourcePos pos);
    bool parseFunctionEnd(SourcePos pos, bool exitOnly);
    bool parseType(SourcePos pos);
    bool parseConstant(SourcePos pos);
    bool parseScoped(SourcePos pos, bool global);
    bool parseDeclaration(const Token& name, bool global);
    bool parseTypeName(ValueType& type, std::string& record);
    bool checkName(const Token& name, const char* what);
    bool isReserved(const std::string& word) const;
    VariableRef variable(const std::string& name);
    VariableRef declareVariable(const std::string& name, ValueType type, bool global);
    ValueType typeOf(const std::string& name) const;
    const std::vector<Field>* recordOf(const std::string& name) const;
    Scope& scope() { return function_ >= 0 ? functionScope_ : mainScope_; }
    const Scope& scope() const { return function_ >= 0 ? functionScope_ : mainScope_; }
    ExprPtr variableExpr(const std::string& name, SourcePos pos);
    ExprPtr parseFunctionCall(const Token& name);

    // Select, data and whole arrays (flow_parser.cpp).
    bool parseSelect(SourcePos pos);
    bool parseCase(SourcePos pos);
    bool parseEndcase(SourcePos pos);
    bool parseEndselect(SourcePos pos);
    bool parseData(SourcePos pos);
    bool parseRead(SourcePos pos);
    bool parseRestore(SourcePos pos);
    enum class IndexForm { None, Needed, Optional };
    bool parseWholeArray(OpCode op, SourcePos pos, ExprPtr index, IndexForm form);
    bool parseArrayCommand();
    bool parseArrayName(int& slot, std::vector<int>& fieldSlots);
    ExprPtr parseArrayCount(SourcePos pos);
    bool parseAssignment();
    bool parseTarget(Target& target);
    int emit(OpCode op, SourcePos pos);
    void patch(int instruction) { program_.code[instruction].jumpTo = here(); }
    int here() const { return static_cast<int>(program_.code.size()); }

    // Expressions (expression_parser.cpp).
    ExprPtr parseExpression();
    ExprPtr parseCondition();
    ExprPtr parseBinaryLevel(int level);
    ExprPtr parseUnary();
    ExprPtr parsePower();
    ExprPtr parsePrimary();
    ExprPtr parseCall(const std::string& name, SourcePos pos, bool wantValue);
    ExprPtr parseArrayElement(const Token& name);
    // "name(...)" or "name()" followed by an optional ".field": the array it names.
    bool parseElementName(const Token& name, std::string& arrayName, std::vector<ExprPtr>& indices, bool& current);
    ExprPtr parseField(const std::string& base, SourcePos pos);
    ExprPtr combine(Operator op, SourcePos pos, ExprPtr left, ExprPtr right);
    bool parseArguments(std::vector<ExprPtr>& args, bool parenthesised);
    // Longest run of words at the cursor that names a command; 0 for none.
    int matchCommand(bool wantValue, std::string& name) const;
    bool isKeyword(const std::string& word) const;
    bool parenthesesCloseStatement() const;

    // Names.
    int arraySlot(const std::string& name, SourcePos use);
    ValueType arrayType(const std::string& name) const;

    const std::vector<Token>& tokens_;
    const Catalog& catalog_;
    size_t index_ = 0;
    ParseResult result_;
    Program& program_ = result_.program;
    bool failed_ = false;
    bool lexFailed_ = false;
    Diagnostic lexError_;
    int depth_ = 0;  // expression and one-line-if nesting, bounded
    size_t blockFloor_ = 0;  // blocks below this belong outside a one-line if
    std::vector<Block> blocks_;
    Scope mainScope_;
    Scope functionScope_;
    int function_ = -1;                           // the function being parsed
    std::map<std::string, int> globals_;          // names declared global: their slots
    std::map<std::string, FunctionSignature> functions_;
    std::map<std::string, std::vector<Field>> records_;  // the types made by "type"
    std::map<std::string, std::vector<Token>> constants_;
    std::map<std::string, ValueType> arrayTypes_; // arrays given a type with "as"
    std::map<std::string, std::string> arrayRecords_;
    std::map<std::string, int> labelData_;        // label: the data item after it
    int hiddenCount_ = 0;
    std::map<std::string, int> arrays_;
    std::vector<ArrayUse> arrayUses_;
    std::map<std::string, int> labels_;
    std::vector<LabelUse> labelUses_;
};

ValueType typeOfName(const std::string& name);
bool isReservedWord(const std::string& word);
bool expandConstants(std::vector<Token>& tokens, Diagnostic& error);
// The words that open and close a block of the given kind, for messages.
const char* blockOpener(int kind);
const char* blockCloser(int kind);

}  // namespace kwzrun
