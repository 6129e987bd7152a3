// IdentifierQuotes: the quote pairs that delimit a name in each database type's statements.
#pragma once

// The quote that closes a name that opener opens in the type's statements ("]" for
// "[" on SQL Server); '\0' when opener opens no name there. Never fails: a type we
// do not know gets the standard's double quotes.
char NameCloserOf(char opener, int dbType);
