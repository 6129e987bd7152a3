// Action types of the QRA service's tasks that target operations run on Hive.
#pragma once

namespace Orlevant::TargetAccess::QraAction {

constexpr int Drop = 1;  // a table, view or index
constexpr int Create = 2;
constexpr int Truncate = 19;
constexpr int Comment = 22;

}  // namespace Orlevant::TargetAccess::QraAction
