// StatementNameDoor: the one judgement of a name that a target operation writes into a statement.
//
// The door of names. Every name a target operation writes into a statement, or asks a
// catalog about, is judged and written through here before anything runs; what follows
// is the map of what passes and by which function.
//
// Judged (TargetOperations, TargetOperationsStatementNames.cpp), by WhyNotStatementName
// below, which is the judgement of StatementNameText (_COMMON/StatementNameWriter.h):
// - NamesFitStatements: the object's names and the further ones an operation writes:
//   one identifier or dotted path of the target's type, each part within the live
//   server's limit counted as it counts.
// - ColumnNamesFitStatements, ColumnListFitsStatements: column names and the index,
//   distribution and organize column lists, by the same rules; Teradata's hash index
//   lists after BY and ORDER BY are column names too. A column's data type is the
//   words of a type and Teradata's character set one word (_COMMON/StatementWords.h),
//   judged with the column names.
// - OneNamesFitStatements: where the grammar takes one identifier and no path (a replica
//   view's name and place, SQL Server's partition functions and schemes, the database
//   of PDW's USE in UseDatabase); the writer then writes the name it has judged.
// - StorageLocationFitsStatements: a tablespace, filegroup or index space as the
//   statement gets it, its parameters substituted and SQL Server's "ps(col)" parted
//   into the scheme and its column (SplitStorageLocation).
// - The words of the storage record and of an index's options that the statements
//   write as stored are held to their clauses' words (Oracle's BUFFER_POOL, SQL
//   Server's DATA_COMPRESSION of tables and indexes, DB2's LOG INDEX BUILD, Greenplum's
//   ORIENTATION and COMPRESSTYPE, Teradata's DATABLOCKSIZE).
// - A column's source, written after "--" in a generated table, holds no line break
//   (SourceCommentsFitLines).
//
// Written by TargetOperations::StatementName, WrittenNameOfType, WrittenPathOfType,
// WrittenNameListOfType and WrittenStorageLocation below (all through
// WrittenStatementName and StatementNameText):
// - Hive's DESCRIBE and Teradata's SHOW TABLE;
// - a table's re-creation (INSERT ... SELECT with its columns, Netezza's SET PRIVILEGES
//   TO, SQL Server's SET IDENTITY_INSERT) and its existence check (SELECT 1 FROM,
//   Hive's SHOW TABLES IN);
// - a generated table's statements (CreateTableText, CreateTableFollowUps): the table,
//   its columns, Teradata's primary index, the distribution and organize lists, the
//   tablespace and index space, Greenplum's OWNER TO role, quoted where it is no plain
//   name;
// - an index's create, follow-up, drop and rename statements: the index qualified as
//   its table is, from the parts of the table's name (QualifiedIndexName), its
//   TABLESPACE or ON location once its parameters are filled;
// - a view's source tables in its select and from lists and Teradata's lock lines, and
//   its own column list;
// - a replica view's place, name, source and selected columns (WrittenReplicaNames)
//   and SQL Server's USE before it;
// - a table's row count and Teradata's load probe, its drop, truncate, rename, move to
//   another schema (ALTER SCHEMA ... TRANSFER, SET SCHEMA, Hive's RENAME TO) and lock
//   against writers;
// - a sequence's create and drop, COMMENT ON a table, view or column;
// - Teradata's DROP STATS ... ON, Netezza's GROOM TABLE, VACUUM, PDW's USE;
// - a procedure's call (the status-row calls of Netezza, Greenplum and ParAccel too)
//   and drop;
// - the table and columns of a validation's change statements (Hive's REPLACE COLUMNS
//   among them) and Oracle's CURRENT_SCHEMA;
// - a partition drop's scheme or function, as its stored statement spells it; the
//   drops that clear the way for partitions are built from the names read out of the
//   stored texts (PartitionTexts.h);
// - outside this room, the statistics commands the repository's Storage/ room
//   generates, by StatementNameText directly: each part that is no identifier of the
//   type in the type's own quotes (brackets on SQL Server and PDW), held to the live
//   server's limit, the index's table included.
//
// Literals: a name a procedure takes as text becomes a literal (NameLiteral). Every
// text that cannot be bound passes SqlTextLiteralOf (_COMMON/SqlLiterals.h): N'...'
// with SQL Server's line continuation kept, a dollar quote on the PostgreSQL family;
// Teradata's column titles and formats through TeradataTextLiteral, and the statistics
// commands' literals in the repository's Storage/ room too.
//
// Catalog answers: a name a catalog answered is quoted by CatalogAnswerAsName
// (_COMMON/IdentifierText.h) before it goes into a statement, its trailing blanks shed
// only where the catalog pads names.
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
