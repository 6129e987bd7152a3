// The statements that bring one target column into line with its repository column, per database type.
#include "TargetAccess/ColumnChangeStatements.h"

#include "TableChangeEntries.h"
#include "TargetAccess/TargetColumnFields.h"
#include "_COMMON/DataTypeTexts.h"
#include "TargetAccess/StatementNameDoor.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierText.h"

namespace Orlevant::TargetAccess {
namespace {

// Turns the difference between one repository column and its target column into SQL text for the
// table's database type. The three functions outside the unnamed namespace cover a changed, a new
// and a dropped column; they switch on dbType, and the changed case mostly hands over to one
// function per dialect. Those functions read the flags of ColumnChange and append finished
// statements to ColumnStatements, or call Recreate where the table has to be built anew. A rename
// is written before the statements that use the repository name, so the text must run in the order
// it was built.
constexpr const char* kTemporaryColumn = "vx_temp_new";

// Compares with the exact text "Y": an empty flag or any other text counts as NOT NULL.
bool AllowsNulls(const structVxlColumn& column) { return column.nullsFlag == "Y"; }
const char* NullWord(const structVxlColumn& column) { return AllowsNulls(column) ? "NULL" : "NOT NULL"; }
// Takes the repository column, because the words name the state the target has to reach: "Y" there
// gives DROP NOT NULL.
const char* NotNullChange(const structVxlColumn& column) {
    return AllowsNulls(column) ? "DROP NOT NULL" : "SET NOT NULL";
}

// An empty defaultValue stands for "no default" and makes the clause vanish, which suits a column
// being added.
CString DefaultClause(const structVxlColumn& column) {
    return column.defaultValue.IsEmpty() ? CString() : "DEFAULT " + column.defaultValue;
}

// For statements that must cancel an old default: there a missing clause would leave the default
// as it is, so an empty value becomes an explicit NULL.
CString DefaultOrNull(const structVxlColumn& column) {
    return column.defaultValue.IsEmpty() ? CString("NULL") : column.defaultValue;
}

// Upper-cases a copy of the type, so word must be passed in capitals. The match may lie anywhere:
// "bigserial" contains both "SERIAL" and "BIG".
bool TypeContains(const structVxlColumn& column, const char* word) {
    CString type = column.dataType;
    return type.MakeUpper().Find(word) >= 0;
}

// Whether the column's name is one of the names of a comma-separated list.
bool NameIsListed(const CString& list, const CString& name) {
    CString upperList = list;
    CString upperName = name;
    return !name.IsEmpty() && upperList.MakeUpper().Find(upperName.MakeUpper()) >= 0;
}

// Fills up to five %s places; a format with fewer leaves the remaining arguments unused. Column
// texts go in as arguments and never as the format, so a percent sign inside a default is copied
// as it stands. Pointers taken from temporary strings stay valid until the call has returned.
CString Statement(const char* format, const char* a, const char* b = "", const char* c = "", const char* d = "",
                  const char* e = "") {
    CString text;
    text.Format(format, a, b, c, d, e);
    return text;
}

// Discards the statements gathered so far, since rebuilding the table replaces them. It does not
// stop the caller: a statement added afterwards lands in the text again, which is why several
// callers return right after it.
void Recreate(ColumnStatements& out) {
    out.text.Empty();
    out.needsRecreation = true;
}

void Add(ColumnStatements& out, const CString& statement) { AppendChangeStatement(out.text, statement); }

// Takes text by value because Trim changes it. A text of blanks alone gives no clause, so no empty
// TITLE or FORMAT is written.
CString QuotedClause(const char* keyword, CString text) {
    text.Trim();
    return text.IsEmpty() ? CString() : CString(keyword) + " " + TeradataTextLiteral(text);
}

// "ALTER TABLE ... ADD" of a Teradata column named name, with its clauses; the
// default clause and the null word come in the order the caller gives them,
// because a new column and the temporary column of a type change write them in
// opposite orders.
CString TeradataAdd(const CString& table, const CString& name, const structVxlColumn& column, const char* first,
                    const char* second) {
    // Clauses that do not apply become empty strings and leave just extra blanks, so one format
    // serves every combination. The compress value is used only together with the flag.
    const CString characterSet = column.characterSet.IsEmpty() ? CString() : "CHARACTER SET " + column.characterSet;
    const bool compressed = column.compressFlag;
    CString text;
    text.Format("ALTER TABLE %s ADD %s %s %s %s %s %s %s %s %s %s ", table.GetString(), name.GetString(),
                column.dataType.GetString(), first, second, characterSet.GetString(),
                QuotedClause("TITLE", column.displayName).GetString(), compressed ? "COMPRESS" : "",
                compressed ? column.compressValue.GetString() : "", column.caseText.GetString(),
                QuotedClause("FORMAT", column.format).GetString());
    return text;
}

void SqlServerStatements(const CString& table, const structVxlColumn& repository, const structVxlColumn& target,
                         const ColumnChange& change, ColumnStatements& out) {
    // Comes first because the statements below address the column by its repository name, which
    // exists in the target only after the rename.
    if (change.name) {
        // The new name is taken as it stands: the name itself, not its quoted form.
        Add(out, Statement("EXEC sp_rename %s,%s, 'COLUMN'", NameLiteral(table + "." + target.colName, DbSqlServer),
                           NameLiteral(IdentifierText(repository.colName, DbSqlServer), DbSqlServer)));
    }
    // SQL Server keeps a default as a named constraint and allows one per column, so the old one
    // goes before a new one is added. For a default changing from 0 to 1 the text holds DROP
    // CONSTRAINT and, further down, ADD DEFAULT 1; with an empty repository default the drop
    // stands alone.
    if (change.defaultValue && !DefaultConstraintOf(target).IsEmpty()) {
        Add(out, Statement("ALTER TABLE %s DROP CONSTRAINT %s", table, DefaultConstraintOf(target)));
    }
    // Type and null word are written together even if one of them changed: ALTER COLUMN needs the
    // type, and without a null word SQL Server would choose the nullability by its own settings.
    if (change.type || change.nulls) {
        CString type = NormalizeIdentityDataType(repository.dataType);
        Add(out, Statement("ALTER TABLE %s ALTER COLUMN %s %s %s", table, repository.colName, type.Trim(),
                           NullWord(repository)));
    }
    if (change.defaultValue && !repository.defaultValue.IsEmpty()) {
        Add(out, Statement("ALTER TABLE %s ADD DEFAULT %s FOR %s", table, repository.defaultValue, repository.colName));
    }
}

void PdwStatements(const ColumnComparisonTable& table, const structVxlColumn& repository,
                   const structVxlColumn& target, const ColumnChange& change, ColumnStatements& out) {
    // A rename is answered with recreation here, not with sp_rename.
    if (change.name) {
        Recreate(out);
    }
    // A change of type, nulls or default on a distribution column asks for recreation. The return
    // holds for an unchanged column too, so no ALTER statement is written for a distribution
    // column.
    if (NameIsListed(table.distributionColumns, repository.colName)) {
        if (change.type || change.nulls || change.defaultValue) {
            Recreate(out);
        }
        return;
    }
    // The constraint goes only for a default change; the default is made again after
    // a type change too.
    ColumnChange rest = change;
    // Keeps SqlServerStatements from writing sp_rename, as the rename has already been turned into
    // a recreation above.
    rest.name = false;
    rest.defaultValue = change.defaultValue || change.type;
    const structVxlColumn constraintHolder = change.defaultValue ? target : structVxlColumn();
    SqlServerStatements(table.sqlName, repository, constraintHolder, rest, out);
}

void Db2Statements(const CString& table, const structVxlColumn& repository, const structVxlColumn& target,
                   const ColumnChange& change, ColumnStatements& out) {
    if (change.name) {
        Add(out, Statement("ALTER TABLE %s RENAME COLUMN %s TO %s", table, target.colName, repository.colName));
    }
    if (change.type) {
        Add(out, Statement("ALTER TABLE %s ALTER COLUMN %s SET DATA TYPE %s", table, repository.colName,
                           repository.dataType));
    }
    // The old default is dropped just when the target has one, and a new one is set just when the
    // repository has one. From 0 to 1 this gives DROP DEFAULT and SET DEFAULT 1, from 0 to none
    // the drop alone, from none to 1 the set alone. It follows the type change, so the new default
    // meets the new type.
    if (change.defaultValue) {
        if (!target.defaultValue.IsEmpty()) {
            Add(out, Statement("ALTER TABLE %s ALTER COLUMN %s DROP DEFAULT", table, repository.colName));
        }
        if (!repository.defaultValue.IsEmpty()) {
            Add(out, Statement("ALTER TABLE %s ALTER COLUMN %s SET DEFAULT %s", table, repository.colName,
                               repository.defaultValue));
        }
    }
    if (change.nulls) {
        Add(out, Statement("ALTER TABLE %s ALTER COLUMN %s %s", table, repository.colName, NotNullChange(repository)));
    }
}

void OracleStatements(const CString& table, const structVxlColumn& repository, const structVxlColumn& target,
                      const ColumnChange& change, ColumnStatements& out) {
    if (change.name) {
        Add(out, Statement("ALTER TABLE %s RENAME COLUMN %s TO %s", table, target.colName, repository.colName));
    }
    // The null word appears only when nullability changes, because Oracle rejects a MODIFY to NOT
    // NULL on a column that is NOT NULL already, and likewise for NULL. DEFAULT is written in both
    // forms: Oracle keeps the old default if the clause is missing, so an empty repository default
    // is sent as DEFAULT NULL.
    if (change.nulls) {
        Add(out, Statement("ALTER TABLE %s MODIFY ( %s %s DEFAULT %s %s )", table, repository.colName,
                           repository.dataType, DefaultOrNull(repository), NullWord(repository)));
    } else if (change.type || change.defaultValue) {
        Add(out, Statement("ALTER TABLE %s MODIFY ( %s %s DEFAULT %s )", table, repository.colName,
                           repository.dataType, DefaultOrNull(repository)));
    }
}

// Decides by the repository default alone and writes one statement: SET DEFAULT replaces whatever
// the target had, so no drop is needed before it.
void SetOrDropDefault(const CString& table, const structVxlColumn& repository, ColumnStatements& out) {
    if (repository.defaultValue.IsEmpty()) {
        Add(out, Statement("ALTER TABLE %s ALTER COLUMN %s DROP DEFAULT", table, repository.colName));
    } else {
        Add(out, Statement("ALTER TABLE %s ALTER COLUMN %s SET DEFAULT %s", table, repository.colName,
                           repository.defaultValue));
    }
}

void NetezzaStatements(const CString& table, const structVxlColumn& repository, const structVxlColumn& target,
                       const ColumnChange& change, ColumnStatements& out) {
    // Tested first, so that a change of nullability leads to recreation and none of the ALTER
    // statements below is written beside it.
    if (change.nulls) {
        Recreate(out);
        return;
    }
    if (change.name) {
        Add(out, Statement("ALTER TABLE %s RENAME COLUMN %s TO %s", table, target.colName, repository.colName));
    }
    if (change.type) {
        Add(out, Statement("ALTER TABLE %s MODIFY COLUMN (%s %s)", table, repository.colName, repository.dataType));
    }
    if (change.defaultValue) {
        SetOrDropDefault(table, repository, out);
    }
}

void PostgresFamilyStatements(const CString& table, const structVxlColumn& repository,
                              const structVxlColumn& target, const ColumnChange& change, ColumnStatements& out) {
    const bool serial = TypeContains(repository, "SERIAL");
    if (change.name) {
        Add(out, Statement("ALTER TABLE %s RENAME COLUMN %s TO %s", table, target.colName, repository.colName));
    }
    if (change.nulls) {
        Add(out, Statement("ALTER TABLE %s ALTER COLUMN %s %s", table, repository.colName, NotNullChange(repository)));
    }
    // The type must be translated because SERIAL is accepted when a column is created but not in
    // ALTER COLUMN TYPE. "bigserial" becomes BIGINT and "serial" becomes INTEGER.
    if (change.type) {
        // A serial column is an integer column with a sequence behind its default.
        const CString type = !serial ? repository.dataType
                                     : CString(TypeContains(repository, "BIG") ? "BIGINT" : "INTEGER");
        Add(out, Statement("ALTER TABLE %s ALTER COLUMN %s TYPE %s", table, repository.colName, type));
    }
    // Recreate also throws away the rename, null and type statements added above. This test
    // therefore has to stay last: a statement added after it would survive next to the recreation.
    if (change.defaultValue) {
        if (serial) {
            Recreate(out);
        } else {
            SetOrDropDefault(table, repository, out);
        }
    }
}

void TeradataStatements(const ColumnComparisonTable& table, const structVxlColumn& repository,
                        const structVxlColumn& target, const ColumnChange& change, ColumnStatements& out) {
    const CString& name = table.sqlName;
    // A type change builds the column anew from the repository definition, which takes in a
    // changed name, null setting and default as well. The return keeps the separate statements
    // below from repeating them.
    if (change.type) {
        // Identity columns and columns of the primary index cannot be swapped for a temporary
        // column, so they go the way of recreation.
        if (TypeContains(repository, "IDENTITY") || NameIsListed(table.primaryIndexColumns, repository.colName)) {
            Recreate(out);
            return;
        }
        // A NOT NULL column without a default cannot be added to a table with rows:
        // the constraint follows once the values are in place.
        const bool relaxed = !AllowsNulls(repository) && repository.defaultValue.IsEmpty();
        // Example for a repository column c, INTEGER, NOT NULL and without default: vx_temp_new is
        // added as INTEGER NULL, filled, renamed to c, and c then gets NOT NULL. With a default of
        // 0 the column is added as NOT NULL DEFAULT 0 at once and the last step falls away.
        Add(out, TeradataAdd(name, kTemporaryColumn, repository, relaxed ? "NULL" : NullWord(repository),
                             DefaultClause(repository)));
        // The values must be copied before the old column is dropped, and the drop must come
        // before the rename, since old and new name are often the same.
        Add(out, Statement("UPDATE %s SET %s = %s", name, kTemporaryColumn, target.colName));
        Add(out, Statement("ALTER TABLE %s DROP %s", name, target.colName));
        Add(out, Statement("ALTER TABLE %s RENAME %s TO %s", name, kTemporaryColumn, repository.colName));
        if (relaxed) {
            Add(out, Statement("ALTER TABLE %s ADD %s %s", name, repository.colName, "NOT NULL"));
        }
        // Tells CompareTableColumns to file the entry under the kind for this route in place of
        // the sum of single changes.
        out.throughTemporaryColumn = true;
        return;
    }
    if (change.name) {
        Add(out, Statement("ALTER TABLE %s RENAME %s TO %s", name, target.colName, repository.colName));
    }
    // One ADD on the existing column restates default and null word together. If the target has a
    // default and the repository has none, DEFAULT NULL is written to cancel it; if the target has
    // none either, the clause is left out.
    if (change.nulls || change.defaultValue) {
        if (target.defaultValue.IsEmpty()) {
            Add(out, Statement("ALTER TABLE %s ADD %s %s %s", name, repository.colName, DefaultClause(repository),
                               NullWord(repository)));
        } else {
            Add(out, Statement("ALTER TABLE %s ADD %s DEFAULT %s %s", name, repository.colName,
                               DefaultOrNull(repository), NullWord(repository)));
        }
    }
}

}  // namespace

// Appends to out and expects it fresh for each column. A database type without a case leaves it
// untouched, so the caller's entry then carries a description but no statement.
void ChangedColumnStatements(const ColumnComparisonTable& table, const structVxlColumn& repository,
                             const structVxlColumn& target, const ColumnChange& change, ColumnStatements& out) {
    switch (table.dbType) {
    case DbSqlServer:
    case DbCustom: SqlServerStatements(table.sqlName, repository, target, change, out); break;
    case DbPdw: PdwStatements(table, repository, target, change, out); break;
    case DbDb2: Db2Statements(table.sqlName, repository, target, change, out); break;
    case DbOracle: OracleStatements(table.sqlName, repository, target, change, out); break;
    case DbNetezza: NetezzaStatements(table.sqlName, repository, target, change, out); break;
    case DbGreenplum:
    case DbParAccel: PostgresFamilyStatements(table.sqlName, repository, target, change, out); break;
    case DbHive:
        // Asks for recreation whether or not this column differs; for an unchanged column the
        // caller writes no entry, but it still notes that the table is to be recreated.
        if (table.targetPartitioned) {
            Recreate(out);
        } else if (change.name || change.type) {
            // CHANGE takes old name, new name and type in one go, so a single statement covers a
            // rename, a type change or both; for a type change alone the same name appears twice.
            Add(out, Statement("ALTER TABLE %s CHANGE %s %s %s", table.sqlName, target.colName, repository.colName,
                               repository.dataType));
        }
        break;
    case DbTeradata: TeradataStatements(table, repository, target, change, out); break;
    default: break;
    }
}

// The cases differ mainly in the order of null word and default clause, which the dialects
// prescribe differently.
void NewColumnStatements(const ColumnComparisonTable& table, const structVxlColumn& repository,
                         ColumnStatements& out) {
    const CString& name = table.sqlName;
    switch (table.dbType) {
    case DbSqlServer:
    case DbPdw:
    case DbNetezza:
    case DbGreenplum:
    case DbParAccel:
    case DbCustom:
        Add(out, Statement("ALTER TABLE %s ADD %s %s %s %s", name, repository.colName, repository.dataType,
                           NullWord(repository), DefaultClause(repository)));
        break;
    case DbDb2:
        // For a nullable column no null word is written, as Db2 columns accept nulls unless told
        // otherwise.
        Add(out, Statement("ALTER TABLE %s ADD %s %s %s %s", name, repository.colName, repository.dataType,
                           AllowsNulls(repository) ? "" : "NOT NULL", DefaultClause(repository)));
        break;
    case DbOracle:
        // Oracle expects the DEFAULT clause ahead of the null constraint, the reverse of the group
        // above.
        Add(out, Statement("ALTER TABLE %s ADD %s %s %s %s", name, repository.colName, repository.dataType,
                           DefaultClause(repository), NullWord(repository)));
        break;
    case DbTeradata:
        // An identity column is not added to an existing Teradata table; the table is recreated
        // with it.
        if (TypeContains(repository, "IDENTITY")) {
            Recreate(out);
        } else {
            Add(out, TeradataAdd(name, repository.colName, repository, DefaultClause(repository),
                                 NullWord(repository)));
        }
        break;
    case DbHive:
        if (table.targetPartitioned) {
            Recreate(out);
        } else {
            Add(out, Statement("ALTER TABLE %s ADD COLUMNS (%s %s)", name, repository.colName, repository.dataType));
        }
        break;
    default: break;
    }
}

// Returns plain text, as no case here can ask for recreation. Hive columns do not come this way:
// CompareTableColumns collects them and writes one REPLACE COLUMNS for the whole table.
CString DroppedColumnStatements(const ColumnComparisonTable& table, const structVxlColumn& target) {
    const CString& name = table.sqlName;
    CString statements;
    switch (table.dbType) {
    case DbSqlServer:
    case DbPdw:
    case DbCustom:
        // SQL Server refuses to drop a column while a default constraint still hangs on it, so the
        // constraint goes first.
        if (!DefaultConstraintOf(target).IsEmpty()) {
            AppendChangeStatement(statements,
                                  Statement("ALTER TABLE %s DROP CONSTRAINT %s", name, DefaultConstraintOf(target)));
        }
        AppendChangeStatement(statements, Statement("ALTER TABLE %s DROP COLUMN %s", name, target.colName));
        break;
    case DbDb2: AppendChangeStatement(statements, Statement("ALTER TABLE %s DROP COLUMN %s", name, target.colName)); break;
    case DbTeradata: AppendChangeStatement(statements, Statement("ALTER TABLE %s DROP %s", name, target.colName)); break;
    case DbOracle: AppendChangeStatement(statements, Statement("ALTER TABLE %s DROP ( %s )", name, target.colName)); break;
    case DbNetezza:
        // Netezza wants the handling of dependent objects spelled out; CASCADE removes them along
        // with the column.
        AppendChangeStatement(statements, Statement("ALTER TABLE %s DROP COLUMN %s CASCADE", name, target.colName));
        break;
    default: break;
    }
    return statements;
}

}  // namespace Orlevant::TargetAccess
