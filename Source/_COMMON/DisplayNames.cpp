// Display names of schedule frequencies, table distributions and table sub-types.
#include "_COMMON/DisplayNames.h"

#include <cctype>

#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"

// Turns stored codes into display texts for schedules, table distributions and table sub-types.
// Schedule names are looked up by index, while the other two functions choose by object type, code
// letter and database type, with DbLocal resolved to the repository's type. A code they don't
// recognize gets a fallback text instead of an error. TableSubTypeName also changes its letter
// argument, so the caller gets the normalized letter back along with the name.
CString ScheduleFrequencyName(int frequency) {
    static const char* const names[] = {"Never",    "Daily",    "Monday", "Tuesday",     "Wednesday", "Thursday",
                                        "Friday",   "Saturday", "Sunday", "Start Month", "End Month"};
    // Valid values run from 0 to 10, with Monday at 2 and Sunday at 8. The limit comes from the
    // array, so a name added at its end is accepted without a change here.
    if (frequency < 0 || frequency >= static_cast<int>(std::size(names))) {
        return "Unknown Frequency";
    }
    return names[frequency];
}

CString NetezzaDistributionName(int dbType, int objectType, CString code) {
    // Resolved like DistributionCode, so a name and its code agree on the repository's type.
    dbType = OrRepositoryType(dbType);
    // "N" and "E" have their own meaning on one database type each; elsewhere they fall through to
    // the defaults below. "N" on Oracle, for example, gives "Random (Round-Robin)".
    if (code == "N" && dbType == DbNetezza) {
        return "Netezza Designated";
    }
    if (code == "E" && dbType == DbPdw) {
        return "Round_Robin";
    }
    if (code == "R") {
        return dbType == DbPdw ? "Replicate" : "Random (Round-Robin)";
    }
    if (code == "H") {
        return "Hash";
    }
    // No code has matched by now, so the default depends on the database: random outside PDW,
    // chosen by object type on PDW.
    if (dbType != DbPdw) {
        return "Random (Round-Robin)";
    }
    using enum Orlevant::ObjectType;
    // With an empty code on PDW, a fact table is shown as "Hash" and a dimension as "Replicate".
    switch (static_cast<Orlevant::ObjectType>(objectType)) {
        case FactTable: case Aggregate: case DataStore: case Edw3Nf: case Hub: case Satellite: case Link: case Custom1:
        case Custom2:
            return "Hash";
        default:
            return "Replicate";
    }
}

CString TableSubTypeName(int objectType, CString& letter, int dbType) {
    // Keeps only the first character, in upper case, and writes it back to the caller: "work"
    // becomes "W", an empty letter stays empty. The cast to unsigned char is needed because
    // toupper is undefined for negative values other than EOF, which a plain char may hold.
    letter = letter.IsEmpty() ? CString() : CString(static_cast<char>(std::toupper(
                                                static_cast<unsigned char>(letter.GetAt(0)))));
    // An empty letter becomes '\0', which matches no letter below, so the fallback of the object
    // type applies.
    const char code = letter.IsEmpty() ? '\0' : letter.GetAt(0);
    const bool teradata = (dbType == DbLocal ? MetaDatabaseType : dbType) == DbTeradata;
    using enum Orlevant::ObjectType;
    const Orlevant::ObjectType type = static_cast<Orlevant::ObjectType>(objectType);
    switch (type) {
        case KpiFactTable:
        case FactTable:
            switch (code) {
                case 'D': case 'P': return "Detail";
                case 'R': case 'Q': return "Rollup";
                case 'E': return "Exchange Partition";
                case 'S': return "KPI";
                case 'W': return "Work Table";
                // The two fact types share their letters and differ only in this default.
                default: return type == KpiFactTable ? "KPI" : "Fact";
            }
        // These three types share their letters, but D, V, M and W are worded by type: "V" gives
        // "View" for View and "Dimension View" for the other two.
        case Dimension:
        case DimensionView:
        case View:
            switch (code) {
                case 'D': return type == View ? "Dimension View" : "Dimension";
                case 'V': return type == View ? "View" : "Dimension View";
                case 'F': return "Fact View";
                case 'O': return "Other Table View";
                case 'T': return teradata ? "Time" : "Time Dimension";
                case 'P': return "Previous Dimension";
                case 'R': return "Ranged Dimension";
                case 'C': return "Changing Dimension";
                case 'M':
                    if (type == Dimension) {
                        return teradata ? "Model Table" : "Mapping Table";
                    }
                    return teradata ? "Model View" : "Mapping View";
                case 'W': return type == Dimension ? "Work Table" : "Work View";
                case 'U': return "User Defined View";
                case 'H': return "History Table";
                default:
                    // On Teradata an unknown or missing letter gives "Model Table" for all three
                    // types, so this test must precede the one on the type.
                    if (teradata) {
                        return "Model Table";
                    }
                    return type == Dimension ? "Dimension" : "View";
            }
        case StageTable:
            switch (code) {
                case 'D': return "Data Vault Stage";
                case 'W': return "Work Table";
                case 'P': return "Permanent Stage";
                default: return "Stage";
            }
        case LoadTable: return "Load Table";
        case Aggregate:
            switch (code) {
                case 'S': return "Summary";
                case 'W': return "Work Table";
                case 'D': return "Dimension Join Table";
                case 'F': return "Fact Join Table";
                case 'J': return "Join Table";
                default: return "Aggregate";
            }
        case Export:
            switch (code) {
                case 'S': return "Script based export";
                case 'F': return "File export";
                case 'I': return "Integration Services export";
                default: return "Export";
            }
        case JoinIndex: return "Join Index";
        case Retro:
        case RetroCopy:
            switch (code) {
                case 'W': return "Work Table";
                case 'C': return "Copy";
                default: return "Definition";
            }
        case DataStore: return code == 'H' ? "History" : "Data Store";
        case Edw3Nf:
            // Only this type gives "N" a meaning; with a letter other than N or H it shows the
            // object type's own name.
            if (code == 'N') {
                return "Normalized";
            }
            return code == 'H' ? CString("History") : GetObjectTypeName(objectType);
        case Hub:
        case Satellite:
        case Link:
        case Custom1:
        case Custom2:
            if (code == 'D') {
                return "Detail";
            }
            return code == 'H' ? CString("History") : GetObjectTypeName(objectType);
        case SourceMapping: return "Source Mapping";
        // Object types without a case above show the normalized letter itself, or nothing when it
        // is empty.
        default: return letter;
    }
}
