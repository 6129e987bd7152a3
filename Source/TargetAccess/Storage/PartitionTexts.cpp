// Partition texts: reducing Teradata partitioning constraints, reading SQL Server partition names and their drops.
#include "TargetAccess/PartitionTexts.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "TargetAccess/StatementNameDoor.h"
#include "_COMMON/DatabaseTypes.h"

namespace Orlevant::TargetAccess {
namespace {

// The three spellings of the creating keywords that the stored statements use.
constexpr const char* kCreatePartition[] = {"create partition", "Create Partition", "CREATE PARTITION"};

// Where the name after "<create partition> <kind> " starting at position starts, or
// -1 when kind (any letter case) does not follow there.
int NameStart(const CString& text, int position, const char* kind) {
    const int kindLength = static_cast<int>(std::char_traits<char>::length(kind));
    int at = position + static_cast<int>(std::char_traits<char>::length(kCreatePartition[0]));
    const auto skipBlanks = [&] {
        while (at < text.GetLength() && std::isspace(static_cast<unsigned char>(text[at])) != 0) {
            ++at;
        }
    };
    skipBlanks();
    if (text.Mid(at, kindLength).CompareNoCase(kind) != 0) {
        return -1;
    }
    at += kindLength;
    if (at >= text.GetLength() || std::isspace(static_cast<unsigned char>(text[at])) == 0) {
        return -1;
    }
    skipBlanks();
    return at;
}

// The name written at start: a bracketed or quoted one to its closing mark (doubled
// marks inside), else the characters up to a blank, "(" or ";".
CString NameAt(const CString& text, int start) {
    const int length = text.GetLength();
    if (start < length && (text[start] == '[' || text[start] == '"')) {
        const char close = text[start] == '[' ? ']' : '"';
        for (int at = start + 1; at < length; ++at) {
            if (text[at] != close) {
                continue;
            }
            if (at + 1 < length && text[at + 1] == close) {
                ++at;
                continue;
            }
            return text.Mid(start, at + 1 - start);
        }
        return text.Mid(start);
    }
    int at = start;
    while (at < length && std::isspace(static_cast<unsigned char>(text[at])) == 0 && text[at] != '(' &&
           text[at] != ';') {
        ++at;
    }
    return text.Mid(start, at - start);
}

// The names the text's CREATE PARTITION <kind> statements make, in the text's order.
std::vector<CString> CreatedNames(const CString& text, const char* kind) {
    std::vector<int> starts;
    for (const char* create : kCreatePartition) {
        for (int at = text.Find(create); at >= 0; at = text.Find(create, at + 1)) {
            starts.push_back(at);
        }
    }
    std::sort(starts.begin(), starts.end());
    std::vector<CString> names;
    for (const int start : starts) {
        const int nameStart = NameStart(text, start, kind);
        if (nameStart < 0) {
            continue;
        }
        if (const CString name = NameAt(text, nameStart); !name.IsEmpty()) {
            names.push_back(name);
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
    return CreatedNames(schemeStatement, "SCHEME");
}

CString SqlServerFunctionName(const CString& functionStatement) {
    const std::vector<CString> names = CreatedNames(functionStatement, "FUNCTION");
    return names.empty() ? CString() : names.front();
}

std::vector<CString> SqlServerSchemeDropStatements(const CString& schemeStatement) {
    std::vector<CString> statements;
    for (const CString& name : SqlServerSchemeNames(schemeStatement)) {
        CString why;
        if (const auto written = WrittenNameOfType(name, DbSqlServer, NameKind::Any, why)) {
            statements.push_back("DROP PARTITION SCHEME " + *written);
        }
    }
    return statements;
}

CString SqlServerFunctionDropStatement(const CString& functionStatement) {
    const CString name = SqlServerFunctionName(functionStatement);
    CString why;
    const auto written = name.IsEmpty() ? std::nullopt : WrittenNameOfType(name, DbSqlServer, NameKind::Any, why);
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
