// Display names of object types, the fixed sets of object types and their default action.
#pragma once

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "Platform/Mfc/CString.h"

// The type numbers are those of Orlevant::ObjectType. The name slots cover 1 to 33;
// 33 has no standard name.
constexpr int FirstNamedObjectType = 1;
constexpr int LastNamedObjectType = 33;

// Whether a stored type number is the given type. Never fails.
constexpr bool IsObjectType(int stored, Orlevant::ObjectType type) { return stored == static_cast<int>(type); }

// The user-defined name of a type when one is set, else its standard name; 33 gives
// the empty text and any number outside 1-33 its decimal text. Before
// InitializeMetaGlobals has sized the name arrays, 1-33 throw CInvalidArgException.
CString GetObjectTypeName(int type);
// The user-name slot of 1-33 as stored (possibly "Unused"); the empty text for any
// other number. Throws CInvalidArgException before the arrays are sized.
CString GetObjectTypeUserName(int type);
// The slot holds a name other than "" and "Unused". Throws CInvalidArgException for
// a number outside the array (negative, or 34 and above after initialisation).
bool HasObjectTypeUserName(int type);
// The first type 0-33 whose user-name slot equals name (case-sensitive), -1 when
// none; the empty name gives 0. Throws CInvalidArgException before initialisation.
int ObjectTypeFromUserName(const CString& name);
// Stores name in the type's slot, growing the array as needed; a negative type
// throws CInvalidArgException.
void SetObjectTypeUserName(int type, CString name);

// Fixed sets of type numbers; any number outside a set gives false.
bool IsTableBasedObjectType(int type);  // the types with a "vx_<stem>_tab" table
bool IsPhysicalTableObjectType(int type);
bool IsPhysicalTableOrIndexObjectType(int type);
bool IsTableObjectTypeExceptJoinIndex(int type);
bool IsViewObjectType(int type);
bool IsCubeObjectType(int type);
bool IsObjectTypeInSetA(int type);
bool IsObjectTypeInSetB(int type);
bool IsObjectTypeInSetC(int type);
bool IsObjectTypeInSetD(int type);
bool IsObjectTypeInSetE(int type);
bool IsObjectTypeInSetF(int type);
bool IsObjectTypeInSetG(int type);
bool IsObjectTypeInSetH(int type);
bool IsObjectTypeInSetJ(int type);
bool IsObjectTypeInSetK(int type);
bool IsObjectTypeInSetL(int type);
// The set depends on the database type: never on Tabular (12).
bool IsObjectTypeInSetM(int dbType, int type);
// The set of IsObjectTypeInSetM without views (18), which count only on Teradata (4).
bool IsObjectTypeInSetN(int dbType, int type);

// The action code that a type's objects run by default: 7 Execute, 8 Process,
// 11 Analyze, 2 Create, 15 Initial Build, 6 Update; 0 for any other number.
int ObjectTypeActionCode(int type);
