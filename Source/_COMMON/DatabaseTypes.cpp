// Database type codes, their names and what each database type supports.
#include "_COMMON/DatabaseTypes.h"

#include <algorithm>
#include <initializer_list>

#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"

namespace {

// Names database type codes and tells which features or limits go with them. The names sit in an
// array indexed by the code, so their order must follow the codes from DbLocal to DbTabular. Where
// a function passes its code through OrRepositoryType, DbLocal stands for the repository's own
// type, MetaDatabaseType; the others judge DbLocal as a code of its own.
const char* const kDatabaseTypeNames[] = {
    "(local)", "Other", "SQL Server", "DB2",  "Teradata", "Oracle", "Netezza",
    "Greenplum", "Hive", "Multidimensional", "ParAccel", "PDW", "Tabular"};

bool IsOneOf(int value, std::initializer_list<int> members) {
    return std::find(members.begin(), members.end(), value) != members.end();
}

}  // namespace

int OrRepositoryType(int type) { return type == DbLocal ? MetaDatabaseType : type; }

CString DatabaseTypeName(int type) {
    // A custom type takes its name from a global rather than the array, so it is handled before
    // the range check.
    if (type == DbCustom) {
        return CustomDatabaseTypeName + "*";
    }
    if (type < DbLocal || type > DbTabular) {
        return "Unknown";
    }
    return kDatabaseTypeNames[type];
}

// The scan starts at DbSqlServer, so "(local)" and "Other" give -1, as does a custom type's name
// with its asterisk.
int DatabaseTypeFromName(const CString& name) {
    for (int type = DbSqlServer; type <= DbTabular; ++type) {
        if (name == kDatabaseTypeNames[type]) {
            return type;
        }
    }
    return -1;
}

bool IsCustomDatabaseType(int type) { return type == DbCustom; }

bool IsHiveDatabaseType(int type) { return type == DbHive; }

bool IsGreenplumOrParAccel(int type) { return IsOneOf(type, {DbGreenplum, DbParAccel}); }

// DbLocal isn't resolved here: it gives false even when the repository's type is in the list.
bool IsStatisticsSupported(int type) {
    return IsOneOf(type, {DbSqlServer, DbDb2, DbTeradata, DbOracle, DbNetezza, DbGreenplum, DbParAccel});
}

bool IsSequenceDatabaseType(int type) {
    return IsOneOf(OrRepositoryType(type), {DbOracle, DbNetezza, DbGreenplum, DbParAccel});
}

bool IsSqlServerDb2OrOracle(int type) { return IsOneOf(OrRepositoryType(type), {DbSqlServer, DbDb2, DbOracle}); }

// Hive qualifies with any object type, the other three database types only with a fact table.
bool SupportsPartitioning(int objectType, int type) {
    return (objectType == static_cast<int>(Orlevant::ObjectType::FactTable) && IsOneOf(type, {DbSqlServer, DbDb2, DbOracle})) ||
           type == DbHive;
}

// DbLocal is resolved first, so on a PDW or Tabular repository it gives false whatever the object
// type.
bool SupportsObjectComments(int type, int objectType) {
    return !IsOneOf(OrRepositoryType(type), {DbPdw, DbTabular}) && IsObjectTypeInSetA(objectType);
}

bool IsRepositoryNotTeradata() { return MetaDatabaseType != DbTeradata; }

bool IsCode13OnSqlServerOrOracleRepository(int code) {
    return IsOneOf(MetaDatabaseType, {DbSqlServer, DbOracle}) && code == 13;
}

bool IsNotNetezzaOrOlapDatabaseType(int type) { return !IsOneOf(type, {DbNetezza, DbMultidimensional, DbTabular}); }

bool IsNotOlapDatabaseType(int type) { return !IsOneOf(type, {DbMultidimensional, DbTabular}); }

int ValueForDatabaseType12Or22(int type) { return OrRepositoryType(type) == DbDb2 ? 12 : 22; }

int ValueForDatabaseType30Or64(int type) { return OrRepositoryType(type) == DbOracle ? 30 : 64; }

bool IsCodeOneOrTwo(int code) { return IsOneOf(code, {1, 2}); }

bool IsCodeInSetP(int code) { return IsOneOf(code, {7, 9, 10}); }

bool IsCodeInSetQ(int code) { return IsOneOf(code, {6, 8, 11, 15}); }

// Both codes are also in set Q, so a code in this set passes that test too.
bool IsCodeInSetR(int code) { return IsOneOf(code, {6, 15}); }

bool IsCodeAtLeast8004(int code) { return code >= 8004; }
