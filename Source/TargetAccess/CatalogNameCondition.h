// CatalogNameCondition: the condition under which a catalog row names an identifier as a statement would reach it.
#pragma once

#include "Platform/Mfc/CString.h"

namespace Orlevant::TargetAccess {

// "<column> = '<name>'" comparing the catalog's column with the name as the type's
// catalog stores the identifier: a quoted identifier by its name itself (quotes
// removed, doubled quotes undone, letters as written), a plain one on the PostgreSQL
// family folded as its parser folds it. Types that fold plain names their own way
// keep "UPPER(<column>) = UPPER('<name>')", and Teradata, whose names never differ by
// case, keeps it for quoted ones too. The name sits in the literal with its quotes
// doubled. Never fails.
CString CatalogNameCondition(const char* column, const CString& identifier, int dbType);

}  // namespace Orlevant::TargetAccess
