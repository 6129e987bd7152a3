// Refusing objects whose names would be more than a name in the statements built for them.
#include "RepositoryAccess/CVxlMetaCom.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierPath.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {
namespace {

// Blanks after a name only part it from the next word of the statement; the
// qualified forms are made without them.
bool FitsStatements(const CString& name, int dbType) {
    // Works on a copy because TrimRight changes the string. Only trailing blanks go: "T1  " is
    // judged as "T1", while " T1" keeps its leading blank.
    CString text = name;
    return IsIdentifierPath(text.TrimRight(), dbType);
}

}  // namespace

// Returns the first name that does not fit, the object's own names before those in more, and
// nullopt when all fit. It neither sets lastError nor shows anything, so a caller can test names
// silently and word its own message.
std::optional<CString> TargetOperations::FirstUnfitName(const structVxlObject& object,
                                                         std::initializer_list<CString> more) {
    // The tabular tool takes its names on a command line, never in a statement of ours.
    if (object.effectiveDbType == DbTabular) {
        return std::nullopt;
    }
    for (const CString* name : {&object.name, &object.parentName, &object.database, &object.schema,
                                &object.qualifiedName, &object.sqlName, &object.schemaQualifiedName}) {
        // An empty name is one the object does not have, so it is passed over rather than refused.
        if (!name->IsEmpty() && !FitsStatements(*name, object.effectiveDbType)) {
            return *name;
        }
    }
    for (const CString& name : more) {
        if (!name.IsEmpty() && !FitsStatements(name, object.effectiveDbType)) {
            return name;
        }
    }
    return std::nullopt;
}

// Unlike FirstUnfitName, this does not skip empty names: each entry stands for a real column and
// goes through the check. The first one refused is reported and ends the loop, so the user sees
// one message per call.
bool TargetOperations::ColumnNamesFitStatements(const structVxlObject& object, const std::vector<CString>& names) {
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

// Splits the list at its commas and hands the pieces to the vector overload, which does the
// judging and reporting. "A, B" becomes "A" and "B"; "A,,B" also yields an empty name in the
// middle, which is judged like the others.
bool TargetOperations::ColumnListFitsStatements(const structVxlObject& object, const CString& list) {
    std::vector<CString> names;
    // The copy keeps the caller's list untouched. A blank list names no columns and passes;
    // without this exit it would be judged as one empty name.
    if (CString(list).Trim().IsEmpty()) {
        return true;
    }
    for (int start = 0;;) {
        const int comma = list.Find(',', start);
        CString name = comma < 0 ? list.Mid(start) : list.Mid(start, comma - start);
        // Only leading blanks are removed here, since FitsStatements drops the trailing ones
        // itself.
        names.push_back(name.TrimLeft());
        // No further comma means the piece just added was the last. This is the loop's only way
        // out.
        if (comma < 0) {
            return ColumnNamesFitStatements(object, names);
        }
        start = comma + 1;
    }
}

// The column array is used from 1 to count inclusive, so index 0 is not read and a count of 0
// gives an empty vector, which passes.
bool TargetOperations::ColumnNamesFitStatements(const structVxlObject& object, const structVxlColumnList& columns) {
    std::vector<CString> names;
    for (int i = 1; i <= columns.count; ++i) {
        names.push_back(columns.columns[i].colName);
    }
    return ColumnNamesFitStatements(object, names);
}

// Only builds the text, so that code calling FirstUnfitName directly can report in the same words
// as NamesFitStatements.
CString TargetOperations::UnfitNameText(const structVxlObject& object, const CString& name) {
    CString text;
    text.Format("%s %s has a name that is not an identifier of %s: %s", object.typeName.GetString(),
                object.name.GetString(), DatabaseTypeName(object.effectiveDbType).GetString(), name.GetString());
    return text;
}

// The reporting form of FirstUnfitName: a refusal is left in lastError and shown to the user, so
// callers only need to stop on false.
bool TargetOperations::NamesFitStatements(const structVxlObject& object, std::initializer_list<CString> more) {
    const std::optional<CString> unfit = FirstUnfitName(object, more);
    if (!unfit) {
        return true;
    }
    lastError = UnfitNameText(object, *unfit);
    view->ShowErrorMessage(lastError);
    return false;
}

// Passes text on by reference for the substitution. On failure the repository's error is copied
// into this object's lastError, where the other checks leave theirs as well.
bool TargetOperations::TokensSubstituted(const structVxlObject& object, CString& text, StatementReading* reading) {
    if (repositoryAccess->StringSubstitutions(object, text, false, {}, reading)) {
        return true;
    }
    lastError = repositoryAccess->lastError;
    view->ShowErrorMessage(lastError);
    return false;
}

}  // namespace Orlevant::TargetAccess
