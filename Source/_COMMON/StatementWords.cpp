// The checks of a stored value that a clause takes as the words of its own grammar.
#include "_COMMON/StatementWords.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "IdentifierQuotes.h"

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The closer of a bracket that a data type's text may open; '\0' for any other character.
char TypeBracketCloser(char c) {
    switch (c) {
    case '(': return ')';
    case '[': return ']';
    case '<': return '>';
    default: return '\0';
    }
}

}  // namespace

bool IsDataTypeText(const CString& type, int dbType) {
    const std::string_view text(type.GetString(), static_cast<std::size_t>(type.GetLength()));
    if (text.find_first_not_of(' ') == std::string_view::npos) {
        return false;
    }
    std::string open;  // the closers awaited, innermost last
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        // A name of the type, plain or quoted (SQL Server's "[" opens a name there, not a bracket).
        if (const std::size_t length = IdentifierPartLength(text, at, dbType); length > 0) {
            if (text.substr(at, length).find('\0') != std::string_view::npos) {
                return false;
            }
            at += length;
            continue;
        }
        // A negative scale (Oracle's NUMBER(10,-2)); a "-" before anything else may begin a comment.
        if (IsDigit(c) || c == ' ' || c == '.' || (c == '-' && at + 1 < text.size() && IsDigit(text[at + 1]))) {
            ++at;
            continue;
        }
        if (const char closer = TypeBracketCloser(c); closer != '\0') {
            open.push_back(closer);
        } else if (c == ')' || c == ']' || c == '>') {
            if (open.empty() || open.back() != c) {
                return false;
            }
            open.pop_back();
        } else if ((c != ',' && c != ':' && c != '*') || open.empty()) {
            // Inside brackets "*" stands for the most a type takes (Oracle's NUMBER(*,0)):
            // with "/" refused, no comment begins with it.
            return false;
        }
        ++at;
    }
    return open.empty();
}

bool IsPlainWord(const CString& word) {
    const std::string& text = word.str();
    if (text.empty() || !IsAsciiLetter(text.front())) {
        return false;
    }
    for (const char c : text) {
        if (!IsAsciiLetter(c) && !IsDigit(c) && c != '_') {
            return false;
        }
    }
    return true;
}
