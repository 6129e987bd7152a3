// Load tables with their source connections, and their action programs, on real repositories.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositorySuite.h"
#include "_COMMON/ConnectionTypes.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/LoadTableOptions.h"
#include "_COMMON/SqlLiterals.h"

namespace {

// Reads load tables, with their connection, script and procedure, and reads and writes their
// action programs on each test database. Arrange stores two connections, a script language and a
// procedure; the tests add load tables through AddLoadTable and read them back with Read, often
// one per table-driven case under the same key. The action program tests work on vx_load_act
// directly and cover gaps, numbers out of range and a lack of statements. Cleanup deletes by the
// same fixed keys.
constexpr VxlTest::KeyRange kLoadTablesKeys = VxlTest::RepositoryKeys("LoadTablesTest");

// The numbers of these keys are the ones used as @0 to @6 in the statements, so changing one here
// means changing the SQL as well.
constexpr int kLoad = kLoadTablesKeys.Key(0);
constexpr int kOtherLoad = kLoadTablesKeys.Key(1);
constexpr int kScrambledConnection = kLoadTablesKeys.Key(2);
constexpr int kEnvironmentConnection = kLoadTablesKeys.Key(3);
constexpr int kLoadTablesScript = kLoadTablesKeys.Key(4);
constexpr int kLoadTablesLanguage = kLoadTablesKeys.Key(5);
constexpr int kLoadTablesProcedure = kLoadTablesKeys.Key(6);

// The apostrophe makes the value pass through SQL quoting, and the last word is what the error log
// is searched for.
const char kSecret[] = "Load's s3cret";

class LoadTablesTest : public VxlTest::RepositorySuite {
protected:
    LoadTablesTest() : RepositorySuite(kLoadTablesKeys) {}

    void Arrange() override {
        // The password is scrambled by the same object that later reads it, then quoted, as the
        // scrambled text goes straight into the statement.
        const std::string scrambled = Quoted(meta.ScramblePassword(kSecret).GetString());
        db->Execute("INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_host_id, dc_database_id, "
                    "dc_extract_userid, dc_extract_pwd, dc_attributes, dc_authentication) VALUES (" +
                    std::to_string(kScrambledConnection) + ", 'src scrambled', 'O', 'srchost', 'srcdb', 'loader', " +
                    scrambled + ", 'TPTHadoopHost~=4;edge;', 'ExtPwdSecMode~= 1;')");
        // The user and password are references to environment variables. The attribute text has no
        // ';' after the 4, unlike that of the other connection, which the load host cases rely on.
        db->Execute("INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_host_id, dc_extract_userid, "
                    "dc_extract_pwd, dc_attributes) VALUES (" +
                    std::to_string(kEnvironmentConnection) +
                    ", 'src env', 'U', 'unixhost', 'VXENV~VXL_LOAD_USER~', 'VXENV~VXL_LOAD_PWD~', "
                    "'TPTHadoopHost~=4')");
        db->Execute("INSERT INTO vx_script_language (sl_key, sl_name) VALUES (" + std::to_string(kLoadTablesLanguage) +
                    ", 'Python')");
        db->Execute("INSERT INTO vx_pro_header (ph_obj_key, ph_name) VALUES (" + std::to_string(kLoadTablesProcedure) +
                    ", 'after_load')");
    }

    void Cleanup() override {
        db->Execute("DELETE FROM vx_load_tab WHERE lt_obj_key IN (@0, @1)");
        db->Execute("DELETE FROM vx_load_act WHERE la_obj_key IN (@0, @1)");
        db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key IN (@2, @3)");
        db->Execute("DELETE FROM vx_scr_header WHERE sh_obj_key = @4");
        db->Execute("DELETE FROM vx_script_language WHERE sl_key = @5");
        db->Execute("DELETE FROM vx_pro_header WHERE ph_obj_key = @6");
    }
    // Turns text into an SQL literal, so values with quotes can be joined into a statement.
    static std::string Quoted(const std::string& text) { return SqlTextLiteral(text.c_str()).GetString(); }
    // A load table with the given source connection, load letter and options.
    void AddLoadTable(int key, int connection, const char* type, const std::string& options,
                      const std::string& statement = "") {
        // A connection of 0 is stored as NULL, meaning no source connection. The fixed values for
        // transform, header line, file wait and delimiter are the ones the test without a
        // connection checks.
        db->Execute("INSERT INTO vx_load_tab (lt_obj_key, lt_table_name, lt_connect_key, lt_type, lt_load_options, "
                    "lt_load_statement, lt_transform_ind, lt_non_mandatory_ind, lt_file_header_line, lt_file_wait, "
                    "lt_file_delimiter, lt_procedure_key) VALUES (" +
                    std::to_string(key) + ", 'load_x', " + (connection ? std::to_string(connection) : "NULL") +
                    ", '" + type + "', " + Quoted(options) + ", " + Quoted(statement) + ", 'Y', 'N', 'Y', 5, '" +
                    "\t', " + std::to_string(kLoadTablesProcedure) + ")");
    }
    // The key and the target database type go in through the record itself, and the rest is filled
    // by the read. The check does not end the test, so the record is returned after a failed read
    // too.
    structVxlLoadTable Read(int key, int targetDbType, bool expected = true) {
        structVxlLoadTable table;
        table.objectKey = key;
        table.targetDbType = targetDbType;
        EXPECT_EQ(meta.GetLoadTableInfo(table), expected) << meta.lastError;
        return table;
    }
    // Counts the error log rows that hold the text in either message column. The count comes back
    // as text, so none is "0"; a missing value gives an empty string, which does not pass for
    // zero.
    std::string ErrorRowsMentioning(const std::string& text) {
        const std::string pattern = Quoted("%" + text + "%");
        return db->Scalar("SELECT COUNT(*) FROM vx_wrk_error_log WHERE we_message LIKE " + pattern +
                          " OR we_db_message LIKE " + pattern)
            .value_or("");
    }

    CVxlMetaCom meta;
};

TEST_P(LoadTablesTest, SourceConnectionGivesThePlainCredentialsOnly) {
    ::setenv("VXL_LOAD_PWD", "from the environment", 1);
    AddLoadTable(kLoad, kScrambledConnection, "N", "");
    AddLoadTable(kOtherLoad, kEnvironmentConnection, "N", "");
    // Both load tables use the letter 'N'. The type of the connection decides what it becomes: 'O'
    // gives the native ODBC load, 'U' the native SSH load.
    const structVxlLoadTable scrambled = Read(kLoad, DbOracle);
    EXPECT_EQ(scrambled.sourceUser, "loader");
    EXPECT_EQ(scrambled.sourcePassword, kSecret);
    EXPECT_EQ(scrambled.sourceConnectionName, "src scrambled");
    EXPECT_EQ(scrambled.sourceDatabase, "srcdb");
    EXPECT_EQ(scrambled.connectionType, ConnOdbc);
    EXPECT_EQ(scrambled.loadType, LoadNativeOdbc);
    EXPECT_EQ(scrambled.procedureName, "after_load");
    // Environment references are handed on as stored: they are resolved where the
    // password is used, so the secret never sits in the record.
    const structVxlLoadTable environment = Read(kOtherLoad, DbOracle);
    EXPECT_EQ(environment.sourceUser, "VXENV~VXL_LOAD_USER~");
    EXPECT_EQ(environment.sourcePassword, "VXENV~VXL_LOAD_PWD~");
    EXPECT_EQ(environment.loadType, LoadNativeSsh);
    ::unsetenv("VXL_LOAD_PWD");
    // Only the part after the apostrophe is searched for, so a message with the quote doubled
    // would still be found.
    EXPECT_EQ(ErrorRowsMentioning("s3cret"), "0");
    EXPECT_EQ(ErrorRowsMentioning("from the environment"), "0");
}

TEST_P(LoadTablesTest, WithoutSourceConnectionTheTextsAreEmptyAndTheTypeIsDatabase) {
    AddLoadTable(kLoad, 0, "O", "");
    const structVxlLoadTable table = Read(kLoad, DbOracle);
    EXPECT_TRUE(table.sourceConnectionName.IsEmpty());
    EXPECT_TRUE(table.sourceUser.IsEmpty());
    EXPECT_TRUE(table.sourcePassword.IsEmpty());
    // With no connection row to supply a type, the reader falls back to "D".
    EXPECT_EQ(table.connectionTypeCode, "D");
    EXPECT_EQ(table.connectionType, ConnDatabase);
    EXPECT_EQ(table.fieldDelimiter, "\t") << "a TAB file delimiter is kept";
    // The stored wait is 5, but this field only says that there is one.
    EXPECT_EQ(table.fileWaitEnabled, 1);
    EXPECT_EQ(table.headerLine, 1);
    // The stored indicator says 'Y' to transforming while this field says the opposite, so 'Y'
    // becomes 0.
    EXPECT_EQ(table.noTransform, 0);
    EXPECT_EQ(table.nonMandatory, 0);
}

TEST_P(LoadTablesTest, MissingLoadTableIsReported) {
    // No row has been added for this key, so the read is expected to fail.
    Read(kLoad, DbOracle, false);
    EXPECT_EQ(meta.lastError, "The specified Load table could not be found");
}

TEST_P(LoadTablesTest, LoadStatementLinesEndInOneCrLf) {
    // A line feed must gain a carriage return only if it has none, otherwise "\r\n" would grow to
    // "\r\r\n". The mixed text checks both in one value.
    const struct {
        const char* name;
        const char* stored;
        const char* expected;
    } cases[] = {
        {"bare LF gets its CR", "a\nb", "a\r\nb"},
        {"CR LF stays", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"mixed", "a\r\nb\nc", "a\r\nb\r\nc"},
        {"no line end", "select 1", "select 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one key, so the row of the previous case has to go first.
        db->Execute("DELETE FROM vx_load_tab WHERE lt_obj_key = @0");
        AddLoadTable(kLoad, 0, "O", "", c.stored);
        EXPECT_EQ(Read(kLoad, DbOracle).loadStatement, c.expected);
    }
}

TEST_P(LoadTablesTest, SettingsWorkedOutFromOptionsAndTarget) {
    // Some options carry a length before their value: "SSISBATCH=3;500;" is three characters, 500,
    // and "MAXSESSION=0001;8;" is one, 8. A minimum of 0 sessions is raised to 1, while an absent
    // maximum stays 0 and is marked as not given. Without a commit option the interval is
    // 2147483647, the largest 32-bit int. The host follows the same pattern: "4;edge;" gives
    // "edge", and a length without ';' falls back to the connection's host.
    const struct {
        const char* name;
        int connection;
        const char* type;
        int targetDbType;
        std::string options;
        int fastLoad;
        int targetCase;
        int minSessions;
        int maxSessions;
        int maxGiven;
        int batchSize;
        int batchGiven;
        int commitInterval;
        const char* loadHost;
    } cases[] = {
        {"SQL Server defaults", 0, "O", DbSqlServer, "", 1, SsisCaseNone, 1, 0, 0, 0, 0, 2147483647, ""},
        {"SQL Server told not to fast load", 0, "O", DbSqlServer, "SSISFASTLOAD=FALSE;", 0, SsisCaseNone, 1, 0, 0, 0,
         0, 2147483647, ""},
        {"custom target", 0, "O", DbCustom, "", 0, SsisCaseNone, 1, 0, 0, 0, 0, 2147483647, ""},
        {"Oracle upper-cases an unchanged case", 0, "O", DbOracle, "TGTCASE=NONE;", 1, SsisCaseUpper, 1, 0, 0, 0, 0,
         2147483647, ""},
        {"lower case kept", 0, "O", DbDb2, "TGTCASE=LOWER;", 1, SsisCaseLower, 1, 0, 0, 0, 0, 2147483647, ""},
        {"sessions, batch and commit", 0, "T", DbTeradata,
         "MINSESSION=0001;0;MAXSESSION=0001;8;SSISBATCH=3;500;SSISCOMMIT=4;1000;", 1, SsisCaseNone, 1, 8, 1, 500, 1,
         1000, ""},
        {"Hadoop host after its length", kScrambledConnection, "T", DbTeradata, "MINSESSION=0001;3;", 1,
         SsisCaseNone, 3, 0, 0, 0, 0, 2147483647, "edge"},
        {"Hadoop host length without ';' keeps the source host", kEnvironmentConnection, "T", DbTeradata, "", 1,
         SsisCaseNone, 1, 0, 0, 0, 0, 2147483647, "unixhost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->Execute("DELETE FROM vx_load_tab WHERE lt_obj_key = @0");
        AddLoadTable(kLoad, c.connection, c.type, c.options);
        // The target type is part of the case because it changes the result: the same empty
        // options give fast load 1 for SQL Server but 0 for a custom target.
        const structVxlLoadTable table = Read(kLoad, c.targetDbType);
        EXPECT_EQ(table.ssis.fastLoad, c.fastLoad);
        EXPECT_EQ(table.ssis.targetCase, c.targetCase);
        EXPECT_EQ(table.minSessionCount, c.minSessions);
        EXPECT_EQ(table.maxSessionCount, c.maxSessions);
        EXPECT_EQ(table.maxSessionsGiven, c.maxGiven);
        EXPECT_EQ(table.ssis.batchSizeValue, c.batchSize);
        EXPECT_EQ(table.ssis.batchSizeGiven, c.batchGiven);
        EXPECT_EQ(table.ssis.commitInterval, c.commitInterval);
        EXPECT_EQ(table.loadHost, c.loadHost);
    }
}

TEST_P(LoadTablesTest, UserDefinedScriptTypeWithoutLanguageNameIsUnknown) {
    // Key 9 is never inserted as a language. The script keeps that key, and only the name falls
    // back to "Unknown".
    const struct {
        const char* name;
        const char* languageKey;
        const char* expectedName;
        int expectedKey;
    } cases[] = {
        {"language found", "@5", "Python", kLoadTablesLanguage},
        {"no such language", "@9", "Unknown", kLoadTablesKeys.Key(9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->Execute("DELETE FROM vx_load_tab WHERE lt_obj_key = @0");
        db->Execute("DELETE FROM vx_scr_header WHERE sh_obj_key = @4");
        // The language key is joined in as a placeholder such as @5, which is then replaced along
        // with @4 when the statement runs.
        db->Execute(std::string("INSERT INTO vx_scr_header (sh_obj_key, sh_name, sh_type, sh_script_language_key) "
                                "VALUES (@4, 'load script', 'X', ") +
                    c.languageKey + ")");
        AddLoadTable(kLoad, 0, "S", "");
        // AddLoadTable does not set a script, so the link is made afterwards.
        db->Execute("UPDATE vx_load_tab SET lt_script_key = @4 WHERE lt_obj_key = @0");
        const structVxlLoadTable table = Read(kLoad, DbOracle);
        EXPECT_TRUE(table.scriptType.IsUserDefined());
        EXPECT_EQ(table.scriptType.name, c.expectedName);
        EXPECT_EQ(table.scriptType.key, c.expectedKey);
        EXPECT_EQ(table.scriptName, "load script");
        EXPECT_EQ(table.loadType, LoadScriptOnSource);
    }
}

TEST_P(LoadTablesTest, ActionProgramsReadByNumber) {
    // Prefilled, to tell a list left alone from one that was emptied.
    std::vector<CString> programs{"kept"};
    EXPECT_TRUE(meta.GetLoadActionPrograms(kLoad, programs));
    EXPECT_EQ(programs, std::vector<CString>{"kept"}) << "no rows leave the caller's list";
    // Program n lands at index n - 1: 1 and 3 are stored, and 2 gives the empty entry between
    // them. Numbers 0 and -2 have no place and are dropped. The NULL under 5 does not lengthen the
    // list, and the row of the other table stays out.
    db->Execute("INSERT INTO vx_load_act VALUES (@0, 3, 'third'), (@0, 1, 'first'), (@0, 0, 'zero'), "
                "(@0, -2, 'negative'), (@0, 2, ''), (@0, 5, NULL), (@1, 4, 'other table')");
    EXPECT_TRUE(meta.GetLoadActionPrograms(kLoad, programs));
    EXPECT_EQ(programs, (std::vector<CString>{"first", "", "third"}));
}

TEST_P(LoadTablesTest, ActionNumbersAboveAHundredAreRefused) {
    // The highest number still read: the list runs up to it.
    db->Execute("INSERT INTO vx_load_act VALUES (@1, 100, 'hundredth')");
    std::vector<CString> programs;
    EXPECT_TRUE(meta.GetLoadActionPrograms(kOtherLoad, programs)) << meta.lastError;
    // One row numbered 100 is enough for 100 entries; the program itself sits at index 99. Fatal,
    // because back() needs a list that is not empty.
    ASSERT_EQ(programs.size(), 100u);
    EXPECT_EQ(programs.back(), "hundredth");

    // A damaged number near 2^31 would make the list billions of entries long.
    db->Execute("INSERT INTO vx_load_act VALUES (@0, 1, 'first'), (@0, 2147483647, 'damaged')");
    // The table also has a valid program 1, but one bad number fails the whole read, and the
    // caller's list must not be half filled.
    programs = {"kept"};
    EXPECT_FALSE(meta.GetLoadActionPrograms(kLoad, programs));
    EXPECT_EQ(programs, std::vector<CString>{"kept"});
    EXPECT_EQ(meta.lastError,
              kLoadTablesKeys.Fill(
                  "Load table @0 has an action program numbered 2147483647; action numbers above 100 are not "
                  "read"));
    // Programs that could not be read are not written over.
    EXPECT_FALSE(meta.UpdateLoadActionProgram(kLoad, {"new first"}));
    // The new text for number 1 would have replaced this row if the update had gone ahead.
    EXPECT_EQ(db->Scalar("SELECT la_program FROM vx_load_act WHERE la_obj_key = @0 AND la_act_number = 1"),
              "first");
}

TEST_P(LoadTablesTest, ActionProgramsWrittenBackInsertUpdateAndDelete) {
    db->Execute("INSERT INTO vx_load_act VALUES (@0, 1, 'old one'), (@0, 2, 'old two')");
    // The position in the list gives the number. Entry 1 replaces the stored text, the empty entry
    // 2 deletes its row, and entry 3 is inserted. The apostrophes check that the texts survive the
    // SQL.
    EXPECT_TRUE(meta.UpdateLoadActionProgram(kLoad, {"new 'one'", "", "it's three"}));
    const std::vector<VxlTest::Row> rows =
        db->Query("SELECT la_act_number, la_program FROM vx_load_act WHERE la_obj_key = @0 ORDER BY la_act_number");
    // The rows are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "new 'one'");
    EXPECT_EQ(rows[1][0], "3");
    EXPECT_EQ(rows[1][1], "it's three");
    // Nothing stored and nothing wanted writes nothing and succeeds.
    EXPECT_TRUE(meta.UpdateLoadActionProgram(kOtherLoad, {}));
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_load_act WHERE la_obj_key = @1"), "0");
}

TEST_P(LoadTablesTest, ActionProgramsNotWrittenWithoutStatements) {
    // Takes as many statements as the pool has and keeps them alive, so that the calls below find
    // none free.
    std::vector<std::unique_ptr<MetaStatement>> held;
    for (int slot = 0; slot < MetaPoolSize; ++slot) {
        held.push_back(std::make_unique<MetaStatement>(meta));
    }
    // Must report failure instead of passing for a write that had nothing to do.
    EXPECT_FALSE(meta.UpdateLoadActionProgram(kLoad, {"one"}));
    std::vector<CString> programs{"kept"};
    EXPECT_FALSE(meta.GetLoadActionPrograms(kLoad, programs));
    EXPECT_EQ(programs, std::vector<CString>{"kept"});
    // Gives the statements back. The count then shows that the failed update left no row behind.
    held.clear();
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_load_act WHERE la_obj_key = @0"), "0");
}

// Runs every test once for each data source and puts the name of the source into the test name.
INSTANTIATE_TEST_SUITE_P(Databases, LoadTablesTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const auto& parameter) { return VxlTest::DataSourceName(parameter.param); });

}  // namespace
