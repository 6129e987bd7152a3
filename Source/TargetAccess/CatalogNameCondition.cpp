// Catalog conditions that find a table, schema or database by the name a statement gives it.
#include "CatalogNameCondition.h"

#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierText.h"
#include "_COMMON/SqlLiterals.h"

namespace Orlevant::TargetAccess {

CString CatalogNameCondition(const char* column, const CString& identifier, int dbType) {
    const bool postgresFamily = dbType == DbGreenplum || dbType == DbParAccel;
    CString condition;
    if (IsDelimitedIdentifier(identifier, dbType) && dbType != DbTeradata) {
        condition.Format("%s = '%s'", column, SqlQuotesDoubled(IdentifierText(identifier, dbType)).GetString());
    } else if (postgresFamily) {
        // Not UPPER() on both sides: PostgreSQL's upper() of a catalog name folds only
        // ASCII letters while that of a literal folds every letter.
        condition.Format("%s = '%s'", column, SqlQuotesDoubled(FoldedAsUnquoted(identifier, dbType)).GetString());
    } else {
        condition.Format("UPPER(%s) = UPPER('%s')", column,
                         SqlQuotesDoubled(IdentifierText(identifier, dbType)).GetString());
    }
    return condition;
}

}  // namespace Orlevant::TargetAccess
