// SelectList: the result columns a query's own text names, read without asking the database.
#pragma once

#include <optional>
#include <vector>

#include "Platform/Mfc/CString.h"

// The names of the columns sql, a SELECT, reads, in order, as its select list names
// them: an item's alias, else the last part of a (qualified) column name, else the
// item's text. The list ends at the first FROM outside parentheses, quotes and
// comments, or at the end of the text. None when the list does not tell its
// columns (an item "*" or "t.*") or when sql is no SELECT.
std::optional<std::vector<CString>> SelectListColumns(const CString& sql);
