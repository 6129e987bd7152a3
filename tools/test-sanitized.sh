#!/usr/bin/env bash
# Builds the x86-64 side with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitized/ (tools/build-sanitized.sh, arguments passed on) and runs the
# tests there: the drivers, the bridge with the sanitized server in the i386 one's
# place, and the executor's road on both test databases. Run tools/install-deps.sh
# once first.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/stage.sh

tools/build-sanitized.sh "$@"

# The driver manager stays loaded for the whole process (the back end would unload
# it, and the drivers with it), so that the leak checker can name the allocations it
# keeps and the suppressions can leave them out; ours are still checked. Preloading
# it puts it before the sanitizer's runtime, which is harmless here.
export LD_PRELOAD="libodbc.so.2 libodbcinst.so.2"
# psqlODBC asks malloc for a text buffer of a negative length's worth of bytes
# (SQLColAttributeW, in process) and answers the failure itself. A failed
# undefined-behaviour check is a trap instruction: the memory checker prints its stack.
export ASAN_OPTIONS=verify_asan_link_order=0:detect_stack_use_after_return=1:allocator_may_return_null=1:handle_sigill=1
export LSAN_OPTIONS=suppressions=$PWD/tools/sanitizers/lsan.supp
# The one test that proves the driver manager is unloaded cannot pass while it is
# preloaded. The check of how CTest counts a failed set-up builds a probe of its own,
# without the checks, and runs it through CTest: the plain run's check is the whole of
# it. The road's name tests run on the in-process roads; on the bridged roads
# they carry the same statements through the server, which the bridge's own tests
# check here, so this run leaves out there what the plain run leaves out on its
# emulated roads (tools/emulated-name-tests.sh keeps one test of each kind of text).
source tools/emulated-name-tests.sh
stage "sanitized tests" ctest --test-dir build-sanitized --output-on-failure -j "$(tools/test-slots.sh)" \
  -E "AMissingInstallerFailsAndUnloadsTheDriverManagerAgain|ASetUpFailureFailsInCTest|$emulated_name_tests"
