#!/usr/bin/env bash
# Builds the bridge's client and server tests with ThreadSanitizer into build-tsan/
# (tools/build-thread-sanitized.sh, arguments passed on) and runs them: the channel,
# the server connection and the back end against in-process servers, the server's
# call handling, and the calls of several client threads through the sanitized
# server (in the i386 one's place) over the real drivers, also on one statement that
# two threads share. Run tools/install-deps.sh once first.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/stage.sh

tools/build-thread-sanitized.sh "$@"

# A race ends the process that has it, the server included, so that its test fails.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tools/sanitizers/tsan.supp"
bridge='SharedMemoryBufferClientTest|ShmServerConnection|VxOdbcShmBackEnd|ServerCallsTest|ServerProcessTest'
bridge+='|ServerRequestsTest|ServerRowArray|StreamedBatch|BridgeTest|SharedStatement|BridgeStatementThreads'
# Death tests fork a process that has threads, which ThreadSanitizer cannot follow.
stage "thread-sanitized tests" ctest --test-dir build-tsan --output-on-failure -j "$(tools/test-slots.sh)" -R "$bridge" -E 'EndTest|AKilledServer'
