// Reading a query's select list from its text.
#include "SelectList.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace {

// Names the columns of a query from its text alone, without asking the database. The text after
// SELECT is cut at the commas outside parentheses, quotes and comments, up to the first FROM at
// that level. Each item is then named by its alias, by the last part of a plain dotted name, or by
// its own text. The answer is all or nothing: a text that does not begin with SELECT, or one item
// without a name, gives no list.
bool IsWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$'; }

// Whether text holds keyword (any letter case) as a whole word at at.
bool WordAt(std::string_view text, size_t at, std::string_view keyword) {
    // A word character on either side rules the match out, so FROM is found neither in from_date
    // nor in valid_from. The length is tested first, which keeps the later indexing inside text.
    if (at + keyword.size() > text.size() || (at > 0 && IsWordCharacter(text[at - 1])) ||
        (at + keyword.size() < text.size() && IsWordCharacter(text[at + keyword.size()]))) {
        return false;
    }
    for (size_t i = 0; i < keyword.size(); ++i) {
        // Only the text is raised to capitals, so keyword must be passed in capitals.
        if (std::toupper(static_cast<unsigned char>(text[at + i])) != keyword[i]) {
            return false;
        }
    }
    return true;
}

// Where what starts at at ends: a quoted text or name, or a comment; at itself
// for anything else.
size_t SkipQuotedOrComment(std::string_view text, size_t at) {
    const char c = text[at];
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
        const char close = c == '[' ? ']' : c;
        for (size_t end = at + 1; end < text.size(); ++end) {
            if (text[end] != close) {
                continue;
            }
            // A doubled quote stands for itself inside its text.
            if (close != ']' && end + 1 < text.size() && text[end + 1] == close) {
                // In 'it''s' the quote at index 3 is followed by another, so both are stepped over
                // and the text ends at index 6, giving 7.
                ++end;
                continue;
            }
            return end + 1;
        }
        // A quote that is never closed takes in the rest of the text, as an unclosed comment does
        // below.
        return text.size();
    }
    if (text.substr(at, 2) == "--") {
        const size_t end = text.find('\n', at);
        return end == std::string_view::npos ? text.size() : end + 1;
    }
    if (text.substr(at, 2) == "/*") {
        const size_t end = text.find("*/", at + 2);
        return end == std::string_view::npos ? text.size() : end + 2;
    }
    return at;
}

std::string Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

std::string Unquoted(const std::string& name) {
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '`' || name.front() == '[')) {
        return name.substr(1, name.size() - 2);
    }
    return name;
}

// The name an item of the list gives its column; empty for "*" and "t.*".
std::string ColumnName(const std::string& item) {
    if (item == "*" || (item.size() > 2 && item.ends_with(".*"))) {
        return {};
    }
    // An alias follows the last AS outside parentheses and quotes.
    size_t alias = std::string::npos;
    int depth = 0;
    for (size_t at = 0; at < item.size(); ++at) {
        if (const size_t end = SkipQuotedOrComment(item, at); end != at) {
            // One short of the end, because the loop's own increment adds the last step.
            at = end - 1;
        } else if (item[at] == '(' || item[at] == ')') {
            depth += item[at] == '(' ? 1 : -1;
        } else if (depth == 0 && WordAt(item, at, "AS")) {
            // Later matches overwrite earlier ones. In "CAST(x AS INT) AS total" the first AS
            // stands at depth 1 and is passed over, the second sets alias, and the name is
            // "total".
            alias = at + 2;
        }
    }
    if (alias != std::string::npos) {
        return Unquoted(Trimmed(std::string_view(item).substr(alias)));
    }
    const bool plainName = std::all_of(item.begin(), item.end(), [](char c) { return IsWordCharacter(c) || c == '.'; });
    // "t.id" gives "id". Without a dot rfind gives npos, and npos + 1 wraps to 0, so "id" stays
    // whole; an expression such as COUNT(*) is named by its full text.
    return plainName ? item.substr(item.rfind('.') + 1) : item;
}

}  // namespace

std::optional<std::vector<CString>> SelectListColumns(const CString& sql) {
    std::string_view text(sql.GetString(), static_cast<size_t>(sql.GetLength()));
    // The terminator after the last item is no part of it.
    text = text.substr(0, text.find_last_not_of(" \t\r\n;") + 1);
    // For a blank text the cut above was npos + 1, which is 0, so text is empty here and at
    // becomes npos.
    size_t at = text.find_first_not_of(" \t\r\n");
    if (at == std::string_view::npos || !WordAt(text, at, "SELECT")) {
        return std::nullopt;
    }
    at += 6;
    std::vector<std::string> items(1);
    int depth = 0;
    for (; at < text.size(); ++at) {
        if (const size_t end = SkipQuotedOrComment(text, at); end != at) {
            // Copied in one piece, so a comma or FROM inside 'a, b' or a comment splits nothing.
            items.back() += text.substr(at, end - at);
            at = end - 1;
            continue;
        }
        const char c = text[at];
        // The depth keeps EXTRACT(YEAR FROM d) together: its FROM stands at depth 1 and is copied
        // like any other text.
        if (depth == 0 && (c == ',' || WordAt(text, at, "FROM"))) {
            if (c != ',') {
                break;
            }
            items.emplace_back();
            continue;
        }
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        items.back() += c;
    }
    std::string& first = items.front();
    first = Trimmed(first);
    for (const char* quantifier : {"DISTINCT", "ALL"}) {
        // Only the first item can carry the quantifier. "DISTINCT id" becomes " id" here, and the
        // blank goes when the item is trimmed below.
        if (WordAt(first, 0, quantifier)) {
            first.erase(0, std::string_view(quantifier).size());
        }
    }
    std::vector<CString> names;
    for (const std::string& item : items) {
        const std::string name = ColumnName(Trimmed(item));
        // A star stands for an unknown number of columns, so the names after it could not be
        // matched to positions.
        if (name.empty()) {
            return std::nullopt;
        }
        names.emplace_back(name.c_str());
    }
    return names;
}
