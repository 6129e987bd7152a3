// IdentifierRules: how long a plain name of each database type may be, and which words the type reserves.
#pragma once

#include <span>
#include <string_view>

// The most a name of a type holds, as the type counts it. The PostgreSQL family cuts
// a longer name to its limit without an error, so a name must be refused before it
// gets there; the others refuse a longer one themselves.
struct IdentifierLimit {
    enum class Unit { Bytes, Utf16Units, Characters };
    int most = 0;
    Unit unit = Unit::Bytes;
};

// The limit of one name (one part of a dotted path) of dbType; a SQL Server or PDW
// temporary table (a name that begins with "#") has a shorter one. A type whose
// rules we do not know gets the PostgreSQL family's, whose drivers it may be reached
// through. Never fails.
IdentifierLimit IdentifierLimitOf(int dbType, bool temporaryTable);

// True when word, in any letter case, is a word that dbType reserves: one that its
// lexer never reads as a plain name (on the PostgreSQL family the reserved and the
// type-or-function-name keywords of pg_get_keywords()). A type we do not know gets
// the PostgreSQL family's words. Never fails.
bool IsReservedWord(std::string_view word, int dbType);

// The words of the PostgreSQL family that IsReservedWord refuses, in lower case, for
// the test that holds them to a live server's own list.
std::span<const std::string_view> PostgresReservedWords();
