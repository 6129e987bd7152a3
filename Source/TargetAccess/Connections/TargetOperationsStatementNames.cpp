// Refusing objects whose names would be more than a name in the statements built for them.
#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierPath.h"
#include "_COMMON/SqlLiterals.h"
#include "_COMMON/StatementReading.h"
#include "_COMMON/StatementWords.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlProcedureInfo.h"

namespace Orlevant::TargetAccess {
namespace {

// Blanks after a name only part it from the next word of the statement; the
// qualified forms are made without them.
bool FitsStatements(const CString& name, int dbType) {
    // TrimRight changes the string in place, so it works on a copy. Leading blanks stay and are
    // judged with the name.
    CString text = name;
    return IsIdentifierPath(text.TrimRight(), dbType);
}

}  // namespace

// Returns nullopt when every name fits, otherwise the text of the refusal. It judges twice: first
// the form of each name without a connection, then the server's rules through the door. When
// reported comes back true the user has already been told, and the caller must not show the text
// again.
std::optional<CString> TargetOperations::NameRefusal(const structVxlObject& object, std::initializer_list<CString> more,
                                                     bool askServer, bool& reported) {
    reported = false;
    // The tabular tool takes its names on a command line, never in a statement of ours.
    if (object.effectiveDbType == DbTabular) {
        return std::nullopt;
    }
    std::vector<CString> names;
    for (const CString* name : {&object.name, &object.parentName, &object.database, &object.schema,
                                &object.qualifiedName, &object.sqlName, &object.schemaQualifiedName}) {
        names.push_back(*name);
    }
    names.insert(names.end(), more.begin(), more.end());
    // A name that is no name of the type is refused before the server is asked anything.
    for (const CString& name : names) {
        // Empty names are passed over, since many objects fill only some of these fields;
        // ProcedureNamed, for one, sets only the name.
        if (!name.IsEmpty() && !FitsStatements(name, object.effectiveDbType)) {
            return UnfitNameText(object, name);
        }
    }
    std::optional<CString> refusal;
    // The callback fills refusal by reference while the door is open. Its return leaves only the
    // callback, so the first unfit name decides the text.
    const bool judged = WithNameDoor(object, askServer, [&](const NameDoor& door) {
        const NameRules& rules = door.Rules();
        for (const CString& name : names) {
            if (const CString why = name.IsEmpty() ? CString() : WhyNotStatementName(name, rules); !why.IsEmpty()) {
                refusal.emplace();
                refusal->Format("%s %s has a name that is %s: %s; nothing was changed", object.typeName.GetString(),
                                object.name.GetString(), why.GetString(), name.GetString());
                return;
            }
        }
    });
    // Without this check an unopened door would leave refusal empty, which callers read as all
    // names fitting.
    if (!judged) {
        reported = true;  // by the pool, in lastError
        return lastError;
    }
    return refusal;
}

// Judges the form of the names only and never opens a door. Unlike NameRefusal it does not skip an
// empty name but judges it like the others. The first unfit name is shown and ends the check.
bool TargetOperations::ColumnNamesAreIdentifiers(const structVxlObject& object, const std::vector<CString>& names) {
    if (object.effectiveDbType == DbTabular) {
        return true;
    }
    for (const CString& name : names) {
        if (!FitsStatements(name, object.effectiveDbType)) {
            lastError.Format("%s %s has a column whose name is not an identifier of %s: %s",
                             object.typeName.GetString(), object.name.GetString(),
                             DatabaseTypeName(object.effectiveDbType).GetString(), name.GetString());
            view->ShowErrorMessage(lastError);
            return false;
        }
    }
    return true;
}

// Runs the check of form first, so a malformed name is refused without a connection, and then
// always asks the live server for its limit.
bool TargetOperations::ColumnNamesFitStatements(const structVxlObject& object, const std::vector<CString>& names) {
    if (object.effectiveDbType == DbTabular) {
        return true;
    }
    if (!ColumnNamesAreIdentifiers(object, names)) {
        return false;
    }
    // A column name past the limit is cut by the PostgreSQL family to the name of
    // another column: an index or a distribution would be made on that one.
    return NamesPassRules(object, names, true, "a column whose name is",
                          [](const CString& name, const NameRules& rules) {
                              return WhyNotStatementName(name, rules, NameKind::Column);
                          });
}

// Shared loop of the checks that open a door for a list of names. The function why returns an
// empty text for a name that fits and otherwise the end of a sentence begun by what, so what has
// to end in "is" for the message to read well. An empty list still opens the door, and fails if
// that fails.
bool TargetOperations::NamesPassRules(const structVxlObject& object, const std::vector<CString>& names,
                                      bool askServer, const char* what,
                                      const std::function<CString(const CString&, const NameRules&)>& why) {
    std::optional<CString> refusal;
    if (!WithNameDoor(object, askServer, [&](const NameDoor& door) {
            for (const CString& name : names) {
                if (const CString reason = why(name, door.Rules()); !reason.IsEmpty()) {
                    refusal.emplace();
                    refusal->Format("%s %s has %s %s: %s; nothing was changed", object.typeName.GetString(),
                                    object.name.GetString(), what, reason.GetString(), name.GetString());
                    return;
                }
            }
        })) {
        return false;  // reported by the pool, in lastError
    }
    // Shown only after WithNameDoor has returned, so no connection is held by the door while the
    // user reads the message.
    if (refusal) {
        lastError = *refusal;
        view->ShowErrorMessage(lastError);
        return false;
    }
    return true;
}

// Parts the list at its commas and hands the names on together, so the door is opened once for the
// whole list.
bool TargetOperations::ColumnListFitsStatements(const structVxlObject& object, const CString& list) {
    std::vector<CString> names;
    // A blank list names no column and passes. Trim works on a copy because it changes the string
    // in place.
    if (CString(list).Trim().IsEmpty()) {
        return true;
    }
    for (int start = 0;;) {
        // For "A, B" the first round finds the comma at 1, takes "A" and sets start to 2; the
        // second finds no comma, takes " B", trims it to "B" and judges both names. A comma at the
        // end adds an empty last name, which is judged too.
        const int comma = list.Find(',', start);
        CString name = comma < 0 ? list.Mid(start) : list.Mid(start, comma - start);
        // Only leading blanks are cut here, since the judges take trailing blanks as parting the
        // name from the next word.
        names.push_back(name.TrimLeft());
        if (comma < 0) {
            return ColumnNamesFitStatements(object, names);
        }
        start = comma + 1;
    }
}

// Collects the column names while it checks the other texts of each column that are written into a
// statement. The names are judged last and by form only, without asking the server.
bool TargetOperations::ColumnNamesFitStatements(const structVxlObject& object, const structVxlColumnList& columns) {
    std::vector<CString> names;
    // The columns are counted from 1, so entry 0 is never read and the last one is at index count.
    for (int i = 1; i <= columns.count; ++i) {
        const structVxlColumn& column = columns.columns[i];
        names.push_back(column.colName);
        // The data type and character set (PDW's collation) are written as the words of the column's clause.
        const char* clause = nullptr;
        const CString* words = nullptr;
        // At most one of the two is reported for a column: the character set is looked at only
        // when the data type is empty or passes.
        if (!column.dataType.IsEmpty() && !IsDataTypeText(column.dataType, object.effectiveDbType)) {
            clause = "data type";
            words = &column.dataType;
        } else if (!column.characterSet.IsEmpty() && !IsPlainWord(column.characterSet)) {
            clause = object.effectiveDbType == DbPdw ? "collation" : "character set";
            words = &column.characterSet;
        }
        // The tabular type takes no such clause from here, so what was found above does not count
        // for it; ColumnNamesAreIdentifiers passes that type as well.
        if (words != nullptr && object.effectiveDbType != DbTabular) {
            lastError.Format("%s %s has a column %s whose %s is more than the words of its clause: %s; nothing was "
                             "changed",
                             object.typeName.GetString(), object.name.GetString(), column.colName.GetString(), clause,
                             words->GetString());
            view->ShowErrorMessage(lastError);
            return false;
        }
        // Teradata's TITLE and FORMAT clauses write these as literals of the type.
        for (const CString* text : {&column.displayName, &column.format}) {
            const CString what = "The text of column " + column.colName;
            // The refusal is worked out for every type of database but counts only on Teradata.
            if (const CString why = SqlTextLiteralRefusal(*text, DbTeradata, {}, what);
                object.effectiveDbType == DbTeradata && !why.IsEmpty()) {
                lastError = why;
                view->ShowErrorMessage(lastError);
                return false;
            }
        }
    }
    // The repository's columns are those the object is made or compared with: the
    // operations that run such statements hold them to the server's limit themselves
    // (NamesWithinServerLimit), in the words a user of those operations knows.
    return ColumnNamesAreIdentifiers(object, names);
}

CString TargetOperations::UnfitNameText(const structVxlObject& object, const CString& name) {
    CString text;
    text.Format("%s %s has a name that is not an identifier of %s: %s", object.typeName.GetString(),
                object.name.GetString(), DatabaseTypeName(object.effectiveDbType).GetString(), name.GetString());
    return text;
}

// Turns the answer of NameRefusal into a yes or no and makes sure that a refusal is shown exactly
// once, whether by the pool or here.
bool TargetOperations::NamesFitStatements(const structVxlObject& object, std::initializer_list<CString> more,
                                          bool askServer) {
    bool reported = false;
    const std::optional<CString> refusal = NameRefusal(object, more, askServer, reported);
    if (!refusal) {
        return true;
    }
    if (!reported) {
        lastError = *refusal;
        view->ShowErrorMessage(lastError);
    }
    return false;
}

// For callers that already hold an open door and want several names written through it. An unfit
// name is shown to the user here, so a caller that gets nullopt only has to stop.
std::optional<DoorName> TargetOperations::StatementName(const NameDoor& door, const structVxlObject& object,
                                                       const CString& name, NameKind kind) {
    CString why;
    std::optional<DoorName> written = door.Name(name, kind, why);
    if (!written) {
        lastError.Format("%s %s has a name that is %s: %s; nothing was changed", object.typeName.GetString(),
                         object.name.GetString(), why.GetString(), name.GetString());
        view->ShowErrorMessage(lastError);
    }
    return written;
}

// Opens a door for this one name. The written name owns its text, so it stays valid after the door
// has closed.
std::optional<DoorName> TargetOperations::StatementName(const structVxlObject& object, const CString& name,
                                                       NameKind kind, bool askServer) {
    std::optional<DoorName> written;
    const bool opened = WithNameDoor(object, askServer, [&](const NameDoor& door) {
        written = StatementName(door, object, name, kind);
    });
    // An unopened door and a refused name both come back as nullopt, and both have been reported
    // by then.
    return opened ? written : std::nullopt;  // not opened: reported by the pool, in lastError
}

// Stricter than NamesFitStatements: a dotted path such as "a.b" passes the first check of form but
// is refused by WhyNotOneStatementName, because the places these names go to take a single
// identifier.
bool TargetOperations::OneNamesFitStatements(const structVxlObject& object, const std::vector<CString>& names,
                                             bool askServer) {
    if (object.effectiveDbType == DbTabular) {
        return true;
    }
    std::vector<CString> given;
    // Empty names are dropped, so a caller may pass optional names without testing them first.
    std::copy_if(names.begin(), names.end(), std::back_inserter(given),
                 [](const CString& name) { return !name.IsEmpty(); });
    // Refused in the words of NamesFitStatements before the server is asked anything.
    for (const CString& name : given) {
        if (!FitsStatements(name, object.effectiveDbType)) {
            lastError = UnfitNameText(object, name);
            view->ShowErrorMessage(lastError);
            return false;
        }
    }
    return NamesPassRules(object, given, askServer, "a name that is", [](const CString& name, const NameRules& rules) {
        return WhyNotOneStatementName(name, rules);
    });
}

// Judges the location as the statement will get it. On SQL Server "ps(col)" is parted into the
// scheme "ps", which must be one identifier, and the column "col", which is held to the rules for
// columns; elsewhere the whole text is the location.
bool TargetOperations::StorageLocationFitsStatements(const structVxlObject& object, const CString& location,
                                                     bool askServer) {
    bool refused = false;
    // The parameters are filled before the split, because a value may itself bring in the
    // parentheses or an unfit name.
    const CString substituted = repositoryAccess->SubstituteParameters(location, &refused);
    if (refused) {
        lastError = repositoryAccess->lastError;
        view->ShowErrorMessage(lastError);
        return false;
    }
    const StorageLocationParts parts = SplitStorageLocation(substituted, object.effectiveDbType);
    // The column is looked at only once the location has passed, so a single message is shown. Its
    // check asks the server whatever askServer says.
    return OneNamesFitStatements(object, {parts.location}, askServer) &&
           (parts.column.IsEmpty() || ColumnNamesFitStatements(object, std::vector<CString>{parts.column}));
}

// Builds just enough of an object for the name checks: the type and name for their messages, the
// key and database type for the door. The names left empty are skipped by NameRefusal.
structVxlObject TargetOperations::ProcedureNamed(const structVxlProcedureInfo& procedure, int connectKey) {
    structVxlObject named;
    named.typeName = "Procedure";
    named.name = procedure.procName;
    named.connectKey = connectKey;
    named.effectiveDbType = procedure.effectiveDbType;
    return named;
}

bool TargetOperations::ProcedureNamesFitStatements(const structVxlProcedureInfo& procedure, int connectKey,
                                                   bool askServer) {
    return NamesFitStatements(ProcedureNamed(procedure, connectKey),
                              {procedure.procDatabase, procedure.procSchema, procedure.procSqlName, procedure.callName},
                              askServer);
}

// Replaces the tokens in text itself, judging their values by the rules of the server that the
// text goes to. On false the reason has been shown, and text should not be run.
bool TargetOperations::TokensSubstituted(const structVxlObject& object, CString& text, bool askServer,
                                         StatementReading* reading) {
    bool substituted = false;
    // The values are judged while the door is open: its rules may count on its connection.
    const bool opened = WithNameDoor(object, askServer, [&](const NameDoor& door) {
        if (reading != nullptr) {
            // This points into the door, which lives only as long as the callback, so it is set
            // back to null before the callback ends. A caller's reading therefore never keeps a
            // pointer to rules that are gone.
            reading->names = &door.Rules();
        }
        substituted = repositoryAccess->StringSubstitutions(object, text, false, {}, reading, &door.Rules());
        if (reading != nullptr) {
            reading->names = nullptr;
        }
    });
    if (!opened) {
        return false;  // reported by the pool, in lastError
    }
    // Here the door did open and the repository refused, so its message is taken over and shown;
    // the pool has reported nothing.
    if (!substituted) {
        lastError = repositoryAccess->lastError;
        view->ShowErrorMessage(lastError);
    }
    return substituted;
}

}  // namespace Orlevant::TargetAccess
