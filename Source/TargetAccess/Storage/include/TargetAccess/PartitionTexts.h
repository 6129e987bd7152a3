// Partition texts: reducing Teradata partitioning constraints and building SQL Server drop statements.
#pragma once

#include <vector>

#include "Platform/Mfc/CArrays.h"
#include "Platform/Mfc/CString.h"

namespace Orlevant::TargetAccess {

// The partitioning expression inside a Teradata partitioning constraint text: from
// the first RANGE_N or CASE_N to the parenthesis that closes what the constraint
// opened before it, the levels of a multi-level partitioning joined by ", ". An
// empty text when the constraint holds neither function or its parentheses do not
// balance. Never fails.
CString ReduceTeradataPartitionExpression(const CString& constraintText);

// The statements that drop the partition schemes a CREATE PARTITION SCHEME text
// makes, without terminators, in the order the text names them. Each runs up to
// the first " as " (else " As ", else " AS ") of its part; a part without any runs
// to the end of the text and is the last. Empty when the text creates no scheme.
// Never fails.
std::vector<CString> SqlServerSchemeDropStatements(const CString& schemeStatement);

// The statement, without terminator, that drops the partition function a CREATE
// PARTITION FUNCTION text makes: the text up to its first "("; empty when the text
// creates no function. Never fails.
CString SqlServerFunctionDropStatement(const CString& functionStatement);

// Writes name at position count of names (growing the array) and counts it, unless
// one of the first count entries equals it exactly. Never fails.
void AddDistinctName(CStringArray& names, int& count, const CString& name);

}  // namespace Orlevant::TargetAccess
