// Catalog conditions that find a table, schema or database by the name a statement gives it.
#include "CatalogNameCondition.h"

#include <sqlext.h>

#include "RepositoryAccess/TargetStatement.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierText.h"

namespace Orlevant::TargetAccess {

CatalogQuery& CatalogQuery::operator+=(const CatalogQuery& more) {
    text += more.text;
    values.insert(values.end(), more.values.begin(), more.values.end());
    return *this;
}

CatalogQuery& CatalogQuery::operator+=(const CString& more) {
    text += more;
    return *this;
}

CatalogQuery operator+(CatalogQuery left, const CatalogQuery& right) { return left += right; }

CatalogQuery operator+(CatalogQuery left, const CString& right) { return left += right; }

CatalogQuery operator+(const CString& left, const CatalogQuery& right) { return CatalogQuery(left) += right; }

CatalogQuery CatalogValue(const CString& value, int dbType) {
    return {dbType == DbDb2 ? "CAST(? AS VARCHAR(128))" : "?", {value}};
}

CatalogQuery CatalogNameCondition(const char* column, const CString& identifier, int dbType) {
    const CString name = column;
    if (CatalogKeepsLetterCase(dbType)) {
        // Not UPPER() on both sides: that would find a name made quoted in other
        // letters, and PostgreSQL's upper() of a catalog name folds only ASCII
        // letters while that of a text folds every letter.
        return name + " = " + CatalogValue(CatalogNameOf(identifier, dbType), dbType);
    }
    return "UPPER(" + name + ") = UPPER(" + CatalogValue(IdentifierText(identifier, dbType), dbType) + ")";
}

void BindCatalogValues(TargetStatement& target, const CatalogQuery& query, int dbType) {
    target.BindParameters(query.values, dbType == DbSqlServer || dbType == DbPdw ? SQL_WVARCHAR : SQL_VARCHAR);
}

}  // namespace Orlevant::TargetAccess
