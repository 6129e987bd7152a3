// Display names of object types, the fixed sets of object types and their default action.
#include "_COMMON/ObjectTypes.h"

#include <algorithm>
#include <initializer_list>

#include "_COMMON/MetaGlobals.h"

namespace {

const int kFirstNamedType = 1;
const int kLastNamedType = 33;
const int kTabularDatabaseType = 12;
const int kTeradataDatabaseType = 4;
const int kViewObjectType = 18;

const int kActionCreate = 2;
const int kActionUpdate = 6;
const int kActionExecute = 7;
const int kActionProcess = 8;
const int kActionAnalyze = 11;
const int kActionInitialBuild = 15;

bool IsNamedType(int type) { return type >= kFirstNamedType && type <= kLastNamedType; }

bool IsOneOf(int type, std::initializer_list<int> members) {
    return std::find(members.begin(), members.end(), type) != members.end();
}

}  // namespace

CString GetObjectTypeName(int type) {
    if (!IsNamedType(type)) {
        CString number;
        number.Format("%d", type);
        return number;
    }
    return HasObjectTypeUserName(type) ? ObjectTypeUserNames.GetAt(type) : ObjectTypeNames.GetAt(type);
}

CString GetObjectTypeUserName(int type) { return IsNamedType(type) ? ObjectTypeUserNames.GetAt(type) : CString(); }

bool HasObjectTypeUserName(int type) {
    const CString& name = ObjectTypeUserNames.GetAt(type);
    return !name.IsEmpty() && name != "Unused";
}

int ObjectTypeFromUserName(const CString& name) {
    for (int type = 0; type <= kLastNamedType; ++type) {
        if (GetObjectTypeUserName(type) == name) {
            return type;
        }
    }
    return -1;
}

void SetObjectTypeUserName(int type, CString name) { ObjectTypeUserNames.SetAtGrow(type, name); }

bool IsTableBasedObjectType(int type) {
    return IsOneOf(type, {2, 5, 6, 7, 8, 9, 12, 13, 18, 20, 21, 22, 26, 27, 28, 29, 30, 31, 32});
}

bool IsPhysicalTableObjectType(int type) {
    return IsOneOf(type, {2, 5, 6, 7, 8, 9, 20, 21, 22, 26, 27, 28, 29, 30, 31, 32});
}

bool IsPhysicalTableOrIndexObjectType(int type) {
    return IsOneOf(type, {2, 5, 6, 7, 8, 9, 10, 20, 21, 22, 26, 27, 28, 29, 30, 31, 32});
}

bool IsTableObjectTypeExceptJoinIndex(int type) {
    return IsOneOf(type, {2, 5, 6, 7, 8, 9, 21, 22, 26, 27, 28, 29, 30, 31, 32});
}

bool IsViewObjectType(int type) { return IsOneOf(type, {12, 18}); }

bool IsCubeObjectType(int type) { return IsOneOf(type, {15, 16}); }

bool IsObjectTypeInSetA(int type) {
    return IsOneOf(type, {2, 5, 6, 7, 8, 9, 12, 18, 21, 22, 26, 27, 28, 29, 30, 31, 32});
}

bool IsObjectTypeInSetB(int type) {
    return IsOneOf(type, {1, 2, 5, 6, 7, 8, 9, 10, 12, 18, 20, 22, 26, 27, 28, 29, 30, 31, 32});
}

bool IsObjectTypeInSetC(int type) {
    return IsOneOf(type, {2, 5, 6, 7, 8, 9, 10, 12, 15, 18, 20, 22, 23, 24, 26, 27, 28, 29, 30, 31, 32});
}

bool IsObjectTypeInSetD(int type) {
    return IsOneOf(type, {2, 5, 6, 9, 12, 15, 18, 20, 23, 24, 27, 28, 29, 30, 31, 32});
}

bool IsObjectTypeInSetE(int type) {
    return IsOneOf(type, {2, 5, 6, 7, 8, 9, 12, 13, 15, 18, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30, 31, 32});
}

bool IsObjectTypeInSetF(int type) { return IsOneOf(type, {5, 6, 9, 12, 18, 24, 26, 27, 28, 29, 30}); }

bool IsObjectTypeInSetG(int type) {
    return IsOneOf(type, {2, 5, 6, 7, 8, 9, 26, 27, 28, 29, 30, 31, 32});
}

bool IsObjectTypeInSetH(int type) { return IsOneOf(type, {5, 6, 27, 28, 29, 30, 31, 32}); }

bool IsObjectTypeInSetJ(int type) { return IsOneOf(type, {6, 26, 27, 31, 32}); }

bool IsObjectTypeInSetK(int type) {
    return IsOneOf(type, {1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13, 15, 17, 18, 20,
                          21, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33});
}

bool IsObjectTypeInSetL(int type) { return IsOneOf(type, {5, 6, 7, 9, 18, 20, 21, 26, 27}); }

bool IsObjectTypeInSetM(int dbType, int type) {
    return dbType != kTabularDatabaseType &&
           IsOneOf(type, {2, 5, 6, 7, 9, 18, 26, 27, 28, 29, 30, 31, 32});
}

bool IsObjectTypeInSetN(int dbType, int type) {
    if (dbType == kTabularDatabaseType) {
        return false;
    }
    if (dbType == kTeradataDatabaseType && type == kViewObjectType) {
        return true;
    }
    return IsOneOf(type, {2, 5, 6, 7, 9, 26, 27, 28, 29, 30, 31, 32});
}

int ObjectTypeActionCode(int type) {
    if (IsOneOf(type, {1, 3})) {
        return kActionExecute;
    }
    if (IsOneOf(type, {2, 5, 6, 7, 8, 9, 13, 15, 16, 18, 23, 24, 26, 27, 28, 29, 30, 31, 32, 50})) {
        return kActionProcess;
    }
    if (type == 10) {
        return kActionAnalyze;
    }
    if (IsOneOf(type, {12, 20})) {
        return kActionCreate;
    }
    if (type == 22) {
        return kActionInitialBuild;
    }
    if (type == 69) {
        return kActionUpdate;
    }
    return 0;
}
