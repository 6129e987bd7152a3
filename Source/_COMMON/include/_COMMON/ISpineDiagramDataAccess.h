// ISpineDiagramDataAccess: what the diagram code reads from the repository, without knowing its class.
#pragma once

#include <vector>

#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlRelationship.h"

namespace Orlevant {

// The repository-access object implements it; the slot order (destructor,
// relationships, columns) is part of the contract.
struct ISpineDiagramDataAccess {
    virtual ~ISpineDiagramDataAccess() {}
    // Every relationship in which the object is parent or child; false when they
    // could not be read (the implementation's last error text tells why).
    virtual bool GetRelationships(int objectKey, std::vector<structVxlRelationship>& relationships) = 0;
    // The columns of an object; false when they could not be read.
    virtual bool GetColumnInfo(structVxlObject& object, structVxlColumnList& columns) = 0;
};

}  // namespace Orlevant
