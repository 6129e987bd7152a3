// Table sub-type letters and codes, distribution codes and per-type name characters.
#include "_COMMON/DisplayNames.h"

#include <string>

#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/ObjectTypes.h"

namespace {

// The terminating zero is not counted, so "DRW" gives exactly three letters.
std::vector<char> Letters(const char* letters) {
    return std::vector<char>(letters, letters + std::char_traits<char>::length(letters));
}

CString FirstCharacter(const CString& text) { return text.Left(1); }

}  // namespace

// The code is the name's first letter, except for a PDW name containing "round" in any letter
// case: "Round Robin" gives E, not R. The upper-case copy serves only the search, so other names
// keep the case of their first letter.
CString DistributionCode(int dbType, const CString& name) {
    CString upper = name;
    if (OrRepositoryType(dbType) == DbPdw && upper.MakeUpper().Find("ROUND") >= 0) {
        return "E";
    }
    return FirstCharacter(name);
}

// Chooses by object type first and then, for some of them, by database type. Fact tables on SQL
// Server and Oracle have four letters, on DB2 three and elsewhere only D. An object type not
// listed gets an empty list.
std::vector<char> TableSubTypeLetters(int dbType, int objectType) {
    const int type = OrRepositoryType(dbType);
    using enum Orlevant::ObjectType;
    switch (static_cast<Orlevant::ObjectType>(objectType)) {
        case FactTable:
            if (type == DbSqlServer || type == DbOracle) {
                return Letters("DRWE");
            }
            return Letters(type == DbDb2 ? "DRW" : "D");
        case Dimension: return Letters(type == DbTeradata ? "DCPRHTW" : "DCPRTMW");
        case StageTable: return Letters("SDW");
        case Aggregate: return Letters(type == DbTeradata ? "DFJSW" : "ASW");
        case DimensionView: return Letters("VFOWU");
        case View: return Letters(type == DbTeradata ? "VWUF" : "VWU");
        case JoinIndex: return Letters("J");
        case Retro:
        case RetroCopy: return Letters("DCW");
        case DataStore:
        case Custom1:
        case Custom2: return Letters("DH");
        case Edw3Nf: return Letters("NH");
        case Hub:
        case Link: return Letters("D");
        case Satellite: return Letters("H");
        default: return {};
    }
}

// Two names would get the wrong letter from their first character: "KPI" on a fact table gives S,
// not K, and "Dimension View" gives V, not D. Both are compared with exact case. A KPI fact table
// gives S whatever the name.
CString TableSubTypeCode(int objectType, const CString& name) {
    using enum Orlevant::ObjectType;
    if (IsObjectType(objectType, KpiFactTable) || (IsObjectType(objectType, FactTable) && name == "KPI")) {
        return "S";
    }
    if ((IsObjectType(objectType, Dimension) || IsObjectType(objectType, DimensionView)) && name == "Dimension View") {
        return "V";
    }
    return FirstCharacter(name);
}

// The comparison is exact, so an empty text or one in other letter case counts as not being the
// date dimension.
bool IsNotDateDimensionName(const CString& text) { return text != "Date dimension"; }

// Each listed type has a character of its own, and capitals and small letters are distinct codes,
// so the result must not be folded to one case. Unlisted types give -1, which is no character.
int ObjectTypeCharacterCode(int objectType) {
    using enum Orlevant::ObjectType;
    switch (static_cast<Orlevant::ObjectType>(objectType)) {
        case KpiFactTable: return 'K';
        case FactTable: return 'F';
        case Dimension: return 'G';
        case StageTable: return 'H';
        case LoadTable: return 'I';
        case Aggregate: return 'J';
        case DimensionView: return 'W';
        case Export: return 'S';
        case View: return 'T';
        case File: return 'U';
        case JoinIndex: return 'V';
        case Retro: return 'X';
        case RetroCopy: return 'l';
        case DataStore: return 'Y';
        case Edw3Nf: return 'Z';
        case Hub: return 'm';
        case Satellite: return 'n';
        case Link: return 'o';
        case Custom1: return 'p';
        case Custom2: return 'q';
        case SourceMapping: return 'r';
        default: return -1;
    }
}

// Hive is accepted before the sub-type counts. Elsewhere a sub-type starting with W or E rules
// partitioning out, whatever SupportsPartitioning would say of the object type; an empty sub-type
// leaves the decision to that function.
bool ObjectSupportsPartitioning(structVxlObject object) {
    const CString letter = FirstCharacter(object.typeInd);
    const bool workOrExchange = letter == "W" || letter == "E";
    return object.effectiveDbType == DbHive ||
           (!workOrExchange && SupportsPartitioning(object.objType, object.effectiveDbType));
}
