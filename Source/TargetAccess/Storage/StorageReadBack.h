// StorageReadBack: the per-type branches of reading a table's storage back from its target's catalogs.
#pragma once

#include "TargetAccess/TargetOperations.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlStorage.h"

namespace Orlevant::TargetAccess {

// Each branch reads what its database type keeps into the records and returns
// false once a failure has been reported through the operations' view.
bool ReadPdwDistribution(TargetOperations& operations, const structVxlObject& object, structVxlStorage& storage);
bool ReadPostgresFamilyStorage(TargetOperations& operations, structVxlObject& object, structVxlStorage& storage);
bool ReadNetezzaDistribution(TargetOperations& operations, const structVxlObject& object,
                             structVxlStorage& storage);

}  // namespace Orlevant::TargetAccess
