// IdentifierQuotes: the quote pairs that delimit a name in each database type's statements.
#pragma once

#include <cstddef>
#include <string_view>

// The quote that closes a name that opener opens in the type's statements ("]" for
// "[" on SQL Server); '\0' when opener opens no name there. Never fails: a type we
// do not know gets the standard's double quotes.
char NameCloserOf(char opener, int dbType);

// Whether c may stand in a plain name of the type: letters, digits, "_", bytes above
// 127, "$" and the few characters the type itself takes ("#" on SQL Server, PDW, DB2,
// Oracle and Teradata, "@" on SQL Server and PDW). Never fails.
bool IsPlainNameCharacter(unsigned char c, int dbType);

// Length of the identifier part of the type's syntax that starts at begin (before
// text's end), plain or enclosed in one of the type's quote pairs, up to (not
// including) what follows it; 0 when none starts there. Never fails.
std::size_t IdentifierPartLength(std::string_view text, std::size_t begin, int dbType);
