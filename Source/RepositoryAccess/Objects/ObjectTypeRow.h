// The row of a repository object in its type's table, and its artificial key column.
#pragma once

#include "RepositoryAccess/CVxlMetaCom.h"

// Whether objects of the type keep a row in their type's table. Never fails.
bool HasObjectTypeRow(int type);
// Whether objects of the type may have an artificial key column. Never fails.
bool HasArtificialKeyColumn(int type);

// Reads the object's row in its type's table into the record; the last of several
// rows wins. False when a check reported a failure, or, with lastError "The
// specified object detail could not be found.", when there is no row.
bool ReadObjectTypeRow(CVxlMetaCom& meta, structVxlObject& object);
// Reads the artificial key column and its sequence into the record; no such column
// is no failure. False when a check reported a failure (lastError set).
bool ReadArtificialKey(CVxlMetaCom& meta, structVxlObject& object);
