// GetQraJobRowCount: the row count a QRA task's message lines report.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Mfc/CString.h"

// The last line with "Retrieved ", "Exported " or "Map output records=" wins; -1
// when none does. Counts beyond 32 bits are kept whole. Never fails.
std::int64_t GetQraJobRowCount(const std::vector<CString>& lines);
