// Partition texts: reducing Teradata partitioning constraints, reading SQL Server partition names and their drops.
#include "TargetAccess/PartitionTexts.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/NamePlacement.h"
#include "_COMMON/StatementTokens.h"

namespace Orlevant::TargetAccess {
namespace {

// Where the bracketed name that opens at begin of text ends as T-SQL reads it: a "]]"
// inside stands for one "]" (QUOTENAME's doubling); text's end when nothing closes it.
int BracketedNameEnd(std::string_view text, int begin) {
    for (std::size_t at = static_cast<std::size_t>(begin) + 1; at < text.size(); ++at) {
        if (text[at] == ']') {
            if (at + 1 < text.size() && text[at + 1] == ']') {
                ++at;
                continue;
            }
            return static_cast<int>(at + 1);
        }
    }
    return static_cast<int>(text.size());
}

// The code of text as SQL Server reads it: the tokens of its lexer without comments,
// a bracketed name held to its T-SQL end (the text after it read again from there, so
// that nothing inside the brackets opens a comment or a literal).
std::vector<StatementToken> SqlServerCode(std::string_view text) {
    std::vector<StatementToken> code;
    for (int from = 0, next = 0; next >= 0; from = next) {
        next = -1;
        for (StatementToken& token :
             ReadTokens(text.substr(static_cast<std::size_t>(from)), LexiconsOf(DbSqlServer).front())) {
            token.begin += from;
            const int lexed = token.end + from;
            const bool bracketed = token.kind == StatementToken::Kind::QuotedName && text[token.begin] == '[';
            token.end = bracketed ? BracketedNameEnd(text, token.begin) : lexed;
            const int end = token.end;
            if (IsCode(token)) {
                code.push_back(std::move(token));
            }
            if (end > lexed) {
                next = end;
                break;
            }
        }
    }
    return code;
}

// The names the text's CREATE PARTITION <kind> statements make, as written, in the
// text's order, read as SQL Server reads it (SqlServerCode): what comments, literals and
// quoted names hold is no statement, and a name ends where SQL Server's reading ends it;
// a dotted name is taken whole, for the door to refuse. The name counts only where the
// grammar's next word follows it (follower: "AS" after a scheme's name, "(" after a
// function's): a text that SQL Server cannot read as the statement makes nothing, and
// nothing of another name may be dropped for it.
std::vector<CString> CreatedNames(const CString& text, const char* kind, const char* follower) {
    const std::vector<StatementToken> code =
        SqlServerCode(std::string_view(text.GetString(), static_cast<std::size_t>(text.GetLength())));
    // Keywords in any letter case, as SQL Server reads them.
    const auto isWord = [&](std::size_t at, const char* word) {
        return at < code.size() && code[at].kind != StatementToken::Kind::QuotedName &&
               CString(code[at].value).CompareNoCase(word) == 0;
    };
    const auto isName = [&](std::size_t at) {
        return at < code.size() &&
               (code[at].kind == StatementToken::Kind::Word || code[at].kind == StatementToken::Kind::QuotedName);
    };
    std::vector<CString> names;
    for (std::size_t at = 0; at + 3 < code.size(); ++at) {
        if (!isWord(at, "CREATE") || !isWord(at + 1, "PARTITION") || !isWord(at + 2, kind) || !isName(at + 3)) {
            continue;
        }
        std::size_t last = at + 3;
        while (isWord(last + 1, ".") && isName(last + 2)) {
            last += 2;
        }
        if (isWord(last + 1, follower)) {
            names.push_back(text.Mid(code[at + 3].begin, code[last].end - code[at + 3].begin));
        }
    }
    return names;
}

}  // namespace

CString ReduceTeradataPartitionExpression(const CString& constraintText) {
    CString upper = constraintText;
    upper.MakeUpper();
    const int range = upper.Find("RANGE_N");
    const int caseN = upper.Find("CASE_N");
    if (range < 0 && caseN < 0) {
        return CString();
    }
    const int start = range < 0 ? caseN : caseN < 0 ? range : std::min(range, caseN);
    const int opened = static_cast<int>(std::count(upper.GetString(), upper.GetString() + start, '('));
    CString expression = constraintText.Mid(start);
    for (int i = 0; i < opened; ++i) {
        const int closing = expression.ReverseFind(')');
        if (closing < 0) {
            return CString();
        }
        expression = expression.Left(closing);
    }
    expression.Replace("AND RANGE_N(", ", RANGE_N(");
    expression.Replace("AND CASE_N(", ", CASE_N(");
    expression.Replace(" IS NOT NULL ", "");
    return expression;
}

std::vector<CString> SqlServerSchemeNames(const CString& schemeStatement) {
    return CreatedNames(schemeStatement, "SCHEME", "AS");
}

CString SqlServerFunctionName(const CString& functionStatement) {
    const std::vector<CString> names = CreatedNames(functionStatement, "FUNCTION", "(");
    return names.empty() ? CString() : names.front();
}

std::vector<CString> SqlServerSchemeDropStatements(const CString& schemeStatement, const NameDoor& door) {
    std::vector<CString> statements;
    for (const CString& name : SqlServerSchemeNames(schemeStatement)) {
        CString why;
        if (const std::optional<DoorName> written = door.Name(name, NameKind::Any, why)) {
            statements.push_back("DROP PARTITION SCHEME " + *written);
        }
    }
    return statements;
}

CString SqlServerFunctionDropStatement(const CString& functionStatement, const NameDoor& door) {
    const CString name = SqlServerFunctionName(functionStatement);
    CString why;
    const std::optional<DoorName> written = name.IsEmpty() ? std::nullopt : door.Name(name, NameKind::Any, why);
    return written ? "DROP PARTITION FUNCTION " + *written : CString();
}

void AddDistinctName(CStringArray& names, int& count, const CString& name) {
    for (int i = 0; i < count; ++i) {
        if (names.GetAt(i) == name) {
            return;
        }
    }
    names.SetAtGrow(count, name);
    ++count;
}

}  // namespace Orlevant::TargetAccess
