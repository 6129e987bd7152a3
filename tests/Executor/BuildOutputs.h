// The programs and libraries of this build that the executor's tests run. Their
// paths are the build's own, so only this header's one source is compiled with
// them: the rest of the tests' code reads the same in every build, and a build
// that compiles through a cache takes those objects from another build's.
#pragma once

#include <string>

namespace VxlTest {

// The VxlSQL program under test.
std::string VxlSqlProgram();
// The script that builds the README's demo repository in a folder it is given.
std::string DemoScript();
// The emulator that runs i386 programs where the kernel cannot; empty elsewhere.
std::string I386Runner();
// Libraries preloaded into a run to hold it at a chosen moment.
std::string StartHoldLibrary();
std::string LateFirstThreadLibrary();
std::string OutputHoldLibrary();

}  // namespace VxlTest
