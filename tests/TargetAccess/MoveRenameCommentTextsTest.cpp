// Rename, move, comment and sequence statements for target types we cannot run, on a scripted target.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CStringBytes.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "GoldenTexts.h"
#include "TargetTestFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlObject.h"

namespace {

using enum Orlevant::ObjectType;

// The data warehouse (connection key 0) is the scripted target.
class MoveRenameCommentTextsTest : public ::testing::Test, protected VxlTest::ScriptedWarehouse {
protected:
    // Builds an object whose schema holds an apostrophe, so a statement or message made from it
    // shows how the quote is handled. Everything shares key 8290, and two objects differ only in
    // what the test changes afterwards. The schema stands unquoted here, which suits messages and
    // bound parameters; tests that compare statement texts with this schema use InQuotedSchema.
    static structVxlObject Object(int dbType, const char* name, Orlevant::ObjectType objectType = FactTable) {
        structVxlObject object;
        object.objKey = 8290;
        object.objType = static_cast<int>(objectType);
        object.effectiveDbType = dbType;
        // Oracle's statements end without a semicolon, so the expected texts show "' {VX_EOS}" for
        // Oracle where other types have "' ;{VX_EOS}".
        object.terminator = dbType == DbOracle ? "" : ";";
        object.name = name;
        object.database = "db";
        object.schema = "s'1";
        // For "sales" this gives db.s'1.sales, the form the refusals of MoveTable quote, while
        // sqlName stays without the database: s'1.sales.
        object.qualifiedName = CString("db.s'1.") + name;
        object.sqlName = CString("s'1.") + name;
        object.schemaQualifiedName = object.sqlName;
        // The bare sequence name carries no schema: "sales" gives sales_seq, which is what the
        // messages about sequences show.
        object.sequenceName = CString(name) + "_seq";
        object.qualifiedSequenceName = object.sqlName + "_seq";
        return object;
    }

    // The object in the schema s'1, whose name can only be written quoted: in back
    // quotes on Hive, in double quotes elsewhere.
    static structVxlObject InQuotedSchema(int dbType, const char* name, Orlevant::ObjectType objectType = FactTable) {
        // Object has already built its names from the unquoted schema, so each name that contains
        // the schema has to be built again here. A new schema-dependent field in Object needs the
        // same, or it keeps the unquoted form. The database and the bare sequence name stay as
        // they are.
        structVxlObject object = Object(dbType, name, objectType);
        // Set before the names below, which are put together from it: "sales" becomes `s'1`.sales
        // on Hive and "s'1".sales elsewhere.
        object.schema = dbType == DbHive ? "`s'1`" : "\"s'1\"";
        object.qualifiedName = "db." + object.schema + "." + name;
        object.sqlName = object.schema + "." + name;
        object.schemaQualifiedName = object.sqlName;
        object.qualifiedSequenceName = object.sqlName + "_seq";
        return object;
    }

    // Scripts a driver error for one statement. The operations decide by the native error number,
    // so the same call can end as success or failure depending on it: 955 and 1031 do so for
    // CREATE SEQUENCE.
    static VxlTest::ScriptedAnswer Failure(const char* state, SQLINTEGER native, const char* message) {
        VxlTest::ScriptedAnswer answer;
        answer.result = SQL_ERROR;
        answer.sqlState = state;
        answer.nativeError = native;
        answer.message = message;
        // Given once only, so that a later answer for the same text, or a repeated statement, is
        // not met by this error again.
        answer.times = 1;
        return answer;
    }
};

// A type added here needs its own RenameAndMove.sql, Comments.sql and Sequences.sql in its golden
// folder. Greenplum, Custom and Tabular are not in the list; other tests below cover parts of
// them.
const int kGoldenTypes[] = {DbSqlServer, DbDb2, DbTeradata, DbOracle, DbNetezza, DbHive, DbParAccel, DbPdw, DbOther};

// Everything is only logged: the golden files hold each type's statements.
TEST_F(MoveRenameCommentTextsTest, StatementsPerTypeMatchTheGoldenTexts) {
    for (const int dbType : kGoldenTypes) {
        SCOPED_TRACE(VxlTest::GoldenFolder(dbType));
        // The log grows with each call, so it is emptied before each group; otherwise a golden
        // file would also have to hold the statements of the group or type before it.
        operations->statementLog.Empty();
        const structVxlObject renamed = InQuotedSchema(dbType, "sales");
        EXPECT_TRUE(operations->RenameTable(renamed, InQuotedSchema(dbType, "sales_new"), false));
        EXPECT_TRUE(operations->RenameTable(InQuotedSchema(dbType, "sales_v", View), InQuotedSchema(dbType, "sales_v2", View),
                                            false));
        // Only the schema field changes. The names derived from it still say s'1, so a new schema
        // in the logged move can only come from the field itself.
        structVxlObject moved = renamed;
        moved.schema = "s2";
        CString message;
        // The result is not checked because it depends on the type: Teradata, for one, refuses.
        // Its golden file then holds the renames alone.
        operations->MoveTable(renamed, moved, false, message);  // refused moves log nothing
        EXPECT_TRUE(VxlTest::MatchesGolden(dbType, "RenameAndMove.sql", VxlTest::LogAsLines(operations->statementLog)));

        const structVxlObject table = InQuotedSchema(dbType, "sales");
        const structVxlObject viewObject = InQuotedSchema(dbType, "sales_v", View);

        operations->statementLog.Empty();
        // ApplyComment returns false for Hive, so the expectations would fail there. The
        // comparison after the block still runs for Hive, with an empty log.
        if (dbType != DbHive) {
            // An empty second argument comments the object itself, a name there comments that
            // column. The apostrophe in each text must come out doubled or otherwise kept inside
            // the literal.
            EXPECT_TRUE(operations->ApplyComment(table, "", "it's the table", false));
            EXPECT_TRUE(operations->ApplyComment(table, "amount", "it's a column", false));
            EXPECT_TRUE(operations->ApplyComment(viewObject, "", "it's the view", false));
        }
        EXPECT_TRUE(VxlTest::MatchesGolden(dbType, "Comments.sql", VxlTest::LogAsLines(operations->statementLog)));

        operations->statementLog.Empty();
        EXPECT_TRUE(operations->CreateSequence(table, false));
        EXPECT_TRUE(operations->DropSequence(table, false));
        EXPECT_TRUE(VxlTest::MatchesGolden(dbType, "Sequences.sql", VxlTest::LogAsLines(operations->statementLog)));
    }
    // The log shows what would be run, SqlWith what reached the scripted driver. Asked after the
    // loop, these cover all types at once: with false as the last argument nothing may be sent.
    EXPECT_TRUE(SqlWith("SEQUENCE").empty());
    EXPECT_TRUE(SqlWith("RENAME").empty());
}

// A comment is a literal of the statement: where the type's literals read backslash
// escapes (Netezza always, the PostgreSQL family while standard_conforming_strings
// is off), a backslash before a quote or at the end would otherwise end it early; the
// PostgreSQL family takes a dollar quote, which no setting reaches into, with a tag
// the text does not hold; SQL Server drops a backslash before a line end with it.
TEST_F(MoveRenameCommentTextsTest, CommentsWithBackslashesStayOneLiteral) {
    const CString comment = "c\\'; DROP TABLE victim; --\\";
    // Three backslashes matter here: one before CR LF, one before a lone LF, and one at the end
    // with no line end after it.
    const CString lines = "C:\\dir\\\r\nnext\\\nlast\\";
    // Netezza doubles backslash and quote, so c\' becomes c\\''; DB2 doubles the quote alone. The
    // text a$vxl shows why the tag is checked together with its closing delimiter: a$vxl followed
    // by $vxl$ would already close after the a, so $vxl1$ is taken. SQL Server writes backslash
    // and line end twice: T-SQL drops the second backslash with the first line end, which leaves
    // one of each. The last backslash has no line end after it and stays single.
    const struct {
        int dbType;
        CString comment;
        const char* statement;
    } cases[] = {
        {DbNetezza, comment, "COMMENT ON TABLE \"s'1\".sales IS 'c\\\\''; DROP TABLE victim; --\\\\' ;{VX_EOS}"},
        {DbGreenplum, comment, "COMMENT ON TABLE \"s'1\".sales IS $vxl$c\\'; DROP TABLE victim; --\\$vxl$ ;{VX_EOS}"},
        {DbParAccel, comment, "COMMENT ON TABLE \"s'1\".sales IS $vxl$c\\'; DROP TABLE victim; --\\$vxl$ ;{VX_EOS}"},
        {DbDb2, comment, "COMMENT ON TABLE \"s'1\".sales IS 'c\\''; DROP TABLE victim; --\\' ;{VX_EOS}"},
        // The tag is one the text does not hold after a dollar sign, nor makes with the closing one.
        {DbGreenplum, "$$ $vxl$ $vx", "COMMENT ON TABLE \"s'1\".sales IS $vxl1$$$ $vxl$ $vx$vxl1$ ;{VX_EOS}"},
        {DbGreenplum, "a$vxl", "COMMENT ON TABLE \"s'1\".sales IS $vxl1$a$vxl$vxl1$ ;{VX_EOS}"},
        {DbOracle, lines, "COMMENT ON TABLE \"s'1\".sales IS 'C:\\dir\\\r\nnext\\\nlast\\' {VX_EOS}"},
        {DbSqlServer, lines,
         "EXECUTE sp_addextendedproperty N'Comment', N'C:\\dir\\\\\r\n\r\nnext\\\\\n\nlast\\' , N'schema' , "
         "N's''1', N'table' ,N'sales';{VX_EOS}"},
    };
    for (const auto& c : cases) {
        // Several cases share a type, so the trace names the comment as well.
        SCOPED_TRACE(VxlTest::GoldenFolder(c.dbType) + ": " + c.comment.str());
        operations->statementLog.Empty();
        EXPECT_TRUE(operations->ApplyComment(InQuotedSchema(c.dbType, "sales"), "", c.comment, false));
        // The whole log is compared, which also proves that the text stayed within a single
        // statement.
        EXPECT_EQ(operations->statementLog, c.statement);
    }
    EXPECT_TRUE(SqlWith("COMMENT").empty());
}

// A NUL ends the statement for every driver: the comment is refused, and nothing is
// written or logged, rather than stored cut at the NUL.
TEST_F(MoveRenameCommentTextsTest, CommentHoldingANulIsRefused) {
    // The length is given because a plain C string would end at the NUL: 4 + 1 + 4 = 9 bytes.
    const CString comment = VxlTest::CStringBytes(std::string_view("kept\0lost", 9));
    for (const int dbType : {DbGreenplum, DbParAccel, DbNetezza, DbOracle, DbDb2, DbTeradata, DbSqlServer}) {
        SCOPED_TRACE(VxlTest::GoldenFolder(dbType));
        operations->statementLog.Empty();
        structVxlObject table = InQuotedSchema(dbType, "sales");
        // The refusal names the object by its type name and name, here "Fact sales", so the type
        // name has to be filled in.
        table.typeName = "Fact";
        // Passes true, so the statement would really be sent if the comment were not refused; with
        // false, the checks on the driver below would prove nothing.
        EXPECT_FALSE(operations->ApplyComment(table, "amount", comment, true));
        EXPECT_EQ(operations->lastError,
                  "The comment of column amount of Fact sales holds a NUL character, which no statement can carry; "
                  "nothing is written");
        EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
    }
    EXPECT_TRUE(SqlWith("COMMENT").empty());
    // SQL Server writes comments through a procedure instead of COMMENT ON, so it needs a lookup
    // of its own.
    EXPECT_TRUE(SqlWith("sp_addextendedproperty").empty());
}

// The Other type's server is the one its driver names: one whose reading of a
// backslash is not known gets no text holding one, rather than a literal it may read
// as escapes; a text without one is the standard literal everywhere.
TEST_F(MoveRenameCommentTextsTest, OtherTypeOfAnUnknownServerTakesNoBackslash) {
    structVxlObject table = InQuotedSchema(DbOther, "sales");
    table.typeName = "Fact";
    // The order of the three calls matters: a text without a backslash passes while the server is
    // still unknown, one with a backslash is refused, and the same text passes once the driver
    // names a known server.
    EXPECT_TRUE(operations->ApplyComment(table, "", "it's", false));
    EXPECT_FALSE(operations->ApplyComment(table, "", "C:\\temp\\", false));
    EXPECT_EQ(operations->lastError, "The comment of Fact sales holds a backslash, which the server of Other (not known) "
                                     "may read as an escape; nothing is written");
    scripted->SetInfoText(SQL_DBMS_NAME, "SQLite");
    EXPECT_TRUE(operations->ApplyComment(table, "", "C:\\temp\\", false)) << operations->lastError.str();
    // The log was not emptied in between. That it holds just the first and the last comment shows
    // that the refused one left nothing behind.
    EXPECT_EQ(operations->statementLog, "COMMENT ON TABLE \"s'1\".sales IS 'it''s' ;{VX_EOS}"
                                        "COMMENT ON TABLE \"s'1\".sales IS 'C:\\temp\\' ;{VX_EOS}");
    EXPECT_TRUE(SqlWith("COMMENT").empty());
}

TEST_F(MoveRenameCommentTextsTest, MovesThatCannotBeDoneSayWhyAndLogNothing) {
    struct Case {
        const char* name;
        structVxlObject source;
        structVxlObject destination;
        CString message;
    };
    structVxlObject otherConnection = Object(DbPdw, "sales");
    otherConnection.connectKey = 1;
    otherConnection.database = "db2";
    // Differs from "db" in letter case alone and must still count as another database; the SQL
    // Server case with "Db" checks the same.
    structVxlObject otherDatabase = Object(DbGreenplum, "sales");
    otherDatabase.database = "DB";
    structVxlObject sqlServerOther = Object(DbSqlServer, "sales");
    sqlServerOther.database = "Db";
    // The messages are compared exactly, including "Cannot" for SQL Server and "Can not" for PDW
    // and Greenplum. The custom and Teradata cases have equal source and destination: they are
    // refused for their type, not for a difference. The custom message names the destination's
    // schema, Teradata's its database.
    const std::vector<Case> cases = {
        {"different types", Object(DbOracle, "sales"), Object(DbDb2, "sales"), "Moving from Oracle to DB2."},
        {"SQL Server, databases differ in case", Object(DbSqlServer, "sales"), sqlServerOther,
         "Cannot move between database 'db' and 'Db'."},
        {"PDW, other connection", Object(DbPdw, "sales"), otherConnection,
         "Can not move between database 'db' and 'db2'."},
        {"Greenplum, other database", Object(DbGreenplum, "sales"), otherDatabase,
         "Can not move between database 'db' and 'DB'."},
        {"custom", Object(DbCustom, "sales"), Object(DbCustom, "sales"),
         "Moving from schema to schema is not supported for custom databases -- from db.s'1.sales to s'1 (" +
             CustomDatabaseTypeName + "*)"},
        {"Teradata", Object(DbTeradata, "sales"), Object(DbTeradata, "sales"),
         "Teradata does not support move of db.s'1.sales to db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString message;
        // Asks for real execution, so an empty log and no ALTER at the driver mean that the
        // refusal came before any statement.
        EXPECT_FALSE(operations->MoveTable(c.source, c.destination, true, message));
        EXPECT_EQ(message, c.message);
    }
    EXPECT_TRUE(operations->statementLog.IsEmpty());
    EXPECT_TRUE(SqlWith("ALTER").empty());
}

// Two SQL Server objects whose databases cannot be told both lie in "(local)".
TEST_F(MoveRenameCommentTextsTest, SqlServerMoveWithoutDatabasesStaysLocal) {
    structVxlObject source = InQuotedSchema(DbSqlServer, "sales");
    source.database = "";
    // Copied after the database was emptied, so both sides lack one. The connection key then
    // differs, which alone must not stop the move.
    structVxlObject destination = source;
    destination.connectKey = 1;
    destination.schema = "s2";
    CString message;
    ASSERT_TRUE(operations->MoveTable(source, destination, false, message)) << message.str();
    // The new schema comes from the destination, the object's name from the source, still in its
    // quoted schema.
    EXPECT_EQ(operations->statementLog, "ALTER SCHEMA s2 TRANSFER \"s'1\".sales;{VX_EOS}");
}

TEST_F(MoveRenameCommentTextsTest, RenameInPlaceOrRecreate) {
    struct Case {
        const char* name;
        int dbType;
        Orlevant::ObjectType oldType;
        const char* newName;
        const char* newSchema;
        bool canRename;
        const char* reason;
    };
    // The cases also fix which rule comes first. A change of letter case alone is a rename even
    // for a DB2 view, which otherwise has to be recreated, but a custom type refuses it all the
    // same. For an Oracle view the schema decides, while an Oracle table is renamed in either
    // case.
    const std::vector<Case> cases = {
        {"custom type, even for letter case only", DbCustom, FactTable, "SALES", "s", false,
         "Cannot rename sales; recreate required."},
        {"Tabular", DbTabular, FactTable, "other", "s", false, "Cannot rename sales; recreate required."},
        {"letter case only", DbDb2, View, "Sales", "s", true, ""},
        {"Oracle view of another schema", DbOracle, View, "other", "s", false,
         "Cannot rename sales; recreate required."},
        {"Oracle view of the repository user", DbOracle, View, "other", "user_name", true, ""},
        {"Oracle table", DbOracle, FactTable, "other", "s", true, ""},
        {"DB2 view", DbDb2, View, "other", "s", false, "Cannot rename view sales; recreate required."},
        {"PDW view", DbPdw, DimensionView, "other", "s", false, "Cannot rename view sales; recreate required."},
        {"PDW table", DbPdw, FactTable, "other", "s", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        structVxlObject oldObject = Object(c.dbType, "sales", c.oldType);
        structVxlObject newObject = Object(c.dbType, c.newName, c.oldType);
        // The old object keeps the schema s'1 in each case, so the two Oracle view cases differ
        // only in the new object's schema: "s" means recreate, "user_name" allows the rename.
        newObject.schema = c.newSchema;
        // Starts with a leftover text, because a rename that is possible must clear the reason and
        // not just leave it untouched.
        CString reason = "stale";
        EXPECT_EQ(operations->CanRenameTable(oldObject, newObject, reason), c.canRename);
        EXPECT_EQ(reason, c.reason);
    }
}

// SQL Server's procedures take names as nvarchar texts (sp_addextendedproperty's
// levels and sp_rename's names are sysname or nvarchar): a name outside the code page
// needs N'...', and T-SQL drops a backslash that ends a line of a literal with its line
// end, so the literal writes both twice. The golden file is the documented reading.
TEST_F(MoveRenameCommentTextsTest, SqlServerNamesGoIntoProceduresAsUnicodeLiteralsThatKeepTheirLines) {
    // A plain schema keeps its own quoting out of the golden file, so only the object, column and
    // index names are under test.
    const auto inS7 = [](const char* name) {
        structVxlObject object = Object(DbSqlServer, name);
        object.schema = "s7";
        object.qualifiedName = object.sqlName = object.schemaQualifiedName = CString("s7.") + name;
        return object;
    };
    // A bracketed name that itself holds a backslash followed by a line end, the pair T-SQL would
    // drop from a literal.
    const structVxlObject lines = inS7("[lc\\\nb]");
    EXPECT_TRUE(operations->ApplyComment(lines, "", "c", false)) << operations->lastError.str();
    // The bytes are UTF-8 for characters outside ASCII, in the table and in the column name; the
    // column adds the backslash and line end as well.
    EXPECT_TRUE(operations->ApplyComment(inS7("t\xE8\xA1\xA8"), "[\xE5\x88\x97\\\nx]", "c", false))
        << operations->lastError.str();
    EXPECT_TRUE(operations->RenameTable(lines, inS7("lc_new"), false)) << operations->lastError.str();
    EXPECT_TRUE(operations->RenameIndex(lines, "ix_1", "[ix\\\n2]", false)) << operations->lastError.str();
    // The four calls above share one golden file and the log is not emptied between them, so their
    // order is the order in the file.
    EXPECT_TRUE(VxlTest::MatchesGolden(DbSqlServer, "NameLiterals.sql", VxlTest::LogAsLines(operations->statementLog)));
}

TEST_F(MoveRenameCommentTextsTest, SqlServerCommentThatExistsIsUpdated) {
    scripted->AnswerSqlContaining("sp_addextendedproperty",
                                  Failure("42000", 15233, "Property cannot be added. Property 'Comment' already exists"));
    // The procedure takes the bare schema name as a text: the double quotes of "s'1" go and its
    // apostrophe is doubled, which gives N's''1'.
    const structVxlObject table = InQuotedSchema(DbSqlServer, "sales");
    ASSERT_TRUE(operations->ApplyComment(table, "amount", "new", true)) << operations->lastError.str();
    // Both attempts are logged, the add that failed and the update that replaced it, with the same
    // arguments.
    EXPECT_EQ(VxlTest::LogAsLines(operations->statementLog),
              "EXECUTE sp_addextendedproperty N'Comment', N'new' , N'schema' , N's''1', N'table' ,N'sales', "
              "N'column', N'amount';{VX_EOS}\n"
              "EXECUTE sp_updateextendedproperty N'Comment', N'new' , N'schema' , N's''1', N'table' ,N'sales', "
              "N'column', N'amount';{VX_EOS}\n");
    EXPECT_EQ(SqlWith("sp_updateextendedproperty").size(), 1U);

    // Any other failure is no comment; the caption tells which.
    scripted->AnswerSqlContaining("sp_addextendedproperty", Failure("42000", 15135, "Object is invalid"));
    EXPECT_FALSE(operations->ApplyComment(table, "", "x", true));
    // Position 0 means the caption begins with the failed statement. Since lastError stays empty,
    // a caller learns from the return value that it failed and from the caption at which
    // statement.
    EXPECT_EQ(view.CallsOf("SetCaption").back().find("EXECUTE sp_addextendedproperty N'Comment', N'x'"), 0U);
    EXPECT_TRUE(operations->lastError.IsEmpty());
}

TEST_F(MoveRenameCommentTextsTest, CommentsWhereNoneCanBeWritten) {
    structVxlObject custom = Object(DbCustom, "sales");
    EXPECT_FALSE(operations->ApplyComment(custom, "", "x", true));
    EXPECT_EQ(operations->lastError, "Comments are not supported for custom databases (" + CustomDatabaseTypeName + "*)");
    // Hive refuses as well, unlike the two cases below, where the caller gets success although no
    // comment exists afterwards.
    EXPECT_FALSE(operations->ApplyComment(Object(DbHive, "sales"), "", "x", true));
    // PDW keeps no comments and procedures take none: nothing to do is success.
    EXPECT_TRUE(operations->ApplyComment(Object(DbPdw, "sales"), "", "x", true));
    EXPECT_TRUE(operations->ApplyComment(Object(DbOracle, "sales", Procedure), "", "x", true));
    EXPECT_TRUE(operations->statementLog.IsEmpty());
}

TEST_F(MoveRenameCommentTextsTest, OracleSequenceThatExistsIsAnInformation) {
    scripted->AnswerSqlContaining("CREATE SEQUENCE", Failure("HY000", 955, "ORA-00955: name is already used"));
    // Native error 955 counts as success: the sequence is there, which is all the caller needs.
    // The text still lands in lastError, so a filled lastError does not by itself mean failure
    // here.
    ASSERT_TRUE(operations->CreateSequence(InQuotedSchema(DbOracle, "sales"), true));
    EXPECT_EQ(operations->lastError, "Sequence sales_seq already exists\n");
    EXPECT_EQ(view.CallsOf("ShowInformation").back(), "Sequence sales_seq already exists\n");

    scripted->AnswerSqlContaining("CREATE SEQUENCE", Failure("HY000", 1031, "ORA-01031: insufficient privileges"));
    EXPECT_FALSE(operations->CreateSequence(InQuotedSchema(DbOracle, "sales"), true));
    EXPECT_EQ(operations->lastError.Find("Attempt to Create sequence has failed!\n"), 0);
    // Find gives -1 for a missing text, so a position above 0 proves both that the driver's
    // message is there and that it follows the heading.
    EXPECT_GT(operations->lastError.Find("insufficient privileges"), 0);
}

TEST_F(MoveRenameCommentTextsTest, OracleSequenceIsLookedForWithQuotedNames) {
    struct Case {
        const char* name;
        std::optional<std::string> count;
        int exists;
    };
    // A count of NULL, which std::nullopt stands for in the scripted row, is read as no sequence.
    const std::vector<Case> cases = {{"counted", "1", 1}, {"none", "0", 0}, {"NULL", std::nullopt, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VxlTest::ScriptedAnswer counted;
        counted.resultSets = {{{"n"}, {{c.count}}}};
        counted.times = 1;
        scripted->AnswerSqlContaining("all_sequences", counted);
        EXPECT_EQ(operations->SequenceExists(Object(DbOracle, "o'sales")), c.exists);
    }
    // The names are bound as parameters, so their apostrophes are not doubled. They are put in
    // upper case: o'sales gives o'sales_seq and then O'SALES_SEQ, the schema s'1 gives S'1.
    EXPECT_EQ(SqlWith("all_sequences").back(),
              "SELECT COUNT(1) FROM all_sequences WHERE sequence_name = ? "
              "AND   sequence_owner = ?  -- parameters: [O'SALES_SEQ] [S'1]");
    // A fetch failing with native error 100 found nothing, and gives its connection back.
    VxlTest::ScriptedAnswer noRow;
    // The row holds a 1, which would mean found if it were read; the failing fetch has to win over
    // it.
    noRow.resultSets = {{{"n"}, {{"1"}}, 0, 100}};
    noRow.times = 1;
    scripted->AnswerSqlContaining("all_sequences", noRow);
    EXPECT_EQ(operations->SequenceExists(Object(DbOracle, "sales")), 0);
    // A slot still marked here would be a connection that the early exit did not give back.
    EXPECT_TRUE(std::none_of(std::begin(operations->slotInUse), std::end(operations->slotInUse),
                             [](bool inUse) { return inUse; }));
    scripted->AnswerSqlContaining("all_sequences", Failure("42S02", 942, "ORA-00942: table or view does not exist"));
    // A failed lookup gives 0 just like a missing sequence; only lastError tells them apart.
    EXPECT_EQ(operations->SequenceExists(Object(DbOracle, "sales")), 0);
    EXPECT_EQ(operations->lastError, "Attempt to test if sequence exists has failed!\n");
    // SQL Server answers -1 instead of 0, so a caller must not treat the result as a plain yes or
    // no.
    EXPECT_EQ(operations->SequenceExists(Object(DbSqlServer, "sales")), -1);
}

}  // namespace
