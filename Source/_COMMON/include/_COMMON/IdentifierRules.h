// IdentifierRules: how long a plain name of each database type may be, and which words the type reserves.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Mfc/CString.h"

// The most a name of a type holds, as the type counts it. The PostgreSQL family cuts
// a longer name to its limit without an error, so a name must be refused before it
// gets there; the others refuse a longer one themselves.
struct IdentifierLimit {
    enum class Unit { Bytes, Utf16Units, Characters };
    // 0: the server keeps names of any length.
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

// Which kind of name a length is held to: a server may keep a table's or a column's
// name shorter than its other names.
enum class NameKind { Any, Table, Column };

// The rules one server applies to the names it reads: how long a name may be, counted
// how, and which words its lexer never reads as a plain name. The documented rules of
// a type (DocumentedNameRules) stand in only where no server can be asked; the road
// asks its live connection (OdbcSlotPool/ServerNameRules.h).
struct NameRules {
    int dbType = 0;
    IdentifierLimit limit;        // of any name
    IdentifierLimit tableLimit;   // of a table's name
    IdentifierLimit columnLimit;  // of a column's name
    // Lower case, sorted.
    std::vector<std::string> words;
    // Where the server counts the bytes of a name in a character set other than
    // UTF-8 (a PostgreSQL database created with ENCODING 'EUC_TW'): the set's name and
    // how the server counts a name in it; nothing where the set holds no character of
    // the name. Unset: the bytes are UTF-8's.
    CString encoding;
    std::function<std::optional<int>(const CString& name)> countInEncoding;
    // The rules of a name in a literal, which the statement may send to another
    // database of the server (dblink_exec): counted as the character set of the
    // server's databases that takes the most bytes for it. Null: these rules.
    std::shared_ptr<const NameRules> inLiterals;
};

// Whether the documentation of dbType gives its rules for names; the rules of a type
// we do not know (Other, a custom type) are its server's. Never fails.
bool HasDocumentedNameRules(int dbType);

// The rules that the documentation of dbType gives (IdentifierLimitOf, IsReservedWord).
// Never fails.
NameRules DocumentedNameRules(int dbType);

// True when word, in any letter case, is one of rules' words. Never fails.
bool IsReservedBy(const NameRules& rules, std::string_view word);

// What keeps name (UTF-8, one part of a path: a quoted name's inside, or a plain
// name as written) from being one name of kind under rules by its length, as the end
// of "<what> holds ..." ("a name of 64 bytes, more than the 63 that Greenplum keeps");
// empty when nothing does. A SQL Server or PDW temporary table's name ("#...") is held
// to its shorter limit. A name the server's character set cannot hold is named so.
// Never fails.
CString WhyTooLongFor(const NameRules& rules, const CString& name, NameKind kind = NameKind::Any);
