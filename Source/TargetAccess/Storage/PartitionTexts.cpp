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

// The names the text's CREATE PARTITION <kind> statements make, as written, in the
// text's order, read by SQL Server's lexer: what comments, literals and quoted names
// hold is no statement, and a name ends where SQL Server's reading ends it. The name
// counts only where the grammar's next word follows it (follower: "AS" after a
// scheme's name, "(" after a function's): a text that SQL Server cannot read as the
// statement makes nothing, and nothing of another name may be dropped for it.
std::vector<CString> CreatedNames(const CString& text, const char* kind, const char* follower) {
    const std::string_view source(text.GetString(), static_cast<std::size_t>(text.GetLength()));
    std::vector<StatementToken> code;
    for (StatementToken& token : ReadTokens(source, LexiconsOf(DbSqlServer).front())) {
        if (IsCode(token)) {
            code.push_back(std::move(token));
        }
    }
    // Keywords in any letter case, as SQL Server reads them.
    const auto isWord = [&](std::size_t at, const char* word) {
        return at < code.size() && code[at].kind != StatementToken::Kind::QuotedName &&
               CString(code[at].value).CompareNoCase(word) == 0;
    };
    std::vector<CString> names;
    for (std::size_t at = 0; at + 4 < code.size(); ++at) {
        const StatementToken& name = code[at + 3];
        if (isWord(at, "CREATE") && isWord(at + 1, "PARTITION") && isWord(at + 2, kind) && isWord(at + 4, follower) &&
            (name.kind == StatementToken::Kind::Word || name.kind == StatementToken::Kind::QuotedName)) {
            names.push_back(text.Mid(name.begin, name.end - name.begin));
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
