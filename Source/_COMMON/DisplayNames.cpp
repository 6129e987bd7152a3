// Display names of schedule frequencies, table distributions and table sub-types.
#include "_COMMON/DisplayNames.h"

#include <cctype>

#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"

CString ScheduleFrequencyName(int frequency) {
    static const char* const names[] = {"Never",    "Daily",    "Monday", "Tuesday",     "Wednesday", "Thursday",
                                        "Friday",   "Saturday", "Sunday", "Start Month", "End Month"};
    if (frequency < 0 || frequency >= static_cast<int>(std::size(names))) {
        return "Unknown Frequency";
    }
    return names[frequency];
}

CString NetezzaDistributionName(int dbType, int objectType, CString code) {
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
    if (dbType != DbPdw) {
        return "Random (Round-Robin)";
    }
    const bool hashed = objectType == 5 || objectType == 9 || (objectType >= 26 && objectType <= 32);
    return hashed ? "Hash" : "Replicate";
}

CString TableSubTypeName(int objectType, CString& letter, int dbType) {
    letter = letter.IsEmpty() ? CString() : CString(static_cast<char>(std::toupper(
                                                static_cast<unsigned char>(letter.GetAt(0)))));
    const char code = letter.IsEmpty() ? '\0' : letter.GetAt(0);
    const bool teradata = (dbType == 0 ? MetaDatabaseType : dbType) == DbTeradata;
    switch (objectType) {
        case 2:
        case 5:
            switch (code) {
                case 'D': case 'P': return "Detail";
                case 'R': case 'Q': return "Rollup";
                case 'E': return "Exchange Partition";
                case 'S': return "KPI";
                case 'W': return "Work Table";
                default: return objectType == 2 ? "KPI" : "Fact";
            }
        case 6:
        case 12:
        case 18:
            switch (code) {
                case 'D': return objectType == 18 ? "Dimension View" : "Dimension";
                case 'V': return objectType == 18 ? "View" : "Dimension View";
                case 'F': return "Fact View";
                case 'O': return "Other Table View";
                case 'T': return teradata ? "Time" : "Time Dimension";
                case 'P': return "Previous Dimension";
                case 'R': return "Ranged Dimension";
                case 'C': return "Changing Dimension";
                case 'M':
                    if (objectType == 6) {
                        return teradata ? "Model Table" : "Mapping Table";
                    }
                    return teradata ? "Model View" : "Mapping View";
                case 'W': return objectType == 6 ? "Work Table" : "Work View";
                case 'U': return "User Defined View";
                case 'H': return "History Table";
                default:
                    if (teradata) {
                        return "Model Table";
                    }
                    return objectType == 6 ? "Dimension" : "View";
            }
        case 7:
            switch (code) {
                case 'D': return "Data Vault Stage";
                case 'W': return "Work Table";
                case 'P': return "Permanent Stage";
                default: return "Stage";
            }
        case 8: return "Load Table";
        case 9:
            switch (code) {
                case 'S': return "Summary";
                case 'W': return "Work Table";
                case 'D': return "Dimension Join Table";
                case 'F': return "Fact Join Table";
                case 'J': return "Join Table";
                default: return "Aggregate";
            }
        case 13:
            switch (code) {
                case 'S': return "Script based export";
                case 'F': return "File export";
                case 'I': return "Integration Services export";
                default: return "Export";
            }
        case 20: return "Join Index";
        case 21:
        case 22:
            switch (code) {
                case 'W': return "Work Table";
                case 'C': return "Copy";
                default: return "Definition";
            }
        case 26: return code == 'H' ? "History" : "Data Store";
        case 27:
            if (code == 'N') {
                return "Normalized";
            }
            return code == 'H' ? CString("History") : GetObjectTypeName(27);
        case 28:
        case 29:
        case 30:
        case 31:
        case 32:
            if (code == 'D') {
                return "Detail";
            }
            return code == 'H' ? CString("History") : GetObjectTypeName(objectType);
        case 69: return "Source Mapping";
        default: return letter;
    }
}
