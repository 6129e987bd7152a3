// Partition texts: reducing Teradata partitioning constraints, reading SQL Server partition names and their drops.
#pragma once

#include <vector>

#include "Platform/Mfc/CArrays.h"
#include "Platform/Mfc/CString.h"
#include "TargetAccess/StatementNameDoor.h"

namespace Orlevant::TargetAccess {

// The partitioning expression inside a Teradata partitioning constraint text: from
// the first RANGE_N or CASE_N to the parenthesis that closes what the constraint
// opened before it, the levels of a multi-level partitioning joined by ", ". An
// empty text when the constraint holds neither function or its parentheses do not
// balance. Never fails.
CString ReduceTeradataPartitionExpression(const CString& constraintText);

// The names of the partition schemes a text of CREATE PARTITION SCHEME statements
// makes, as written, in the text's order, the text read by SQL Server's lexer
// (StatementTokens.h): after the words CREATE PARTITION SCHEME in any letter case, with
// white space or comments between them, the word or bracketed or quoted name that
// follows, where AS follows it as the grammar has it; a comment, literal or quoted name
// that holds those words makes nothing. The name is judged by the door
// (TargetOperations::OneNamesFitStatements) before a statement names it. Never fails.
std::vector<CString> SqlServerSchemeNames(const CString& schemeStatement);

// The same for the partition function a CREATE PARTITION FUNCTION text makes (the
// first), the name followed by the "(" of its parameter type; empty when the text makes
// none. Never fails.
CString SqlServerFunctionName(const CString& functionStatement);

// "DROP PARTITION SCHEME <name>" for each of SqlServerSchemeNames, without
// terminators, in its order, each name written by the door (as the scheme statement
// spells it when it is one identifier; a name the door refuses makes no drop); built
// from the names, so that nothing else of the text can enter a drop. Never fails.
std::vector<CString> SqlServerSchemeDropStatements(const CString& schemeStatement, const NameDoor& door);

// "DROP PARTITION FUNCTION <name>" for SqlServerFunctionName written likewise,
// without terminator; empty when the text creates no function or the door refuses
// its name. Never fails.
CString SqlServerFunctionDropStatement(const CString& functionStatement, const NameDoor& door);

// Writes name at position count of names (growing the array) and counts it, unless
// one of the first count entries equals it exactly. Never fails.
void AddDistinctName(CStringArray& names, int& count, const CString& name);

}  // namespace Orlevant::TargetAccess
