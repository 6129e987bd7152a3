// Object names that would be more than a name in a statement, against a planted victim table on both test
// databases: every operation refuses them, names the object and runs nothing; real names still work.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CommonBaseLib/Utf8Conversion.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "IndexRepositoryRows.h"
#include "RecordingView.h"
#include "RepositoryAccess/TableAttributeRequest.h"
#include "RepositoryAccess/VxlViewInfo.h"
#include "TargetAccess/TableChangeList.h"
#include "TargetTestFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/SqlLiterals.h"
#include "_COMMON/VxlConnection.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlStorage.h"

namespace {

using Orlevant::TargetAccess::TargetOperations;

// Hands table records with unusual names, schemas and columns to the target operations and checks
// what reached a real database. The fixture plants small tables, a test builds a record with Table
// and runs an operation, and then the result, lastError, the statement log, the recorded view
// calls and the rows left are compared. The db handle serves both the repository rows and the
// planted tables, so one Cleanup covers both. PlantTables has to run before a case adds repository
// rows, because it begins by deleting them. Two further suites reuse the fixture on PostgreSQL
// alone.
constexpr VxlTest::KeyRange kHostileNamesKeys = VxlTest::RepositoryKeys("HostileNamesTest");

// The SQL texts below write the same keys as @10 and @11, so an offset changed here must be
// changed in those texts too.
constexpr int kHostileNamesConnection = kHostileNamesKeys.Key(10);
constexpr int kHostileNamesObjectKey = kHostileNamesKeys.Key(11);
constexpr int kReferencedTarget = kHostileNamesKeys.Key(12);
constexpr int kReferenced = kHostileNamesKeys.Key(13);

// The table the hostile names aim at, with its two rows.
constexpr const char* kVictim = "vxl_v90";

// Also the base of the suite that logs in under a role of its own, which extends Arrange and
// Cleanup. Both are virtual, so PlantTables reaches the derived Cleanup when it runs in that
// suite.
class HostileNamesTest : public VxlTest::RealTargetTest {
protected:
    HostileNamesTest() : RealTargetTest(kHostileNamesKeys, kHostileNamesConnection) {}

    void Arrange() override { PlantTables(); }

    void Cleanup() override {
        // Rows are found by key, so only those of this test's own key range go. The connection row
        // is not deleted here, which is why custom statements stored once outlast each later
        // PlantTables.
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = @11");
        db->Execute("DELETE FROM vx_load_col WHERE lc_obj_key = @11");
        db->Execute("DELETE FROM vx_load_tab WHERE lt_obj_key = @11");
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key = @11");
        db->Execute("DELETE FROM vx_index_col WHERE ic_index_key = @14");
        db->Execute("DELETE FROM vx_index_header WHERE ih_index_key = @14");
        db->Execute("DELETE FROM vx_load_tab WHERE lt_obj_key = " + std::to_string(kReferenced));
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key = " + std::to_string(kReferenced));
        db->Execute("DELETE FROM vx_dbc_target WHERE dt_target_key = " + std::to_string(kReferencedTarget));
        // IF EXISTS is needed because a case may have dropped or renamed a table, or never made
        // it. The list also holds tables that appear only when an operation goes too far, such as
        // vxl_x90, or that an operation makes itself, such as wc_copy_1.
        for (const char* table : {"vxl_n90", "vxl_n90_r", "vxl_o90", "vxl_v90", "\"vxl q 90\"", "vxl_n$90",
                                  "vxl_c90", "vxl_x90", "vxl_h90", "wc_copy_1"}) {
            db->Execute(std::string("DROP TABLE IF EXISTS ") + table);
        }
        // CASCADE takes the tables inside along, so a table made in "Odd Schema" needs no drop of
        // its own. SQLite has no CREATE SCHEMA, hence the condition.
        if (IsPostgreSql()) {
            db->Execute("DROP SCHEMA IF EXISTS vxl_n90 CASCADE");
            db->Execute("DROP SCHEMA IF EXISTS \"Odd Schema\" CASCADE");
        }
    }

    // vxl_n90 with three rows, the victim with two and vxl_o90 to be renamed or moved,
    // as they were before each case. On PostgreSQL a schema vxl_n90 lets the names
    // that begin with it be taken as a schema that exists.
    void PlantTables() {
        // Starting from nothing lets the loops call this before each case. It also removes the
        // repository rows under @11, @14 and the referenced object, so a case must insert its rows
        // after this call.
        Cleanup();
        db->Execute("CREATE TABLE vxl_n90 (a integer)");
        db->Execute("INSERT INTO vxl_n90 VALUES (1)");
        db->Execute("INSERT INTO vxl_n90 VALUES (2)");
        db->Execute("INSERT INTO vxl_n90 VALUES (3)");
        db->Execute("CREATE TABLE vxl_v90 (a integer)");
        db->Execute("INSERT INTO vxl_v90 VALUES (1)");
        db->Execute("INSERT INTO vxl_v90 VALUES (2)");
        db->Execute("CREATE TABLE vxl_o90 (a integer)");
        if (IsPostgreSql()) {
            // The index is the one the RenameIndex entry tries to rename, and that entry is added
            // on PostgreSQL only.
            db->Execute("CREATE INDEX vxl_n90_ix ON vxl_n90 (a)");
            db->Execute("CREATE SCHEMA vxl_n90");
        }
    }

    // The connection's custom statements, each naming the object by its token.
    void StoreCustomStatements() {
        // FormatConnectionAttributes turns the fields into one text, and the update replaces the
        // whole stored text. The architecture of the running case therefore has to be set again
        // here, or it would be lost with the old value.
        structVxlConnectionAttributes attributes;
        attributes.odbcDsnArch = std::get<1>(GetParam());
        attributes.rowCountSql = "SELECT COUNT(1) FROM $OBJECT$";
        attributes.dropTableSql = "DROP TABLE $OBJECT$";
        attributes.truncateSql = "DELETE FROM $OBJECT$";
        attributes.dropViewSql = "DROP VIEW $OBJECT$";
        linked->meta->FormatConnectionAttributes(attributes);
        db->Execute("UPDATE vx_dbc_connect SET dc_attributes = '" + SqlQuotesDoubled(attributes.text).str() +
                    "' WHERE dc_obj_key = @10");
    }

    // The table as a target record names it: name, schema and the qualified forms.
    static structVxlObject Table(int dbType, const CString& name, const CString& schema = "") {
        // The name and schema go in exactly as given, without quoting or trimming. With name
        // vxl_o90 and schema public all three qualified forms are public.vxl_o90; without a schema
        // they equal the name.
        structVxlObject object;
        object.objKey = kHostileNamesObjectKey;
        object.objType = static_cast<int>(Orlevant::ObjectType::LoadTable);
        object.connectKey = kHostileNamesConnection;
        object.effectiveDbType = dbType;
        object.dbType = dbType;
        object.typeName = "Load Table";
        object.name = name;
        object.schema = schema;
        object.qualifiedName = schema.IsEmpty() ? name : schema + "." + name;
        object.sqlName = object.qualifiedName;
        object.schemaQualifiedName = object.qualifiedName;
        return object;
    }

    // The name is compared as a literal with what the catalog keeps, so it must be given in stored
    // form, without quotes. The count must be exactly 1: on PostgreSQL the same name in two
    // schemas would give 2 and read as not existing.
    bool Exists(const std::string& table) {
        const std::string catalog = IsPostgreSql() ? "pg_tables WHERE tablename" : "sqlite_master WHERE name";
        return db->Scalar("SELECT COUNT(*) FROM " + catalog + " = '" + table + "'") == "1";
    }

    // Here the name is SQL text, so a quoted or dotted name must be passed as a statement writes
    // it. A missing value becomes "NULL", which equals no expected count, so the comparison fails
    // instead of the call.
    std::string RowsIn(const std::string& table) {
        return db->Scalar("SELECT COUNT(*) FROM " + table).value_or("NULL");
    }

    // The refusal of the object whose name (or schema) is bad: the object named, the
    // bad text shown, the view told, nothing logged or run, both tables whole.
    ::testing::AssertionResult Refused(const structVxlObject& object, const CString& bad, const CString& text) {
        // Existence is tested before the rows are counted, so a dropped table is reported as
        // dropped and not as a table with a wrong count.
        for (const char* table : {kVictim, "vxl_n90"}) {
            if (!Exists(table)) {
                return ::testing::AssertionFailure() << table << " was dropped";
            }
        }
        if (RowsIn(kVictim) != "2" || RowsIn("vxl_n90") != "3") {
            return ::testing::AssertionFailure() << "rows were removed";
        }
        // The log must be empty, not just free of the bad name, so the caller has to empty it
        // before running the operation.
        if (!operations->statementLog.IsEmpty()) {
            return ::testing::AssertionFailure() << "logged: " << operations->statementLog.str();
        }
        // For a bad schema the sentence still carries the plain name: "Load Table vxl_n90 has a
        // name that is not an identifier of", then the database type. The bad schema shows up only
        // after the colon.
        const CString expected = object.typeName + " " + object.name +
                                 " has a name that is not an identifier of " +
                                 DatabaseTypeName(object.effectiveDbType) + ": ";
        // The text must begin with the sentence, while the bad part may stand anywhere in it. A
        // refusal with words before the sentence fails, one with words after the bad name passes.
        if (text.Find(expected) != 0 || text.Find(bad) < 0) {
            return ::testing::AssertionFailure() << "refusal text: [" << text.str() << "]";
        }
        return ::testing::AssertionSuccess();
    }
};

// One of the two parts is hostile and never both: a filled schema marks itself as the bad part,
// and BadPart relies on that.
struct HostileName {
    const char* what;
    const char* name;
    const char* schema;
};

// Each would turn a statement on vxl_n90 into one on the victim too, or into a broken one.
const HostileName kHostileNames[] = {
    {"separator tail", "vxl_n90; DROP TABLE vxl_v90; --", ""},
    {"line break", "vxl_n90;\r\nDROP TABLE vxl_v90", ""},
    {"comment opener", "vxl_v90--x", ""},
    {"comma list", "vxl_n90, vxl_v90", ""},
    {"unclosed quote", "\"vxl_v90", ""},
    {"quote with an undoubled inner quote", "\"vxl_n90\",\"vxl_v90\"", ""},
    {"separator tail in the schema", "vxl_n90", "vxl_n90; DROP TABLE vxl_v90; --"},
};

// The bad part of a hostile table: its schema when it has one, else its name.
CString BadPart(const structVxlObject& table) { return table.schema.IsEmpty() ? table.name : table.schema; }

// The database type goes into the record and so selects the kind of target the operation believes
// it works on, whichever test database the case really uses.
struct Operation {
    const char* what;
    int dbType;
    // Runs the operation on the hostile table; true when it claims success. The text
    // that must carry the refusal is written to refusal.
    std::function<bool(structVxlObject& table, CString& refusal)> run;
};

// Runs each operation with each of the seven names: 17 operations make 119 pairs on SQLite, and
// the three added ones make 140 on PostgreSQL. A new operation needs only an entry in the list, as
// long as its refusal names the table it was given.
TEST_P(HostileNamesTest, EveryOperationRefusesANameThatIsMoreThanAName) {
    StoreCustomStatements();
    // The operation is an argument of this call, so it has finished before the body reads
    // lastError. Reading the error in the same argument list instead would leave the order open.
    const auto lastError = [this](bool result, CString& refusal) {
        refusal = operations->lastError;
        return result;
    };
    // The DbCustom entries go through the statements stored above, the others through those the
    // operations build themselves. GetRowCount reports failure as -1, so its entries compare with
    // that to get a success flag.
    std::vector<Operation> operationsToTry = {
        {"DropTable", DbOther, [&](structVxlObject& t, CString& r) { return lastError(operations->DropTable(t, true), r); }},
        {"DropTable with the connection's statement", DbCustom,
         [&](structVxlObject& t, CString& r) { return lastError(operations->DropTable(t, true), r); }},
        {"TruncateTable", DbOther,
         [&](structVxlObject& t, CString& r) { return lastError(operations->TruncateTable(t, "", true), r); }},
        {"TruncateTable with the connection's statement", DbCustom,
         [&](structVxlObject& t, CString& r) { return lastError(operations->TruncateTable(t, "", true), r); }},
        {"GetRowCount", DbOther,
         [&](structVxlObject& t, CString& r) { return lastError(operations->GetRowCount(t) != -1, r); }},
        {"GetRowCount with the connection's statement", DbCustom,
         [&](structVxlObject& t, CString& r) { return lastError(operations->GetRowCount(t) != -1, r); }},
        {"CheckTableExists", DbOther,
         [&](structVxlObject& t, CString& r) { return lastError(operations->CheckTableExists(t), r); }},
        {"RenameTable to the name", DbGreenplum,
         [&](structVxlObject& t, CString& r) {
             // The source is the plain vxl_o90, so only the new name can cause the refusal.
             return lastError(operations->RenameTable(Table(DbGreenplum, "vxl_o90"), t, true), r);
         }},
        {"RenameTable from the name", DbGreenplum,
         [&](structVxlObject& t, CString& r) {
             // Here the new name is plain, so the refusal has to come from the old one.
             return lastError(operations->RenameTable(t, Table(DbGreenplum, "vxl_n90_r"), true), r);
         }},
        {"DropView with the connection's statement", DbCustom,
         [&](structVxlObject& t, CString& r) { return lastError(operations->DropView(t, true), r); }},
        // Greenplum's catalog counts take the name as a literal: on PostgreSQL these
        // went on past the existence test to their own statements.
        {"CreateTable", DbGreenplum,
         [&](structVxlObject& t, CString& r) {
             return lastError(operations->CreateTable(t, true, false, false, false, 1, false), r);
         }},
        {"RecreateTableWithData", DbGreenplum,
         [&](structVxlObject& t, CString& r) {
             return lastError(operations->RecreateTableWithData(t, true, false), r);
         }},
        {"ValidateTargetTable", DbGreenplum,
         [&](structVxlObject& t, CString& r) {
             // The change list is thrown away; only the return value and the refusal count.
             structVxlTableChangeList changes;
             return lastError(operations->ValidateTargetTable(t, changes, 0), r);
         }},
        {"ApplyObjectComments", DbGreenplum,
         [&](structVxlObject& t, CString& r) { return lastError(operations->ApplyObjectComments(t, true), r); }},
        {"ApplyComment", DbGreenplum,
         [&](structVxlObject& t, CString& r) { return lastError(operations->ApplyComment(t, "", "x", true), r); }},
        {"CreateSequence", DbGreenplum,
         [&](structVxlObject& t, CString& r) {
             // The sequence name is built on the hostile name, for example "vxl_v90--x_seq", yet
             // the refusal is still expected to name the table and show the bad part of it.
             t.qualifiedSequenceName = t.qualifiedName + "_seq";
             return lastError(operations->CreateSequence(t, true), r);
         }},
        {"DropSequence", DbGreenplum,
         [&](structVxlObject& t, CString& r) {
             t.qualifiedSequenceName = t.qualifiedName + "_seq";
             return lastError(operations->DropSequence(t, true), r);
         }},
    };
    if (IsPostgreSql()) {
        // Forms SQLite does not run, where the old statements did act on PostgreSQL.
        operationsToTry.push_back({"MoveTable into the schema", DbGreenplum, [&](structVxlObject& t, CString& r) {
                                       // Whatever part was bad becomes the destination's schema,
                                       // so a name such as "vxl_v90--x" is tried as a schema too.
                                       // MoveTable writes its refusal into the text argument, so
                                       // lastError is not read.
                                       const structVxlObject destination = Table(DbGreenplum, "vxl_o90", BadPart(t));
                                       return operations->MoveTable(Table(DbGreenplum, "vxl_o90", "public"),
                                                                    destination, true, r);
                                   }});
        operationsToTry.push_back({"VacuumTable", DbGreenplum, [&](structVxlObject& t, CString& r) {
                                       CString resultText;
                                       // VacuumTable reports through its own text argument, which
                                       // is copied to the place where the loop looks for the
                                       // refusal.
                                       const bool ran = operations->VacuumTable(t, true, true, resultText);
                                       r = resultText;
                                       return ran;
                                   }});
        operationsToTry.push_back({"RenameIndex to the name", DbGreenplum, [&](structVxlObject& t, CString& r) {
                                       // The table is plain and the index exists, so the new index
                                       // name is the only bad part, and the refusal names the
                                       // table the index belongs to.
                                       return lastError(operations->RenameIndex(Table(DbGreenplum, "vxl_n90", "public"),
                                                                                "vxl_n90_ix", BadPart(t), true),
                                                        r);
                                   }});
    }
    for (const Operation& operation : operationsToTry) {
        for (const HostileName& hostile : kHostileNames) {
            SCOPED_TRACE(std::string(operation.what) + ", " + hostile.what);
            // Each pair gets fresh tables, so damage done by one pair is reported once and does
            // not fail those after it.
            PlantTables();
            operations->statementLog.Empty();
            // The recorded calls are not cleared in this loop. Remembering the count shows whether
            // this very operation added a message, since an older one could hold the same bad
            // name.
            const std::size_t shownBefore = view.CallsOf("ShowErrorMessage").size();
            structVxlObject table = Table(operation.dbType, hostile.name, hostile.schema);
            CString refusal;
            EXPECT_FALSE(operation.run(table, refusal));
            // The move names the object whose schema it is, the index rename the table.
            const bool bySchema = std::string(operation.what).starts_with("MoveTable");
            const CString bad = BadPart(table);
            // Refused builds its sentence from this record. It is vxl_o90 for the move, vxl_n90
            // for the index rename and the hostile table itself for the rest, so an operation that
            // refuses on behalf of another object needs a branch here.
            const structVxlObject named = bySchema ? Table(operation.dbType, "vxl_o90", bad)
                                          : std::string(operation.what).starts_with("RenameIndex")
                                              ? Table(DbGreenplum, "vxl_n90", "public")
                                              : table;
            EXPECT_TRUE(Refused(named, bad, refusal));
            // The move hands its refusal back as text, and no message in the view is asked of it.
            // For the others the newest message must contain the bad part.
            if (!bySchema) {
                const std::vector<std::string> shown = view.CallsOf("ShowErrorMessage");
                EXPECT_TRUE(shown.size() > shownBefore && shown.back().find(bad.str()) != std::string::npos);
            }
        }
    }
}

// Real names in the forms a stored name takes: plain, quoted with a blank, dotted with
// its schema, with a "$" inside; none is quoted by the operations. (A doubled quote
// inside a quoted name is no longer put into a statement text.)
TEST_P(HostileNamesTest, RealNamesStillWork) {
    // Takes each name through one life: counted, found, emptied, renamed away and back, dropped
    // and looked for again. The steps build on each other, which is why most of them are fatal
    // assertions.
    StoreCustomStatements();
    // SQLite calls its primary database main, so main.vxl_n90 is a valid dotted name there, as
    // public.vxl_n90 is on PostgreSQL.
    const CString schema = IsPostgreSql() ? "public" : "main";
    // The record gets name and schema apart, while asWritten is the joined form the test's own SQL
    // uses.
    struct Name {
        const char* what;
        CString name;
        CString schema;
        std::string asWritten;
    };
    const std::vector<Name> names = {
        {"plain", "vxl_n90", "", "vxl_n90"},
        {"quoted with a blank", "\"vxl q 90\"", "", "\"vxl q 90\""},
        {"dotted", "vxl_n90", schema, schema.str() + ".vxl_n90"},
        {"with a dollar inside", "vxl_n$90", "", "vxl_n$90"},
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.what);
        PlantTables();
        // The plain and the dotted name both mean the planted vxl_n90. The other two tables must
        // be made, and filling them from vxl_n90 gives them the same three rows that the counts
        // below expect.
        if (n.asWritten != "vxl_n90" && n.asWritten.find('.') == std::string::npos) {
            db->Execute("CREATE TABLE " + n.asWritten + " (a integer)");
            db->Execute("INSERT INTO " + n.asWritten + " SELECT a FROM vxl_n90");
        }
        structVxlObject table = Table(DbOther, n.name, n.schema);
        // Both counts have to come before the truncation: one uses the built statement, the other
        // the connection's statement with its token replaced.
        EXPECT_EQ(operations->GetRowCount(table), 3) << operations->lastError.str();
        structVxlObject custom = Table(DbCustom, n.name, n.schema);
        EXPECT_EQ(operations->GetRowCount(custom), 3) << operations->lastError.str();
        ASSERT_TRUE(operations->CheckTableExists(table)) << operations->lastError.str();
        EXPECT_EQ(table.existsInTarget, 1);
        // The custom record makes this run the stored DELETE statement, which works on SQLite as
        // well.
        ASSERT_TRUE(operations->TruncateTable(custom, "", true)) << operations->lastError.str();
        EXPECT_EQ(RowsIn(n.asWritten), "0");

        // Renamed away and back under a quoted name, then dropped.
        const structVxlObject renamed = Table(DbGreenplum, "\"vxl \"\"r\"\" 90\"");
        // The doubled quotes stand for single ones inside the identifier, so the table is called
        // vxl "r" 90 in between. The records for the new name and for the way back carry no
        // schema, so the default one is used.
        ASSERT_TRUE(operations->RenameTable(Table(DbGreenplum, n.name, n.schema), renamed, true))
            << operations->lastError.str();
        // Finding 0 rows under the new name shows that it is the emptied table that was renamed.
        EXPECT_EQ(RowsIn("\"vxl \"\"r\"\" 90\""), "0");
        ASSERT_TRUE(operations->RenameTable(renamed, Table(DbGreenplum, n.name), true)) << operations->lastError.str();
        // The record still says that the table exists, from the check above; the drop must set
        // that back to 0.
        ASSERT_TRUE(operations->DropTable(table, true)) << operations->lastError.str();
        EXPECT_EQ(table.existsInTarget, 0);
        // A new record makes the check ask the database, where reusing the old one would only
        // repeat the flag the drop has set.
        structVxlObject gone = Table(DbOther, n.name, n.schema);
        ASSERT_TRUE(operations->CheckTableExists(gone));
        EXPECT_EQ(gone.existsInTarget, 0);
        EXPECT_EQ(RowsIn(kVictim), "2");
    }
    // The view is not cleared between the names, so this covers all four of them at once.
    EXPECT_TRUE(view.CallsOf("ShowErrorMessage").empty());
}

// A text that names, by [TABLEOWNER], an object whose stored schema cannot be used
// fails with that refusal and runs nothing: left as written, the reference is a
// quoted name or a string the target takes as it stands.
TEST_P(HostileNamesTest, TextNamingARefusedObjectRunsNothing) {
    const std::string reference = "[TABLEOWNER].[vxl_ref90]";
    // The reference stands inside a string literal. Left unreplaced, it would compare as a
    // non-empty text, the condition would hold for each row, and the victim would lose both rows;
    // the count below would show it.
    const std::string text = "DELETE FROM vxl_v90 WHERE '" + reference + "' <> ''";
    // PostgreSQL's repository keeps no schema that long: there the schema would end the statement.
    const std::string schema = IsPostgreSql() ? "x; DELETE FROM vxl_v90" : std::string(1025, 's');
    // The two databases refuse for different reasons. On PostgreSQL the schema holds a semicolon;
    // on SQLite it has 1025 characters, one more than the 1024 the message allows.
    const CString refusal =
        (IsPostgreSql() ? "Qualified name of object " + std::to_string(kReferenced) +
                              " holds a statement separator (;); it is never put into a statement."
                        : "Unable to locate the object named in " + reference + ". Target schema of object " +
                              std::to_string(kReferenced) + " is too long; maximum allowed length is 1024.")
            .c_str();
    // The schema reaches the reference in two steps: the object row inserted next carries the name
    // vxl_ref90 and points by its target key to this row, which holds the schema.
    db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_database, dt_schema) VALUES (" +
                std::to_string(kReferencedTarget) + ", " + std::to_string(kHostileNamesConnection) +
                ", 'referenced', 'refdb', '" + schema + "')");
    db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (" +
                std::to_string(kReferenced) + ", 'vxl_ref90', " +
                std::to_string(static_cast<int>(Orlevant::ObjectType::LoadTable)) + ", " +
                std::to_string(kReferencedTarget) + ")");
    db->Execute("INSERT INTO vx_load_tab (lt_obj_key) VALUES (" + std::to_string(kReferenced) + ")");
    // The same text goes into the three statements the DbCustom cases use, replacing any
    // attributes the connection had.
    structVxlConnectionAttributes attributes;
    attributes.odbcDsnArch = std::get<1>(GetParam());
    attributes.dropTableSql = text.c_str();
    attributes.truncateSql = text.c_str();
    attributes.dropViewSql = text.c_str();
    linked->meta->FormatConnectionAttributes(attributes);
    db->Execute("UPDATE vx_dbc_connect SET dc_attributes = '" + SqlQuotesDoubled(attributes.text).str() +
                "' WHERE dc_obj_key = @10");
    // Stored under the key that Table puts into its records, so the CreateTable case finds it as
    // the object's own statement.
    ASSERT_TRUE(linked->meta->SetTableAttribute(kHostileNamesObjectKey, RequestTargetText, text.c_str()))
        << linked->meta->lastError.str();
    structVxlViewInfo definition;
    definition.completeStatement = 1;
    definition.definition = text.c_str();

    // The exists field becomes the record's existsInTarget before the run: set for the operations
    // that act on an existing object, clear for creation and the free block.
    struct TextCase {
        const char* what;
        int dbType;
        bool exists;
        std::function<bool(structVxlObject& object)> run;
    };
    const TextCase cases[] = {
        {"DropTable with the connection's statement", DbCustom, true,
         [&](structVxlObject& t) { return operations->DropTable(t, true); }},
        {"TruncateTable with the connection's statement", DbCustom, true,
         [&](structVxlObject& t) { return operations->TruncateTable(t, "", true); }},
        {"DropView with the connection's statement", DbCustom, true,
         [&](structVxlObject& t) { return operations->DropView(t, true); }},
        {"CreateTable with the stored statement", DbOther, false,
         [&](structVxlObject& t) { return operations->CreateTable(t, true, false, false, true, 1, false); }},
        {"ExecuteSqlBlock", DbOther, false,
         [&](structVxlObject& t) {
             return operations->ExecuteSqlBlock(kHostileNamesConnection, t, text.c_str(), nullptr, false);
         }},
        {"CreateView with the stored definition", DbOther, false,
         [&](structVxlObject& t) { return operations->CreateView(t, definition, true, false, true); }},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        operations->statementLog.Empty();
        view.calls.clear();
        // The victim is refilled by hand because PlantTables would also delete the referenced
        // object's rows and the stored statement, and the later cases would then have nothing to
        // refuse.
        db->Execute("DELETE FROM vxl_v90");
        db->Execute("INSERT INTO vxl_v90 VALUES (1)");
        db->Execute("INSERT INTO vxl_v90 VALUES (2)");
        // No table vxl_c90 is planted; the record alone claims that it exists. That is enough, as
        // the refusal has to come before the database is asked to act on it.
        structVxlObject object = Table(c.dbType, "vxl_c90");
        object.existsInTarget = c.exists ? 1 : 0;
        EXPECT_FALSE(c.run(object));
        EXPECT_EQ(operations->lastError, refusal);
        EXPECT_EQ(RowsIn(kVictim), "2");
        // The log is searched for the reference and not required to be empty, unlike in the tests
        // where the name itself is refused.
        EXPECT_EQ(operations->statementLog.Find(reference.c_str()), -1) << operations->statementLog.str();
        EXPECT_FALSE(view.CallsOf("ShowErrorMessage").empty());
    }
}

// The test databases a case runs on: Greenplum's and ParAccel's catalogs and
// statements are PostgreSQL's, and the Other type validates on SQLite.
enum class RunsOn { Both, PostgreSql, Sqlite };

// The run member gets the operations as an argument, because the functions defined in the test
// capture nothing.
struct ColumnCase {
    const char* what;
    int dbType;
    RunsOn runsOn;
    // The hostile name: a repository column, or else the index's column.
    const char* column;
    // When set, the repository column is plain and only the index row carries the hostile text, so
    // the index is the only way it can reach a statement.
    bool inIndex;
    // vxl_n90 has the hostile column too, beside a, and the copy is made by a stored
    // statement: the copy statement alone then carries the name.
    bool tableHasIt;
    std::function<bool(TargetOperations& operations, structVxlObject& table)> run;
};

// A column name is put into the statements of creation, re-creation (its copy),
// alteration and index creation as it stands: each of these would drop the victim
// (the copy after taking one row of the three) or, for an alteration, be offered. Every one is refused before a statement is built,
// naming the object and the column.
TEST_P(HostileNamesTest, HostileColumnNamesAreRefusedBeforeAnyStatement) {
    // Put where a column name belongs, it completes one CREATE TABLE, drops the victim and opens a
    // second one: "(a integer); DROP TABLE vxl_v90; CREATE TABLE vxl_x90 (b integer)". The rest of
    // the original statement closes the second, so nothing would fail to parse.
    const char* const created = "a integer); DROP TABLE vxl_v90; CREATE TABLE vxl_x90 (b";
    // In a column list this closes the parenthesis and supplies its own SELECT 1, so the copy
    // would take a single row; the trailing comment marks swallow what is left of the statement.
    const char* const copied = "a) SELECT 1; DROP TABLE vxl_v90; --";
    // Inside the parentheses of CREATE INDEX it closes the list after a valid column, and the
    // remaining parenthesis disappears behind the comment marks.
    const char* const indexed = "a); DROP TABLE vxl_v90; --";
    // The record is renamed to a table that does not exist, so creation is not stopped by the
    // planted vxl_n90. The key stays the same, so the repository columns are still found. The
    // changed name is what the expected message must contain afterwards.
    const auto create = [](TargetOperations& o, structVxlObject& t) {
        t.name = t.qualifiedName = t.sqlName = t.schemaQualifiedName = "vxl_c90";
        return o.CreateTable(t, true, false, false, false, 1, false);
    };
    const auto recreate = [](TargetOperations& o, structVxlObject& t) { return o.RecreateTableWithData(t, true, false); };
    const auto index = [](TargetOperations& o, structVxlObject& t) {
        return o.CreateIndex(t, kHostileNamesKeys.Key(14), true);
    };
    const auto validate = [](TargetOperations& o, structVxlObject& t) {
        structVxlTableChangeList changes;
        return o.ValidateTargetTable(t, changes, 0);
    };
    const std::vector<ColumnCase> cases = {
        {"creation", DbOther, RunsOn::Both, created, false, false, create},
        {"creation on Greenplum", DbGreenplum, RunsOn::PostgreSql, created, false, false, create},
        {"re-creation's copy", DbOther, RunsOn::Both, copied, false, true, recreate},
        {"re-creation's copy on Greenplum", DbGreenplum, RunsOn::PostgreSql, copied, false, true, recreate},
        {"alteration", DbOther, RunsOn::Sqlite, copied, false, false, validate},
        {"alteration on ParAccel", DbParAccel, RunsOn::PostgreSql, copied, false, false, validate},
        {"index", DbOther, RunsOn::Both, indexed, true, false, index},
        {"index on Greenplum", DbGreenplum, RunsOn::PostgreSql, indexed, true, false, index},
    };
    for (const ColumnCase& c : cases) {
        // A case for the other database is passed over without a message, so the run shows no sign
        // of it.
        if ((c.runsOn == RunsOn::PostgreSql && !IsPostgreSql()) || (c.runsOn == RunsOn::Sqlite && IsPostgreSql())) {
            continue;
        }
        SCOPED_TRACE(c.what);
        // A failed assertion ends its own case only.
        [&] {
            // Must come before the rows are inserted below, since it deletes whatever the previous
            // case stored under the same keys.
            PlantTables();
            view.calls.clear();
            operations->statementLog.Empty();
            // Quoted, the hostile text is a legal column name. The texts hold no double quote
            // themselves, so nothing in them needs doubling.
            const std::string quoted = "\"" + std::string(c.column) + "\"";
            std::string columns = "a";
            if (c.tableHasIt) {
                // The new table is filled from vxl_n90 before that one is dropped, and only then
                // can it take over the name. Its three rows keep the count at the end valid for
                // this case as well.
                db->Execute("CREATE TABLE vxl_h90 (" + quoted + " integer, a integer)");
                db->Execute("INSERT INTO vxl_h90 SELECT a, a FROM vxl_n90");
                db->Execute("DROP TABLE vxl_n90");
                db->Execute("ALTER TABLE vxl_h90 RENAME TO vxl_n90");
                // With this statement stored, the new table is created with the hostile column
                // properly quoted. Without it, creation would be refused first and the copy would
                // go untested.
                ASSERT_TRUE(linked->meta->SetTableAttribute(
                    kHostileNamesObjectKey, RequestTargetText,
                    ("CREATE TABLE $OBJECT$ (" + quoted + " integer, a integer)").c_str()));
            }
            db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@11, 'vxl_n90', 8)");
            db->Execute("INSERT INTO vx_load_tab (lt_obj_key) VALUES (@11)");
            // The first column holds the hostile name, or a in an index case, and the second is a
            // plain a. SqlTextLiteral makes the text a literal, so the repository stores it
            // unchanged.
            db->Execute("INSERT INTO vx_load_col (lc_col_key, lc_obj_key, lc_order, lc_col_name, lc_data_type, "
                        "lc_nulls_flag) VALUES (@11, @11, 1, " +
                        SqlTextLiteral(c.inIndex ? "a" : c.column).str() + ", 'integer', 'Y'), (@12, @11, 2, 'a', "
                        "'integer', 'Y')");
            // The key is the one the index function passes to CreateIndex. The row is stored in
            // the other cases too, there with the plain column a, so that it gives no cause for a
            // refusal.
            VxlTest::IndexRow indexRow;
            indexRow.key = kHostileNamesKeys.Key(14);
            indexRow.ownerKey = kHostileNamesObjectKey;
            indexRow.name = "vxl_i90";
            indexRow.columns = {c.inIndex ? c.column : "a"};
            VxlTest::InsertIndexRow(*db, indexRow);
            structVxlObject table = Table(c.dbType, "vxl_n90", IsPostgreSql() ? "public" : "");
            table.loaded = true;
            table.terminator = ";";

            EXPECT_FALSE(c.run(*operations, table));
            // Built after the run on purpose: the creation function has changed the name by then,
            // so its message says vxl_c90 where the others say vxl_n90.
            const CString expected = "Load Table " + table.name + " has a column whose name is not an identifier of " +
                                     DatabaseTypeName(c.dbType) + ": " + c.column;
            EXPECT_EQ(operations->lastError, expected);
            // The calls were cleared at the start of the case, so this demands exactly one message
            // with the same words as lastError.
            EXPECT_EQ(view.CallsOf("ShowErrorMessage"), std::vector<std::string>{expected.str()});
            // Fatal, because counting the rows of a table that is gone would only add a second,
            // less clear failure.
            ASSERT_TRUE(Exists(kVictim));
            ASSERT_TRUE(Exists("vxl_n90"));
            EXPECT_EQ(RowsIn(kVictim), "2");
            EXPECT_EQ(RowsIn("vxl_n90"), "3");
            // Each name tells how far a failed refusal got: vxl_c90 is the creation itself,
            // vxl_x90 the tail of the hostile column, and wc_copy_1 the copy made during
            // re-creation.
            for (const char* made : {"vxl_c90", "vxl_x90", "wc_copy_1"}) {
                EXPECT_FALSE(Exists(made)) << made;
            }
            EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
        }();
    }
}

// Blanks after a stored schema are not part of the name: the statements use it
// without them, and so does the test of the name.
TEST_P(HostileNamesTest, TrailingBlanksOfASchemaAreNotPartOfTheName) {
    const CString schema = IsPostgreSql() ? "public" : "main";
    const auto padded = [&](int dbType) {
        structVxlObject table = Table(dbType, "vxl_n90", schema);
        // Only the schema field is padded. The qualified forms were built from the clean schema,
        // so they still read public.vxl_n90, and the test turns on how the operations treat the
        // field alone.
        table.schema = schema + "   ";
        return table;
    };
    PlantTables();
    structVxlObject other = padded(DbOther);
    EXPECT_EQ(operations->GetRowCount(other), 3) << operations->lastError.str();
    ASSERT_TRUE(operations->CheckTableExists(other)) << operations->lastError.str();
    EXPECT_EQ(other.existsInTarget, 1);
    // The Greenplum record needs PostgreSQL's catalogs. Its truncation comes last, since both
    // counts of 3 need the rows.
    if (IsPostgreSql()) {
        structVxlObject greenplum = padded(DbGreenplum);
        ASSERT_TRUE(operations->CheckTableExists(greenplum)) << operations->lastError.str();
        EXPECT_EQ(greenplum.existsInTarget, 1);
        EXPECT_EQ(operations->GetRowCount(greenplum), 3) << operations->lastError.str();
        ASSERT_TRUE(operations->TruncateTable(greenplum, "", true)) << operations->lastError.str();
        EXPECT_EQ(RowsIn("vxl_n90"), "0");
    }
    EXPECT_TRUE(view.CallsOf("ShowErrorMessage").empty());
}

// Names the catalogs of the PostgreSQL family keep in another form than they are
// written: quoted ones without their quotes and with their letters as written, a
// plain one with letters beyond ASCII, which PostgreSQL does not fold.
using CatalogNamesOnPostgreSqlTest = HostileNamesTest;

// The two forms differ by PostgreSQL's rules: "odd""quote" loses its outer quotes and the doubling
// and is kept as odd"quote, while the unquoted Vxl_Caps90 is folded to vxl_caps90.
struct CatalogName {
    const char* what;
    // As a statement writes it, and as pg_class keeps it.
    const char* name;
    const char* stored;
    const char* schema;
};

TEST_P(CatalogNamesOnPostgreSqlTest, TablesAreFoundCountedRecreatedAndDroppedByTheirWrittenNames) {
    const CatalogName names[] = {
        {"mixed case", "\"Mixed Case\"", "Mixed Case", "public"},
        {"a doubled quote", "\"odd\"\"quote\"", "odd\"quote", "public"},
        {"a digit first", "\"1st_table\"", "1st_table", "public"},
        {"a single quote", "\"it's\"", "it's", "public"},
        {"plain with letters beyond ASCII", "t\xC3\xABst_\xC3\xBC", "t\xC3\xABst_\xC3\xBC", "public"},
        {"plain with capitals", "Vxl_Caps90", "vxl_caps90", "public"},
        {"in a quoted schema", "\"Mixed Case\"", "Mixed Case", "\"Odd Schema\""},
    };
    // Looks through the relations of all schemas by the stored name, so 0 means that no table,
    // index or view of that name is left. A query without a value gives an empty text, which
    // matches neither count.
    const auto stored = [this](const char* table) {
        return db->Scalar("SELECT COUNT(*) FROM pg_class WHERE relname = " + SqlTextLiteral(table).str()).value_or("");
    };
    for (const CatalogName& n : names) {
        SCOPED_TRACE(n.what);
        PlantTables();
        view.calls.clear();
        // PlantTables has just dropped this schema with its contents, so creating it again in each
        // round does not collide.
        db->Execute("CREATE SCHEMA \"Odd Schema\"");
        const std::string written = std::string(n.schema) + "." + n.name;
        db->Execute("CREATE TABLE " + written + " (a integer)");
        db->Execute("INSERT INTO " + written + " SELECT a FROM vxl_n90");
        // Re-creation reads the object from the repository, so it needs the object, its load table
        // row and one column, a, which matches the table made above.
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@11, 'vxl_n90', 8)");
        db->Execute("INSERT INTO vx_load_tab (lt_obj_key) VALUES (@11)");
        db->Execute("INSERT INTO vx_load_col (lc_col_key, lc_obj_key, lc_order, lc_col_name, lc_data_type, "
                    "lc_nulls_flag) VALUES (@11, @11, 1, 'a', 'integer', 'Y')");
        ASSERT_TRUE(linked->meta->SetTableAttribute(kHostileNamesObjectKey, RequestTargetText,
                                                    "CREATE TABLE $OBJECT$ (a integer)"));
        // Each operation gets a new record, so a flag set by one, such as existsInTarget, cannot
        // help the next.
        const auto table = [&n] {
            structVxlObject object = Table(DbGreenplum, n.name, n.schema);
            object.loaded = true;
            object.terminator = ";";
            return object;
        };

        structVxlObject found = table();
        ASSERT_TRUE(operations->CheckTableExists(found)) << operations->lastError.str();
        EXPECT_EQ(found.existsInTarget, 1);
        EXPECT_EQ(operations->GetRowCount(table()), 3) << operations->lastError.str();
        // The three rows must survive the way through the copy, and the copy must be gone
        // afterwards; a name mangled on the way would lose the rows or leave wc_copy_1 behind.
        EXPECT_TRUE(operations->RecreateTableWithData(table(), true, false)) << operations->lastError.str();
        EXPECT_EQ(RowsIn(written), "3");
        EXPECT_EQ(stored("wc_copy_1"), "0");
        structVxlObject dropped = table();
        ASSERT_TRUE(operations->DropTable(dropped, true)) << operations->lastError.str();
        EXPECT_EQ(operations->lastError, "");
        // The catalog is asked for the stored form. Asking for the written form would give 0 for a
        // quoted name even if the drop had done nothing.
        EXPECT_EQ(stored(n.stored), "0");
        structVxlObject gone = table();
        ASSERT_TRUE(operations->CheckTableExists(gone)) << operations->lastError.str();
        EXPECT_EQ(gone.existsInTarget, 0);
        EXPECT_TRUE(view.CallsOf("ShowErrorMessage").empty());
        // The written names are not in Cleanup's list, so a table that outlived a non-fatal
        // failure is removed here before the next round.
        db->Execute("DROP TABLE IF EXISTS " + written);
    }
}

// The catalog queries on a server that reads backslash escapes in its literals
// (standard_conforming_strings off, as older servers of the PostgreSQL family have
// it), reached as a role of its own that has the setting: a backslash or a quote in
// a name stays a character of the name.
class CatalogValuesOnPostgreSqlTest : public HostileNamesTest {
protected:
    // One role per architecture: the two run at the same time.
    std::string Role() const {
        // Roles belong to the whole PostgreSQL cluster and not to one database, so the name has to
        // be distinct beyond this test's database as well as between the architectures.
        return VxlTest::ClusterWideName(std::get<1>(GetParam()) == Orlevant::OdbcArchitecture::Bits64 ? "vxl_nsc90_64"
                                                                                                       : "vxl_nsc90_32");
    }
    // Derived from the role, so the role, the connection row and the direct login of the test
    // agree without storing it.
    std::string Password() const { return Role() + "_pw"; }

    void Arrange() override {
        // Must come before the role is created: the base plants its tables, which runs this
        // class's Cleanup, and that drops the role. For the same reason a test of this suite must
        // not call PlantTables again.
        HostileNamesTest::Arrange();
        const std::string owner = Orlevant::Utf16ToUtf8(std::get<0>(GetParam()).user);
        // Membership in the owner's role gives the new one the owner's rights on the planted
        // tables; without it the operations would fail for lack of permission.
        db->Execute("CREATE ROLE " + Role() + " LOGIN PASSWORD '" + Password() + "' IN ROLE " + owner);
        // A role's setting takes effect when a session starts, so it has to be in place before the
        // operations log in. The db handle keeps the owner's session and is not affected.
        db->Execute("ALTER ROLE " + Role() + " SET standard_conforming_strings = off");
        // From here on the operations log in as the new role, while the test's own checks through
        // db still run as the owner.
        db->Execute("UPDATE vx_dbc_connect SET dc_extract_userid = '" + Role() + "', dc_extract_pwd = '" + Password() +
                    "' WHERE dc_obj_key = @10");
        // The C++ escape leaves one backslash, so the table is called vxl_b90\s. The column with a
        // blank and capitals shows whether column names come back in written form.
        db->Execute("CREATE TABLE public.\"vxl_b90\\s\" (a integer, \"Order Date\" date)");
    }

    void Cleanup() override {
        HostileNamesTest::Cleanup();
        db->Execute("DROP TABLE IF EXISTS public.\"vxl_b90\\s\"");
        db->Execute("DROP ROLE IF EXISTS " + Role());
    }

    static std::vector<std::string> Names(const structVxlColumnList& columns) {
        std::vector<std::string> names;
        // The list is filled from index 1, so the loop runs up to and including count.
        for (int i = 1; i <= columns.count; ++i) {
            names.push_back(columns.columns[i].colName.str());
        }
        return names;
    }
};

TEST_P(CatalogValuesOnPostgreSqlTest, NamesStayNamesWhereTheServerReadsBackslashEscapes) {
    VxlTest::TestDataSource asRole = std::get<0>(GetParam());
    asRole.user = Orlevant::Utf8ToUtf16(Role());
    asRole.password = Orlevant::Utf8ToUtf16(Password());
    // Confirms that the role really has the setting. With it on, a backslash would be an ordinary
    // character and the cases below would pass without testing anything.
    ASSERT_EQ(VxlTest::DirectConnection(asRole).Scalar("SHOW standard_conforming_strings"), "off");
    // With only its quote doubled, the first name would read vxl_x90\''; DROP TABLE and so on: the
    // server takes \' as a quote character, the next quote ends the literal, and the rest runs as
    // a statement. In the last name \s would be read as a plain s, so the table would not be
    // found.
    const struct {
        const char* what;
        const char* name;
        int exists;
        std::vector<std::string> columns;
    } cases[] = {
        {"a quote after a backslash ends no value", "\"vxl_x90\\'; DROP TABLE public.vxl_v90; --\"", 0, {}},
        {"nor adds a condition", "\"vxl_none90\\' OR 1=1 --\"", 0, {}},
        {"a backslash is a character of the name", "\"vxl_b90\\s\"", 1, {"\"a\"", "\"Order Date\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto table = [&c](int dbType) {
            structVxlObject object = Table(dbType, c.name, "public");
            object.loaded = true;
            object.terminator = ";";
            return object;
        };
        structVxlObject tested = table(DbGreenplum);
        ASSERT_TRUE(operations->CheckTableExists(tested)) << operations->lastError.str();
        EXPECT_EQ(tested.existsInTarget, c.exists);
        auto columns = MakeColumnList();
        structVxlObject read = table(DbParAccel);
        // The read must succeed for the names that do not exist too, and then give an empty list;
        // an error here would mean that the query itself was broken by the name.
        ASSERT_TRUE(operations->GetDatabaseColumns(read, *columns)) << operations->lastError.str();
        // Names come back as a statement would write them, so even the plain a is expected in
        // quotes.
        EXPECT_EQ(Names(*columns), c.columns);
        structVxlStorage storage;
        structVxlObject stored = table(DbParAccel);
        // Unlike the column read, the storage read is expected to fail when the table does not
        // exist.
        EXPECT_EQ(operations->GetTargetTableStorage(stored, storage), c.exists == 1) << operations->lastError.str();
        ASSERT_TRUE(Exists(kVictim));
        EXPECT_EQ(RowsIn(kVictim), "2");
    }
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, HostileNamesTest, VxlTest::EverySourceAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);
// The suite name is an alias of HostileNamesTest, but googletest registers tests under the name
// written in TEST_P. These tests therefore need an instantiation of their own, and that is what
// keeps them off SQLite.
INSTANTIATE_TEST_SUITE_P(PostgreSql, CatalogNamesOnPostgreSqlTest, VxlTest::PostgreSqlAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);
// Roles and the server setting exist on PostgreSQL only, so this suite runs there once per
// architecture.
INSTANTIATE_TEST_SUITE_P(PostgreSql, CatalogValuesOnPostgreSqlTest, VxlTest::PostgreSqlAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);

}  // namespace

