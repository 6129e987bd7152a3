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
# (SQLColAttributeW, in process) and answers the failure itself.
export ASAN_OPTIONS=verify_asan_link_order=0:detect_stack_use_after_return=1:allocator_may_return_null=1
export LSAN_OPTIONS=suppressions=$PWD/tools/sanitizers/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tools/sanitizers/ubsan.supp
# The one test that proves the driver manager is unloaded cannot pass while it is
# preloaded. The road's name tests run on the in-process roads; on the bridged roads
# they carry the same statements through the server, which the bridge's own tests
# check here, so this run leaves out there what the plain run leaves out on its
# emulated roads (tools/emulated-name-tests.sh keeps one test of each kind of text).
source tools/emulated-name-tests.sh
# On the bridged road ("_32") this build runs its x86-64 server and the same drivers
# as in process: a test of what lies above the ODBC calls (the executor's reading of
# names and texts, its output and reports, the repository values it reads, the
# target operations' statements) runs there the same checked code as on "_64" with
# the bridge in between. The bridge itself stays checked by its own tests and by the
# road's tests of what crosses it (stops and cancels, long texts, streamed and array
# batches, logins, limits, hostile runs, values of every kind, the general road), on
# both roads; the plain run keeps every test on both.
above_the_calls='CodeText|RoleWord|StatementReading|PostgresQuoting|Identifier|PostgresIdentifier|BracketName|'\
'EscapedLiteral|LookupStatement|LookupFailure|OutputLoss|OutputFile|RunEndsInReport|ReportLines|StoredValueLimit|'\
'SavedCode|RepositoryKeys|WideRepositoryKeys|CreateTable|CreateTableOnPostgreSql|HostileNames|NameDoor|'\
'NameDoorServerCount|TableOperations|TableOperationsOnPostgreSql|Views|ViewsOnPostgreSql|TableValidation|'\
'TableValidationOnPostgreSql|SqlBlock|IndexOperations|IndexOperationsOnPostgreSql|CommentsSequences|'\
'CommentLiterals|CommentLiteralsOnPostgreSql|TableRecreation|TableRecreationOnPostgreSql|TableMoveRename|'\
'TableMoveRenameOnPostgreSql|StatisticsDatabase|StatisticsDatabaseOnPostgreSql|StorageOnDatabases|'\
'StorageOnDatabasesOnPostgreSql|DatabaseColumns|DatabaseColumnsOnPostgreSql|CatalogNamesOnPostgreSql|'\
'CatalogValuesOnPostgreSql'
checked_above_the_calls_once="^[A-Za-z]+/(${above_the_calls})Test\\..*_32( |\$)"
stage "sanitized tests" ctest --test-dir build-sanitized --output-on-failure -j "$(tools/test-slots.sh)" \
  -E "AMissingInstallerFailsAndUnloadsTheDriverManagerAgain|$emulated_name_tests|$checked_above_the_calls_once"
