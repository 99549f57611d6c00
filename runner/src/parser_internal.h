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
    ParseResult run();

private:
    enum class BlockKind { If, Else, For, While, Repeat, Do };
    struct Block {
        BlockKind kind;
        SourcePos pos;
        int start = 0;            // first instruction of a loop body
        int pendingJump = -1;     // the jump to patch at the closer: if/else's skip, for's ForInit, while's test
        int forSlot = -1;         // for: the loop variable
        std::vector<int> exits;   // loops: exit jumps to patch at the end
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
    bool parseIf(SourcePos pos);
    bool parseElse(SourcePos pos);
    bool parseEndif(SourcePos pos);
    bool parseFor(SourcePos pos);
    bool parseNext(SourcePos pos);
    bool parseLoopStart(BlockKind kind, SourcePos pos);
    bool parseLoopEnd(BlockKind kind, SourcePos pos);
    bool parseExit(SourcePos pos);
    bool parseJump(OpCode op, SourcePos pos);
    bool parseDim(SourcePos pos);
    bool parsePrint(SourcePos pos);
    bool parseIncrement(SourcePos pos, bool up);
    bool parseCommandStatement(const std::string& name, SourcePos pos);
    bool parseAssignment();
    bool parseTarget(Target& target);
    Block* innermost(BlockKind kind);
    Block* innermostLoop();
    bool closeBlock(BlockKind kind, SourcePos pos, const char* closer);
    int emit(OpCode op, SourcePos pos);
    void patch(int instruction) { program_.code[instruction].jumpTo = here(); }
    int here() const { return static_cast<int>(program_.code.size()); }
    bool resolveLabels();

    // Expressions (expression_parser.cpp).
    ExprPtr parseExpression();
    ExprPtr parseCondition();
    ExprPtr parseBinaryLevel(int level);
    ExprPtr parseUnary();
    ExprPtr parsePower();
    ExprPtr parsePrimary();
    ExprPtr parseCall(const std::string& name, SourcePos pos, bool wantValue);
    ExprPtr parseArrayElement(const Token& name);
    ExprPtr combine(Operator op, SourcePos pos, ExprPtr left, ExprPtr right);
    bool parseArguments(std::vector<ExprPtr>& args, bool parenthesised);
    // Longest run of words at the cursor that names a command; 0 for none.
    int matchCommand(bool wantValue, std::string& name) const;
    bool isKeyword(const std::string& word) const;
    bool parenthesesCloseStatement() const;

    // Names.
    int variableSlot(const std::string& name);
    int arraySlot(const std::string& name, SourcePos use);

    const std::vector<Token>& tokens_;
    const Catalog& catalog_;
    size_t index_ = 0;
    ParseResult result_;
    Program& program_ = result_.program;
    bool failed_ = false;
    int depth_ = 0;  // expression and one-line-if nesting, bounded
    size_t blockFloor_ = 0;  // blocks below this belong outside a one-line if
    std::vector<Block> blocks_;
    std::map<std::string, int> variables_;
    std::map<std::string, int> arrays_;
    std::vector<ArrayUse> arrayUses_;
    std::map<std::string, int> labels_;
    std::vector<LabelUse> labelUses_;
};

ValueType typeOfName(const std::string& name);

}  // namespace kwzrun
