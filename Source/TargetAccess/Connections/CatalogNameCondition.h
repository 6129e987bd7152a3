// CatalogNameCondition: the condition under which a catalog row names an identifier as a statement would reach it.
#pragma once

#include <utility>
#include <vector>

#include "Platform/Mfc/CString.h"

namespace Orlevant::TargetAccess {

class TargetStatement;

// A catalog query or a piece of one: its text with a parameter marker for each
// value, and the values in the order of their markers. No value is ever part of
// the text, so no setting of the server (backslash escapes on the PostgreSQL
// family) can end one early. Pieces joined with + keep each value with its marker
// whatever order the pieces are made in.
struct CatalogQuery {
    CatalogQuery() = default;
    // A text alone is a query that takes no values.
    CatalogQuery(CString queryText, std::vector<CString> queryValues = {})  // NOLINT(google-explicit-constructor)
        : text(std::move(queryText)), values(std::move(queryValues)) {}

    bool IsEmpty() const { return text.IsEmpty(); }
    CatalogQuery& operator+=(const CatalogQuery& more);
    CatalogQuery& operator+=(const CString& more);

    CString text;
    std::vector<CString> values;
};

CatalogQuery operator+(CatalogQuery left, const CatalogQuery& right);
CatalogQuery operator+(CatalogQuery left, const CString& right);
CatalogQuery operator+(const CString& left, const CatalogQuery& right);

// The value as a catalog query's marker: "?", or on DB2, whose functions take no
// marker of unknown type, one cast to the catalog's name type. Never fails.
CatalogQuery CatalogValue(const CString& value, int dbType);

// "<column> = <marker>" comparing the catalog's column with the name exactly as the
// type's catalog keeps the identifier (CatalogNameOf: a quoted one by its name
// itself, a plain one folded as the parser folds it) on the types whose catalogs
// keep letter case; "UPPER(<column>) = UPPER(<marker>)" with the name itself on the
// others (Teradata, whose names never differ by case). Never fails.
CatalogQuery CatalogNameCondition(const char* column, const CString& identifier, int dbType);

// Makes the query's values the parameters of target's next executions, declared as
// the type compares names: Unicode on SQL Server and PDW, whose object_id() reads an
// nvarchar. A query without values unbinds those bound before.
void BindCatalogValues(TargetStatement& target, const CatalogQuery& query, int dbType);

}  // namespace Orlevant::TargetAccess
