// SqlLiterals: text placed into a statement as a quoted literal, so it can only ever be a value.
#pragma once

#include "Platform/Mfc/CString.h"

// The text with each single quote doubled, for use between quotes.
inline CString SqlQuotesDoubled(CString text) {
    text.Replace("'", "''");
    return text;
}

// The text as a complete SQL string literal: quoted, its own quotes doubled.
inline CString SqlTextLiteral(const CString& text) { return "'" + SqlQuotesDoubled(text) + "'"; }
