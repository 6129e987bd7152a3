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
// - The names a catalog is asked about as bound values (CatalogNamesWithinServerLimit),
//   on the live server: its catalog compares a longer name cut to the limit.
// - The values of the metadata tokens ($OBJECT$, $OWNER$ and the rest), by the token
//   replacer under the rules of the door of the server the text goes to
//   (TokensSubstituted).
// - Every name a SQL block writes out (a stored create statement, a pre-statement, a
//   procedure's code), read with the type's lexer and held to the live server's limit
//   before any statement of the block runs (StoredStatementNames.h).
//
// Written by the door below (NameDoor, through WrittenStatementName and
// StatementNameText), which the operations open on the live server they run on
// (TargetOperations::WithNameDoor and StatementName): what it writes is a DoorName,
// which nothing else can make, and the statement builders take names only so:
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
//   stored texts as SQL Server's lexer reads them (PartitionTexts.h);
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
#include <utility>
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

class NameDoor;

// A name as a statement writes it, quoted where it is no plain name of the type: the
// one text of a name that a statement builder, the table's owner and the drops of
// partitions take. Only the door makes one, from a name it has judged by the rules of
// the server that the statement goes to, counted as that server counts; a name that
// has not passed the door cannot become text of a statement.
class DoorName {
public:
    const CString& Text() const { return text_; }

    friend CString operator+(const CString& left, const DoorName& right) { return left + right.text_; }
    friend CString operator+(const char* left, const DoorName& right) { return CString(left) + right.text_; }
    friend CString operator+(const DoorName& left, const CString& right) { return left.text_ + right; }
    friend CString operator+(const DoorName& left, const char* right) { return left.text_ + CString(right); }
    friend CString& operator+=(CString& left, const DoorName& right) { return left += right.text_; }

private:
    friend class NameDoor;
    explicit DoorName(CString text) : text_(std::move(text)) {}
    CString text_;
};

// The door of names of one server: it judges a name by the server's rules for names
// (its limit, counted as it counts, in its character set) and writes it by
// StatementNameText (_COMMON/StatementNameWriter.h). Only the target operations open
// one (TargetOperations::WithNameDoor), asking the live server on a connection they
// hold while the door is open; where no server can be asked (a statement only logged,
// Hive, the tabular tool) the type's documented rules stand in.
class NameDoor {
public:
    // The text of name (as the repository writes it: a record's name, qualified name or
    // SQL name), each part that is no identifier of the type quoted; trailing blanks,
    // which only part a name from the next word, follow the written name. nullopt,
    // with the end of "<what> is ..." in why, when a part is past the server's limit,
    // holds a NUL or there is no name.
    std::optional<DoorName> Name(const CString& name, NameKind kind, CString& why) const;
    // The same for a name given in its parts, qualifiers first.
    std::optional<DoorName> Path(const std::vector<CString>& parts, NameKind kind, CString& why) const;
    // A list of names parted by commas as the repository stores one (a distribution's
    // columns), each name written by Name, the commas and the blanks around each name
    // kept; a blank list is given back as it stands. nullopt as Name, an empty name
    // among them included.
    std::optional<DoorName> NameList(const CString& list, NameKind kind, CString& why) const;
    // A storage location (a tablespace, a filegroup, SQL Server's partition scheme with
    // its column, "ps(col)") whose parameters are filled: the parts of
    // SplitStorageLocation each written by Name in its place, the blanks and
    // parentheses around them kept. nullopt as Name.
    std::optional<DoorName> StorageLocation(const CString& location, CString& why) const;

    // The rules the door judges by, for the judges of whole statements (the token
    // replacer, the names a stored statement writes out).
    const NameRules& Rules() const { return rules_; }
    int DbType() const { return rules_.dbType; }

private:
    friend class TargetOperations;
    friend struct NameDoorTestAccess;
    explicit NameDoor(NameRules rules) : rules_(std::move(rules)) {}
    NameRules rules_;
};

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
