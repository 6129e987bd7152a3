// Names past the server's limit and catalog answers with trailing blanks, through every target operation that
// writes a name into a statement, on real PostgreSQL (the Greenplum type).
#include <gtest/gtest.h>

#include <sqlext.h>

#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/ObjectLookup.h"
#include "RepositoryAccess/TargetStatement.h"
#include "RepositoryAccess/VxlTaskContext.h"
#include "RepositoryAccess/VxlViewInfo.h"
#include "TargetAccess/TableChangeList.h"
#include "TargetTestFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlProcedureInfo.h"
#include "_COMMON/VxlStorage.h"

namespace {

using Orlevant::TargetAccess::TargetOperations;

constexpr VxlTest::KeyRange kNameDoorKeys = VxlTest::RepositoryKeys("NameDoorTest");
constexpr int kNameDoorConnection = kNameDoorKeys.Key(10);
constexpr int kNameDoorObject = kNameDoorKeys.Key(11);

// PostgreSQL keeps 63 bytes of a name and cuts a longer one to them without an error.
const std::string kTable63 = "nd_" + std::string(60, 't');
const std::string kTable64 = kTable63 + "t";
const std::string kIndex63 = "ndx_" + std::string(59, 'i');
const std::string kIndex64 = kIndex63 + "i";
const std::string kSequence63 = "nds_" + std::string(59, 's');
const std::string kSequence64 = kSequence63 + "s";
// A new name whose first 63 bytes would be a name of its own.
const std::string kNew64 = "ndn_" + std::string(60, 'n');

// A Greenplum table of public named name, believed to exist; its sequence is the one beside it.
structVxlObject NameDoorTestTable(const std::string& name) {
    structVxlObject object;
    object.objKey = kNameDoorObject;
    object.objType = 5;
    object.connectKey = kNameDoorConnection;
    object.effectiveDbType = object.dbType = DbGreenplum;
    object.typeName = "Fact Table";
    object.name = name;
    object.schema = "public";
    object.qualifiedName = object.sqlName = object.schemaQualifiedName = CString("public.") + name;
    object.sequenceName = kSequence63;
    object.qualifiedSequenceName = CString("public.") + kSequence63;
    object.existsInTarget = 1;
    return object;
}

// A Greenplum procedure of public whose name is one past the limit.
structVxlProcedureInfo Procedure64();

class NameDoorTest : public VxlTest::RealTargetTest {
protected:
    NameDoorTest() : RealTargetTest(kNameDoorKeys, kNameDoorConnection) {}

    void Arrange() override {
        db->Execute("CREATE TABLE " + kTable63 + " (a integer)");
        db->Execute("INSERT INTO " + kTable63 + " VALUES (1), (2), (3)");
        db->Execute("CREATE INDEX " + kIndex63 + " ON " + kTable63 + " (a)");
        db->Execute("CREATE SEQUENCE " + kSequence63);
    }

    void Cleanup() override {
        db->Execute("DELETE FROM vx_dbc_target WHERE dt_target_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_fact_tab WHERE ft_obj_key BETWEEN @0 AND @99");
        db->Execute("DROP TABLE IF EXISTS " + kTable63);
        db->Execute("DROP TABLE IF EXISTS " + kNew64.substr(0, 63));
        db->Execute("DROP SEQUENCE IF EXISTS " + kSequence63);
        db->Execute("DROP SCHEMA IF EXISTS \"lc7sch \" CASCADE");
        db->Execute("DROP SCHEMA IF EXISTS lc7sch CASCADE");
    }

    // Everything of the schema that an operation could reach: its relations by kind, the
    // table's rows, comment and owner.
    std::string State() {
        return db->Scalar("SELECT string_agg(relname || ':' || relkind::text, ',' ORDER BY relname) FROM pg_class "
                          "WHERE relnamespace = 'public'::regnamespace AND relname LIKE 'nd%'")
                   .value_or("NULL") +
               " rows " + db->Scalar("SELECT COUNT(*) FROM " + kTable63).value_or("NULL") + " comment " +
               db->Scalar("SELECT COALESCE(obj_description('" + kTable63 + "'::regclass), '-')").value_or("NULL") +
               " owner " + db->Scalar("SELECT tableowner FROM pg_tables WHERE tablename = '" + kTable63 + "'")
                               .value_or("NULL");
    }

    // Drives each row of the table that has a drive, key naming it: no success claimed
    // (where the type has anything to do), nothing logged, nothing changed.
    template <typename Row>
    void DriveEachRow(const std::vector<Row>& table, const char* Row::*key) {
        const std::string before = State();
        for (const Row& row : table) {
            if (!row.drive) {
                continue;
            }
            SCOPED_TRACE(row.*key);
            operations->statementLog.Empty();
            const bool succeeded = row.drive(*operations);
            if (!row.nothingForGreenplum) {
                EXPECT_FALSE(succeeded) << operations->lastError.str();
            }
            EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
            EXPECT_EQ(State(), before);
        }
    }
};

// Each operation with a name one past PostgreSQL's limit beside the object that name
// would be cut to: refused, reported, nothing run and nothing changed.
TEST_P(NameDoorTest, TableOperationsRefuseANameThatTheServerWouldCut) {
    const std::string before = State();
    structVxlObject table64 = NameDoorTestTable(kTable64);
    EXPECT_FALSE(operations->DropTable(table64, true));
    EXPECT_NE(operations->lastError.Find("a name of 64 bytes, more than the 63"), -1) << operations->lastError.str();
    EXPECT_FALSE(operations->TruncateTable(NameDoorTestTable(kTable64), "", true));
    EXPECT_FALSE(operations->RenameTable(NameDoorTestTable(kTable64), NameDoorTestTable("nd_renamed"), true));
    EXPECT_FALSE(operations->RenameTable(NameDoorTestTable(kTable63), NameDoorTestTable(kNew64), true));
    EXPECT_EQ(operations->GetRowCount(NameDoorTestTable(kTable64)), -1);
    EXPECT_EQ(State(), before);
    EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
    // The twin itself is still counted.
    EXPECT_EQ(operations->GetRowCount(NameDoorTestTable(kTable63)), 3) << operations->lastError.str();
}

TEST_P(NameDoorTest, RenameIndexRefusesAnOldOrNewNameThatTheServerWouldCut) {
    const std::string before = State();
    EXPECT_FALSE(operations->RenameIndex(NameDoorTestTable(kTable63), kIndex64.c_str(), "ndx_renamed", true));
    EXPECT_NE(operations->lastError.Find("a name of 64 bytes, more than the 63"), -1) << operations->lastError.str();
    EXPECT_FALSE(operations->RenameIndex(NameDoorTestTable(kTable63), kIndex63.c_str(), kNew64.c_str(), true));
    EXPECT_NE(operations->lastError.Find("a name of 64 bytes, more than the 63"), -1) << operations->lastError.str();
    EXPECT_EQ(State(), before);
    EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
    // Names within the limit are renamed as before.
    EXPECT_TRUE(operations->RenameIndex(NameDoorTestTable(kTable63), kIndex63.c_str(), "ndx_renamed", true))
        << operations->lastError.str();
    EXPECT_EQ(db->Scalar("SELECT to_regclass('public.ndx_renamed') IS NOT NULL"), "1");
}

// The owner a Greenplum table is given (TGTOWNER=), a procedure's name and a Teradata
// view's lock mode go into statements too: past the limit, or not a lock mode, they
// are refused before anything runs.
TEST_P(NameDoorTest, OwnersProceduresAndLockModesAreHeldBeforeAnythingRuns) {
    const std::string before = State();
    structVxlObject owned = NameDoorTestTable("nd_owned");
    owned.existsInTarget = 0;
    owned.owner = kTable64.c_str();
    EXPECT_FALSE(operations->CreateTable(owned, true, true, false, true, 0, false));
    EXPECT_NE(operations->lastError.Find("a name of 64 bytes, more than the 63"), -1) << operations->lastError.str();

    structVxlTaskContext context;
    EXPECT_FALSE(operations->CallProcedure(Procedure64(), &context));
    EXPECT_LT(context.resultCode, 0);
    EXPECT_NE(context.resultMessage.Find("a name of 64 bytes, more than the 63"), -1) << context.resultMessage.str();

    structVxlObject teradataView = NameDoorTestTable("nd_view");
    teradataView.effectiveDbType = teradataView.dbType = DbTeradata;
    teradataView.existsInTarget = 0;
    structVxlViewInfo info;
    info.lockMode = "ACCESS; DROP TABLE nd_victim";
    EXPECT_FALSE(operations->CreateView(teradataView, info, true, true, false));
    EXPECT_NE(operations->lastError.Find("none of Teradata's"), -1) << operations->lastError.str();
    EXPECT_EQ(State(), before);
    EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
}

// A search path whose first schema ends in a blank names that schema, not its trimmed
// twin beside it, under either reading of backslashes.
TEST_P(NameDoorTest, ACurrentSchemaEndingInABlankIsNotItsTrimmedTwin) {
    db->Execute("UPDATE vx_dbc_connect SET dc_db_type_ind = " + std::to_string(DbGreenplum) +
                " WHERE dc_obj_key = @10");
    db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (@20, @10, 'gp')");
    db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (@21, 't7', 5, @20)");
    db->Execute("INSERT INTO vx_fact_tab (ft_obj_key, ft_short_name) VALUES (@21, 't7')");
    for (const char* conforming : {"on", "off"}) {
        SCOPED_TRACE(conforming);
        db->Execute("DROP SCHEMA IF EXISTS \"lc7sch \" CASCADE");
        db->Execute("DROP SCHEMA IF EXISTS lc7sch CASCADE");
        db->Execute("CREATE SCHEMA \"lc7sch \"");
        db->Execute("CREATE SCHEMA lc7sch");
        db->Execute("CREATE TABLE \"lc7sch \".t7 (a integer)");
        db->Execute("INSERT INTO \"lc7sch \".t7 VALUES (1), (2)");
        db->Execute("CREATE TABLE lc7sch.t7 (a integer)");
        db->Execute("INSERT INTO lc7sch.t7 VALUES (1), (2), (3)");
        {
            Orlevant::TargetAccess::TargetStatement target(*operations, kNameDoorConnection);
            ASSERT_TRUE(target.Acquired());
            ASSERT_TRUE(SQL_SUCCEEDED(ExecuteSql(target.Handle(), "SET search_path TO \"lc7sch \"")));
            ASSERT_TRUE(SQL_SUCCEEDED(
                ExecuteSql(target.Handle(), CString("SET standard_conforming_strings TO ") + conforming)));
        }
        structVxlObject object;
        object.objKey = kNameDoorKeys.Key(21);
        ASSERT_EQ(linked->meta->LookupObject(object, true, false), ObjectLookupResult::Found)
            << linked->meta->lastError.str();
        EXPECT_EQ(object.schema, "\"lc7sch \"");
        EXPECT_EQ(object.sqlName, "\"lc7sch \".t7");
        object.existsInTarget = 1;
        EXPECT_EQ(operations->GetRowCount(object), 2) << operations->lastError.str();
        EXPECT_TRUE(operations->TruncateTable(object, "", true)) << operations->lastError.str();
        EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM \"lc7sch \".t7"), "0");
        EXPECT_TRUE(operations->DropTable(object, true)) << operations->lastError.str();
        EXPECT_EQ(db->Scalar("SELECT to_regclass('\"lc7sch \".t7') IS NULL"), "1");
        EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM lc7sch.t7"), "3");
    }
}

// A tablespace is judged as the statement gets it, its parameters substituted: one
// whose value is past the limit is refused before the text is made, one within it
// keeps its token for the substitution that follows.
TEST_P(NameDoorTest, ATablespaceIsJudgedWithItsParametersSubstituted) {
    db->Execute("DELETE FROM dss_parameter WHERE dss_parameter_name = 'nd_space'");
    db->Execute("INSERT INTO dss_parameter VALUES ('nd_space', '" + kTable64 + "')");
    structVxlObject table = NameDoorTestTable(kTable63);
    table.tablespace = "$Pnd_space$";
    structVxlStorage storage;
    CString text;
    EXPECT_FALSE(operations->BuildCreateTableText(table, storage, text, false, false, false));
    EXPECT_NE(operations->lastError.Find("a name of 64 bytes, more than the 63"), -1) << operations->lastError.str();
    db->Execute("UPDATE dss_parameter SET dss_parameter_value = 'pg_default' WHERE dss_parameter_name = 'nd_space'");
    EXPECT_TRUE(operations->BuildCreateTableText(table, storage, text, false, false, false))
        << operations->lastError.str();
    EXPECT_NE(text.Find("TABLESPACE $Pnd_space$"), -1) << text.str();
    db->Execute("DELETE FROM dss_parameter WHERE dss_parameter_name = 'nd_space'");
}

// Validation names the repository's tablespace in the statement that moves the table:
// past the limit it would move the table to the tablespace the name is cut to.
TEST_P(NameDoorTest, ValidationOffersNoMoveToATablespaceTheServerWouldCut) {
    structVxlObject table = NameDoorTestTable(kTable63);
    table.tablespace = kTable64.c_str();
    structVxlTableChangeList changes;
    EXPECT_FALSE(operations->ValidateTargetTable(table, changes, 0));
    EXPECT_NE(operations->lastError.Find("a name of 64 bytes, more than the 63"), -1)
        << operations->lastError.str();
    EXPECT_EQ(changes.count, 0);
}

// One row per public operation of TargetOperations that takes an object, a procedure or
// a name: how to drive it with a name one past the server's limit (the table's, or the
// further name it takes) beside the object that name would be cut to. A row without a
// drive says why the operation writes no name of ours into a statement.
struct NameTakingOperation {
    const char* member;
    // The operation's answer: true when it reported success.
    std::function<bool(TargetOperations&)> drive;
    // Why no drive: the operation puts no name of the object into a statement.
    const char* why = "";
    // The operation has nothing to do on the Greenplum type and says so with success.
    bool nothingForGreenplum = false;
};

structVxlProcedureInfo Procedure64() {
    structVxlProcedureInfo procedure;
    procedure.procConnectKey = kNameDoorConnection;
    procedure.effectiveDbType = procedure.dbType = DbGreenplum;
    procedure.procName = procedure.procSqlName = procedure.callName = CString("public.") + kTable64;
    procedure.procTypeCode = "P";
    return procedure;
}

const std::vector<NameTakingOperation>& NameTakingOperations() {
    using Ops = TargetOperations;
    static const std::vector<NameTakingOperation> operations = {
        {"ApplyComment", [](Ops& o) { return o.ApplyComment(NameDoorTestTable(kTable64), "", "c", true); }},
        {"ApplyObjectComments", [](Ops& o) { return o.ApplyObjectComments(NameDoorTestTable(kTable64), true); }},
        {"BuildCreateTableText",
         [](Ops& o) {
             structVxlStorage storage;
             CString text;
             return o.BuildCreateTableText(NameDoorTestTable(kTable64), storage, text, false, false, false);
         }},
        {"CallProcedure",
         [](Ops& o) {
             structVxlTaskContext context;
             return o.CallProcedure(Procedure64(), &context) && context.resultCode >= 0;
         }},
        {"CanRenameTable", nullptr, "answers from the types and names alone"},
        {"CheckTableExists",
         [](Ops& o) {
             structVxlObject table = NameDoorTestTable(kTable64);
             table.existsInTarget = -1;
             return o.CheckTableExists(table);
         }},
        {"CreateIndex",
         [](Ops& o) {
             structVxlObject table = NameDoorTestTable(kTable64);
             return o.CreateIndex(table, kNameDoorKeys.Key(40), true);
         }},
        {"CreateSequence",
         [](Ops& o) {
             structVxlObject table = NameDoorTestTable(kTable63);
             table.sequenceName = kSequence64;
             table.qualifiedSequenceName = CString("public.") + kSequence64;
             return o.CreateSequence(table, true);
         }},
        {"CreateSqlServerPartitions",
         [](Ops& o) {
             structVxlStorage storage;
             return o.CreateSqlServerPartitions(NameDoorTestTable(kTable64), storage, true);
         },
         "", true},
        {"CreateTable",
         [](Ops& o) {
             structVxlObject table = NameDoorTestTable(kTable64);
             table.existsInTarget = -1;
             return o.CreateTable(table, true, true, false, true, 0, false);
         }},
        {"CreateView",
         [](Ops& o) {
             structVxlObject table = NameDoorTestTable(kTable64);
             structVxlViewInfo info;
             return o.CreateView(table, info, true, true, false);
         }},
        {"DropAllIndexes",
         [](Ops& o) {
             int dropped = 0, failed = 0;
             return o.DropAllIndexes(NameDoorTestTable(kTable64), true, dropped, failed);
         }},
        {"DropColumnStatistics",
         [](Ops& o) {
             structVxlObject table = NameDoorTestTable(kTable64);
             return o.DropColumnStatistics(table, "a", true);
         }},
        {"DropIndex",
         [](Ops& o) {
             structVxlObject table = NameDoorTestTable(kTable64);
             return o.DropIndex(table, kNameDoorKeys.Key(40), true);
         }},
        {"DropPreDropIndexes",
         [](Ops& o) {
             int dropped = 0, failed = 0;
             return o.DropPreDropIndexes(NameDoorTestTable(kTable64), true, dropped, failed);
         }},
        {"DropProcedure",
         [](Ops& o) {
             structVxlProcedureInfo procedure = Procedure64();
             return o.DropProcedure(procedure, true);
         }},
        {"DropReplicatedViews",
         [](Ops& o) {
             structVxlObject table = NameDoorTestTable(kTable64);
             return o.DropReplicatedViews(table, true);
         }},
        {"DropSequence",
         [](Ops& o) {
             structVxlObject table = NameDoorTestTable(kTable63);
             table.sequenceName = kSequence64;
             table.qualifiedSequenceName = CString("public.") + kSequence64;
             return o.DropSequence(table, true);
         }},
        {"DropTable",
         [](Ops& o) {
             structVxlObject table = NameDoorTestTable(kTable64);
             return o.DropTable(table, true);
         }},
        {"DropView",
         [](Ops& o) {
             structVxlObject table = NameDoorTestTable(kTable64);
             return o.DropView(table, true);
         }},
        {"ExecuteSqlBlock", nullptr, "runs a procedure's text: its names are the token replacer's, judged there"},
        {"ExecuteSqlBlockForObject", nullptr, "runs a procedure's text, as ExecuteSqlBlock"},
        {"GenerateFromLinkedTemplate", nullptr, "returns the template engine's text and runs nothing"},
        {"GetDatabaseColumns",
         [](Ops& o) {
             structVxlObject table = NameDoorTestTable(kTable64);
             table.loaded = true;
             structVxlColumnList columns;
             return o.GetDatabaseColumns(table, columns);
         }},
        {"GetOraclePartitionNames",
         [](Ops& o) {
             int count = 0;
             CStringArray names;
             return o.GetOraclePartitionNames(NameDoorTestTable(kTable64), count, names);
         }},
        {"GetQraCommentDdlAndLog", nullptr, "Hive's statements are the QRA service's"},
        {"GetQraCreateDdlAndLog", nullptr, "Hive's statements are the QRA service's"},
        {"GetQraDropDdlAndLog", nullptr, "Hive's statements are the QRA service's"},
        {"GetQraTruncateDdlAndLog", nullptr, "Hive's statements are the QRA service's"},
        {"GetConnectionDetails", nullptr, "reads the connection's record and writes no statement"},
        {"GetTargetKeywordList", nullptr, "reads the driver's keywords and writes no name"},
        {"GetRowCount", [](Ops& o) { return o.GetRowCount(NameDoorTestTable(kTable64)) >= 0; }},
        {"GetSqlServerPartitionSchemes",
         [](Ops& o) {
             CStringArray functions, schemes;
             return o.GetSqlServerPartitionSchemes(NameDoorTestTable(kTable64), functions, schemes);
         }},
        {"GetStorageLocations",
         [](Ops& o) {
             int count = 0;
             CStringArray names;
             return o.GetStorageLocations(kNameDoorConnection, DbGreenplum, true, kTable64.c_str(), count, names);
         },
         "", true},
        {"GetTargetTableStorage",
         [](Ops& o) {
             structVxlObject table = NameDoorTestTable(kTable64);
             structVxlStorage storage;
             return o.GetTargetTableStorage(table, storage);
         }},
        {"GetTeradataPartitionExpression",
         [](Ops& o) {
             CString expression;
             return o.GetTeradataPartitionExpression(NameDoorTestTable(kTable64), expression) &&
                    !expression.IsEmpty();
         }},
        {"GroomTable",
         [](Ops& o) {
             structVxlObject table = NameDoorTestTable(kTable64);
             CString result;
             return o.GroomTable(table, "", true, result);
         }},
        {"IsInDifferentDatabase", nullptr, "compares two records and runs nothing"},
        {"IsReorgPending", [](Ops& o) { return o.IsReorgPending(NameDoorTestTable(kTable64)); }},
        {"IsTableLoaded", [](Ops& o) { return o.IsTableLoaded(NameDoorTestTable(kTable64)); }},
        {"MakeTabularLauncher", nullptr, "the tabular tool takes its names on a command line"},
        {"MoveTable",
         [](Ops& o) {
             structVxlObject destination = NameDoorTestTable(kTable64);
             destination.schema = "nd_elsewhere";
             CString message;
             return o.MoveTable(NameDoorTestTable(kTable64), destination, true, message);
         }},
        {"PerformPreLoadAction",
         [](Ops& o) {
             structVxlTaskContext context;
             return o.PerformPreLoadAction(NameDoorTestTable(kTable64), context, "T", "", "");
         }},
        {"ProcessIndexes",
         [](Ops& o) {
             int created = 0, failed = 0, dropped = 0;
             return o.ProcessIndexes(NameDoorTestTable(kTable64), true, true, created, failed, dropped, false, false);
         }},
        {"RebuildAllIndexes",
         [](Ops& o) {
             int created = 0, failed = 0, dropped = 0;
             return o.RebuildAllIndexes(NameDoorTestTable(kTable64), true, created, failed, dropped);
         }},
        {"RebuildDueIndexes",
         [](Ops& o) {
             int created = 0, failed = 0, dropped = 0;
             return o.RebuildDueIndexes(NameDoorTestTable(kTable64), true, created, failed, dropped);
         }},
        {"RecreateTableWithData",
         [](Ops& o) { return o.RecreateTableWithData(NameDoorTestTable(kTable64), true, false); }},
        {"RenameIndex",
         [](Ops& o) {
             return o.RenameIndex(NameDoorTestTable(kTable63), kIndex64.c_str(), "ndx_new", true) ||
                    o.RenameIndex(NameDoorTestTable(kTable63), kIndex63.c_str(), kNew64.c_str(), true);
         }},
        {"RenameTable",
         [](Ops& o) {
             return o.RenameTable(NameDoorTestTable(kTable64), NameDoorTestTable("nd_new"), true) ||
                    o.RenameTable(NameDoorTestTable(kTable63), NameDoorTestTable(kNew64), true);
         }},
        {"ReorgTable", [](Ops& o) { return o.ReorgTable(NameDoorTestTable(kTable64)); }},
        {"ReplicateViews",
         [](Ops& o) {
             structVxlObject table = NameDoorTestTable(kTable64);
             return o.ReplicateViews(table, true, false);
         }},
        {"RunProcedureAsBlock", nullptr, "runs a procedure's text, as ExecuteSqlBlock"},
        {"RunStatistics",
         [](Ops& o) {
             structVxlObject table = NameDoorTestTable(kTable64);
             CString result;
             return o.RunStatistics(table, 11, true, result);
         }},
        {"RunStatisticsScript", nullptr,
         "runs the object's own script, whose names are the token replacer's; the object's pass the door where "
         "there is a script"},
        {"SequenceExists", [](Ops& o) { return o.SequenceExists(NameDoorTestTable(kTable64)) == 1; }},
        {"SetObjectTableName", nullptr, "changes the record and runs nothing"},
        {"SetOracleCurrentSchema",
         [](Ops& o) {
             Orlevant::TargetAccess::TargetStatement target(o, kNameDoorConnection);
             structVxlObject table = NameDoorTestTable(kTable64);
             table.schema = kTable64.c_str();
             return target.Acquired() && o.SetOracleCurrentSchema(kNameDoorConnection, target.Slot(),
                                                                  target.Environment(), target.Connection(),
                                                                  target.Handle(), table);
         }},
        {"SplitSqlBlock", nullptr, "cuts a procedure's text and runs nothing"},
        {"TruncateTable", [](Ops& o) { return o.TruncateTable(NameDoorTestTable(kTable64), "", true); }},
        {"VacuumTable",
         [](Ops& o) {
             structVxlObject table = NameDoorTestTable(kTable64);
             CString result;
             return o.VacuumTable(table, true, true, result);
         }},
        {"UseDatabase", [](Ops& o) { return o.UseDatabase(0, kTable64.c_str()); }, "", true},
        {"WithNameDoor", nullptr, "opens the door that the operations write their names through"},
        {"ValidateTargetTable",
         [](Ops& o) {
             structVxlTableChangeList changes;
             return o.ValidateTargetTable(NameDoorTestTable(kTable64), changes, 0);
         }},
    };
    return operations;
}

// The public members of TargetOperations whose parameters take an object, a procedure
// or a name, read from its header: every one of them must have its row.
std::set<std::string> NameTakingMembersOfTheHeader() {
    std::ifstream header(VXL_TARGET_OPERATIONS_HEADER);
    std::stringstream text;
    text << header.rdbuf();
    std::string source = text.str();
    const std::size_t publicAt = source.find("public:");
    const std::size_t privateAt = source.find("private:");
    if (publicAt == std::string::npos || privateAt == std::string::npos) {
        return {};
    }
    std::string members = source.substr(publicAt, privateAt - publicAt);
    members = std::regex_replace(members, std::regex("//[^\n]*"), "");
    // Parameters may hold parentheses of their own (a std::function) and empty braces (a
    // default argument).
    const std::regex declaration(
        R"(\b([A-Z]\w*)\(((?:[^;{}()]|\{\}|\([^()]*\))*)\)\s*(const)?\s*(override)?\s*[;{])");
    // A record, a list of names, a C string, or a text whose parameter's name says it
    // holds a name.
    const std::regex takesAName(
        R"(structVxlObject\b|structVxlProcedureInfo\b|structVxlStorage\b|const char\*|std::vector<CString>|)"
        R"(CStringArray|CString&? \w*([Nn]ame|[Dd]atabase|Column|[Tt]able|[Ss]chema|[Oo]wner|[Ll]ist)s?\b)");
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(members.begin(), members.end(), declaration); it != std::sregex_iterator();
         ++it) {
        if (std::regex_search((*it)[2].str(), takesAName)) {
            found.insert((*it)[1].str());
        }
    }
    return found;
}

// Each row names one of found, once, and is driven or says why not; each of found has
// its row. gone and missing end the messages of a row without its entry and of an
// entry without its row.
template <typename Row>
void ExpectOneRowForEach(const std::set<std::string>& found, const std::vector<Row>& table, const char* Row::*key,
                         const char* gone, const char* missing) {
    std::set<std::string> rows;
    for (const Row& row : table) {
        EXPECT_TRUE(rows.insert(row.*key).second) << row.*key << " has two rows";
        EXPECT_TRUE(found.count(row.*key) == 1) << row.*key << gone;
        EXPECT_TRUE(row.drive != nullptr || *row.why != '\0') << row.*key << " is neither driven nor exempt";
    }
    for (const std::string& entry : found) {
        EXPECT_TRUE(rows.count(entry) == 1) << entry << missing;
    }
}

TEST(NameDoorTableTest, EveryPublicOperationThatTakesANameHasItsRow) {
    const std::set<std::string> members = NameTakingMembersOfTheHeader();
    ASSERT_FALSE(members.empty()) << "the header " << VXL_TARGET_OPERATIONS_HEADER << " was not read";
    ExpectOneRowForEach(members, NameTakingOperations(), &NameTakingOperation::member,
                        " takes no name any more, or is gone", " takes a name and has no row");
}

// One row per text field of the records the operations take (the object, its storage,
// a view's replica) whose name says it holds a name or a list of names: how to drive an
// operation with that field one past the server's limit beside what it would be cut
// to, or why the field reaches no statement of ours on the Greenplum type.
struct NameField {
    const char* field;  // "<header>:<field>"
    std::function<bool(TargetOperations&)> drive;
    const char* why = "";
    bool nothingForGreenplum = false;
};

// The Greenplum table with one of its names changed.
structVxlObject TableWith(CString structVxlObject::*field, const std::string& value) {
    structVxlObject table = NameDoorTestTable(kTable63);
    table.*field = value.c_str();
    return table;
}

bool DroppedWith(TargetOperations& o, CString structVxlObject::*field, const std::string& value) {
    structVxlObject table = TableWith(field, value);
    return o.DropTable(table, true);
}

bool SequenceMadeWith(TargetOperations& o, CString structVxlObject::*field, const std::string& value) {
    structVxlObject table = TableWith(field, value);
    return o.CreateSequence(table, true);
}

// BuildCreateTableText of the table, a field of the object or its storage changed.
bool BuiltWith(TargetOperations& o, const structVxlObject& table, const structVxlStorage& storage = {}) {
    CString text;
    return o.BuildCreateTableText(table, storage, text, false, false, false);
}

bool BuiltWithStorage(TargetOperations& o, CString structVxlStorage::*field, const std::string& value) {
    structVxlStorage storage;
    storage.*field = value.c_str();
    return BuiltWith(o, NameDoorTestTable(kTable63), storage);
}

const std::vector<NameField>& NameFields() {
    using Ops = TargetOperations;
    using Object = structVxlObject;
    using Storage = structVxlStorage;
    const std::string qualified64 = "public." + kTable64;
    const std::string column64 = "a, nd_" + std::string(61, 'c');
    static const std::vector<NameField> fields = {
        {"VxlObject.h:typeName", nullptr, "the kind of object, written in messages only"},
        {"VxlObject.h:name", [](Ops& o) { return DroppedWith(o, &Object::name, kTable64); }},
        {"VxlObject.h:shortName", nullptr, "not read by the target operations"},
        {"VxlObject.h:displayName", nullptr, "not read by the target operations"},
        {"VxlObject.h:database", [](Ops& o) { return DroppedWith(o, &Object::database, kTable64); }},
        {"VxlObject.h:tempDatabase", nullptr, "not read by the target operations"},
        {"VxlObject.h:schema", [](Ops& o) { return DroppedWith(o, &Object::schema, kTable64); }},
        {"VxlObject.h:owner",
         [](Ops& o) {
             structVxlObject owned = TableWith(&Object::owner, kTable64);
             owned.name = owned.qualifiedName = owned.sqlName = owned.schemaQualifiedName = "nd_owned";
             owned.existsInTarget = 0;
             return o.CreateTable(owned, true, true, false, true, 0, false);
         }},
        {"VxlObject.h:tablespace", [](Ops& o) { return BuiltWith(o, TableWith(&Object::tablespace, kTable64)); }},
        {"VxlObject.h:tablespace2", nullptr, "not read by the target operations"},
        {"VxlObject.h:qualifiedName",
         [qualified64](Ops& o) { return DroppedWith(o, &Object::qualifiedName, qualified64); }},
        {"VxlObject.h:sqlName",
         [qualified64](Ops& o) { return DroppedWith(o, &Object::sqlName, qualified64); }},
        {"VxlObject.h:schemaQualifiedName",
         [qualified64](Ops& o) { return DroppedWith(o, &Object::schemaQualifiedName, qualified64); }},
        {"VxlObject.h:sequenceName",
         [](Ops& o) { return SequenceMadeWith(o, &Object::sequenceName, kSequence64); }},
        {"VxlObject.h:qualifiedSequenceName",
         [](Ops& o) {
             return SequenceMadeWith(o, &Object::qualifiedSequenceName, "public." + kSequence64);
         }},
        {"VxlObject.h:artificialKeyColumn", nullptr, "only whether it is set is read"},
        {"VxlObject.h:parentName", [](Ops& o) { return DroppedWith(o, &Object::parentName, kTable64); }},
        {"VxlStorage.h:indexName", [](Ops& o) { return BuiltWithStorage(o, &Storage::indexName, kIndex64); }},
        {"VxlStorage.h:indexColumns",
         [column64](Ops& o) { return BuiltWithStorage(o, &Storage::indexColumns, column64); }},
        {"VxlStorage.h:distributionColumns",
         [column64](Ops& o) { return BuiltWithStorage(o, &Storage::distributionColumns, column64); }},
        {"VxlStorage.h:organizeColumns",
         [column64](Ops& o) { return BuiltWithStorage(o, &Storage::organizeColumns, column64); }},
        {"VxlStorage.h:partFunction", nullptr,
         "SQL Server's alone (PartitionsTest holds its names to SQL Server's limit)"},
        {"VxlStorage.h:partScheme", nullptr, "SQL Server's alone, as partFunction"},
        {"VxlStorage.h:indexSpace", [](Ops& o) { return BuiltWithStorage(o, &Storage::indexSpace, kTable64); }},
        {"VxlStorage.h:hivePartitionColumns", nullptr, "Hive's statements are the QRA service's"},
        {"VxlStorage.h:hiveClusterColumns", nullptr, "Hive's statements are the QRA service's"},
        {"VxlStorage.h:hiveSortColumns", nullptr, "Hive's statements are the QRA service's"},
        {"VxlStorage.h:hiveSkewColumns", nullptr, "Hive's statements are the QRA service's"},
        {"VxlStorage.h:serDeName", nullptr, "Hive's statements are the QRA service's"},
        {"VxlViewReplication.h:viewName", nullptr,
         "a replica's row of the repository: ViewsOnPostgreSqlTest drives a replica named past one name"},
        {"VxlViewReplication.h:schema", nullptr, "placed as the replica's schema, which passes the door as viewName"},
        {"VxlViewReplication.h:database", nullptr,
         "placed as the replica's database, which passes the door as viewName"},
    };
    return fields;
}

// The text fields of the records whose names say they hold names, read from their headers.
std::set<std::string> NameFieldsOfTheRecords() {
    // The records' headers stand beside the operations' in the source tree.
    const std::string operationsHeader = VXL_TARGET_OPERATIONS_HEADER;
    const std::string sourceRoot = operationsHeader.substr(0, operationsHeader.rfind("/TargetAccess/Connections/"));
    const std::regex field(R"(\bCString (\w+);)");
    const std::regex holdsAName(
        R"(([Nn]ame|[Dd]atabase|[Ss]chema|[Oo]wner|[Tt]ablespace\d*|Space|Columns?|Function|Scheme)$)");
    std::set<std::string> found;
    for (const char* header : {"VxlObject.h", "VxlStorage.h", "VxlViewReplication.h"}) {
        std::ifstream file(sourceRoot + "/_COMMON/include/_COMMON/" + header);
        std::stringstream text;
        text << file.rdbuf();
        const std::string source = text.str();
        for (auto it = std::sregex_iterator(source.begin(), source.end(), field); it != std::sregex_iterator(); ++it) {
            if (std::regex_search((*it)[1].str(), holdsAName)) {
                found.insert(std::string(header) + ":" + (*it)[1].str());
            }
        }
    }
    return found;
}

TEST(NameDoorTableTest, EveryNameFieldOfTheRecordsHasItsRow) {
    const std::set<std::string> fields = NameFieldsOfTheRecords();
    ASSERT_GT(fields.size(), 3u) << "the records' headers were not read";
    ExpectOneRowForEach(fields, NameFields(), &NameField::field, " holds no name any more, or is gone",
                        " holds a name and has no row");
}

// Every field of the table one past the server's limit, through its operation: no
// success claimed, nothing logged, nothing changed.
TEST_P(NameDoorTest, EveryNameFieldOnePastTheLimitIsRefusedAndChangesNothing) {
    DriveEachRow(NameFields(), &NameField::field);
}

// Every operation of the table, with a name one past the server's limit: no success
// claimed (where the type has anything to do), nothing logged, nothing changed.
TEST_P(NameDoorTest, EveryOperationThatTakesANameRefusesOnePastTheLimitAndChangesNothing) {
    DriveEachRow(NameTakingOperations(), &NameTakingOperation::member);
}

INSTANTIATE_TEST_SUITE_P(PostgreSql, NameDoorTest, VxlTest::PostgreSqlAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);

}  // namespace
