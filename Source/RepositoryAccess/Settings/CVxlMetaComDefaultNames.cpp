// Default column names: vx_meta_names read into structVxlDefaultNames, plus two small helpers.
#include <utility>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/ObjectLookup.h"
#include "RepositoryAccess/VxlDefaultNames.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/SqlColumnTemplate.h"

namespace {

constexpr const char* kFetchMessage = "Attempt to fetch default names has failed!";
constexpr const char* kNotUsedName = "VXL_NOT_USED_BY_DSS";
constexpr const char* kStandardSourceSystem = "dss_source_system";

// Join type codes that swap when a relationship is turned round.
constexpr int kJoinTypeLeft = 1;
constexpr int kJoinTypeRight = 3;

int UsedFlag(const CString& name) { return name.IsEmpty() || name.CompareNoCase(kNotUsedName) == 0 ? 0 : 1; }

CString WithKeySuffix(const CString& name) { return name + "_key"; }

// Object types whose artificial key column is the key column of a default name.
bool HasDefaultKeyColumn(int objectType) {
    using Orlevant::ObjectType;
    return IsObjectType(objectType, ObjectType::KpiFactTable) || IsObjectType(objectType, ObjectType::FactTable) ||
           IsObjectType(objectType, ObjectType::Dimension) || IsObjectType(objectType, ObjectType::DimensionView);
}

// The key column that goes with a source-system or fact-table name: the artificial
// key column of the object of that name when it is a fact table or dimension,
// else the name with "_key". False only when the object lookup itself failed.
bool ResolveKeyColumn(CVxlMetaCom& meta, const CString& name, CString& keyColumn) {
    keyColumn.Empty();
    if (!name.IsEmpty()) {
        structVxlObject object;
        object.name = name;
        structVxlObjectLookup lookup;
        lookup.quiet = true;
        ObjectLookupResult result;
        meta.GetObject(result, object, lookup);
        if (result == ObjectLookupResult::Error) {
            return false;
        }
        if (result == ObjectLookupResult::Found && HasDefaultKeyColumn(object.objType)) {
            keyColumn = object.artificialKeyColumn;
        }
    }
    if (keyColumn.IsEmpty()) {
        keyColumn = WithKeySuffix(name);
    }
    return true;
}

// Sets the member that the row's standard column names; false when a key-column
// lookup failed. A row for any other column is ignored.
bool ApplyDefaultName(CVxlMetaCom& meta, structVxlDefaultNames& names, const CString& object,
                             const CString& name) {
    if (object == kStandardSourceSystem) {
        structVxlDefaultSourceSystem sourceSystem{UsedFlag(name), name, {}};
        if (name.CompareNoCase(kStandardSourceSystem) == 0 || sourceSystem.used == 0) {
            sourceSystem.keyColumn = WithKeySuffix(name);
        } else if (!ResolveKeyColumn(meta, name, sourceSystem.keyColumn)) {
            return false;
        }
        names.sourceSystem = std::move(sourceSystem);
    } else if (object == "dss_fact_table") {
        structVxlDefaultFactTable factTable{name, {}};
        if (!ResolveKeyColumn(meta, name, factTable.keyColumn)) {
            return false;
        }
        names.factTable = std::move(factTable);
    } else if (object == "dss_create_time") {
        names.createTime = structVxlDefaultUsedName{UsedFlag(name), name};
    } else if (object == "dss_count") {
        names.count = structVxlDefaultUsedName{UsedFlag(name), name};
    } else if (object == "dss_batch_table") {
        names.batchTable = structVxlDefaultBatchTable{name, name + "_number"};
    } else {
        const std::pair<const char*, std::optional<CString>*> plainNames[] = {
            {"dss_update_time", &names.updateTime},     {"dss_start_date", &names.startDate},
            {"dss_end_date", &names.endDate},           {"dss_version", &names.version},
            {"dss_current_flag", &names.currentFlag},   {"dss_file_name", &names.fileName},
            {"dss_load_date", &names.loadDate},         {"dss_record_source", &names.recordSource},
            {"dss_change_hash", &names.changeHash},
        };
        for (const auto& [standard, member] : plainNames) {
            if (object == standard) {
                *member = name;
            }
        }
    }
    return true;
}

}  // namespace

bool CVxlMetaCom::GetDefaultNames(structVxlDefaultNames& names) {
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    CString sql;
    sql.Format("Select mn_object, mn_name, mn_prefix, mn_postfix from %svx_meta_names%s", MetaSchema.GetString(),
               MetaTerminator.GetString());
    // A cut standard column would be taken for no standard one, a cut name would
    // name another column in every table generated.
    StoredTextColumn object(StoredText::DefaultNameColumn);
    StoredTextColumn name(StoredText::DefaultName);
    TextColumn prefix(ColumnWidth::Name + 1);
    TextColumn postfix(ColumnWidth::Name + 1);
    object.BindTo(statement, 1);
    name.BindTo(statement, 2);
    statement.Bind(3, prefix);
    statement.Bind(4, postfix);
    MetaCheck check;
    check.appendDriverText = true;
    check.ignoreNative100 = true;
    bool applied = true;
    CString refusal;
    const bool read = ReadRows(
        statement, sql, kFetchMessage, kFetchMessage,
        [&] {
            CString column, value;
            if (!applied || !refusal.IsEmpty()) {
                return;
            }
            refusal = object.Read(column, "The standard column of a default name");
            if (refusal.IsEmpty()) {
                refusal = name.Read(value, "The default name of " + column);
            }
            applied = !refusal.IsEmpty() || ApplyDefaultName(*this, names, column, value);
        },
        check);
    return read && applied && !ReportRefusal(*this, refusal);
}

void CVxlMetaCom::ReverseRelationship(structVxlRelationship& relationship) {
    relationship.reversed = !relationship.reversed;
    if (relationship.joinType == kJoinTypeRight) {
        relationship.joinType = kJoinTypeLeft;
    } else if (relationship.joinType == kJoinTypeLeft) {
        relationship.joinType = kJoinTypeRight;
    }
    std::swap(relationship.parentObjectType, relationship.childObjectType);
    std::swap(relationship.parentObjectKey, relationship.childObjectKey);
    std::swap(relationship.parentTable, relationship.childTable);
    for (structVxlRelationshipJoin& join : relationship.joins) {
        std::swap(join.parentColumnKey, join.childColumnKey);
        std::swap(join.parentColumn, join.childColumn);
    }
}

CString CVxlMetaCom::MapColumnTemplate(CString& sql, int dbType, CString kind) {
    return ::MapColumnTemplate(sql, dbType, kind);
}
