// SqlLiterals: text placed into a statement as a quoted literal, so it can only ever be a value.
#pragma once

#include "Platform/Mfc/CString.h"
#include "_COMMON/DatabaseTypes.h"

// The text with each single quote doubled, for use between quotes.
inline CString SqlQuotesDoubled(CString text) {
    text.Replace("'", "''");
    return text;
}

// The text as a complete SQL string literal: quoted, its own quotes doubled.
inline CString SqlTextLiteral(const CString& text) { return "'" + SqlQuotesDoubled(text) + "'"; }

// The text as a string literal that the database type reads as this text under every
// setting, for statements that cannot take it as a parameter: on the PostgreSQL
// family an escape string (E'...', backslashes and quotes doubled), which a server
// reads alike whether or not standard_conforming_strings is on; on Netezza, whose
// literals always read backslash escapes, the standard literal with backslashes
// and quotes doubled; on Hive, whose literals always read backslash escapes,
// backslashes and quotes escaped by a backslash; elsewhere the standard literal
// with its quotes doubled.
inline CString SqlTextLiteralOf(CString text, int dbType) {
    switch (dbType) {
    case DbGreenplum:
    case DbParAccel:
        text.Replace("\\", "\\\\");
        return "E'" + SqlQuotesDoubled(text) + "'";
    case DbNetezza:
        text.Replace("\\", "\\\\");
        return SqlTextLiteral(text);
    case DbHive:
        text.Replace("\\", "\\\\");
        text.Replace("'", "\\'");
        return "'" + text + "'";
    default: return SqlTextLiteral(text);
    }
}
