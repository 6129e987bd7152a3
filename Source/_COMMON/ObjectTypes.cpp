// Display names of object types, the fixed sets of object types and their default action.
#include "_COMMON/ObjectTypes.h"

#include <algorithm>
#include <initializer_list>

#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"

namespace {

using enum Orlevant::ObjectType;

// Answers questions about a plain int object type: what to show for it, which fixed groups it
// belongs to and which action it gets by default. Name lookups read two shared arrays indexed by
// type number, where a user name takes precedence over the standard one. The group tests are
// stateless and search a literal list through IsOneOf. The default action falls through disjoint
// groups and ends in 0. A new type therefore has to be added by hand to the lists it should join.
const int kActionCreate = 2;
const int kActionUpdate = 6;
const int kActionExecute = 7;
const int kActionProcess = 8;
const int kActionAnalyze = 11;
const int kActionInitialBuild = 15;

// A type without a standard name whose objects are processed.
const int kUnnamedProcessedType = 50;

bool IsNamedType(int type) { return type >= FirstNamedObjectType && type <= LastNamedObjectType; }

// The cast lets raw numbers be compared with enumerators; a number that equals no member simply
// gives false, so callers need no range check first.
bool IsOneOf(int type, std::initializer_list<Orlevant::ObjectType> members) {
    return std::find(members.begin(), members.end(), static_cast<Orlevant::ObjectType>(type)) != members.end();
}

}  // namespace

// A type outside the named range comes back as its decimal number, so there is still something to
// show. The range test also has to come first because HasObjectTypeUserName indexes the array
// directly.
CString GetObjectTypeName(int type) {
    if (!IsNamedType(type)) {
        CString number;
        number.Format("%d", type);
        return number;
    }
    return HasObjectTypeUserName(type) ? ObjectTypeUserNames.GetAt(type) : ObjectTypeNames.GetAt(type);
}

// Returns the stored text as it is, including "Unused", which HasObjectTypeUserName does not count
// as a name.
CString GetObjectTypeUserName(int type) { return IsNamedType(type) ? ObjectTypeUserNames.GetAt(type) : CString(); }

// The type must be a valid index of ObjectTypeUserNames, as no range is tested here. "Unused"
// marks a slot that has text but no real name, so GetObjectTypeName falls back to the standard
// name.
bool HasObjectTypeUserName(int type) {
    const CString& name = ObjectTypeUserNames.GetAt(type);
    return !name.IsEmpty() && name != "Unused";
}

// The lowest type number wins when two types share a user name; -1 means that none matched.
int ObjectTypeFromUserName(const CString& name) {
    for (int type = 0; type <= LastNamedObjectType; ++type) {
        if (GetObjectTypeUserName(type) == name) {
            return type;
        }
    }
    return -1;
}

// SetAtGrow lengthens the array when the type lies past its current end.
void SetObjectTypeUserName(int type, CString name) { ObjectTypeUserNames.SetAtGrow(type, name); }

bool IsTableBasedObjectType(int type) {
    return IsOneOf(type, {KpiFactTable, FactTable, Dimension, StageTable, LoadTable, Aggregate, DimensionView, Export,
                          View, JoinIndex, Retro, RetroCopy, DataStore, Edw3Nf, Hub, Satellite, Link, Custom1,
                          Custom2});
}

// The table-based set without DimensionView, View and Export.
bool IsPhysicalTableObjectType(int type) {
    return IsOneOf(type, {KpiFactTable, FactTable, Dimension, StageTable, LoadTable, Aggregate, JoinIndex, Retro,
                          RetroCopy, DataStore, Edw3Nf, Hub, Satellite, Link, Custom1, Custom2});
}

bool IsPhysicalTableOrIndexObjectType(int type) {
    return IsOneOf(type, {KpiFactTable, FactTable, Dimension, StageTable, LoadTable, Aggregate, Index, JoinIndex, Retro,
                          RetroCopy, DataStore, Edw3Nf, Hub, Satellite, Link, Custom1, Custom2});
}

bool IsTableObjectTypeExceptJoinIndex(int type) {
    return IsOneOf(type, {KpiFactTable, FactTable, Dimension, StageTable, LoadTable, Aggregate, Retro, RetroCopy,
                          DataStore, Edw3Nf, Hub, Satellite, Link, Custom1, Custom2});
}

bool IsViewObjectType(int type) { return IsOneOf(type, {DimensionView, View}); }

bool IsCubeObjectType(int type) { return IsOneOf(type, {Cube, CubeVirtual}); }

// The table-based set without Export and JoinIndex.
bool IsObjectTypeInSetA(int type) {
    return IsOneOf(type, {KpiFactTable, FactTable, Dimension, StageTable, LoadTable, Aggregate, DimensionView, View,
                          Retro, RetroCopy, DataStore, Edw3Nf, Hub, Satellite, Link, Custom1, Custom2});
}

// Differs from the table-based set by four types: Procedure and Index are added, Export and Retro
// are left out.
bool IsObjectTypeInSetB(int type) {
    return IsOneOf(type, {Procedure, KpiFactTable, FactTable, Dimension, StageTable, LoadTable, Aggregate, Index,
                          DimensionView, View, JoinIndex, RetroCopy, DataStore, Edw3Nf, Hub, Satellite, Link, Custom1,
                          Custom2});
}

// Set B with Procedure replaced by Cube, OlapCube and OlapDimension.
bool IsObjectTypeInSetC(int type) {
    return IsOneOf(type, {KpiFactTable, FactTable, Dimension, StageTable, LoadTable, Aggregate, Index, DimensionView,
                          Cube, View, JoinIndex, RetroCopy, OlapCube, OlapDimension, DataStore, Edw3Nf, Hub, Satellite,
                          Link, Custom1, Custom2});
}

bool IsObjectTypeInSetD(int type) {
    return IsOneOf(type, {KpiFactTable, FactTable, Dimension, Aggregate, DimensionView, Cube, View, JoinIndex, OlapCube,
                          OlapDimension, Edw3Nf, Hub, Satellite, Link, Custom1, Custom2});
}

// The table-based set plus Cube, OlapCube and OlapDimension; unlike set C it has Retro and Export
// but no Index.
bool IsObjectTypeInSetE(int type) {
    return IsOneOf(type, {KpiFactTable, FactTable, Dimension, StageTable, LoadTable, Aggregate, DimensionView, Export,
                          Cube, View, JoinIndex, Retro, RetroCopy, OlapCube, OlapDimension, DataStore, Edw3Nf, Hub,
                          Satellite, Link, Custom1, Custom2});
}

// OlapDimension belongs here while OlapCube does not, and KpiFactTable and the two custom types
// are absent.
bool IsObjectTypeInSetF(int type) {
    return IsOneOf(type, {FactTable, Dimension, Aggregate, DimensionView, View, OlapDimension, DataStore, Edw3Nf, Hub,
                          Satellite, Link});
}

bool IsObjectTypeInSetG(int type) {
    return IsOneOf(type, {KpiFactTable, FactTable, Dimension, StageTable, LoadTable, Aggregate, DataStore, Edw3Nf, Hub,
                          Satellite, Link, Custom1, Custom2});
}

bool IsObjectTypeInSetH(int type) {
    return IsOneOf(type, {FactTable, Dimension, Edw3Nf, Hub, Satellite, Link, Custom1, Custom2});
}

bool IsObjectTypeInSetJ(int type) { return IsOneOf(type, {Dimension, DataStore, Edw3Nf, Custom1, Custom2}); }

// Defined by exclusion, unlike the other sets: a type newly added to the named range belongs here
// at once unless it is listed.
bool IsObjectTypeInSetK(int type) {
    return IsNamedType(type) && !IsOneOf(type, {Index, Group, CubeVirtual, File, RetroCopy});
}

bool IsObjectTypeInSetL(int type) {
    return IsOneOf(type, {FactTable, Dimension, StageTable, Aggregate, View, JoinIndex, Retro, DataStore, Edw3Nf});
}

bool IsObjectTypeInSetM(int dbType, int type) {
    return dbType != DbTabular &&
           IsOneOf(type, {KpiFactTable, FactTable, Dimension, StageTable, Aggregate, View, DataStore, Edw3Nf, Hub,
                          Satellite, Link, Custom1, Custom2});
}

// Equals set M on Teradata. On other databases it is set M without View, and for DbTabular both
// are empty.
bool IsObjectTypeInSetN(int dbType, int type) {
    if (dbType == DbTabular) {
        return false;
    }
    if (dbType == DbTeradata && type == static_cast<int>(View)) {
        return true;
    }
    return IsOneOf(type, {KpiFactTable, FactTable, Dimension, StageTable, Aggregate, DataStore, Edw3Nf, Hub, Satellite,
                          Link, Custom1, Custom2});
}

// The groups do not overlap, so the order of the tests does not affect the result. View is
// processed (8) whereas DimensionView is created (2), and a type in no group, such as Retro, gives
// 0.
int ObjectTypeActionCode(int type) {
    if (IsOneOf(type, {Procedure, HostScript})) {
        return kActionExecute;
    }
    if (IsOneOf(type, {KpiFactTable, FactTable, Dimension, StageTable, LoadTable, Aggregate, Export, Cube, CubeVirtual,
                       View, OlapCube, OlapDimension, DataStore, Edw3Nf, Hub, Satellite, Link, Custom1, Custom2}) ||
        type == kUnnamedProcessedType) {
        return kActionProcess;
    }
    if (type == static_cast<int>(Index)) {
        return kActionAnalyze;
    }
    if (IsOneOf(type, {DimensionView, JoinIndex})) {
        return kActionCreate;
    }
    if (type == static_cast<int>(RetroCopy)) {
        return kActionInitialBuild;
    }
    if (type == static_cast<int>(SourceMapping)) {
        return kActionUpdate;
    }
    return 0;
}
