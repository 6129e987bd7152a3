// Callers' texts reach the repository as values: a quote, a backslash, a semicolon or a
// comment in one finds, writes and reads exactly that text, on SQLite and on PostgreSQL
// whether or not the server reads backslash escapes in its literals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ObjectLookup.h"
#include "RepositoryAccess/VxlUiConfig.h"
#include "EscapingLogin.h"
#include "RepositoryKeyRanges.h"
#include "TestRepository.h"
#include "_COMMON/SqlLiterals.h"
#include "_COMMON/VxlConnection.h"
#include "_COMMON/VxlRelationship.h"

namespace {

using VxlTest::DirectConnection;
using VxlTest::TestDatabase;
using VxlTest::TestDataSource;

// Passes texts with quotes, backslashes, semicolons and comment marks to CVxlMetaCom, and checks
// that they find, store and return exactly themselves. Two tables list the readers and the writers
// with the rows and calls they need, and the tests run the texts through them. Rows are arranged
// and inspected over db, a connection of its own that reads literals by the standard, while meta
// may log in under a setting that reads escapes. The texts try to drop the table vxl_victim91, so
// its survival shows that they were not run as statements.
constexpr VxlTest::KeyRange kRepositoryValuesKeys = VxlTest::RepositoryKeys("RepositoryValuesTest");

// A repository database as a session sees it.
struct RepositorySetting {
    // The plain source. For the escaping setting, SetUp replaces it by the source of a special
    // login for meta only.
    TestDataSource source;
    // PostgreSQL with standard_conforming_strings off, as older servers of its
    // family have it: a backslash in a literal escapes the next character.
    bool escapesInLiterals = false;
};

// A SQLite source gives one setting, a PostgreSQL source two, with and without escapes.
std::vector<RepositorySetting> RepositorySettings() {
    std::vector<RepositorySetting> settings;
    for (const TestDataSource& source : VxlTest::TestDataSources()) {
        settings.push_back({source, false});
        if (source.database == TestDatabase::PostgreSql) {
            settings.push_back({source, true});
        }
    }
    return settings;
}

// GoogleTest finds this function by its name and signature and uses it to show the parameter in
// failure messages.
void PrintTo(const RepositorySetting& setting, std::ostream* out) {
    *out << VxlTest::DataSourceName(setting.source) << (setting.escapesInLiterals ? " reading escapes in literals" : "");
}

// Test names must be unique and free of spaces. Without the suffix, the two settings of one
// PostgreSQL source would get the same name.
std::string SettingName(const ::testing::TestParamInfo<RepositorySetting>& info) {
    return VxlTest::DataSourceName(info.param.source) + (info.param.escapesInLiterals ? "EscapesInLiterals" : "");
}

// The texts each reader and writer is given. The first two end a literal early on a
// server that reads escapes, where doubling the quotes alone is no defence.
const char* const kHostileTexts[] = {
    "x\\' OR 1=1 --",
    "x\\'; DROP TABLE vxl_victim91; --",
    "C:\\temp\\",
    "it's; -- a\\b",
};

// Names no row has, which would select every row or drop the victim if they were
// read as part of the statement.
const char* const kProbes[] = {
    "nobody\\' OR 1=1 --",
    "nobody\\'; DROP TABLE vxl_victim91; --",
    "nobody\\'' OR 1=1 --",
};

// Holds the connections and the rows of one test. The repository is chosen first, then meta is
// created, and on the way out meta goes before the rows and the login are removed.
class RepositoryValuesTest : public ::testing::TestWithParam<RepositorySetting> {
protected:
    void SetUp() override {
        const TestDataSource& source = GetParam().source;
        VxlTest::UseTestDataSources();
        db = std::make_unique<DirectConnection>(source, kRepositoryValuesKeys);
        // Runs before anything is created, because a victim table or login left by an interrupted
        // run would make its creation fail.
        Cleanup();
        db->Execute("CREATE TABLE vxl_victim91 (a integer)");
        // A copy, so that db keeps the plain source while only meta's repository moves to the
        // escaping login.
        TestDataSource repository = source;
        if (GetParam().escapesInLiterals) {
            login.Create(*db);
            repository = login.Source();
            // Proves that the login really has the setting. Otherwise the escaping tests would
            // silently repeat the plain ones.
            ASSERT_EQ(DirectConnection(repository).Scalar("SHOW standard_conforming_strings"), "off");
        }
        VxlTest::UseTestRepository(repository);
        meta = std::make_unique<CVxlMetaCom>();
    }

    void TearDown() override {
        // Releases meta first, since Cleanup drops the login it may have connected with.
        meta.reset();
        // TearDown also runs after a SetUp that failed, and db is empty if that happened before it
        // was made.
        if (db) {
            Cleanup();
        }
    }

    void Cleanup() {
        db->Execute("DROP TABLE IF EXISTS vxl_victim91");
        RemoveRows();
        // The work rows are written on PostgreSQL only, so only there is something to delete. They
        // are found by job name because the test does not choose their keys.
        if (GetParam().source.database == TestDatabase::PostgreSql) {
            db->Execute("DELETE FROM vx_wrk_audit_log WHERE wa_job_name = 'vxl91 job'");
            db->Execute("DELETE FROM vx_wrk_error_log WHERE we_job_name = 'vxl91 job'");
            // Also runs for the plain PostgreSQL setting and before the first Create, so it has to
            // cope with a login that does not exist.
            login.Drop(*db);
        }
    }

    // The rows the readers find, so that each reader meets only its own.
    void RemoveRows() {
        db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key " + kRepositoryValuesKeys.Between());
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key " + kRepositoryValuesKeys.Between());
        // InsertUiConfig is given no key, so its rows can lie outside the key range. The type
        // 'vxl91', which the test passes, finds them.
        db->Execute("DELETE FROM vx_ui_config WHERE uc_key " + kRepositoryValuesKeys.Between() +
                    " OR uc_type = 'vxl91'");
        db->Execute("DELETE FROM vx_scr_header WHERE sh_obj_key " + kRepositoryValuesKeys.Between());
        // A parameter is found by its value, into which the reader test writes the row's key. The
        // pattern takes five characters that begin with 125 and has to be kept in step with the
        // suite's key range.
        db->Execute("DELETE FROM dss_parameter WHERE dss_parameter_value LIKE '125__'");
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key " + kRepositoryValuesKeys.Between());
        db->Execute("DELETE FROM vx_source_mapping_att WHERE sma_source_mapping_key " + kRepositoryValuesKeys.Between());
        db->Execute("DELETE FROM vx_source_mapping_tab WHERE smt_source_mapping_key " + kRepositoryValuesKeys.Between());
        db->Execute("DELETE FROM vx_load_act WHERE la_obj_key " + kRepositoryValuesKeys.Between());
        db->Execute("DELETE FROM vx_fact_tab WHERE ft_obj_key " + kRepositoryValuesKeys.Between());
        db->Execute("DELETE FROM vx_table_joins WHERE tj_parent_obj_key " + kRepositoryValuesKeys.Between());
        db->Execute("DELETE FROM vx_ext_prop_def WHERE epd_key " + kRepositoryValuesKeys.Between());
        db->Execute("DELETE FROM vx_ext_prop_value WHERE epv_obj_key " + kRepositoryValuesKeys.Between());
        // Each entry holds the table and its own key column, so that only the range has to be
        // added to complete the statement.
        for (const char* lines : {"vx_pro_line WHERE pl_obj_key ", "vx_scr_line WHERE sl_obj_key ",
                                  "vx_tem_line WHERE tl_obj_key "}) {
            db->Execute(std::string("DELETE FROM ") + lines + kRepositoryValuesKeys.Between());
        }
    }

    // The victim table is still there.
    bool VictimStands() {
        // The table is created empty and stays so, which makes "0" the answer as long as it
        // exists.
        return db->Scalar("SELECT COUNT(*) FROM vxl_victim91") == "0";
    }

    // GoogleTest sets the parameter before it constructs the fixture, so GetParam can be used
    // here. Nothing is created on the server until SetUp calls Create.
    const VxlTest::EscapingLogin login{GetParam().source, "vxl_values91"};
    std::unique_ptr<DirectConnection> db;
    std::unique_ptr<CVxlMetaCom> meta;
};

// A reader that finds a row by a caller's name: the row's key, or -1 when none.
struct NameReader {
    const char* what;
    // The repository's type is Teradata's on every test database, whose TRIM and
    // MERGE SQLite does not read.
    bool postgreSqlOnly;
    // The rows the reader is to find, "@k" their key and "NAME" the name as a literal.
    std::vector<std::string> inserts;
    // Returns the key of the row found, so that the test can tell the right row from any other.
    // The value -1 cannot be mistaken for a key of the range.
    std::function<int(CVxlMetaCom&, const CString&)> find;
};

// The readers' contract on UI configurations: callers pass names with their quotes doubled.
CString UiConfigName(const CString& name) { return SqlQuotesDoubled(name); }

// The position in this table decides which keys a reader's rows get, so the order matters only for
// the numbers and not for what is tested.
const NameReader kNameReaders[] = {
    {"GetConnection", false, {"INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_wizard_set_key) VALUES (@k, NAME, 5)"},
     [](CVxlMetaCom& meta, const CString& name) {
         structVxlConnection connection;
         connection.name = name;
         return meta.GetConnection(connection, true) ? connection.connectKey : -1;
     }},
    {"LookupObject", false, {"INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@k, NAME, 1)"},
     [](CVxlMetaCom& meta, const CString& name) {
         structVxlObject object;
         object.name = name;
         return meta.LookupObject(object, true, true) == ObjectLookupResult::Found ? object.objKey : -1;
     }},
    {"FindUiConfig", false, {"INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_wizard_set_key) VALUES (@k, NAME, 5)"},
     [](CVxlMetaCom& meta, const CString& name) {
         // The last two arguments narrow the search to rows with 5 in dc_wizard_set_key, the value
         // the insert writes.
         return meta.FindUiConfig("vx_dbc_connect", "dc_name", "dc_obj_key", UiConfigName(name), "dc_wizard_set_key",
                                  5);
     }},
    {"GetUiConfigKey", false, {"INSERT INTO vx_ui_config (uc_key, uc_name, uc_config_json) VALUES (@k, NAME, '@k')"},
     [](CVxlMetaCom& meta, const CString& name) { return meta.GetUiConfigKey(UiConfigName(name)); }},
    // The document holds the key: it tells which configuration was read.
    {"GetConfigInfo", false, {"INSERT INTO vx_ui_config (uc_key, uc_name, uc_config_json) VALUES (@k, NAME, '@k')"},
     [](CVxlMetaCom& meta, const CString& name) {
         structVxlUiConfig config;
         config.name = UiConfigName(name);
         return meta.GetConfigInfo(config) ? std::atoi(config.configText) : -1;
     }},
    // Tells only whether one exists: the count of rows, against which the key is no check.
    {"UiConfigExists", false, {"INSERT INTO vx_ui_config (uc_key, uc_name, uc_config_json) VALUES (@k, NAME, '@k')"},
     [](CVxlMetaCom& meta, const CString& name) {
         // Gives 0 for a name that exists, as there is no key to return; the test expects 0 for
         // this reader alone.
         return meta.UiConfigExists(UiConfigName(name)) ? 0 : -1;
     }},
    {"GetScriptKeyByName", false, {"INSERT INTO vx_scr_header (sh_obj_key, sh_name) VALUES (@k, NAME)"},
     [](CVxlMetaCom& meta, const CString& name) {
         int key = -1;
         return meta.GetScriptKeyByName(UiConfigName(name), key) ? key : -1;
     }},
    // The name of a "$P<name>$" token of any statement text; the value holds the key.
    {"GetParameterValue", true, {"INSERT INTO dss_parameter (dss_parameter_name, dss_parameter_value) VALUES (NAME, '@k')"},
     [](CVxlMetaCom& meta, const CString& name) {
         int found = 0;
         const CString value = meta.GetParameterValue(name, &found);
         // The found flag separates a missing parameter from one whose value happens to be empty
         // or not a number.
         return found != 0 ? std::atoi(value) : -1;
     }},
    // The object and the variable are both named by the text: each names one row.
    {"GetExtendedPropertyValue", false,
     {"INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@k, NAME, 5)",
      "INSERT INTO vx_ext_prop_def (epd_key, epd_variable_name) VALUES (@k, NAME)",
      "INSERT INTO vx_ext_prop_value (epv_obj_key, epv_def_key, epv_value) VALUES (@k, @k, '@k')"},
     [](CVxlMetaCom& meta, const CString& name) {
         int found = 0;
         // Passes the same text as object name and as variable name, so both have to be matched
         // correctly for the value to be found.
         const CString value = meta.GetExtendedPropertyValue(name, name, &found);
         return found != 0 && !value.IsEmpty() ? std::atoi(value) : -1;
     }},
    {"FindObjectByShortName", true,
     {"INSERT INTO vx_fact_tab (ft_obj_key, ft_short_name, ft_table_name) VALUES (@k, NAME, 'vxl91_@k')"},
     [](CVxlMetaCom& meta, const CString& name) {
         int key = -1;
         return meta.FindObjectByShortName(name, 5, nullptr, &key) ? key : -1;
     }},
};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // Continues behind the inserted text, so a replacement that contains the searched text is not
    // replaced again: "a" to "aa" ends after one step per "a".
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST_P(RepositoryValuesTest, ReadersFindExactlyTheNamedRow) {
    int reader = 0;
    for (const NameReader& r : kNameReaders) {
        if (r.postgreSqlOnly && GetParam().source.database != TestDatabase::PostgreSql) {
            // Counted even when skipped, so a reader has the same keys on every database.
            ++reader;
            continue;
        }
        SCOPED_TRACE(r.what);
        // Some readers share a table: GetConnection and FindUiConfig both search vx_dbc_connect.
        // Rows left by the first would have the same names and make the second one's result
        // ambiguous.
        RemoveRows();
        int text = 0;
        for (const char* name : kHostileTexts) {
            // Ten keys are set aside per reader. The third text of LookupObject, the reader at
            // position 1, gets key 12 of the range.
            const int key = kRepositoryValuesKeys.Key(reader * 10 + text++);
            // The arranging connection reads literals as the standard says.
            for (const std::string& insert : r.inserts) {
                // The key goes in first and the name last, so that "@k" inside a name would stay
                // as it is. The literal brings its own quotes, which is why NAME stands without
                // them in the inserts.
                db->Execute(Replaced(Replaced(insert, "@k", std::to_string(key)), "NAME",
                                     SqlTextLiteral(name).GetString()));
            }
            const int found = r.find(*meta, name);
            // UiConfigExists is the exception, since its entry answers 0 for a hit.
            EXPECT_EQ(found, std::string(r.what) == "UiConfigExists" ? 0 : key) << name << ": " << meta->lastError.str();
            // An ASSERT, because without the table the later checks could tell nothing more.
            ASSERT_TRUE(VictimStands()) << name;
        }
        // The rows of the texts above are still there, so a probe whose OR 1=1 took effect would
        // find one of them and not return -1.
        for (const char* probe : kProbes) {
            EXPECT_EQ(r.find(*meta, probe), -1) << probe;
            ASSERT_TRUE(VictimStands()) << probe;
        }
        ++reader;
    }
}

// A writer of a caller's text and the public reader that gives it back.
struct TextWriter {
    const char* what;
    bool postgreSqlOnly;  // as for the readers
    std::function<bool(CVxlMetaCom&, const CString&)> write;
    // Gets both connections because some texts are read back through meta, while the code lines
    // and the joins are read straight from their tables.
    std::function<std::string(CVxlMetaCom&, DirectConnection&)> read;
};

// The same keys as @90 to @92 in the SQL texts below.
constexpr int kWrittenObject = kRepositoryValuesKeys.Key(90);
constexpr int kWrittenMapping = kRepositoryValuesKeys.Key(91);
constexpr int kWrittenScript = kRepositoryValuesKeys.Key(92);

// The stored lines of a code text, joined.
std::string StoredLines(DirectConnection& db, const char* table, const char* prefix) {
    // Nothing is put between the lines, so for the result to equal the text that was saved, the
    // line break has to be stored as part of its line.
    std::string joined;
    const std::string p = prefix;
    // The prefix completes the column names: "pl_" gives pl_line, pl_obj_key and pl_line_no.
    // Sorting by line number restores the order of the text.
    for (const VxlTest::Row& row : db.Query("SELECT " + p + "line FROM " + table + " WHERE " + p + "obj_key = " +
                                            std::to_string(kWrittenObject) + " ORDER BY " + p + "line_no")) {
        joined += row.at(0).value_or("<NULL>");
    }
    return joined;
}

// A code text of two lines, each the text written.
CString TwoLines(const CString& text) { return text + "\n" + text; }

// An entry whose name contains "Code" is expected to give back two lines, so that part of the name
// matters to the test.
const TextWriter kTextWriters[] = {
    {"SetTableAttribute", false,
     [](CVxlMetaCom& meta, const CString& text) { return meta.SetTableAttribute(kWrittenObject, 12, text); },
     [](CVxlMetaCom& meta, DirectConnection&) {
         CString text;
         int found = 0;
         return meta.GetTableAttribute(kWrittenObject, 12, text, found) && found != 0 ? text.str() : "<none>";
     }},
    {"SetSourceMappingAttribute", true,
     [](CVxlMetaCom& meta, const CString& text) { return meta.SetSourceMappingAttribute(kWrittenMapping, 13, text); },
     [](CVxlMetaCom& meta, DirectConnection&) {
         CString text;
         return meta.GetSourceMappingAttribute(kWrittenMapping, 13, text) ? text.str() : "<none>";
     }},
    {"SaveProcedureCode", false,
     [](CVxlMetaCom& meta, const CString& text) { return meta.SaveProcedureCode(kWrittenObject, TwoLines(text)); },
     [](CVxlMetaCom&, DirectConnection& db) { return StoredLines(db, "vx_pro_line", "pl_"); }},
    {"SaveScriptCode", false,
     [](CVxlMetaCom& meta, const CString& text) { return meta.SaveScriptCode(kWrittenObject, TwoLines(text)); },
     [](CVxlMetaCom&, DirectConnection& db) { return StoredLines(db, "vx_scr_line", "sl_"); }},
    {"SaveTemplateCode", false,
     [](CVxlMetaCom& meta, const CString& text) { return meta.SaveTemplateCode(kWrittenObject, TwoLines(text)); },
     [](CVxlMetaCom&, DirectConnection& db) { return StoredLines(db, "vx_tem_line", "tl_"); }},
    {"UpdateLoadActionProgram", false,
     [](CVxlMetaCom& meta, const CString& text) { return meta.UpdateLoadActionProgram(kWrittenObject, {text}); },
     [](CVxlMetaCom& meta, DirectConnection&) {
         std::vector<CString> programs;
         return meta.GetLoadActionPrograms(kWrittenObject, programs) && !programs.empty() ? programs[0].str()
                                                                                          : "<none>";
     }},
    // The relationship's table and column names, each the text written, read back as one.
    {"CreateRelationship", false,
     [](CVxlMetaCom& meta, const CString& text) {
         structVxlRelationship relationship;
         relationship.parentObjectType = 5;
         relationship.parentObjectKey = kWrittenObject;
         relationship.childObjectType = 5;
         relationship.childObjectKey = kWrittenScript;
         relationship.parentTable = text;
         relationship.childTable = text;
         relationship.joins.push_back({0, 1, 2, text, text});
         return meta.CreateRelationship(relationship);
     },
     [](CVxlMetaCom&, DirectConnection& db) -> std::string {
         // Reads the four names that were all given the same text, so that one comparison in the
         // test can cover them.
         const auto rows = db.Query("SELECT tj_parent_table, tj_parent_column, tj_child_table, tj_child_column FROM "
                                    "vx_table_joins WHERE tj_parent_obj_key = " + std::to_string(kWrittenObject));
         // Exactly one join was passed in. Any other number is returned as a text that matches no
         // expected value.
         if (rows.size() != 1) {
             return "<" + std::to_string(rows.size()) + " rows>";
         }
         const VxlTest::Row& row = rows[0];
         // One name stored differently from the others is enough to make the result fail.
         return row.at(0) == row.at(1) && row.at(0) == row.at(2) && row.at(0) == row.at(3)
                    ? row.at(0).value_or("<NULL>")
                    : "<the names differ>";
     }},
    {"SetObjectScriptAttribute", false,
     [](CVxlMetaCom& meta, const CString& text) {
         return meta.SetObjectScriptAttribute(kWrittenObject, kWrittenScript, text, false);
     },
     [](CVxlMetaCom& meta, DirectConnection&) {
         CString script, text;
         return meta.GetObjectScriptAttribute(kWrittenObject, script, text) ? text.str() : "<none>";
     }},
};

TEST_P(RepositoryValuesTest, WritersStoreExactlyTheCallersText) {
    for (const TextWriter& w : kTextWriters) {
        if (w.postgreSqlOnly && GetParam().source.database != TestDatabase::PostgreSql) {
            continue;
        }
        SCOPED_TRACE(w.what);
        for (const char* text : kHostileTexts) {
            // Clears before each text, so that a writer which stored nothing cannot pass on the
            // value of the text before.
            RemoveRows();
            // The mapping and the script that some of the writers refer to by key.
            db->Execute("INSERT INTO vx_source_mapping_tab (smt_source_mapping_key, smt_parent_obj_key, smt_table_name) "
                        "VALUES (@91, @90, 'vxl91_mapping')");
            db->Execute("INSERT INTO vx_scr_header (sh_obj_key, sh_name) VALUES (@92, 'vxl91 script')");
            ASSERT_TRUE(w.write(*meta, text)) << text << ": " << meta->lastError.str();
            ASSERT_TRUE(VictimStands()) << text;
            // The code writers save the text twice with a line break between, so the expected
            // value is built the same way.
            const std::string expected =
                std::string(w.what).find("Code") != std::string::npos ? std::string(TwoLines(text).str()) : text;
            EXPECT_EQ(w.read(*meta, *db), expected) << text;
        }
    }
}

TEST_P(RepositoryValuesTest, UiConfigInsertStoresTheCallersTexts) {
    int inserted = 0;
    for (const char* text : kHostileTexts) {
        SCOPED_TRACE(text);
        // The text is part of the name as well, so name, description and document are tested in
        // one insert. The prefix marks the row as belonging to this test.
        const CString name = CString("vxl91 ") + text;
        ASSERT_TRUE(meta->InsertUiConfig(UiConfigName(name), "vxl91", UiConfigName(text), UiConfigName(text)))
            << meta->lastError.str();
        ++inserted;
        ASSERT_TRUE(VictimStands());
        // Searches for the name as meant, with single quotes, while the call above was given it
        // with its quotes doubled.
        const auto rows = db->Query("SELECT uc_description, uc_config_json FROM vx_ui_config WHERE uc_type = 'vxl91' "
                                    "AND uc_name = " + std::string(SqlTextLiteral(name).GetString()));
        ASSERT_EQ(rows.size(), 1u);
        // Both columns must hold the text with its quotes as they were: "it's" is passed as
        // "it''s" and has to be stored as "it's" again.
        EXPECT_EQ(rows[0], (VxlTest::Row{text, text}));
    }
    // One row per text and no more, so an insert did not add a second row unnoticed.
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_ui_config WHERE uc_type = 'vxl91'"), std::to_string(inserted));
}

// The work rows go through the repository's procedures, which the SQLite repository has not.
class WorkRowValuesTest : public RepositoryValuesTest {};

TEST_P(WorkRowValuesTest, AuditAndErrorRowsKeepTheirTexts) {
    for (const char* text : kHostileTexts) {
        SCOPED_TRACE(text);
        // The text is passed in three places: as task name, message and database message.
        ASSERT_TRUE(meta->CallVxWrkAudit("I", "vxl91 job", text, 1, text, "", text, 0, 0)) << meta->lastError.str();
        ASSERT_TRUE(meta->CallVxWrkError("E", "vxl91 job", text, 2, text, "", text, 0, 0, ""))
            << meta->lastError.str();
        ASSERT_TRUE(VictimStands());
        const std::string literal = SqlTextLiteral(text).GetString();
        // Comparing the whole result also checks the number of rows: a second one for the same
        // text would fail, just as none would.
        EXPECT_EQ(db->Query("SELECT wa_task_name, wa_message, wa_db_message FROM vx_wrk_audit_log WHERE "
                            "wa_job_name = 'vxl91 job' AND wa_message = " + literal),
                  (std::vector<VxlTest::Row>{{text, text, text}}));
        EXPECT_EQ(db->Query("SELECT we_message, we_db_message FROM vx_wrk_error_log WHERE we_job_name = 'vxl91 job' "
                            "AND we_message = " + literal),
                  (std::vector<VxlTest::Row>{{text, text}}));
    }
}

INSTANTIATE_TEST_SUITE_P(EverySetting, RepositoryValuesTest, ::testing::ValuesIn(RepositorySettings()), SettingName);

// Derived from the full list, so PostgreSQL keeps both of its settings here, with and without
// escapes.
std::vector<RepositorySetting> PostgreSqlSettings() {
    std::vector<RepositorySetting> settings = RepositorySettings();
    std::erase_if(settings, [](const RepositorySetting& s) { return s.source.database != TestDatabase::PostgreSql; });
    return settings;
}

// GoogleTest instantiates by fixture class, so the derived class can have this shorter list. The
// tests written for its base class are not repeated under it.
INSTANTIATE_TEST_SUITE_P(PostgreSqlOnly, WorkRowValuesTest, ::testing::ValuesIn(PostgreSqlSettings()), SettingName);

}  // namespace
