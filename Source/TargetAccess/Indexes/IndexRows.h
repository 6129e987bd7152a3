// IndexRows: the repository rows of one index, read for its target statements.
#pragma once

#include "IndexDefinition.h"

class CVxlMetaCom;

namespace Orlevant::TargetAccess {

// How much of the header row a reader takes.
enum class IndexHeaderPart { Create, Drop };

// The texts with which an operation refuses an index it must not touch.
struct IndexRefusals {
    IndexHeaderPart part = IndexHeaderPart::Create;
    CString netezza;
    CString inactive;
    CString primary;
    // The error for an index key without header row; empty: the operation goes on
    // with an index of no name and no columns.
    CString missing{};
};

// The header row of the index into index; found tells whether there was one (the
// last row read decides). dbType decides how NULL numbers read. False when a
// repository call failed, or a text of the row is stored longer than its field
// ("The <text> of index <key> is too long; ..."): the repository has reported it and
// holds its diagnostics.
bool ReadIndexHeader(CVxlMetaCom& meta, int indexKey, IndexHeaderPart part, int dbType, IndexDefinition& index,
                     bool& found);
// The index's column names joined with ","; on SQL Server (dbType) only the key
// columns, or with include only the include columns. False as ReadIndexHeader, with
// columns left as they were.
bool ReadIndexColumnNames(CVxlMetaCom& meta, int indexKey, int dbType, bool include, CString& columns);

}  // namespace Orlevant::TargetAccess
