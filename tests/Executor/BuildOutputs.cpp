/*
 * Wraps path macros, which the compile command has to define since the header does not, in
 * functions returning a new string per call.
 */
#include "BuildOutputs.h"

namespace VxlTest {

std::string VxlSqlProgram() { return VXLSQL_PATH; }
std::string DemoScript() { return VXL_DEMO_SCRIPT; }
std::string I386Runner() { return VXL_I386_RUNNER; }
std::string StartHoldLibrary() { return VXL_START_HOLD_PATH; }
std::string LateFirstThreadLibrary() { return VXL_LATE_FIRST_THREAD_PATH; }
std::string OutputHoldLibrary() { return VXL_OUTPUT_HOLD_PATH; }

}  // namespace VxlTest
