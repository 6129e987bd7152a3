// Data type texts: classification, number test and identity clauses of stored column types.
#include "_COMMON/DataTypeTexts.h"

#include <initializer_list>

namespace {

// Sorts column type texts into classes, tells numeric ones apart and strips identity clauses.
// Classification goes by how the text begins, the numeric test by parts found anywhere in it. Both
// lower the text first, because the comparisons mind case and the lists are in lower case.
// ClassifyDataType leaves the trimmed, lowered text in the caller's string, while the other two
// functions work on a copy.
bool BeginsWithAny(const CString& text, std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes) {
        if (text.str().starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

bool ContainsAny(const CString& text, std::initializer_list<const char*> parts) {
    for (const char* part : parts) {
        if (text.Find(part) >= 0) {
            return true;
        }
    }
    return false;
}

// Cuts text before the first occurrence of keyword in its upper-case form.
void CutBeforeKeyword(CString& text, const char* keyword) {
    // The search runs on an upper-case copy so that text keeps its own case; keyword must
    // therefore be given in capitals.
    CString upper = text;
    const int position = upper.MakeUpper().Find(keyword);
    if (position >= 0) {
        text = text.Left(position);
    }
}

}  // namespace

int ClassifyDataType(CString& dataType) {
    dataType.Trim();
    dataType.MakeLower();
    // The order matters: "int" also begins "interval", "date" also begins "datetime".
    if (BeginsWithAny(dataType, {"char", "nchar"})) {
        return DataTypeFixedCharacter;
    }
    if (BeginsWithAny(dataType, {"varchar", "varchar2", "text", "nvarchar"})) {
        return DataTypeVariableCharacter;
    }
    if (BeginsWithAny(dataType, {"int", "smallint", "tinyint"}) || dataType == "byteint") {
        return DataTypeInteger;
    }
    if (BeginsWithAny(dataType, {"number", "numeric", "decimal", "float", "decfloat"}) || dataType == "bigint" ||
        dataType == "double") {
        return DataTypeNumber;
    }
    // Has to come before the "time" prefix below, which would also match "timestamp".
    if (BeginsWithAny(dataType, {"timestamp"})) {
        return DataTypeTimestamp;
    }
    if (BeginsWithAny(dataType, {"datetime", "time"})) {
        return DataTypeTime;
    }
    if (BeginsWithAny(dataType, {"date"})) {
        return DataTypeDate;
    }
    // Unrecognized and empty texts count as variable character.
    return DataTypeVariableCharacter;
}

bool IsNumericDataType(CString dataType) {
    dataType.Trim();
    dataType.MakeLower();
    // Excluded first because such texts can hold a numeric part: "interval" contains "int", "long
    // varchar" contains "long".
    if (ContainsAny(dataType, {"char", "time", "date", "interval"})) {
        return false;
    }
    return ContainsAny(dataType,
                       {"number", "numeric", "decimal", "int", "float", "double", "real", "long", "money", "currency"});
}

CString NormalizeIdentityDataType(CString dataType) {
    // "integer GENERATED ALWAYS AS IDENTITY" becomes "integer " here, and the TrimRight at the end
    // removes the blank.
    CutBeforeKeyword(dataType, "GENERATED");
    CutBeforeKeyword(dataType, "IDENTITY");
    CString upper = dataType;
    upper.MakeUpper();
    if (upper.Find("SERIAL") >= 0) {
        // "SERIAL" holds an I, so a capital one decides the case of the result: "bigserial" gives
        // "bigint", "BIGSERIAL" gives "BIGINT".
        const bool capitals = dataType.Find('I') >= 0;
        dataType = upper.Find("BIG") >= 0 ? "bigint" : "integer";
        if (capitals) {
            dataType.MakeUpper();
        }
    }
    dataType.TrimRight(' ');
    return dataType;
}
