// IndexDefinition: one index as the repository describes it, and the target statements made from it.
#pragma once

#include <vector>

#include "Platform/Mfc/CString.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {

// The header row of one index, its columns and what the table's partitions add.
// Numbers left NULL in the repository read as 0, or -1 where a clause is then left out.
struct IndexDefinition {
    CString name;
    int ownerKey = 0;
    CString indexType;  // "P" primary, "B" bitmap, "H" hash
    CString keyType;    // "A" with a unique index: the table's primary key
    bool unique = false;
    CString tablespace;
    int initialKb = 0;
    int nextKb = 0;
    int minExtents = 0;
    int maxExtents = 0;
    int pctIncrease = 0;
    CString partitionType;
    int parallel = 0;
    bool clustered = false;
    CString options;
    CString bufferPool;
    int pctFree = 0;
    CString hashDistribution;
    CString hashOrderBy;
    int pctFree2 = 0;
    int minPctUsed = 0;
    CString where;
    CString active;
    // Filled apart from the header row.
    bool partitioned = false;
    std::vector<CString> partitionNames;
    CString columns;
    CString includeColumns;
};

bool IsPrimaryIndex(const IndexDefinition& index);
bool IsHashIndex(const IndexDefinition& index);
// Made and dropped as the table's primary-key constraint on this database type.
bool IsPrimaryKeyConstraint(const IndexDefinition& index, int dbType);
// The table's statement name with its last occurrence of the table's name replaced
// by the index name, so the index is qualified exactly like its table.
CString QualifiedIndexName(const structVxlObject& table, const CString& indexName);

// The create statement for the table's effective database type, without terminator;
// false when the index has neither columns nor a function text and is not clustered.
bool BuildCreateIndexText(const structVxlObject& table, const IndexDefinition& index, CString& text);
// The follow-up statements of a create (Oracle primary key, Greenplum clustered index).
std::vector<CString> IndexFollowUpTexts(const structVxlObject& table, const IndexDefinition& index);
// The drop statement, without terminator. Never fails.
CString BuildDropIndexText(const structVxlObject& table, const IndexDefinition& index);

}  // namespace Orlevant::TargetAccess
