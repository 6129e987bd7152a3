#!/usr/bin/env bash
# Configures, builds and runs every test. Run tools/install-deps.sh once first.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/stage.sh

# One copy of the test databases for each test ctest runs at once: making more only
# costs the start of the run.
stage configure cmake -S . -B build -G Ninja -DVXL_TEST_DATABASE_LANES="$(tools/test-slots.sh)"
stage build cmake --build build
# The road's name tests check how the executor places names and values in its
# statements; on the i386 roads nearly all their time is the emulator's, running a
# server that only carries the statements. The memory-checked run
# (tools/test-sanitized.sh) runs them on every road, its server in the i386 one's
# place, and this run on the x86-64 roads; the i386 server carries statements in
# every other road test here. Kept on the i386 roads: one test for each kind of text
# that no other test of this run hands the i386 server and its drivers, which read
# a statement for parameter markers and escapes by their own rules: a name looked up
# as a bound value on a login whose literals read backslash escapes
# (EscapedLiteral), dollar quotes, escape strings and backslashes in literals
# (NameInPostgresQuoting), DO blocks and function bodies (NameInACodeBody),
# SQLite's bracket and back-quote names (BracketName), and the questions the road
# asks of the server and its driver for the rules of names: SQLGetInfo on SQLite
# (TypeNotKnownGetsItsOwnServersRules) and the server's settings and a bound name
# counted in its character set (NameIsCountedInTheServersCharacterSet).
emulated_name_tests='^Databases/((TokenValue|RefusedReference|NamePlacement)RoadTest\..*|PostgresQuotingRoadTest\.'\
'(NameInALiteralThatAShellRunsRunsNoCommand|NameOfWordsInALiteralRunAsCodeNeverActs|'\
'NameTheServerWouldCutOrReadAsAWordNeverActs|DocumentedWordsHoldTheServersOwn)|'\
'IdentifierRoadTest\.QuotedNameBesideNameTextNeverActs|PostgresIdentifierRoadTest\.'\
'(IdentifierAroundTheTokenLongerThanTheServerKeepsNeverActs|DottedNameWhereTheTextQualifiesTheTokenNeverActs|'\
'RoleWordsNeverStandWhereARoleIsNamed|ReservedWordsAreTheServersOwn))/(Sqlite|PostgreSql)_32( |$)'
stage tests ctest --test-dir build --output-on-failure -j "$(tools/test-slots.sh)" -E "$emulated_name_tests"
