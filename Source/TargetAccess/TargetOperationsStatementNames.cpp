// Refusing objects whose names would be more than a name in the statements built for them.
#include "RepositoryAccess/CVxlMetaCom.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierPath.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {

std::optional<CString> TargetOperations::FirstUnfitName(const structVxlObject& object,
                                                         std::initializer_list<CString> more) {
    // The tabular tool takes its names on a command line, never in a statement of ours.
    if (object.effectiveDbType == DbTabular) {
        return std::nullopt;
    }
    for (const CString* name : {&object.name, &object.parentName, &object.database, &object.schema,
                                &object.qualifiedName, &object.sqlName, &object.schemaQualifiedName}) {
        if (!name->IsEmpty() && !IsIdentifierPath(*name, object.effectiveDbType)) {
            return *name;
        }
    }
    for (const CString& name : more) {
        if (!name.IsEmpty() && !IsIdentifierPath(name, object.effectiveDbType)) {
            return name;
        }
    }
    return std::nullopt;
}

CString TargetOperations::UnfitNameText(const structVxlObject& object, const CString& name) {
    CString text;
    text.Format("%s %s has a name that is not an identifier of %s: %s", object.typeName.GetString(),
                object.name.GetString(), DatabaseTypeName(object.effectiveDbType).GetString(), name.GetString());
    return text;
}

bool TargetOperations::NamesFitStatements(const structVxlObject& object, std::initializer_list<CString> more) {
    const std::optional<CString> unfit = FirstUnfitName(object, more);
    if (!unfit) {
        return true;
    }
    lastError = UnfitNameText(object, *unfit);
    view->ShowErrorMessage(lastError);
    return false;
}

bool TargetOperations::TokensSubstituted(const structVxlObject& object, CString& text, StatementReading* reading) {
    if (repositoryAccess->StringSubstitutions(object, text, false, {}, reading)) {
        return true;
    }
    lastError = repositoryAccess->lastError;
    view->ShowErrorMessage(lastError);
    return false;
}

}  // namespace Orlevant::TargetAccess
