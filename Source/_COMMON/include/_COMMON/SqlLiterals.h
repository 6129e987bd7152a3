// SqlLiterals: text placed into a statement as a quoted literal, so it can only ever be a value.
#pragma once

#include <optional>
#include <string_view>

#include "Platform/Mfc/CString.h"

// The text with each single quote doubled, for use between quotes.
inline CString SqlQuotesDoubled(CString text) {
    text.Replace("'", "''");
    return text;
}

// The text as a complete SQL string literal: quoted, its own quotes doubled.
inline CString SqlTextLiteral(const CString& text) { return "'" + SqlQuotesDoubled(text) + "'"; }

// The text as a string literal that a server of dbType reads back as this very text
// under every setting and every client encoding, for statements that cannot take it
// as a parameter:
// - the PostgreSQL family (and a server whose driver names it PostgreSQL): a dollar
//   quote whose tag the text does not hold; neither standard_conforming_strings,
//   backslash_quote nor a client encoding whose second bytes may be 0x5C reaches
//   inside one;
// - Netezza, whose literals always read backslash escapes: backslashes and quotes doubled;
// - Hive, likewise: backslashes and quotes escaped by a backslash;
// - SQL Server and PDW: N'...' with its quotes doubled, and a backslash before a line
//   end written twice with the line end, for the server drops a backslash that ends a
//   line of a literal together with that line end;
// - Oracle, DB2, Teradata and a server whose driver names it SQLite: the standard
//   literal with its quotes doubled.
// product is what the target's driver answers for SQL_DBMS_NAME; it decides only for
// the Other type and the custom types, whose server we do not know otherwise.
// nullopt when no literal of the type carries the text: one holding a NUL, which every
// driver takes for the end of the statement, or one holding a backslash for a server
// whose reading of it is not known (it may read escapes, or may not).
std::optional<CString> SqlTextLiteralOf(const CString& text, int dbType, std::string_view product = {});

// Why SqlTextLiteralOf has no literal of the type for the text, for the refusal that
// names what: "<what> holds a NUL ..." and so on. Empty when it has one.
CString SqlTextLiteralRefusal(const CString& text, int dbType, std::string_view product, const CString& what);

// True when the literal form of dbType for a text holding a backslash depends on
// which server the driver reaches (the Other type and the custom types).
bool LiteralFormNeedsProduct(const CString& text, int dbType);
