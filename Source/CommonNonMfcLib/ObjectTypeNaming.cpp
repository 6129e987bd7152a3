// Repository table and column-prefix names per object type.
#include "CommonNonMfcLib/ObjectTypeNaming.h"

#include <algorithm>
#include <stdexcept>

#include "CommonNonMfcLib/DatabaseType.h"

namespace Orlevant {

namespace {

// Derives repository table names, column table names and short prefixes from an object type
// number. One stem per type is the source of them all: the names put "vx_" before it and mostly a
// suffix after it, while the prefixes reduce it to initials. Several types share a stem, so a name
// does not identify its type. A type without a stem makes the naming functions throw through
// GetObjectTypeTableStem. The listed types are a separate, narrower selection: LoadTable has a
// stem but is not listed.
const wchar_t* StemOrNull(int type) {
    switch (static_cast<ObjectType>(type)) {
    case ObjectType::KpiFactTable:
    case ObjectType::FactTable:
        return L"fact";
    case ObjectType::Dimension:
    case ObjectType::DimensionView:
        return L"dim";
    case ObjectType::StageTable:
        return L"stage";
    case ObjectType::LoadTable:
        return L"load";
    case ObjectType::Aggregate:
        return L"agg";
    case ObjectType::Export:
        return L"export";
    case ObjectType::View:
        return L"view";
    case ObjectType::JoinIndex:
        return L"join";
    case ObjectType::Retro:
    case ObjectType::RetroCopy:
        return L"retro";
    case ObjectType::OlapCube:
        return L"olap_mgp";
    case ObjectType::OlapDimension:
        return L"olap_dim";
    case ObjectType::DataStore:
        return L"ods";
    case ObjectType::Edw3Nf:
    case ObjectType::Hub:
    case ObjectType::Satellite:
    case ObjectType::Link:
    case ObjectType::Custom1:
    case ObjectType::Custom2:
        return L"normal";
    case ObjectType::SourceMapping:
        return L"source_mapping";
    default:
        return nullptr;
    }
}

// These two types take no "_tab" in the table name and no "t" in the table prefix.
bool IsOlapType(int type) {
    return type == static_cast<int>(ObjectType::OlapCube) || type == static_cast<int>(ObjectType::OlapDimension);
}

}  // namespace

std::wstring GetObjectTypeTableStem(int type) {
    const wchar_t* stem = StemOrNull(type);
    if (stem == nullptr) {
        throw std::logic_error("Object type does not correspond to a table in the MetaData repository");
    }
    return stem;
}

// Takes the first letter of each part between underscores: "source_mapping" gives "sm" and "fact"
// gives "f".
std::wstring GetObjectTypeStemLetters(int type) {
    const std::wstring stem = GetObjectTypeTableStem(type);
    std::wstring letters;
    bool atPartStart = true;
    for (wchar_t ch : stem) {
        if (ch == L'_') {
            atPartStart = true;
        } else if (atPartStart) {
            letters += ch;
            atPartStart = false;
        }
    }
    return letters;
}

std::wstring GetRepositoryTablePrefix() { return L"vx_"; }

// FactTable gives "vx_fact_tab", while OlapCube stays "vx_olap_mgp".
std::wstring GetObjectTypeTableName(int type) {
    const std::wstring name = GetRepositoryTablePrefix() + GetObjectTypeTableStem(type);
    return IsOlapType(type) ? name : name + L"_tab";
}

std::wstring GetObjectTypeColumnTableName(int type) {
    const std::wstring stemName = GetRepositoryTablePrefix() + GetObjectTypeTableStem(type);
    // Here the OLAP types have suffixes of their own: OlapCube gives "vx_olap_mgp_mea", FactTable
    // "vx_fact_col".
    switch (static_cast<ObjectType>(type)) {
    case ObjectType::OlapCube:
        return stemName + L"_mea";
    case ObjectType::OlapDimension:
        return stemName + L"_att";
    default:
        return stemName + L"_col";
    }
}

// FactTable gives "ft" and OlapCube plain "om".
std::wstring GetObjectTypeTablePrefix(int type) {
    const std::wstring letters = GetObjectTypeStemLetters(type);
    return IsOlapType(type) ? letters : letters + L"t";
}

// FactTable gives "fc", OlapCube "omm" and OlapDimension "oda". The OLAP endings match the first
// letters of their column table suffixes, so change the two functions together.
std::wstring GetObjectTypeColumnPrefix(int type) {
    const std::wstring letters = GetObjectTypeStemLetters(type);
    switch (static_cast<ObjectType>(type)) {
    case ObjectType::OlapCube:
        return letters + L"m";
    case ObjectType::OlapDimension:
        return letters + L"a";
    default:
        return letters + L"c";
    }
}

const std::vector<int>& ListedTableObjectTypes() {
    using enum ObjectType;
    // Built once, on the first call; the returned reference stays valid until the program ends,
    // and callers see the types in this order.
    static const std::vector<int> listed = [] {
        std::vector<int> types;
        for (const ObjectType type :
             {FactTable, Dimension, StageTable, Aggregate, DataStore, Edw3Nf, Hub, Satellite, Link, Custom1, Custom2}) {
            types.push_back(static_cast<int>(type));
        }
        return types;
    }();
    return listed;
}

bool IsListedTableObjectType(int dbType, int type) {
    // For these two database types no object type counts as listed, whatever its number.
    if (dbType == DbMultidimensional || dbType == DbTabular) {
        return false;
    }
    const std::vector<int>& listed = ListedTableObjectTypes();
    // Membership goes by type, not by stem: KpiFactTable shares "fact" with FactTable, yet is not
    // found.
    return std::find(listed.begin(), listed.end(), type) != listed.end();
}

}  // namespace Orlevant
