// StatementWords: the checks of a stored value that a clause takes as the words of its own grammar.
#pragma once

#include "Platform/Mfc/CString.h"

// True when type reads as a data type of the type's grammar and as nothing more:
// words (plain names of the type, numbers, a negative scale) and names in one of the
// type's quote pairs, parted by blanks and points, with parentheses, square and angle
// brackets in balanced pairs ("decimal(10,2)", "integer[]", "map<string,int>",
// "struct<a:int>", "VARCHAR(20) CHARACTER SET LATIN", "\"My Type\"", "NUMBER(*,0)") and
// commas, colons and "*" only inside them. Any other character (a quote of a literal,
// ";", a comment's "--" or "/*", a line end), a bracket closing what it did not open or
// a comma outside brackets would end the type's text and begin text of its own. Never
// fails.
bool IsDataTypeText(const CString& type, int dbType);

// True when word is one plain word: an ASCII letter, then ASCII letters, digits and
// "_" ("LATIN", "UNICODE", "Latin1_General_100_CI_AS"), as a character set or a
// collation is named after CHARACTER SET and COLLATE. Never fails.
bool IsPlainWord(const CString& word);
