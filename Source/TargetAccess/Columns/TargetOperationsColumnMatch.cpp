// Pairing a table's database columns with its repository columns; Teradata's catalog type codes.
#include <algorithm>
#include <iterator>
#include <vector>

#include "TargetAccess/IView.h"
#include "TargetAccess/TargetColumnFields.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierText.h"
#include "_COMMON/VxlColumn.h"

namespace Orlevant::TargetAccess {
namespace {

// Pairs the columns read from a target's catalog with the repository's, in passes of falling
// certainty: exact name, name without letter case, then same position with the same data type. The
// passes share two match arrays in which 0 means unpaired, so a later pass takes only what the
// earlier ones left. Teradata's type codes are turned into type names while rows are stored,
// before the last pass compares types.
struct TypeCode {
    const char* code;
    const char* type;
};

// Codes are compared whole, so "D" and "DA" do not collide and the order of entries is free as
// long as each code appears once.
const TypeCode kTeradataTypeCodes[] = {
    {"AT", "TIME"},
    {"BF", "BYTE"},
    {"BO", "BLOB"},
    {"BV", "VARBYTE"},
    {"CF", "CHAR"},
    {"CO", "CLOB"},
    {"CV", "VARCHAR"},
    {"D", "DECIMAL"},
    {"DA", "DATE"},
    {"DH", "INTERVAL DAY TO HOUR"},
    {"DM", "INTERVAL DAY TO MINUTE"},
    {"DS", "INTERVAL DAY TO SECOND"},
    {"DY", "INTERVAL DAY"},
    {"F", "FLOAT"},
    {"GF", "GRAPHIC"},
    {"GV", "VARGRAPHIC"},
    {"HM", "INTERVAL HOUR TO MINUTE"},
    {"HR", "INTERVAL HOUR"},
    {"HS", "INTERVAL HOUR TO SECOND"},
    {"UT", "USER DEFINED DATA TYPE"},
    {"I1", "TINYINT"},
    {"I2", "SMALLINT"},
    {"I", "INTEGER"},
    {"I8", "BIGINT"},
    {"MI", "INTERVAL MINUTE"},
    {"MO", "INTERVAL MONTH"},
    {"MS", "INTERVAL MINUTE TO SECOND"},
    {"N", "NUMBER"},
    {"PD", "PERIOD(DATE)"},
    {"PM", "PERIOD(TIMESTAMP WITH TIME ZONE)"},
    {"PS", "PERIOD(TIMESTAMP)"},
    {"PT", "PERIOD(TIME)"},
    {"PZ", "PERIOD(TIME WITH TIME ZONE)"},
    {"SC", "INTERVAL SECOND"},
    {"SZ", "TIMESTAMP WITH TIME ZONE"},
    {"TS", "TIMESTAMP"},
    {"TZ", "TIME WITH TIME ZONE"},
    {"YM", "INTERVAL YEAR TO MONTH"},
    {"YR", "INTERVAL YEAR"},
};

}  // namespace

void TargetOperations::DecodeTeradataTypeCode(int dbType, CString& dataType) {
    // Type 0 stands for the repository's own type here, so it is resolved before the decision; for
    // other databases the text stays untouched.
    if (dbType != DbTeradata && !(dbType == 0 && OrRepositoryType(0) == DbTeradata)) {
        return;
    }
    // A one-letter code can arrive padded, as "D ", and would miss its entry untrimmed.
    dataType.Trim();
    dataType.MakeUpper();
    const auto* found = std::find_if(std::begin(kTeradataTypeCodes), std::end(kTeradataTypeCodes),
                                     [&](const TypeCode& entry) { return dataType == entry.code; });
    // Decode a value only once: "DECIMAL" is not itself a code, so a second call would turn it
    // into "Unknown".
    dataType = found == std::end(kTeradataTypeCodes) ? "Unknown" : found->type;
}

void TargetOperations::MatchColumns(int dbType, const structVxlColumnList& databaseColumns,
                                    const structVxlColumnList& repositoryColumns, std::vector<int>& databaseMatches,
                                    std::vector<int>& repositoryMatches) {
    // Columns are numbered from 1. A count of 3 gives four slots with slot 0 unused, and a count
    // of -1 gives an empty array; the loops then do nothing.
    const int databaseCount = std::clamp(databaseColumns.count, -1, structVxlColumnList::Capacity);
    const int repositoryCount = std::clamp(repositoryColumns.count, -1, structVxlColumnList::Capacity);
    databaseMatches.assign(static_cast<std::size_t>(databaseCount + 1), 0);
    repositoryMatches.assign(static_cast<std::size_t>(repositoryCount + 1), 0);
    // Both arrays are written together so that they stay mirror images: repositoryMatches[2] == 5
    // means databaseMatches[5] == 2.
    const auto pair = [&](int i, int j) {
        repositoryMatches[i] = j;
        databaseMatches[j] = i;
    };
    // The same name first: "Id" and "id" are two columns wherever the catalog keeps
    // them apart, and each finds its own whatever the order of either list.
    for (int i = 1; i <= repositoryCount; ++i) {
        const CString name = CatalogNameOf(repositoryColumns.columns[i].colName, dbType);
        for (int j = 1; j <= databaseCount; ++j) {
            // Skipping columns already taken lets a repeated name pair with the next free one
            // instead of overwriting a match.
            if (databaseMatches[j] == 0 && CatalogNameOf(databaseColumns.columns[j].colName, dbType) == name) {
                pair(i, j);
                break;
            }
        }
    }
    // Where the type reads names without letter case, a name that differs only in
    // case pairs with its one remaining candidate; of two or more, none is chosen.
    if (!CatalogKeepsLetterCase(dbType)) {
        const auto candidates = [&](int i) {
            std::vector<int> found;
            for (int j = 1; j <= databaseCount; ++j) {
                if (databaseMatches[j] == 0 &&
                    SameCatalogName(repositoryColumns.columns[i].colName, databaseColumns.columns[j].colName, dbType)) {
                    found.push_back(j);
                }
            }
            return found;
        };
        // Counts the unpaired repository columns that could take database column j. With "id" and
        // "ID" both waiting for a single "Id", the count is 2 and neither gets it.
        const auto claimants = [&](int j) {
            int count = 0;
            for (int i = 1; i <= repositoryCount; ++i) {
                count += repositoryMatches[i] == 0 &&
                         SameCatalogName(repositoryColumns.columns[i].colName, databaseColumns.columns[j].colName,
                                         dbType);
            }
            return count;
        };
        for (int i = 1; i <= repositoryCount; ++i) {
            if (repositoryMatches[i] != 0) {
                continue;
            }
            const std::vector<int> found = candidates(i);
            // The match must be unique from both sides, otherwise the outcome would depend on list
            // order.
            if (found.size() == 1 && claimants(found.front()) == 1) {
                pair(i, found.front());
            }
        }
    }
    // Catches renamed columns: if column 3 is "Cust" in one list and "Customer" in the other, both
    // still unpaired and of the same type, they pair. Running this before the name passes could
    // take a column from its true namesake.
    for (int i = 1; i <= std::min(repositoryCount, databaseCount); ++i) {
        const structVxlColumn& column = databaseColumns.columns[i];
        if (repositoryMatches[i] == 0 && databaseMatches[i] == 0 &&
            IsSameDataType(dbType, repositoryColumns.columns[i].dataType, column.dataType, LengthOf(column),
                           PrecisionOf(column), ScaleOf(column))) {
            pair(i, i);
        }
    }
}

bool TargetOperations::ClearLastDiagnostics(char* buffer) {
    lastRetCode = 0;
    lastErrorRetCode = 0;
    ClearDiagnostics();
    // The terminator is written without a check, so the buffer must have room for at least one
    // character.
    buffer[0] = '\0';
    return true;
}

void TargetOperations::SetViewCaption(const CString& text) { view->SetCaption(text); }

}  // namespace Orlevant::TargetAccess
