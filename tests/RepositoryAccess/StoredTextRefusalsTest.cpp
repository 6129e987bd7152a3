// What a repository writer stores is what its reader gives back, or the write fails with nothing written.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "CStringBytes.h"
#include "CommonNonMfcLib/DatabaseType.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/CVxlTemplateCom.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "RepositoryAccess/VxlColumnRename.h"
#include "RepositoryAccess/VxlObjectType.h"
#include "RepositorySuite.h"
#include "_COMMON/ProcedureTypes.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlConnection.h"
#include "_COMMON/VxlRelationship.h"
#include "_COMMON/VxlStorage.h"

namespace {

using namespace std::string_literals;
using Orlevant::CVxlTemplateCom;
using Orlevant::TemplatePointer;
using VxlTest::Row;

constexpr VxlTest::KeyRange kStoredTextRefusalsKeys = VxlTest::RepositoryKeys("StoredTextRefusalsTest");

constexpr int kStoredTextRefusalsTemplate = kStoredTextRefusalsKeys.Key(1);
constexpr int kStoredTextRefusalsTable = kStoredTextRefusalsKeys.Key(2);
constexpr int kStoredTextRefusalsProcedure = kStoredTextRefusalsKeys.Key(3);
constexpr int kStoredTextRefusalsConnection = kStoredTextRefusalsKeys.Key(5);
constexpr int kTarget = kStoredTextRefusalsKeys.Key(10);
constexpr int kStoredTextRefusalsObjectType = kStoredTextRefusalsKeys.Key(60);
constexpr int kTableColumn = kStoredTextRefusalsKeys.Key(70);
// A template whose object row is missing.
constexpr int kRowlessTemplate = kStoredTextRefusalsKeys.Key(20);
// A stored template whose code rows a trigger keeps.
constexpr int kStoredTemplate = kStoredTextRefusalsKeys.Key(30);
constexpr int kStoredTextRefusalsTableType = static_cast<int>(Orlevant::ObjectType::FactTable);

// A text that holds a NUL, as a caller who fills a CString through its buffer makes it.
CString WithNul(std::string_view bytes) { return VxlTest::CStringBytes(bytes); }

CString StoredTextRefusalsRepeated(const char* unit, int count) {
    CString text;
    for (int i = 0; i < count; ++i) {
        text += unit;
    }
    return text;
}

std::string Message(const char* format, int key) {
    CString text;
    text.Format(format, key);
    return text.str();
}

std::string Message(const char* format, int key, int width) {
    CString text;
    text.Format(format, key, width);
    return text.str();
}

struct RefusedWrite {
    const char* name;
    std::function<bool()> write;
    std::string lastError;
};

class StoredTextRefusalsTest : public VxlTest::RepositorySuite {
protected:
    StoredTextRefusalsTest() : RepositorySuite(kStoredTextRefusalsKeys) {}

    void Arrange() override {
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@1, 'placeholder', 4), "
                    "(@2, 'TABLE_T', 5), (@3, 'PROC_P', 2), (@30, 'STORED', 4)");
        db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_database, dt_schema) "
                    "VALUES (@10, @5, 'kept', 'db', 'sch')");
        db->Execute("INSERT INTO vx_table_joins (tj_join_key, tj_parent_obj_key, tj_parent_col_key, tj_parent_column, "
                    "tj_child_obj_key, tj_child_col_key, tj_child_column) VALUES (@50, @2, 1, 'A', @1, 1, 'B')");
        db->Execute("INSERT INTO vx_obj_type (ot_type_key, ot_class, ot_options) VALUES (@60, 'S', 'A;')");
        db->Execute("INSERT INTO vx_scr_header (sh_obj_key, sh_name, sh_type) VALUES (@3, 'SCRIPT_S', 'B')");
        db->Execute("INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_col_name, fc_attributes) "
                    "VALUES (@70, @2, 'A', 'VxA~;')");
    }
    void TearDown() override {
        DropCodeRowGuard();
        RepositorySuite::TearDown();
    }
    void Cleanup() override {
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_tem_header WHERE th_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_tem_line WHERE tl_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_pro_line WHERE pl_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_scr_line WHERE sl_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_dbc_target WHERE dt_connect_key = @5 OR dt_target_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_ui_config WHERE uc_type LIKE 'vx_refusal%'");
        db->Execute("DELETE FROM vx_hie_header WHERE hh_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_table_joins WHERE tj_parent_obj_key BETWEEN @0 AND @99 "
                    "OR tj_child_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_obj_type WHERE ot_type_key = @60");
        db->Execute("DELETE FROM vx_scr_header WHERE sh_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_fact_col WHERE fc_obj_key BETWEEN @0 AND @99");
    }

    // Makes the database refuse to delete the stored template's code rows.
    void GuardCodeRows() {
        if (IsPostgreSql()) {
            db->Execute("CREATE FUNCTION vx_test_keep_line() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                        "RAISE EXCEPTION 'code row kept'; END $$");
            db->Execute("CREATE TRIGGER vx_test_keep_line BEFORE DELETE ON vx_tem_line FOR EACH ROW "
                        "WHEN (OLD.tl_obj_key = @30) EXECUTE FUNCTION vx_test_keep_line()");
        } else {
            db->Execute("CREATE TRIGGER vx_test_keep_line BEFORE DELETE ON vx_tem_line WHEN OLD.tl_obj_key = @30 "
                        "BEGIN SELECT RAISE(ABORT, 'code row kept'); END");
        }
    }
    void DropCodeRowGuard() {
        if (IsPostgreSql()) {
            db->Execute("DROP TRIGGER IF EXISTS vx_test_keep_line ON vx_tem_line");
            db->Execute("DROP FUNCTION IF EXISTS vx_test_keep_line()");
        } else {
            db->Execute("DROP TRIGGER IF EXISTS vx_test_keep_line");
        }
    }

    // Makes a new template valid for Save. A refused template is refused once more,
    // with the same text, by the save its destructor makes.
    static void MakeValid(CVxlTemplateCom& item) {
        ASSERT_TRUE(item.SetName("refusal"));
        ASSERT_TRUE(item.SetScriptLanguage(OperationType::DDL()));
        ASSERT_TRUE(item.SetCodeLines("CREATE TABLE x\n"));
    }
    // Saves a new template of key with the change applied; its result.
    bool SaveTemplate(int key, const std::function<void(CVxlTemplateCom&)>& change) {
        CVxlTemplateCom item(&meta, key, "author");
        MakeValid(item);
        change(item);
        return item.Save();
    }
    structVxlTarget NewTarget() {
        structVxlTarget target;
        target.name = "t";
        target.connection.connectKey = kStoredTextRefusalsConnection;
        target.database = "db";
        target.schema = "sch";
        target.workDir = "/w";
        return target;
    }
    bool CreateTarget(const std::function<void(structVxlTarget&)>& change) {
        structVxlTarget target = NewTarget();
        change(target);
        int key = 0;
        return meta.CreateTarget(target, key);
    }
    bool UpdateTarget(const std::function<void(structVxlTarget&)>& change) {
        structVxlTarget target = NewTarget();
        target.targetKey = kTarget;
        change(target);
        return meta.UpdateTarget(target);
    }
    // A relationship of one join from the table to the placeholder object, with the change applied.
    bool CreateRelationship(const std::function<void(structVxlRelationship&)>& change) {
        structVxlRelationship relationship;
        relationship.parentObjectType = kStoredTextRefusalsTableType;
        relationship.parentObjectKey = kStoredTextRefusalsTable;
        relationship.childObjectType = kStoredTextRefusalsTableType;
        relationship.childObjectKey = kStoredTextRefusalsTemplate;
        relationship.parentTable = "TABLE_T";
        relationship.childTable = "PLACEHOLDER";
        relationship.joins.push_back({});
        relationship.joins[0].parentColumnKey = 2;
        relationship.joins[0].parentColumn = "P";
        relationship.joins[0].childColumnKey = 2;
        relationship.joins[0].childColumn = "C";
        change(relationship);
        return meta.CreateRelationship(relationship);
    }
    // Renames the table's first column, which the stored join names; true when nothing failed.
    bool RenameColumn(const CString& newName) {
        return meta.PropagateColumnRename("", kStoredTextRefusalsTable, "TABLE_T", 1, "A", newName).empty();
    }
    // Moves the table's stored column into the clusters with the attributes given.
    bool UpdateColumnAttributes(const CString& attributes) {
        auto columns = MakeColumnList();
        columns->objKey = kStoredTextRefusalsTable;
        columns->objType = kStoredTextRefusalsTableType;
        columns->count = 1;
        columns->columns[1].colKey = kTableColumn;
        columns->columns[1].colName = "A";
        columns->columns[1].attributes = attributes;
        structVxlStorage storage;
        storage.hiveClusterColumns = "A";
        return meta.UpdateHiveColumnAttributes(storage, *columns);
    }

    // Every row a writer of these tests can store, as text.
    std::vector<Row> Written() {
        std::vector<Row> rows;
        for (const char* sql :
             {"SELECT 'object', oo_obj_key, oo_name FROM vx_obj_object WHERE oo_obj_key BETWEEN @0 AND @99 "
              "ORDER BY oo_obj_key",
              "SELECT 'header', th_obj_key, th_name FROM vx_tem_header WHERE th_obj_key BETWEEN @0 AND @99",
              "SELECT 'attribute', ta_obj_key, ta_type FROM vx_table_attributes WHERE ta_obj_key BETWEEN @0 AND @99",
              "SELECT 'template line', tl_obj_key, tl_line_no FROM vx_tem_line WHERE tl_obj_key BETWEEN @0 AND @99",
              "SELECT 'procedure line', pl_obj_key, pl_line_no FROM vx_pro_line WHERE pl_obj_key BETWEEN @0 AND @99",
              "SELECT 'script line', sl_obj_key, sl_line_no FROM vx_scr_line WHERE sl_obj_key BETWEEN @0 AND @99",
              "SELECT 'target', dt_target_key, dt_name || dt_database || dt_schema FROM vx_dbc_target "
              "WHERE dt_connect_key = @5",
              "SELECT 'ui config', uc_name, uc_description FROM vx_ui_config WHERE uc_type LIKE 'vx_refusal%'",
              "SELECT 'hierarchy', hh_obj_key, hh_name FROM vx_hie_header WHERE hh_obj_key BETWEEN @0 AND @99",
              "SELECT 'join', tj_parent_obj_key, tj_parent_column || '/' || tj_child_column FROM vx_table_joins "
              "WHERE tj_parent_obj_key BETWEEN @0 AND @99 OR tj_child_obj_key BETWEEN @0 AND @99 "
              "ORDER BY tj_parent_obj_key, tj_parent_column",
              "SELECT 'object type', ot_type_key, ot_options FROM vx_obj_type WHERE ot_type_key = @60",
              "SELECT 'script', sh_obj_key, sh_type FROM vx_scr_header WHERE sh_obj_key BETWEEN @0 AND @99",
              "SELECT 'column', fc_col_key, fc_attributes FROM vx_fact_col WHERE fc_obj_key BETWEEN @0 AND @99"}) {
            for (Row& row : db->Query(sql)) {
                rows.push_back(std::move(row));
            }
        }
        return rows;
    }

    // Each write fails with its text and leaves every row as it was.
    template <size_t N>
    void ExpectEachRefused(const RefusedWrite (&cases)[N]) {
        const std::vector<Row> before = Written();
        for (const RefusedWrite& c : cases) {
            meta.lastError = "";
            EXPECT_FALSE(c.write()) << c.name;
            EXPECT_EQ(meta.lastError.str(), c.lastError) << c.name;
            EXPECT_EQ(Written(), before) << c.name;
        }
    }

    CVxlMetaCom meta;
};

TEST_P(StoredTextRefusalsTest, ATextHoldingANulIsRefusedWithNothingWritten) {
    const CString nul = WithNul("ab\0cd"s);
    const RefusedWrite cases[] = {
        {"template name",
         [&] { return SaveTemplate(kStoredTextRefusalsTemplate, [&](CVxlTemplateCom& i) { i.SetName(nul); }); },
         Message("Name of template %d holds a NUL character; nothing was written.", kStoredTextRefusalsTemplate)},
        {"template purpose",
         [&] { return SaveTemplate(kStoredTextRefusalsTemplate, [&](CVxlTemplateCom& i) { i.SetPurpose(nul); }); },
         Message("Purpose of template %d holds a NUL character; nothing was written.", kStoredTextRefusalsTemplate)},
        {"template author",
         [&] {
             CVxlTemplateCom item(&meta, kStoredTextRefusalsTemplate, nul);
             MakeValid(item);
             return item.Save();
         },
         Message("Author of template %d holds a NUL character; nothing was written.", kStoredTextRefusalsTemplate)},
        {"template status",
         [&] { return SaveTemplate(kStoredTextRefusalsTemplate, [&](CVxlTemplateCom& i) { i.SetStatus(nul); }); },
         Message("Status of template %d holds a NUL character; nothing was written.", kStoredTextRefusalsTemplate)},
        {"template code",
         [&] {
             return SaveTemplate(kStoredTextRefusalsTemplate,
                                 [&](CVxlTemplateCom& i) { i.SetCodeLines(WithNul("before\0after"s)); });
         },
         Message("The code of template %d holds a NUL character; nothing was written.", kStoredTextRefusalsTemplate)},
        {"target name", [&] { return CreateTarget([&](structVxlTarget& x) { x.name = nul; }); },
         "Target name holds a NUL character; nothing was written."},
        {"target database", [&] { return CreateTarget([&](structVxlTarget& x) { x.database = nul; }); },
         "Target database holds a NUL character; nothing was written."},
        {"target schema", [&] { return CreateTarget([&](structVxlTarget& x) { x.schema = nul; }); },
         "Target schema holds a NUL character; nothing was written."},
        {"target work folder", [&] { return CreateTarget([&](structVxlTarget& x) { x.workDir = nul; }); },
         "Target work directory holds a NUL character; nothing was written."},
        {"target rewritten", [&] { return UpdateTarget([&](structVxlTarget& x) { x.schema = nul; }); },
         "Target schema holds a NUL character; nothing was written."},
        {"table attribute 4", [&] { return meta.SetTableAttribute(kStoredTextRefusalsTable, 4, nul); },
         "The text of Attribute request Type(4) holds a NUL character; nothing was written."},
        {"table attribute 11", [&] { return meta.SetTableAttribute(kStoredTextRefusalsTable, 11, nul); },
         "The text of Attribute request Type(11) holds a NUL character; nothing was written."},
        {"procedure code",
         [&] { return meta.SaveProcedureCode(kStoredTextRefusalsProcedure, WithNul("DELETE FROM t\0 WHERE a = 1"s)); },
         Message("The code of procedure %d holds a NUL character; nothing was written.", kStoredTextRefusalsProcedure)},
        {"script code", [&] { return meta.SaveScriptCode(kStoredTextRefusalsProcedure, nul); },
         Message("The code of script %d holds a NUL character; nothing was written.", kStoredTextRefusalsProcedure)},
        {"template code saved alone", [&] { return meta.SaveTemplateCode(kStoredTextRefusalsTemplate, nul); },
         Message("The code of template %d holds a NUL character; nothing was written.", kStoredTextRefusalsTemplate)},
        {"ui config name", [&] { return meta.InsertUiConfig(nul, "vx_refusal", "d", "{}"); },
         "UI config name holds a NUL character; nothing was written."},
        {"ui config document", [&] { return meta.InsertUiConfig("n", "vx_refusal", "d", WithNul("{}\0{"s)); },
         "UI config text holds a NUL character; nothing was written."},
        {"hierarchy name", [&] { return meta.CopyHierarchy(kStoredTextRefusalsTable, nul, "d", {}); },
         "Hierarchy name holds a NUL character; nothing was written."},
        {"generation spec",
         [&] { return meta.UpdateGenerationSpec(kStoredTextRefusalsTableType, kStoredTextRefusalsTable, nul, false); },
         "The generation spec holds a NUL character; nothing was written."},
        {"custom where clause",
         [&] { return meta.UpdateWhereClause(kStoredTextRefusalsTableType, kStoredTextRefusalsTable, nul, true); },
         "The where clause holds a NUL character; nothing was written."},
        // Cut at the NUL, the list would name column "a" alone.
        {"business key",
         [&] { return meta.SetBusinessKey(kStoredTextRefusalsTableType, kStoredTextRefusalsTable, WithNul("a\0,b"s)); },
         "The business key column list holds a NUL character; nothing was written."},
        {"history columns",
         [&] {
             return meta.SetHistoryColumns(kStoredTextRefusalsTableType, kStoredTextRefusalsTable, false,
                                           WithNul("a\0b"s), "", "");
         },
         "The current-row column list holds a NUL character; nothing was written."},
        {"load action program", [&] { return meta.UpdateLoadActionProgram(kStoredTextRefusalsTable, {"first", nul}); },
         "Load action program 2 holds a NUL character; nothing was written."},
        {"script assignment", [&] { return meta.SetObjectScriptAttribute(kStoredTextRefusalsTable, 7, nul, false); },
         "The script assignment text holds a NUL character; nothing was written."},
        {"connector attribute", [&] { return meta.SetOracleLogPath(kStoredTextRefusalsConnection, nul); },
         "The Hadoop connection attribute CP_ORA_LogPath holds a NUL character; nothing was written."},
        {"relationship parent table",
         [&] { return CreateRelationship([&](structVxlRelationship& r) { r.parentTable = nul; }); },
         "Relationship parent table holds a NUL character; nothing was written."},
        {"relationship child column",
         [&] { return CreateRelationship([&](structVxlRelationship& r) { r.joins[0].childColumn = nul; }); },
         "Relationship child column 1 holds a NUL character; nothing was written."},
        // Cut at the NUL, every reference would name a column "ab" that does not exist.
        {"renamed column", [&] { return RenameColumn(nul); },
         "The new column name holds a NUL character; nothing was written."},
        {"object type icon", [&] { return meta.UpdateObjectTypeIcon({{kStoredTextRefusalsObjectType, nul}}); },
         Message("The icon file name of object type %d holds a NUL character; nothing was written.",
                 kStoredTextRefusalsObjectType)},
        {"hive column attributes", [&] { return UpdateColumnAttributes(WithNul("VxA~\0;"s)); },
         "The attribute text of column A holds a NUL character; nothing was written."},
        {"script type",
         [&] { return meta.UpdateScriptHeaderType(kStoredTextRefusalsProcedure, ScriptType(WithNul("U\0X"s))); },
         "The script type holds a NUL character; nothing was written."},
    };
    ExpectEachRefused(cases);
}

TEST_P(StoredTextRefusalsTest, AValueWiderThanItsColumnIsRefusedInCharactersWithNothingWritten) {
    const RefusedWrite cases[] = {
        {"template name",
         [&] {
             return SaveTemplate(kStoredTextRefusalsTemplate,
                                 [](CVxlTemplateCom& i) { i.SetName(StoredTextRefusalsRepeated("n", 65)); });
         },
         Message("Name of template %d is longer than 64 characters; nothing was written.",
                 kStoredTextRefusalsTemplate)},
        {"template status",
         [&] {
             return SaveTemplate(kStoredTextRefusalsTemplate,
                                 [](CVxlTemplateCom& i) { i.SetStatus(StoredTextRefusalsRepeated("s", 65)); });
         },
         Message("Status of template %d is longer than 64 characters; nothing was written.",
                 kStoredTextRefusalsTemplate)},
        {"template purpose",
         [&] {
             return SaveTemplate(kStoredTextRefusalsTemplate,
                                 [](CVxlTemplateCom& i) { i.SetPurpose(StoredTextRefusalsRepeated("p", 4001)); });
         },
         Message("Purpose of template %d is longer than 4000 characters; nothing was written.",
                 kStoredTextRefusalsTemplate)},
        // A line's row holds its LF: 4000 characters and the LF are one too many.
        {"template code line",
         [&] {
             return SaveTemplate(kStoredTextRefusalsTemplate, [](CVxlTemplateCom& i) {
                 i.SetCodeLines("short\n" + StoredTextRefusalsRepeated("c", 4000) + "\nend\n");
             });
         },
         Message("Line 2 of the code of template %d is longer than 4000 characters; nothing was written.",
                 kStoredTextRefusalsTemplate)},
        {"procedure line",
         [&] { return meta.SaveProcedureCode(kStoredTextRefusalsProcedure, StoredTextRefusalsRepeated("x", 10000)); },
         Message("Line 1 of the code of procedure %d is longer than 4000 characters; nothing was written.",
                 kStoredTextRefusalsProcedure)},
        {"target name",
         [&] { return CreateTarget([](structVxlTarget& x) { x.name = StoredTextRefusalsRepeated("n", 65); }); },
         "Target name is longer than 64 characters; nothing was written."},
        {"target database",
         [&] { return CreateTarget([](structVxlTarget& x) { x.database = StoredTextRefusalsRepeated("d", StoredText::TargetDatabase.width + 1); }); },
         Message("Target database is longer than %d characters; nothing was written.", StoredText::TargetDatabase.width)},
        {"target rewritten",
         [&] { return UpdateTarget([](structVxlTarget& x) { x.workDir = StoredTextRefusalsRepeated("w", StoredText::TargetWorkDirectory.width + 1); }); },
         Message("Target work directory is longer than %d characters; nothing was written.",
                 StoredText::TargetWorkDirectory.width)},
        {"ui config name",
         [&] { return meta.InsertUiConfig(StoredTextRefusalsRepeated("u", StoredText::UiConfigName.width + 1), "vx_refusal", "d", "{}"); },
         Message("UI config name is longer than %d characters; nothing was written.", StoredText::UiConfigName.width)},
        // Its reader would refuse the type, and the configuration could never be told apart.
        {"ui config type",
         [&] {
             return meta.InsertUiConfig(
                 "n", "vx_refusal" + StoredTextRefusalsRepeated("t", StoredText::UiConfigType.width - 9), "d", "{}");
         },
         Message("UI config type is longer than %d characters; nothing was written.", StoredText::UiConfigType.width)},
        {"hierarchy name",
         [&] { return meta.CopyHierarchy(kStoredTextRefusalsTable, StoredTextRefusalsRepeated("h", 65), "d", {}); },
         "Hierarchy name is longer than 64 characters; nothing was written."},
        {"relationship child table",
         [&] {
             return CreateRelationship(
                 [](structVxlRelationship& r) { r.childTable = StoredTextRefusalsRepeated("t", 65); });
         },
         "Relationship child table is longer than 64 characters; nothing was written."},
        {"relationship parent column",
         [&] {
             return CreateRelationship(
                 [](structVxlRelationship& r) { r.joins[0].parentColumn = StoredTextRefusalsRepeated("c", 65); });
         },
         "Relationship parent column 1 is longer than 64 characters; nothing was written."},
        {"renamed column", [&] { return RenameColumn(StoredTextRefusalsRepeated("r", 65)); },
         "The new column name is longer than 64 characters; nothing was written."},
        // The writer's own token, appended to a text that fits, takes it past the column.
        {"hive column attributes", [&] { return UpdateColumnAttributes(StoredTextRefusalsRepeated("a", 3995)); },
         "The attribute text of column A is longer than 4000 characters; nothing was written."},
    };
    ExpectEachRefused(cases);
    // Widths count characters, as PostgreSQL does: 64 two-byte letters are a full name, stored and read whole.
    const CString fullName = StoredTextRefusalsRepeated("\xC3\xA9", 64);
    ASSERT_TRUE(SaveTemplate(kStoredTextRefusalsTemplate, [&](CVxlTemplateCom& i) { i.SetName(fullName); }))
        << meta.lastError.str();
    const TemplatePointer read = CVxlTemplateCom::CreateFromKey(&meta, kStoredTextRefusalsTemplate);
    ASSERT_TRUE(read) << meta.lastError.str();
    EXPECT_EQ(read->GetName(), fullName);
}

// SQLite keeps what is longer than its column; PostgreSQL refuses to store it at all.
TEST_P(StoredTextRefusalsTest, AStoredValueLongerThanItsReadersBufferIsRefusedNotCut) {
    const std::string longName(65, 'n');
    const std::string longLine(10000, 'l');
    const std::string longDatabase(static_cast<size_t>(StoredText::TargetDatabase.width) + 1, 'd');
    const std::string longConfigName(static_cast<size_t>(StoredText::UiConfigName.width) + 1, 'u');
    const std::vector<std::string> arrange = {
        "INSERT INTO vx_tem_header (th_obj_key, th_name, th_type) VALUES (@1, '" + longName + "', '6')",
        "INSERT INTO vx_tem_line (tl_obj_key, tl_line_no, tl_line) VALUES (@30, 1, '" + longLine + "')",
        "UPDATE vx_dbc_target SET dt_database = '" + longDatabase + "' WHERE dt_target_key = @10",
        "INSERT INTO vx_ui_config (uc_key, uc_name, uc_type) VALUES (@40, '" + longConfigName + "', 'vx_refusal')",
    };
    if (IsPostgreSql()) {
        for (const std::string& sql : arrange) {
            EXPECT_THROW(db->Execute(sql), std::runtime_error) << sql;
        }
        return;
    }
    for (const std::string& sql : arrange) {
        db->Execute(sql);
    }
    EXPECT_FALSE(CVxlTemplateCom::CreateFromKey(&meta, kStoredTextRefusalsTemplate));
    EXPECT_EQ(meta.lastError.str(),
              Message("Name of template %d is too long; maximum allowed length is 64.", kStoredTextRefusalsTemplate));

    CString code = "untouched";
    EXPECT_FALSE(CVxlTemplateCom::LoadCode(&meta, kStoredTemplate, code));
    EXPECT_EQ(meta.lastError.str(),
              Message("Line 1 of the code of template %d is too long; maximum allowed length is 4000.",
                      kStoredTemplate));
    EXPECT_EQ(code, "untouched");

    structVxlTarget target;
    target.targetKey = kTarget;
    EXPECT_FALSE(meta.GetTarget(target));
    EXPECT_EQ(meta.lastError.str(),
              Message("Database of target %d is too long; maximum allowed length is %d.", kTarget, StoredText::TargetDatabase.width));
    EXPECT_FALSE(meta.SelectTarget(kTarget, target));
    EXPECT_EQ(meta.lastError.str(),
              Message("Database of target %d is too long; maximum allowed length is %d.", kTarget, StoredText::TargetDatabase.width));
    std::vector<structVxlTarget> targets;
    std::vector<int> useCounts;
    EXPECT_FALSE(meta.GetConnectionTargets(kStoredTextRefusalsConnection, targets, useCounts));
    EXPECT_EQ(meta.lastError.str(),
              Message("Database of target %d is too long; maximum allowed length is %d.", kTarget, StoredText::TargetDatabase.width));
    EXPECT_TRUE(targets.empty());

    EXPECT_EQ(meta.GetUiConfigName(kStoredTextRefusalsKeys.Key(40)), "");
    EXPECT_EQ(meta.lastError.str(), Message("A UI config name is too long; maximum allowed length is %d.",
                                            StoredText::UiConfigName.width));
}

TEST_P(StoredTextRefusalsTest, AFailedDeleteLeavesTheTemplateWhole) {
    db->Execute("INSERT INTO vx_tem_header (th_obj_key, th_name, th_type) VALUES (@30, 'STORED', '6')");
    db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_ind_1, ta_val_1) VALUES (@30, 'F', 'W', -1)");
    db->Execute("INSERT INTO vx_tem_line (tl_obj_key, tl_line_no, tl_line) VALUES (@30, 1, 'CREATE TABLE x')");
    GuardCodeRows();
    const std::vector<Row> before = Written();
    TemplatePointer stored = CVxlTemplateCom::CreateFromKey(&meta, kStoredTemplate);
    ASSERT_TRUE(stored) << meta.lastError.str();
    EXPECT_EQ(stored->Delete(false), 2);
    EXPECT_EQ(meta.lastError.Left(51), "Attempt to delete template line records has failed!") << meta.lastError.str();
    EXPECT_EQ(Written(), before);
    EXPECT_TRUE(CVxlTemplateCom::CreateFromKey(&meta, kStoredTemplate)) << meta.lastError.str();

    DropCodeRowGuard();
    EXPECT_EQ(stored->Delete(false), 0) << meta.lastError.str();
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_tem_line WHERE tl_obj_key = @30"), "0");
}

TEST_P(StoredTextRefusalsTest, ATemplateNoReaderCouldReachIsNotSaved) {
    const std::string heldBefore =
        db->Scalar("SELECT COUNT(*) FROM vx_tem_header WHERE th_obj_key IN (0, -1)").value_or("");
    const auto save = [this](int key) { return [this, key] { return SaveTemplate(key, [](CVxlTemplateCom&) {}); }; };
    const RefusedWrite cases[] = {
        {"key 0", save(0), "A template cannot be saved under key 0; nothing was written."},
        {"key -1", save(-1), "A template cannot be saved under key -1; nothing was written."},
        {"no object row", save(kRowlessTemplate),
         Message("Template %d has no object row; nothing was written.", kRowlessTemplate)},
    };
    ExpectEachRefused(cases);
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_tem_header WHERE th_obj_key IN (0, -1)"), heldBefore);
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_tem_line WHERE tl_obj_key IN (0, -1)"), "0");
    // With its object row the same template is stored.
    EXPECT_TRUE(SaveTemplate(kStoredTextRefusalsTemplate, [](CVxlTemplateCom&) {})) << meta.lastError.str();
}

INSTANTIATE_TEST_SUITE_P(Databases, StoredTextRefusalsTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         VxlTest::DatabaseName);

}  // namespace
