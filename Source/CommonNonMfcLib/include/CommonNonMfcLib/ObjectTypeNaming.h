// Repository object type numbers and the per-type table and column-prefix names.
#pragma once

#include <string>
#include <vector>

namespace Orlevant {

// The type numbers stored in the repository. Scoped so that short names such as
// View or Index do not leak into the namespace; callers that hold a stored number
// compare with static_cast<int>.
enum class ObjectType : int {
    Procedure = 1,
    KpiFactTable = 2,
    HostScript = 3,
    Template = 4,
    FactTable = 5,
    Dimension = 6,
    StageTable = 7,
    LoadTable = 8,
    Aggregate = 9,
    Index = 10,
    Connection = 11,
    DimensionView = 12,
    Export = 13,
    Group = 14,
    Cube = 15,
    CubeVirtual = 16,
    Report = 17,
    View = 18,
    File = 19,
    JoinIndex = 20,
    Retro = 21,
    RetroCopy = 22,
    OlapCube = 23,
    OlapDimension = 24,
    OlapRole = 25,
    DataStore = 26,
    Edw3Nf = 27,
    Hub = 28,
    Satellite = 29,
    Link = 30,
    Custom1 = 31,
    Custom2 = 32,
    // A replica of a view on a further target, keyed by its view-replication key.
    ViewAlias = 68,
    SourceMapping = 69,
};

// The stem of the type's repository tables ("load", "olap_mgp", "source_mapping").
// The naming functions below throw std::logic_error "Object type does not
// correspond to a table in the MetaData repository" for a type without tables.
std::wstring GetObjectTypeTableStem(int type);
// The first letter of every "_"-separated part of the stem ("sm" for source mappings).
std::wstring GetObjectTypeStemLetters(int type);
// "vx_" + stem + "_tab"; the OLAP types use their stem table without suffix.
std::wstring GetObjectTypeTableName(int type);
// "vx_" + stem + "_col"; OLAP Cube "_mea", OLAP Dimension "_att".
std::wstring GetObjectTypeColumnTableName(int type);
// Prefix of the table's column names: stem letters + "t" (OLAP types: the letters).
std::wstring GetObjectTypeTablePrefix(int type);
// Prefix of the column table's column names: stem letters + "c" (OLAP: "m", "a").
std::wstring GetObjectTypeColumnPrefix(int type);
// "vx_". Never fails.
std::wstring GetRepositoryTablePrefix();

// The table object types that are listed together, in listing order. Never fails.
const std::vector<int>& ListedTableObjectTypes();
// A listed type on a database that is neither Multidimensional (9) nor Tabular (12).
bool IsListedTableObjectType(int dbType, int type);

}  // namespace Orlevant
