// Generation specs and where clauses stored in a real repository, with their continuations.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/VxlViewInfo.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "RepositorySuite.h"

namespace {

using VxlTest::TestDatabase;
using enum Orlevant::ObjectType;

int GenerationSpecTypeNumber(Orlevant::ObjectType type) { return static_cast<int>(type); }

constexpr VxlTest::KeyRange kGenerationSpecKeys = VxlTest::RepositoryKeys("GenerationSpecTest");

constexpr int kGenerationSpecFact = kGenerationSpecKeys.Key(1);
constexpr int kViewKey = kGenerationSpecKeys.Key(2);
constexpr int kGenerationSpecMapping = kGenerationSpecKeys.Key(51);

// A user's text of the given length with quotes, a dialect macro and placeholder
// names, which must all be stored as written.
CString UserText(int length, char seed) {
    std::string text;
    while (static_cast<int>(text.size()) < length) {
        text += seed;
        text += " = 'it''s' AND d < %VXNOW% AND vx_ZA_obj_key IN (SELECT 1 FROM vx_ZAAA_tab) ";
    }
    text.resize(static_cast<size_t>(length));
    return CString(text);
}

// A text of count two-byte characters.
CString Accents(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "\xC3\xA9";  // é
    }
    return CString(text);
}

class GenerationSpecTest : public VxlTest::RepositorySuite {
protected:
    GenerationSpecTest() : RepositorySuite(kGenerationSpecKeys) {}

    void Arrange() override {
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@1, 'GEN_FACT', 5)");
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@2, 'GEN_VIEW', 18)");
        db->Execute("INSERT INTO vx_fact_tab (ft_obj_key) VALUES (@1)");
        db->Execute("INSERT INTO vx_view_tab (vt_obj_key) VALUES (@2)");
        db->Execute("INSERT INTO vx_source_mapping_tab (smt_source_mapping_key, smt_parent_obj_key, smt_table_name) "
                    "VALUES (@51, @1, 'GEN_MAPPING')");
    }

    void Cleanup() override {
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key IN (@1, @2, @51)");
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key IN (@1, @2)");
        db->Execute("DELETE FROM vx_fact_tab WHERE ft_obj_key = @1");
        db->Execute("DELETE FROM vx_view_tab WHERE vt_obj_key = @2");
        db->Execute("DELETE FROM vx_source_mapping_tab WHERE smt_source_mapping_key = @51");
        db->Execute("DELETE FROM vx_source_mapping_att WHERE sma_source_mapping_key = @51");
        db->Execute("DELETE FROM vx_source_mapping_xat WHERE smx_source_mapping_key = @51");
    }

    bool Write(bool where, int type, int key, const CString& text, bool custom) {
        return where ? meta.UpdateWhereClause(type, key, text, custom)
                     : meta.UpdateGenerationSpec(type, key, text, custom);
    }
    bool Read(bool where, int type, int key, CString& text, bool custom) {
        return where ? meta.GetWhereClause(type, key, text, custom) : meta.GetGenerationSpec(type, key, text, custom);
    }

    // Writes and reads back each length, longest first so that the shorter texts
    // also show that a longer one's continuation is gone.
    void ExpectRoundTrips(bool where, int type, int key, bool custom) {
        for (const int length : {11991, 4001, 4000, 37, 0}) {
            SCOPED_TRACE("length " + std::to_string(length));
            const CString text = UserText(length, where ? 'w' : 's');
            ASSERT_TRUE(Write(where, type, key, text, custom)) << meta.lastError.str();
            CString read = "stale";
            ASSERT_TRUE(Read(where, type, key, read, custom)) << meta.lastError.str();
            EXPECT_EQ(read, text);
        }
    }

    CVxlMetaCom meta;
};

TEST_P(GenerationSpecTest, StandardTextsAreStoredAsWrittenWithTheirContinuation) {
    for (const bool where : {false, true}) {
        SCOPED_TRACE(where ? "where clause" : "generation spec");
        ExpectRoundTrips(where, GenerationSpecTypeNumber(FactTable), kGenerationSpecFact, false);
    }
    // A text of 4001 characters: the marker and 3991 characters, the rest continued.
    const CString spec = UserText(4001, 'x');
    ASSERT_TRUE(meta.UpdateGenerationSpec(GenerationSpecTypeNumber(FactTable), kGenerationSpecFact, spec, false))
        << meta.lastError.str();
    EXPECT_EQ(db->Scalar("SELECT ft_gen_spec FROM vx_fact_tab WHERE ft_obj_key = @1").value_or(""),
              "EXTENDED~" + spec.Left(3991).str());
    EXPECT_EQ(db->Scalar("SELECT ta_text_6 FROM vx_table_attributes WHERE ta_obj_key = @1 AND ta_type = 'P'")
                  .value_or(""),
              spec.Right(10).str());
}

TEST_P(GenerationSpecTest, TextsThatCannotBeStoredAreRefusedAndKeepWhatWasThere) {
    const CString kept = UserText(5000, 'k');
    ASSERT_TRUE(meta.UpdateWhereClause(GenerationSpecTypeNumber(FactTable), kGenerationSpecFact, kept, false))
        << meta.lastError.str();
    EXPECT_FALSE(
        meta.UpdateWhereClause(GenerationSpecTypeNumber(FactTable), kGenerationSpecFact, UserText(11992, 'n'), false));
    EXPECT_GE(meta.lastError.Find("11991"), 0) << meta.lastError.str();
    EXPECT_FALSE(meta.UpdateGenerationSpec(GenerationSpecTypeNumber(FactTable), kGenerationSpecFact,
                                           UserText(15000, 'n'), false));
    CString read;
    ASSERT_TRUE(meta.GetWhereClause(GenerationSpecTypeNumber(FactTable), kGenerationSpecFact, read, false))
        << meta.lastError.str();
    EXPECT_EQ(read, kept);

    // A load table has neither text of its own: reading finds nothing, writing fails.
    EXPECT_TRUE(meta.GetGenerationSpec(GenerationSpecTypeNumber(LoadTable), kGenerationSpecFact, read, false));
    EXPECT_TRUE(read.IsEmpty());
    EXPECT_FALSE(meta.UpdateGenerationSpec(GenerationSpecTypeNumber(LoadTable), kGenerationSpecFact, "spec", false));
    EXPECT_FALSE(meta.lastError.IsEmpty());
}

TEST_P(GenerationSpecTest, LimitsAndTheContinuationCountCharactersNotBytes) {
    struct Case {
        const char* name;
        int characters;
        bool stored;
    };
    const Case cases[] = {
        // 4002 bytes: a cut after 4000 bytes would split a character.
        {"2001 characters", 2001, true},
        // 12000 bytes, but only 6000 characters.
        {"6000 characters", 6000, true},
        {"as many characters as fit", 11991, true},
        {"one character too many", 11992, false},
    };
    const CString kept = "kept";
    for (const bool where : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(where ? "where clause, " : "generation spec, ") + c.name);
            ASSERT_TRUE(Write(where, GenerationSpecTypeNumber(FactTable), kGenerationSpecFact, kept, false))
                << meta.lastError.str();
            const CString text = Accents(c.characters);
            EXPECT_EQ(Write(where, GenerationSpecTypeNumber(FactTable), kGenerationSpecFact, text, false), c.stored)
                << meta.lastError.str();
            CString read;
            ASSERT_TRUE(Read(where, GenerationSpecTypeNumber(FactTable), kGenerationSpecFact, read, false))
                << meta.lastError.str();
            EXPECT_TRUE(read == (c.stored ? text : kept)) << "read back " << read.GetLength() << " bytes";
        }
    }
    // The main column holds 4000 characters: a text of that many whole, a longer one
    // as the marker and its first 3991.
    for (const auto& [characters, stored] : {std::pair{2001, Accents(2001)}, std::pair{4000, Accents(4000)},
                                             std::pair{4001, "EXTENDED~" + Accents(3991)}}) {
        SCOPED_TRACE(characters);
        ASSERT_TRUE(meta.UpdateGenerationSpec(GenerationSpecTypeNumber(FactTable), kGenerationSpecFact,
                                              Accents(characters), false))
            << meta.lastError.str();
        EXPECT_TRUE(db->Scalar("SELECT ft_gen_spec FROM vx_fact_tab WHERE ft_obj_key = @1") == stored.str());
    }
}

TEST_P(GenerationSpecTest, ViewMarkersAndTheFactTablesOlderWhereClause) {
    const int savedType = MetaDatabaseType;
    struct Case {
        const char* stored;
        bool where;
        int repositoryType;
        const char* expected;
    };
    const Case cases[] = {
        {"spec~ENDGEN~;after", false, DbSqlServer, "spec"},
        {"no marker", false, DbSqlServer, ""},
        {"no marker", false, DbTeradata, "no marker"},
        {"clause~ENDWHERE~;after", true, DbSqlServer, "clause"},
        {"no marker", true, DbSqlServer, "no marker"},
        // Runs of "~" that another program stored before the real marker stay.
        {"x~ENDGEN~~;y~ENDGEN~;after", false, DbSqlServer, "x~ENDGEN~~;y"},
        {"x~ENDWHERE~~~;y~ENDWHERE~;after", true, DbTeradata, "x~ENDWHERE~~~;y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        MetaDatabaseType = c.repositoryType;
        db->Execute(std::string("UPDATE vx_view_tab SET ") + (c.where ? "vt_where" : "vt_gen_spec") + " = '" +
                    c.stored + "' WHERE vt_obj_key = @2");
        CString read;
        EXPECT_TRUE(Read(c.where, GenerationSpecTypeNumber(View), kViewKey, read, false)) << meta.lastError.str();
        EXPECT_EQ(read, c.expected);
    }
    MetaDatabaseType = savedType;

    for (const auto& [spec, expected] : {std::pair<const char*, const char*>{"A;WhereClause~=0011;a = 'b' AND;B;",
                                                                             "a = 'b' AND"},
                                         {"WhereClause~=0000;;", ""},
                                         {"WhereClause~=0099;short;", ""}}) {
        SCOPED_TRACE(spec);
        ASSERT_TRUE(meta.UpdateGenerationSpec(GenerationSpecTypeNumber(FactTable), kGenerationSpecFact, spec, false))
            << meta.lastError.str();
        CString read = "stale";
        ASSERT_TRUE(meta.GetWhereClause(GenerationSpecTypeNumber(FactTable), kGenerationSpecFact, read, false))
            << meta.lastError.str();
        EXPECT_EQ(read, CString(expected));
    }
}

// A view's texts come back exactly as written, end markers inside them and lengths
// past the main column included, and the definition the user wrote after the
// frame stays through every write.
TEST_P(GenerationSpecTest, ViewTextsReadBackAsWrittenAndKeepTheUsersDefinition) {
    const std::string as(3000, 'a'), bs(2000, 'b'), long_(4100, 'l');
    struct Case {
        const char* name;
        bool where;
        std::string text;
    };
    const Case cases[] = {
        {"marker inside a literal, then at the end", false, "select '~ENDGEN~;' from t~ENDGEN~;"},
        {"where marker inside a literal", true, "a = '~ENDWHERE~;' and b = 1"},
        {"markers on both sides of the main column", false, as + "~ENDGEN~;" + bs + "~ENDGEN~;"},
        {"where markers on both sides of the main column", true, as + "~ENDWHERE~;" + bs + "~ENDWHERE~;"},
        {"short text ending in its marker", false, "x = 1~ENDGEN~;"},
        {"long text ending in its marker", false, long_ + "~ENDGEN~;"},
        {"long where ending in its marker", true, long_ + "~ENDWHERE~;"},
        {"runs of tildes before a semicolon", false, "~ENDGEN~~;~ENDGEN~~~;~ENDGEN;~ENDGEN~"},
        {"text ending where a marker would start", false, "x~ENDGEN"},
        {"the other text's marker", true, "a = '~ENDGEN~;'"},
        {"plain where clause", true, "a = 1"},
        {"empty", false, ""},
        {"the continuation marker first", false, "EXTENDED~~ENDGEN~;x"},
    };
    const std::string definition = "create view v as select '~ENDGEN~;~ENDWHERE~;' from t";
    const std::string definitionLiteral = "create view v as select ''~ENDGEN~;~ENDWHERE~;'' from t";
    for (const bool userDefined : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(userDefined ? "user-defined view, " : "generated view, ") + c.name);
            db->Execute(std::string("UPDATE vx_view_tab SET vt_type_ind = '") + (userDefined ? "U" : "G") +
                        "', vt_gen_spec = 'old~ENDGEN~;" + (userDefined ? definitionLiteral : "") +
                        "', vt_where = NULL WHERE vt_obj_key = @2");
            db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = @2");
            ASSERT_TRUE(Write(c.where, GenerationSpecTypeNumber(View), kViewKey, CString(c.text), false))
                << meta.lastError.str();
            CString read = "stale";
            ASSERT_TRUE(Read(c.where, GenerationSpecTypeNumber(View), kViewKey, read, false)) << meta.lastError.str();
            EXPECT_TRUE(read == CString(c.text))
                << "read back " << read.GetLength() << " of " << c.text.size() << " bytes: " << read.Left(60).str();
            structVxlObject object;
            object.objKey = kViewKey;
            object.objType = GenerationSpecTypeNumber(View);
            object.dbType = DbDb2;
            structVxlViewInfo view;
            ASSERT_TRUE(meta.GetViewInfo(object, view, false)) << meta.lastError.str();
            if (userDefined) {
                EXPECT_EQ(view.definition.str(), definition);
            }
        }
    }
}

// Whatever the repository's type, a written text is framed: it never becomes the
// definition of a user-defined view whose column was empty, and the definition a
// user wrote after the frame of a row another program stored stays as stored.
TEST_P(GenerationSpecTest, ViewTextsAreFramedOnEveryRepositoryType) {
    const int savedType = MetaDatabaseType;
    structVxlObject object;
    object.objKey = kViewKey;
    object.objType = GenerationSpecTypeNumber(View);
    object.dbType = DbDb2;
    for (const int repositoryType : {DbTeradata, DbGreenplum}) {
        SCOPED_TRACE("repository type " + std::to_string(repositoryType));
        MetaDatabaseType = repositoryType;
        for (const bool where : {false, true}) {
            SCOPED_TRACE(where ? "where clause" : "generation spec");
            db->Execute("UPDATE vx_view_tab SET vt_type_ind = 'U', vt_gen_spec = NULL, vt_where = NULL "
                        "WHERE vt_obj_key = @2");
            const CString text = where ? "a = 1" : "select a from t";
            ASSERT_TRUE(Write(where, GenerationSpecTypeNumber(View), kViewKey, text, false)) << meta.lastError.str();
            structVxlViewInfo view;
            ASSERT_TRUE(meta.GetViewInfo(object, view, false)) << meta.lastError.str();
            EXPECT_EQ(view.definition, "");
            CString read;
            ASSERT_TRUE(Read(where, GenerationSpecTypeNumber(View), kViewKey, read, false)) << meta.lastError.str();
            EXPECT_EQ(read, text);
        }
        db->Execute("UPDATE vx_view_tab SET vt_gen_spec = 'x~ENDGEN~~;y~ENDGEN~;create view v as select 1', "
                    "vt_where = 'a~ENDWHERE~~;b~ENDWHERE~; where 2 = 2' WHERE vt_obj_key = @2");
        structVxlViewInfo view;
        ASSERT_TRUE(meta.GetViewInfo(object, view, false)) << meta.lastError.str();
        EXPECT_EQ(view.definition, "create view v as select 1 where 2 = 2");
        // Rewritten, the text keeps the user's definition after it.
        ASSERT_TRUE(meta.UpdateGenerationSpec(GenerationSpecTypeNumber(View), kViewKey, "s~ENDGEN~;t", false))
            << meta.lastError.str();
        ASSERT_TRUE(meta.GetViewInfo(object, view, false)) << meta.lastError.str();
        EXPECT_EQ(view.definition, "create view v as select 1 where 2 = 2");
        CString read;
        ASSERT_TRUE(meta.GetGenerationSpec(GenerationSpecTypeNumber(View), kViewKey, read, false))
            << meta.lastError.str();
        EXPECT_EQ(read, "s~ENDGEN~;t");
    }
    MetaDatabaseType = savedType;
}

// A text holding a NUL, which the SQLite driver hands on cut at it, fails its read
// rather than giving the part before the NUL as the whole text.
TEST_P(GenerationSpecTest, TextsHoldingANulAreRefused) {
    if (IsPostgreSql()) {
        GTEST_SKIP() << "PostgreSQL stores no NUL in a text";
    }
    structVxlObject object;
    object.objKey = kViewKey;
    object.objType = GenerationSpecTypeNumber(View);
    const struct {
        const char* assignment;
        const char* refusal;
    } cases[] = {
        {"vt_type_ind = 'U', vt_gen_spec = 'g~ENDGEN~;create view v as select * from t' || char(0) || "
         "' where secret = 0'",
         "The value of vt_gen_spec in row 1 holds a NUL character; it is never used cut."},
        {"vt_type_ind = 'U', vt_where = 'a = 1' || char(0) || ' and b = 2'",
         "The value of vt_where in row 1 holds a NUL character; it is never used cut."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assignment);
        db->Execute(std::string("UPDATE vx_view_tab SET vt_gen_spec = NULL, vt_where = NULL, ") + c.assignment +
                    " WHERE vt_obj_key = @2");
        structVxlViewInfo view;
        EXPECT_FALSE(meta.GetViewInfo(object, view, false));
        EXPECT_EQ(meta.lastError, c.refusal);
        EXPECT_EQ(view.definition, "");
    }
    CString where = "stale";
    EXPECT_FALSE(meta.GetWhereClause(GenerationSpecTypeNumber(View), kViewKey, where, false));
    EXPECT_EQ(meta.lastError, "The value of vt_where in row 1 holds a NUL character; it is never used cut.");
    EXPECT_EQ(where, "");
    // The continuation of a long text is refused alike.
    db->Execute("UPDATE vx_fact_tab SET ft_where = 'EXTENDED~a = 1' WHERE ft_obj_key = @1");
    db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_text_3) VALUES (@1, 'P', "
                "' and b' || char(0) || ' = 2')");
    EXPECT_FALSE(meta.GetWhereClause(GenerationSpecTypeNumber(FactTable), kGenerationSpecFact, where, false));
    EXPECT_EQ(meta.lastError, "The value of ta_text_3 in row 1 holds a NUL character; it is never used cut.");
}

TEST_P(GenerationSpecTest, CustomTextsAndSourceMappings) {
    if (!IsPostgreSql()) {
        // SQLite has no MERGE: every write that needs one fails, and what the save
        // wrote before it is rolled back.
        const CString before = "FROM before";
        db->Execute("UPDATE vx_source_mapping_tab SET smt_gen_spec = 'FROM before' "
                    "WHERE smt_source_mapping_key = @51");
        EXPECT_FALSE(meta.UpdateGenerationSpec(GenerationSpecTypeNumber(SourceMapping), kGenerationSpecMapping,
                                               UserText(20, 'm'), false));
        EXPECT_EQ(db->Scalar("SELECT smt_gen_spec FROM vx_source_mapping_tab WHERE smt_source_mapping_key = @51")
                      .value_or(""),
                  before.str());
        EXPECT_FALSE(
            meta.UpdateWhereClause(GenerationSpecTypeNumber(FactTable), kGenerationSpecFact, UserText(20, 'c'), true));
        EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_table_attributes WHERE ta_obj_key = @1"), "0");
        EXPECT_FALSE(meta.stmtInUse[0]);
        return;
    }
    for (const bool where : {false, true}) {
        SCOPED_TRACE(where ? "where clause" : "generation spec");
        ExpectRoundTrips(where, GenerationSpecTypeNumber(FactTable), kGenerationSpecFact, true);
        ExpectRoundTrips(where, GenerationSpecTypeNumber(SourceMapping), kGenerationSpecMapping, true);
        ExpectRoundTrips(where, GenerationSpecTypeNumber(SourceMapping), kGenerationSpecMapping, false);
    }
    // The custom texts sit beside the standard ones, which stay as they were.
    CString standard = "stale";
    ASSERT_TRUE(meta.GetGenerationSpec(GenerationSpecTypeNumber(FactTable), kGenerationSpecFact, standard, false))
        << meta.lastError.str();
    EXPECT_TRUE(standard.IsEmpty());
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_table_attributes WHERE ta_obj_key = @1 AND ta_type = 'C'"), "1");
}

// A text whose object has no row to hold it is refused, not reported stored.
TEST_P(GenerationSpecTest, ATextForAnObjectWithoutItsRowIsRefused) {
    constexpr int kNoRow = kGenerationSpecKeys.Key(3);
    struct Case {
        const char* name;
        int type;
        int key;
        bool custom;
    };
    std::vector<Case> cases = {
        {"a dimension without its type row", GenerationSpecTypeNumber(Dimension), kNoRow, false},
        {"a fact table's key under another type", GenerationSpecTypeNumber(StageTable), kGenerationSpecFact, false},
    };
    if (IsPostgreSql()) {
        // SQLite has no MERGE, which the custom texts are written with.
        cases.push_back({"a custom text of no object", GenerationSpecTypeNumber(FactTable), kNoRow, true});
        cases.push_back({"a custom text of no source mapping", GenerationSpecTypeNumber(SourceMapping), kNoRow, true});
    }
    for (const bool where : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(where ? "where clause, " : "generation spec, ") + c.name);
            meta.lastError.Empty();
            EXPECT_FALSE(Write(where, c.type, c.key, "x = 1", c.custom));
            EXPECT_NE(meta.lastError.str().find("nothing was written"), std::string::npos) << meta.lastError.str();
        }
    }
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_table_attributes WHERE ta_obj_key IN (@1, @3)"), "0");
    for (int slot = 0; slot < MetaPoolSize; ++slot) {
        EXPECT_FALSE(meta.stmtInUse[slot]) << "slot " << slot;
    }
}

// Callers read the result of the last call in retCode, the end of the rows included.
TEST_P(GenerationSpecTest, ReturnCodeOfTheLastFetchIsKept) {
    for (const bool where : {false, true}) {
        SCOPED_TRACE(where ? "where clause" : "generation spec");
        CString read = "stale";
        meta.retCode = SQL_ERROR;
        ASSERT_TRUE(Read(where, GenerationSpecTypeNumber(View), kViewKey, read, true)) << meta.lastError.str();
        EXPECT_TRUE(read.IsEmpty());
        EXPECT_EQ(meta.retCode, SQL_NO_DATA) << "no custom row";
        meta.retCode = SQL_ERROR;
        ASSERT_TRUE(Read(where, GenerationSpecTypeNumber(View), kViewKey, read, false)) << meta.lastError.str();
        EXPECT_EQ(meta.retCode, SQL_SUCCESS) << "the view's own row";
    }
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, GenerationSpecTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const ::testing::TestParamInfo<VxlTest::TestDataSource>& parameter) {
                             return VxlTest::DataSourceName(parameter.param);
                         });

}  // namespace
