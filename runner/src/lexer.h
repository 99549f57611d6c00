// Splits a BASIC program into tokens. Comments (rem, the backquote,
// remstart...remend) vanish here; line ends stay, as they end statements.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diagnostic.h"

namespace kwzrun {

// Error stands where the text could not be split; its text is the reason.
enum class TokenKind { Identifier, Integer, Float, String, Symbol, Newline, End, Error };

struct Token {
    TokenKind kind = TokenKind::End;
    // Identifiers: lower case, with their type suffix (# or $). Symbols: the
    // symbol. Strings: the contents. Numbers: the spelling.
    std::string text;
    std::string spelling;  // as written
    int32_t intValue = 0;
    float floatValue = 0.0f;
    SourcePos pos;

    bool is(TokenKind k, const char* t) const { return kind == k && text == t; }
    bool isSymbol(const char* t) const { return is(TokenKind::Symbol, t); }
    bool isWord(const char* t) const { return is(TokenKind::Identifier, t); }
};

// Tokens up to the first fault, then an Error token there, so that a fault
// the parser meets earlier in the program is reported first.
struct LexResult {
    std::vector<Token> tokens;  // always ends with an End token
    bool ok = true;
    Diagnostic error;
};

LexResult tokenize(const std::string& source);

}  // namespace kwzrun
