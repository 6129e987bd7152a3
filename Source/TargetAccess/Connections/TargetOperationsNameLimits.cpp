// Holding the names that generated statements make or name to the limit of the server they run on.
#include <optional>

#include "OdbcSlotPool/ServerNameRules.h"
#include "RepositoryAccess/TargetStatement.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/IdentifierText.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {
namespace {

// The first name of the object's that the rules find too long, with why; nothing when
// every name fits.
std::optional<CString> FirstTooLong(const NameRules& rules, const structVxlObject& object,
                                    std::initializer_list<CString> names, const structVxlColumnList* columns) {
    const int dbType = object.effectiveDbType;
    for (const CString& name : names) {
        const CString text = IdentifierText(name, dbType);
        if (const CString why = WhyTooLongFor(rules, text); !why.IsEmpty()) {
            return "the name " + text + " is " + why;
        }
    }
    for (int i = 1; columns != nullptr && i <= columns->count; ++i) {
        const CString text = IdentifierText(columns->columns[i].colName, dbType);
        if (const CString why = WhyTooLongFor(rules, text, NameKind::Column); !why.IsEmpty()) {
            return "its column " + text + " has " + why;
        }
    }
    return std::nullopt;
}

// The rules of a type that neither a server nor its documentation gives: names of any length.
NameRules NoKnownRules(int dbType) {
    NameRules rules;
    rules.dbType = dbType;
    return rules;
}

}  // namespace

bool TargetOperations::WithNameDoor(const structVxlObject& object, bool askServer,
                                    const std::function<void(const NameDoor&)>& use) {
    const int dbType = object.effectiveDbType;
    const NameRules documented = HasDocumentedNameRules(dbType) ? DocumentedNameRules(dbType) : NoKnownRules(dbType);
    // Hive's statements are made and run by the QRA service, the tabular model's by its
    // tool: there is no connection of ours to ask.
    if (!askServer || dbType == DbHive || dbType == DbTabular) {
        use(NameDoor(documented));
        return true;
    }
    TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    CString why;
    const std::optional<NameRules> rules = AskServerNameRules(target.Connection(), dbType, why);
    // The rules may count a name on the connection: the door stays open while it is
    // held. A server that does not answer as its type does (no catalog of the type's to
    // ask) is held to the type's documentation, as where there is no connection.
    use(NameDoor(rules ? *rules : documented));
    return true;
}

bool TargetOperations::NamesWithinServerLimit(const structVxlObject& object, std::initializer_list<CString> names,
                                              const structVxlColumnList* columns, bool askServer) {
    std::optional<CString> tooLong;
    if (!WithNameDoor(object, askServer,
                      [&](const NameDoor& door) { tooLong = FirstTooLong(door.Rules(), object, names, columns); })) {
        return false;
    }
    if (!tooLong) {
        return true;
    }
    lastError.Format("%s %s cannot be made as the repository defines it: %s; nothing was changed",
                     object.typeName.GetString(), object.name.GetString(), tooLong->GetString());
    view->ShowErrorMessage(lastError);
    return false;
}

bool TargetOperations::CatalogNamesWithinServerLimit(const structVxlObject& object) {
    return NamesWithinServerLimit(object, {object.name, object.schema, object.database}, nullptr, true);
}

}  // namespace Orlevant::TargetAccess
