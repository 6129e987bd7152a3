// StoredTextColumn: the readers of this library include it by its short name; the
// target operations read their repository rows through it as well.
#pragma once

#include "RepositoryAccess/StoredTextColumn.h"
