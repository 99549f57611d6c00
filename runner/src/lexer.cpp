/*
 * Turns program text into a list of tokens in one pass from left to right. run calls step until
 * the text or the first fault is reached; step looks at one or two characters and hands over to
 * the scanner for that kind of token, which moves pos_ past what it has read. Scanners report
 * trouble through fail, which clears result_.ok and so ends the loop. Whatever happens, the list
 * is closed with a Newline and an End token.
 */
#include "lexer.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace kwzrun {
namespace {

// The casts matter here and below: a plain char may be negative, and the character functions are
// undefined for negative values other than EOF.
bool isIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentifierPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string lowered(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string describeChar(char c) {
    char text[16];
    if (std::isprint(static_cast<unsigned char>(c))) {
        std::snprintf(text, sizeof text, "'%c'", c);
    } else {
        std::snprintf(text, sizeof text, "byte 0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    }
    return text;
}

class Lexer {
public:
    explicit Lexer(const std::string& source) : src_(source) {}

    LexResult run() {
        while (result_.ok && pos_ < src_.size()) step();
        // The Error token carries the position of the fault, which can lie before pos_, as with an
        // unclosed string.
        if (!result_.ok) push(TokenKind::Error, result_.error.message, result_.error.pos);
        // Ends the last statement even when the text has no final line break.
        push(TokenKind::Newline, "");
        Token end;
        end.kind = TokenKind::End;
        end.pos = here();
        result_.tokens.push_back(end);
        return std::move(result_);
    }

private:
    // Columns count bytes from 1, so a tab is one column.
    SourcePos here() const { return SourcePos{line_, static_cast<int>(pos_ - lineStart_) + 1}; }
    // Gives a zero character past the end, which is no digit, letter or symbol, so the scanners
    // can look ahead without testing the length.
    char peek(size_t ahead = 0) const { return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : '\0'; }

    void fail(SourcePos at, std::string message) {
        // The first fault is kept; later ones are ignored.
        if (!result_.ok) return;
        result_.ok = false;
        result_.error = Diagnostic{at, std::move(message)};
    }

    Token& push(TokenKind kind, std::string text, SourcePos at) {
        Token t;
        t.kind = kind;
        t.spelling = text;
        t.text = std::move(text);
        t.pos = at;
        result_.tokens.push_back(std::move(t));
        return result_.tokens.back();
    }
    Token& push(TokenKind kind, std::string text) { return push(kind, std::move(text), here()); }

    // The token is pushed before the counters move, so that it stands on the line it ends.
    // lineStart_ must follow pos_ or the columns of the next line would be wrong.
    void newline() {
        push(TokenKind::Newline, "");
        ++pos_;
        ++line_;
        lineStart_ = pos_;
    }

    void skipToLineEnd() {
        while (pos_ < src_.size() && src_[pos_] != '\n') ++pos_;
    }

    // The order of tests matters: "//" must be seen before symbol takes "/" as a division, and
    // ".5" must be tried as a number before "." is taken as a symbol.
    void step() {
        char c = peek();
        if (c == '\n') return newline();
        if (c == ' ' || c == '\t' || c == '\r') { ++pos_; return; }
        if (c == '`' || (c == '/' && peek(1) == '/')) return skipToLineEnd();
        if (c == '%' && (peek(1) == '0' || peek(1) == '1')) return binary();
        // A hash opens a word only as the first thing on its line. The hash that ends a name such
        // as x# is taken by word and does not get here.
        if (c == '#' && isIdentifierStart(peek(1)) && atLineStart()) return directive();
        if (c == '"') return string();
        if (isDigit(c) || (c == '.' && isDigit(peek(1)))) return number();
        if (isIdentifierStart(c)) return word();
        symbol();
    }

    void string() {
        SourcePos at = here();
        size_t start = ++pos_;
        while (pos_ < src_.size() && src_[pos_] != '"' && src_[pos_] != '\n') ++pos_;
        // The end of the text gives a zero character, so it fails here just as a line break does.
        // The fault is placed at the opening quote.
        if (peek() != '"') return fail(at, "string is not closed on its line");
        push(TokenKind::String, src_.substr(start, pos_ - start), at);
        ++pos_;
    }

    bool atLineStart() const {
        for (size_t i = lineStart_; i < pos_; ++i) {
            if (src_[i] != ' ' && src_[i] != '\t') return false;
        }
        return true;
    }

    // "%101": a binary literal.
    void binary() {
        SourcePos at = here();
        size_t start = pos_++;
        while (peek() == '0' || peek() == '1') ++pos_;
        integer(at, src_.substr(start, pos_ - start), src_.substr(start + 1, pos_ - start - 1), 2);
    }

    // "#constant" and the like: one word with its hash.
    void directive() {
        SourcePos at = here();
        size_t start = pos_++;
        while (isIdentifierPart(peek())) ++pos_;
        std::string spelling = src_.substr(start, pos_ - start);
        // push sets the spelling to the lowered text, so the spelling as written is put back
        // afterwards.
        push(TokenKind::Identifier, lowered(spelling), at).spelling = spelling;
    }

    void number() {
        SourcePos at = here();
        size_t start = pos_;
        // Without a hex digit after the x this is no hex literal: "0xg" gives the integer 0 and
        // then the word xg.
        if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X') && std::isxdigit(static_cast<unsigned char>(peek(2)))) {
            pos_ += 2;
            while (std::isxdigit(static_cast<unsigned char>(peek()))) ++pos_;
            return integer(at, src_.substr(start, pos_ - start), src_.substr(start + 2, pos_ - start - 2), 16);
        }
        bool isFloat = false;
        while (isDigit(peek())) ++pos_;
        if (peek() == '.') {
            isFloat = true;
            ++pos_;
            while (isDigit(peek())) ++pos_;
        }
        // An e counts as an exponent only if a digit follows, with or without a sign. "2e5" is a
        // float, but "2else" is the integer 2 and the word else.
        if ((peek() == 'e' || peek() == 'E') &&
            (isDigit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && isDigit(peek(2))))) {
            isFloat = true;
            // Skips the e and the sign or first digit; the test above has made sure of both.
            pos_ += 2;
            while (isDigit(peek())) ++pos_;
        }
        std::string spelling = src_.substr(start, pos_ - start);
        if (!isFloat) return integer(at, spelling, spelling, 10);
        Token& t = push(TokenKind::Float, spelling, at);
        t.floatValue = static_cast<float>(std::strtod(spelling.c_str(), nullptr));
    }

    // Literals up to 2^32 - 1 are allowed and wrap, as DBPro's dword
    // constants (colours such as 0xFFFF0000) do.
    void integer(SourcePos at, const std::string& spelling, const std::string& digits, int base) {
        uint64_t value = 0;
        for (char d : digits) {
            value = value * static_cast<uint64_t>(base) +
                    static_cast<uint64_t>(isDigit(d) ? d - '0' : std::tolower(static_cast<unsigned char>(d)) - 'a' + 10);
            // Checked after each digit, so value stays far below the 64-bit limit however long the
            // literal is.
            if (value > 0xFFFFFFFFull) return fail(at, "number " + spelling + " is too large");
        }
        Token& t = push(TokenKind::Integer, spelling, at);
        // For example, 0xFFFF0000 is 4294901760 and is stored as -65536.
        t.intValue = static_cast<int32_t>(static_cast<uint32_t>(value));
    }

    void word() {
        SourcePos at = here();
        size_t start = pos_;
        while (isIdentifierPart(peek())) ++pos_;
        // At most one suffix belongs to the name, so a$ and a are different identifiers.
        if (peek() == '#' || peek() == '$') ++pos_;
        std::string spelling = src_.substr(start, pos_ - start);
        std::string text = lowered(spelling);
        // The whole word is compared, so a name such as remark stays an identifier.
        if (text == "rem") return skipToLineEnd();
        if (text == "remstart") return blockComment(at);
        push(TokenKind::Identifier, text, at).spelling = spelling;
    }

    void blockComment(SourcePos at) {
        while (pos_ < src_.size()) {
            if (src_[pos_] == '\n') {
                // Line breaks inside the comment still give Newline tokens and keep the line count
                // right for what follows.
                newline();
                continue;
            }
            // Words are read whole, so that "remending" or "xremend" does not close the comment.
            if (isIdentifierStart(src_[pos_])) {
                size_t start = pos_;
                while (isIdentifierPart(peek())) ++pos_;
                if (lowered(src_.substr(start, pos_ - start)) == "remend") return;
                continue;
            }
            ++pos_;
        }
        fail(at, "remstart has no remend");
    }

    void symbol() {
        // Pairs are tried before single characters; otherwise "<=" would split into "<" and "=".
        static const char* const twoChar[] = {"<>", "<=", ">=", "=<", "=>", "&&", "||", "<<", ">>", "~~"};
        for (const char* s : twoChar) {
            if (peek() == s[0] && peek(1) == s[1]) {
                // "=<" and "=>" are DBPro's other spellings of "<=" and ">=".
                std::string text = s[0] == '=' ? std::string{s[1], '='} : std::string(s);
                // Pushed before pos_ moves, because this form of push takes the current position
                // as the token's own.
                push(TokenKind::Symbol, text);
                pos_ += 2;
                return;
            }
        }
        char c = peek();
        static const char singles[] = "+-*/^=<>(),;:.";
        for (const char* s = singles; *s != '\0'; ++s) {
            if (c == *s) {
                push(TokenKind::Symbol, std::string(1, c));
                ++pos_;
                return;
            }
        }
        fail(here(), "unexpected character " + describeChar(c));
    }

    // Held by reference: the source must outlive the Lexer, as it does in tokenize.
    const std::string& src_;
    size_t pos_ = 0;
    size_t lineStart_ = 0;
    int line_ = 1;
    LexResult result_;
};

}  // namespace

LexResult tokenize(const std::string& source) { return Lexer(source).run(); }

}  // namespace kwzrun
