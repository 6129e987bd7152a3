// Writing a text as a literal that the server of a database type reads back unchanged.
#include "_COMMON/SqlLiterals.h"

#include "_COMMON/DatabaseTypes.h"

namespace {

enum class LiteralForm { DollarQuote, BackslashesDoubled, BackslashEscaped, SqlServer, Standard, Unknown };

LiteralForm FormOf(int dbType, std::string_view product) {
    switch (dbType) {
    case DbGreenplum:
    case DbParAccel: return LiteralForm::DollarQuote;
    case DbNetezza: return LiteralForm::BackslashesDoubled;
    case DbHive: return LiteralForm::BackslashEscaped;
    case DbSqlServer:
    case DbPdw: return LiteralForm::SqlServer;
    case DbDb2:
    case DbOracle:
    case DbTeradata: return LiteralForm::Standard;
    default: break;
    }
    if (product == "PostgreSQL") {
        return LiteralForm::DollarQuote;
    }
    return product == "SQLite" ? LiteralForm::Standard : LiteralForm::Unknown;
}

bool HoldsNul(const CString& text) { return text.str().find('\0') != std::string::npos; }

bool HoldsBackslash(const CString& text) { return text.Find('\\') >= 0; }

// A tag the text does not hold after a "$", so that nothing in the text, nor the
// text with the closing tag after it, can end the quote before that closing tag.
CString DollarQuoted(const CString& text) {
    CString tag = "vxl";
    for (int n = 1; text.Find(("$" + tag).GetString()) >= 0; ++n) {
        tag.Format("vxl%d", n);
    }
    return "$" + tag + "$" + text + "$" + tag + "$";
}

// The server drops a backslash together with the line feed (or carriage return and
// line feed) after it; one more backslash and line end before it leave both standing.
CString SqlServerLiteral(const CString& text) {
    const std::string& bytes = text.str();
    std::string body;
    body.reserve(bytes.size() + 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        body += bytes[i];
        if (bytes[i] == '\'') {
            body += '\'';
        } else if (bytes[i] == '\\') {
            const std::string_view rest = std::string_view(bytes).substr(i + 1);
            const std::string_view lineEnd = rest.starts_with("\r\n") ? "\r\n" : rest.starts_with('\n') ? "\n" : "";
            if (!lineEnd.empty()) {
                body += '\\';
                body += lineEnd;
            }
        }
    }
    return "N'" + CString(body) + "'";
}

}  // namespace

std::optional<CString> SqlTextLiteralOf(const CString& text, int dbType, std::string_view product) {
    if (HoldsNul(text)) {
        return std::nullopt;
    }
    CString escaped = text;
    switch (FormOf(dbType, product)) {
    case LiteralForm::DollarQuote: return DollarQuoted(text);
    case LiteralForm::BackslashesDoubled: escaped.Replace("\\", "\\\\"); return SqlTextLiteral(escaped);
    case LiteralForm::BackslashEscaped:
        escaped.Replace("\\", "\\\\");
        escaped.Replace("'", "\\'");
        return "'" + escaped + "'";
    case LiteralForm::SqlServer: return SqlServerLiteral(text);
    case LiteralForm::Standard: return SqlTextLiteral(text);
    case LiteralForm::Unknown: break;
    }
    if (HoldsBackslash(text)) {
        return std::nullopt;
    }
    return SqlTextLiteral(text);
}

CString SqlTextLiteralRefusal(const CString& text, int dbType, std::string_view product, const CString& what) {
    if (HoldsNul(text)) {
        return what + " holds a NUL character, which no statement can carry; nothing is written";
    }
    if (!SqlTextLiteralOf(text, dbType, product)) {
        CString refusal;
        refusal.Format("%s holds a backslash, which the server of %s (%s) may read as an escape; nothing is written",
                       what.GetString(), DatabaseTypeName(dbType).GetString(),
                       product.empty() ? "not known" : std::string(product).c_str());
        return refusal;
    }
    return CString();
}

bool LiteralFormNeedsProduct(const CString& text, int dbType) {
    return FormOf(dbType, {}) == LiteralForm::Unknown && HoldsBackslash(text) && !HoldsNul(text);
}
