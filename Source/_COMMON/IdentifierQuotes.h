// IdentifierQuotes: the quote pairs that delimit a name in each database type's statements.
#pragma once

#include <string_view>

// Pairs of opening and closing quote, one after the other ("\"\"[]" for SQL Server).
// Never fails: a type we do not know gets the standard's double quotes.
std::string_view NameQuotePairsOf(int dbType);
