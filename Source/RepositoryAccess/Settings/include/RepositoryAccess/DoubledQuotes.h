// DoubledQuotes: whether a text meant to stand inside an SQL literal has its quotes doubled.
#pragma once

#include "Platform/Mfc/CString.h"

// True when some run of single quotes in text has odd length: such a text would end
// its literal early. Never fails.
bool HasUndoubledQuote(const CString& text);

// The text a caller meant, of one whose quotes it doubled (HasUndoubledQuote false):
// each pair of single quotes made one again, for binding as a value. Never fails.
CString QuotesUndoubled(CString text);
