// StatementNameDoor: the one judgement of a name that a target operation writes into a statement.
#pragma once

#include <optional>
#include <vector>

#include "Platform/Mfc/CString.h"
#include "_COMMON/IdentifierRules.h"

namespace Orlevant::TargetAccess {

// Why name cannot stand in a statement of rules.dbType as the one object it names,
// as the end of "<what> is ..." ("not an identifier of Greenplum", "more than a name
// of Greenplum can be (n...n is a name of 64 bytes, more than the 63 that Greenplum
// keeps)"); empty when it can. The name is
// written as the statement takes it: one identifier or a dotted path, each part plain
// or in one of the type's quote pairs; trailing blanks only part it from the next
// word. Each part is held to the rules' limit for kind, counted as the server counts
// (a quoted part by the name inside its quotes): the PostgreSQL family would cut a
// longer part and name another object. The judgement is that of StatementNameText
// (_COMMON/StatementNameWriter.h), which writes the names of the statements the
// repository generates for the target (the statistics commands) by the same rules.
// Never fails.
CString WhyNotStatementName(const CString& name, const NameRules& rules, NameKind kind = NameKind::Any);

// WhyNotStatementName for a place where the grammar takes one identifier and no path
// (the database of USE, a view's own name after its schema, a tablespace, a filegroup,
// a partition function or scheme): a dotted path is "not one identifier of <type>".
// Never fails.
CString WhyNotOneStatementName(const CString& name, const NameRules& rules, NameKind kind = NameKind::Any);

// The text of name (as the repository writes it) in a statement of dbType, written by
// WrittenStatementName (_COMMON/StatementNameWriter.h) under the type's documented rules
// (names of any length for a type that has none): a name the door has passed is written
// as it stands, any other part quoted. Trailing blanks, which only part a name from the
// next word, follow the written name. nullopt, with why as the writer gives it, when it
// refuses the name.
std::optional<CString> WrittenNameOfType(const CString& name, int dbType, NameKind kind, CString& why);

// The text of a name given in its parts (qualifiers first, each as the repository
// writes one part), written by StatementNameText (_COMMON/StatementNameWriter.h) under
// the rules WrittenNameOfType takes. nullopt, with why as the writer gives it, when it
// refuses a part or there is no name.
std::optional<CString> WrittenPathOfType(const std::vector<CString>& parts, int dbType, NameKind kind, CString& why);

// The text of a list of names parted by commas as the repository stores one (a
// distribution's columns, "store_key, product_key"), each name written by
// WrittenNameOfType, the commas and the blanks around each name kept; a blank list is
// given back as it stands. nullopt, with why as the writer gives it, when it refuses
// a name (an empty one among them).
std::optional<CString> WrittenNameListOfType(const CString& list, int dbType, NameKind kind, CString& why);

// The text of a storage location (a tablespace, a filegroup, SQL Server's partition
// scheme with its column) in a statement of dbType, its parameters filled: the parts
// of SplitStorageLocation each written by WrittenNameOfType in its place, the blanks
// and parentheses around them kept. nullopt, with why as the writer gives it, when it refuses a part.
std::optional<CString> WrittenStorageLocation(const CString& location, int dbType, CString& why);

// A storage location as a statement names it, in its parts: SQL Server's partition
// scheme with the column it partitions by, "ps(col)" (blanks around either allowed),
// into the scheme and the column; any other location, or one that parts into no two
// identifiers, whole with no column (the door then judges it whole).
struct StorageLocationParts {
    CString location;
    CString column;
};
StorageLocationParts SplitStorageLocation(const CString& location, int dbType);

// A name (or a name's text, such as "s7.[t]" for sp_rename) that a procedure or a
// command of dbType takes as text, as the literal of the type that its server reads
// back as this very text (SqlTextLiteralOf: N'...' with SQL Server's line continuation
// kept, the dollar quote on the PostgreSQL family). The name has passed
// WhyNotStatementName, which refuses the one text no literal carries (a NUL). Never fails.
CString NameLiteral(const CString& name, int dbType);

// A column's title or format as the literal of Teradata's TITLE and FORMAT clauses
// (SqlTextLiteralOf of Teradata: the standard literal, its quotes doubled). The text
// has passed ColumnNamesFitStatements, which refuses one that no literal carries.
// Never fails.
CString TeradataTextLiteral(const CString& text);

}  // namespace Orlevant::TargetAccess
