// Partition texts: reducing Teradata partitioning constraints and building SQL Server drop statements.
#include "TargetAccess/PartitionTexts.h"

#include <algorithm>

namespace Orlevant::TargetAccess {
namespace {

constexpr const char* kDropPartition = "DROP PARTITION";

// The three spellings of the creating keywords that the stored statements use.
CString CreateReplacedByDrop(CString text) {
    for (const char* create : {"create partition", "Create Partition", "CREATE PARTITION"}) {
        text.Replace(create, kDropPartition);
    }
    return text;
}

// Where the statement that starts the text ends: the first spelling of " as " that
// occurs decides, wherever the others stand; -1 when none occurs.
int SchemeStatementEnd(const CString& text) {
    for (const char* separator : {" as ", " As ", " AS "}) {
        const int position = text.Find(separator);
        if (position >= 0) {
            return position;
        }
    }
    return -1;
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

std::vector<CString> SqlServerSchemeDropStatements(const CString& schemeStatement) {
    std::vector<CString> statements;
    const CString text = CreateReplacedByDrop(schemeStatement);
    if (text.Find(kDropPartition) < 0) {
        return statements;
    }
    CString rest = text;
    for (;;) {
        const int end = SchemeStatementEnd(rest);
        if (end < 0) {
            // Without a separator the rest is the last statement: searching the
            // same text again would find the same statement for ever.
            statements.push_back(rest);
            return statements;
        }
        statements.push_back(rest.Left(end));
        const int next = rest.Find(kDropPartition, end);
        if (next < 0) {
            return statements;
        }
        rest = rest.Mid(next);
    }
}

CString SqlServerFunctionDropStatement(const CString& functionStatement) {
    const CString text = CreateReplacedByDrop(functionStatement);
    if (text.Find(kDropPartition) < 0) {
        return CString();
    }
    const int parenthesis = text.Find('(');
    return parenthesis < 0 ? text : text.Left(parenthesis);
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
