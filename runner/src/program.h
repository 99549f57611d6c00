// A parsed program: expression trees inside a flat list of instructions.
// Structured statements (if, for, while, repeat, do) become jumps, which is
// what lets goto and gosub cross block boundaries as they do in DBPro.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "command_row.h"
#include "diagnostic.h"
#include "value.h"

namespace kwzrun {

enum class ExprKind { Constant, Variable, ArrayElement, Unary, Binary, Call };

enum class Operator { Add, Subtract, Multiply, Divide, Power, Modulo, Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, And, Or, Negate, Not };

struct Expr {
    ExprKind kind = ExprKind::Constant;
    ValueType type = ValueType::Int;  // known when parsed
    SourcePos pos;
    Value constant;                   // Constant
    int slot = 0;                     // Variable: variable slot; ArrayElement: array slot
    Operator op = Operator::Add;      // Unary, Binary
    const CommandRow* row = nullptr;  // Call
    int height = 1;                   // levels of the tree below and including this node
    std::vector<std::unique_ptr<Expr>> children;  // operands, indices or arguments
};

using ExprPtr = std::unique_ptr<Expr>;

enum class OpCode {
    Assign,       // target = exprs[0]
    Dim,          // array slot, dimensions in exprs
    Print,        // exprs, newline
    Call,         // row, arguments in exprs
    Jump,         // jumpTo
    JumpIfFalse,  // exprs[0], jumpTo
    ForInit,      // variable slot, exprs: start, end, step; loop slot; jumpTo = after the loop
    ForNext,      // variable slot; loop slot; jumpTo = first instruction of the body
    Gosub,        // jumpTo
    Return,
    End,
};

// Where a value is stored: a plain variable or an array element.
struct Target {
    bool isArray = false;
    int slot = 0;
    ValueType type = ValueType::Int;
    std::vector<ExprPtr> indices;
};

struct Instruction {
    OpCode op = OpCode::End;
    SourcePos pos;
    Target target;                // Assign, ForInit, ForNext (the loop variable)
    std::vector<ExprPtr> exprs;   // operands, as each op says
    const CommandRow* row = nullptr;
    int jumpTo = -1;              // jump destination
    int loopSlot = -1;            // ForInit, ForNext: where the end and step live
    bool newline = true;          // Print
};

struct VariableInfo {
    std::string name;  // with its suffix
    ValueType type = ValueType::Int;
};

struct Program {
    std::vector<Instruction> code;
    std::vector<VariableInfo> variables;
    std::vector<VariableInfo> arrays;
    int loopCount = 0;
};

}  // namespace kwzrun
