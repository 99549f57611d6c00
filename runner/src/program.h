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

// FunctionCall: a function of the program; ArrayCount: "array count(a())".
enum class ExprKind { Constant, Variable, ArrayElement, Unary, Binary, Call, FunctionCall, ArrayCount };

// And, Or, Xor and Not work on the bits, as in DBPro.
enum class Operator {
    Add, Subtract, Multiply, Divide, Power, Modulo, Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual,
    And, Or, Xor, ShiftLeft, ShiftRight, Negate, Not
};

struct Expr {
    ExprKind kind = ExprKind::Constant;
    ValueType type = ValueType::Int;  // known when parsed
    SourcePos pos;
    Value constant;                   // Constant
    int slot = 0;                     // Variable: variable slot; ArrayElement, ArrayCount: array slot;
                                      // FunctionCall: the function
    bool local = false;               // Variable: a slot of the running function's frame
    bool currentIndex = false;        // ArrayElement: "a()", the element the array points at
    Operator op = Operator::Add;      // Unary, Binary
    const CommandRow* row = nullptr;  // Call
    int height = 1;                   // levels of the tree below and including this node
    std::vector<std::unique_ptr<Expr>> children;  // operands, indices or arguments
};

using ExprPtr = std::unique_ptr<Expr>;

ExprPtr cloneExpr(const Expr& e);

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
    Evaluate,        // exprs[0], its value dropped: a function called as a statement
    FunctionReturn,  // leaves the running function with exprs[0], or nothing
    Read,            // target = the next data item
    Restore,         // the data pointer = jumpTo
    Undim,           // target.slot
    ArrayInsert,     // target.slot gains an element at its end, or at index exprs[0]; it becomes current
    ArrayDelete,     // target.slot loses its element exprs[0], or its current one
    ReadString,      // target = the next line of the file numbered exprs[0]
};

// Where a value is stored: a plain variable or an array element.
struct Target {
    bool isArray = false;
    bool local = false;
    bool currentIndex = false;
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

struct FunctionInfo {
    std::string name;
    std::vector<ValueType> params;     // the first locals
    bool returnsValue = false;
    ValueType result = ValueType::Int;
    int entry = 0;                     // first instruction of the body
    std::vector<VariableInfo> locals;  // parameters first
};

struct Program {
    std::vector<Instruction> code;
    std::vector<VariableInfo> variables;
    std::vector<VariableInfo> arrays;
    std::vector<FunctionInfo> functions;
    std::vector<Value> data;  // the items of every data statement, in order
    int loopCount = 0;
};

}  // namespace kwzrun
