# Sourced by tools/test.sh and tools/test-emulated-names.sh: the road's name tests
# on the emulated i386 roads that the plain run leaves out, as a ctest regular
# expression. The name tests check how the executor places names and values in its
# statements; on the i386 roads nearly all their time is the emulator's, running a
# server that only carries the statements, so the plain run leaves them out there
# and tools/test-emulated-names.sh runs them after it, on the same build's real
# i386 server (the memory-checked run puts its x86-64 server in that one's place).
# The plain run keeps on the i386 roads one test for each kind of text that no other
# test of it hands the i386 server and its drivers, which read a statement for
# parameter markers and escapes by their own rules: a name looked up as a bound value
# on a login whose literals read backslash escapes (EscapedLiteral), dollar quotes,
# escape strings and backslashes in literals (NameInPostgresQuoting), DO blocks and
# function bodies (NameInACodeBody), SQLite's bracket and back-quote names
# (BracketName), and the questions the road asks of the server and its driver for
# the rules of names: SQLGetInfo on SQLite (TypeNotKnownGetsItsOwnServersRules) and
# the server's settings and a bound name counted in its character set
# (NameIsCountedInTheServersCharacterSet). The words that never stand for a role
# (RoleWord, RolePlacesTakeNoWordOfEveryRole) are refused before the run sends a
# statement of its procedure, but for one DO block, of the kind NameInACodeBody sends.
emulated_name_tests='^Databases/((TokenValue|RefusedReference|NamePlacement|RoleWord)RoadTest\..*|'\
'StatementReadingRoadTest\.RolePlacesTakeNoWordOfEveryRole|PostgresQuotingRoadTest\.'\
'(NameInALiteralThatAShellRunsRunsNoCommand|NameOfWordsInALiteralRunAsCodeNeverActs|'\
'NameTheServerWouldCutOrReadAsAWordNeverActs|DocumentedWordsHoldTheServersOwn)|'\
'IdentifierRoadTest\.QuotedNameBesideNameTextNeverActs|PostgresIdentifierRoadTest\.'\
'(IdentifierAroundTheTokenLongerThanTheServerKeepsNeverActs|DottedNameWhereTheTextQualifiesTheTokenNeverActs|'\
'RoleWordsNeverStandWhereARoleIsNamed|ReservedWordsAreTheServersOwn))/(Sqlite|PostgreSql)_32( |$)'
